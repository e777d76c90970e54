// `bentcalc-cli check`: statuses and messages, the verdict's exit status, the
// measurement from heights, points and tape, the tolerance overrides.
#include "cli/check_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/csv_reader.h"
#include "cli/points_csv.h"
#include "tests/cli/cli_run.h"
#include "tests/support/named_rows.h"

namespace {

using cli_test::TRun;

// Prepends the subcommand, so each row lists only the check options.
TRun RunCheck(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), "check");
  return cli_test::RunTool(args, input);
}

// Takes args by value and returns the copy with more appended, so shared bases such as kDesign are
// never changed.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Chord 1000 at 60 degrees: radius 1000, height 133.975, girth 1047.198; the
// ordinates at eight divisions.
const std::vector<std::string> kDesign = {"--chord", "1000", "--degrees", "60", "--divisions", "8"};
// The design's heights at the 9 stations of 8 divisions, 125 mm apart from -500 to 500 about the
// middle. At 375 from the middle the height is sqrt(1000² - 375²) - 1000·cos 30° = 927.025 -
// 866.025 = 61.0.
const std::string kOnDesign = "0 60.9994 102.2204 126.1313 133.9746 126.1313 102.2204 60.9994 0";
// Heights close to the design's, each off by up to about 1.8 mm, used where only their place on
// the chord matters.
constexpr const char* kNineHeights = "0 62.1 103.0 127.2 135.1 127.9 103.1 61.0 0";

// Each " -" is one unmeasured station; HeightsOnASliver pads 9 heights with 9992 of them to fill
// the 10001 stations of 10000 divisions.
std::string Dashes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += " -";
  return text;
}

// The design's circle at 21 points over its 60 degrees, turned and moved, as
// numpy's savetxt writes them with delimiter="," (%.18e).
std::string NumpyPoints() {
  // Every line is formatted as two %.18e numbers, about 25 characters each, so 128 bytes holds one
  // line with room to spare.
  std::string csv;
  char line[128];
  for (int i = 0; i <= 20; ++i) {
    // Angles from -30° to 30° in 3° steps: 21 points spanning the design's full 60 degrees.
    const double a = (-30 + 3.0 * i) * std::acos(-1.0) / 180;
    // A circle of radius 1000 whose centre is 3000 below the origin.
    const double x = 1000 * std::sin(a), y = 1000 * std::cos(a) - 3000;
    // The matrix with 0.8 and 0.6 turns the points without stretching them, since 0.8² + 0.6² = 1.
    // A fit should still find radius 1000.
    std::snprintf(line, sizeof line, "%.18e,%.18e\n", 0.8 * x - 0.6 * y, 0.6 * x + 0.8 * y);
    csv += line;
  }
  return csv;
}

// A true ellipse of span 360 and rise 130 at 41 points, turned by 1 radian
// and moved: the design's chain of tangent arcs lies within its fit's 0.5 mm.
std::string EllipsePoints() {
  std::string csv = "x,y\n";
  // t runs from 0 to π in 41 steps: the upper half of the ellipse, 2·180 = 360 wide and 130 high.
  for (int i = 0; i <= 40; ++i) {
    const double t = std::acos(-1.0) * i / 40;
    const double x = 180 * std::cos(t), y = 130 * std::sin(t);
    // Turned by 1 radian and moved by (700, -40). std::to_string keeps six decimals.
    csv += std::to_string(std::cos(1.0) * x - std::sin(1.0) * y + 700) + "," +
           std::to_string(std::sin(1.0) * x + std::cos(1.0) * y - 40) + "\n";
  }
  return csv;
}

// Points of a circle of radius 1000 through (0, 0), a measuring arm's frame,
// over 57 of the design's 60 degrees.
std::string CirclePoints(double radius, double bump) {
  std::string csv = "x,y\n";
  // Nine points at x = -480 to 480 in steps of 120. asin(480/1000) is about 28.7°, so they span
  // about 57 degrees.
  for (int i = -4; i <= 4; ++i) {
    const double x = 120.0 * i;
    // The lower side of the circle whose centre is at (0, radius), so the point at x = 0 is (0,
    // 0).
    double y = radius - std::sqrt(radius * radius - x * x);
    // Only the point at x = 120 is raised by bump. 0 gives a true circle and 4 gives a 4 mm fault.
    if (i == 1) y += bump;
    csv += std::to_string(x) + "," + std::to_string(y) + "\n";
  }
  return csv;
}

// A build without the PDF writer says so before it paints anything.
#ifdef BENTCALC_HAVE_INSPECTION_PDF
const std::pair<int, std::string> kReportStatus{
    73,
    "bentcalc-cli: 检验单 / the inspection sheet: cannot write '/no/such/dir/a.pdf': No such file "
    "or directory\n"};
#else
// The status and message for a report path in a missing directory depend on whether the build has
// the PDF writer. The same table row passes either way.
const std::pair<int, std::string> kReportStatus{
    69,
    "bentcalc-cli: '/no/such/dir/a.pdf': this build writes no inspection sheet PDF (built without "
    "Qt Gui or libqrencode)\n"};
#endif

// One refused call: its arguments, standard input, exit status and the first line expected on
// standard error.
struct TFailRow {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string err;
};

class CheckFails : public testing::TestWithParam<TFailRow> {};

// A refusal must print nothing to standard output.
TEST_P(CheckFails, WithItsStatusAndOneLine) {
  const TFailRow& row = GetParam();
  const TRun run = RunCheck(row.args, row.input);
  EXPECT_EQ(run.status, row.status);
  // Only the first line of stderr is compared. If stderr has no newline, find gives npos, npos + 1
  // wraps to 0, and the compared text is empty.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), row.err);
  EXPECT_EQ(run.out, "");
}

// Each row's name becomes its test name. The statuses used are 64 for a bad option or option
// value, 65 for bad measured data or a tolerance file, 66 for a file that cannot be opened, and 1
// for a design that cannot be solved. Byte positions count from 1: in "王\t工" the first character
// takes 3 UTF-8 bytes, so the tab is byte 4. Over-long ids and orders are echoed as their first 40
// bytes and an ellipsis. A step of 1e-9 over the 1000 mm chord exceeds the 10001-station limit.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CheckFails,
    testing::Values(
        TFailRow{"NothingMeasured", kDesign, "", 64,
                 "bentcalc-cli: nothing measured: give --ordinates, --points or --measured-chord, "
                 "--measured-height, --measured-girth\n"},
        TFailRow{"DesignNotSolvable",
                 {"--chord", "1000", "--ordinates", "1 2 3"},
                 "",
                 1,
                 "已知项不够，请重输！\n"},
        TFailRow{"OrdinatesWithoutStations",
                 {"--chord", "1000", "--degrees", "60", "--ordinates", "1 2 3"},
                 "",
                 64,
                 "bentcalc-cli: option '--ordinates' needs --stations or --divisions\n"},
        TFailRow{"OrdinatesNotANumber", With(kDesign, {"--ordinates", "0 1 2 x 4 5 6 7 8"}), "", 64,
                 "bentcalc-cli: option '--ordinates': value 4: 'x' is not a number\n"},
        TFailRow{"OrdinatesTooFewValues", With(kDesign, {"--ordinates", "0 1 2"}), "", 64,
                 "bentcalc-cli: option '--ordinates': 3 values for 9 stations\n"},
        TFailRow{"OrdinatesTooFewMeasured", With(kDesign, {"--ordinates", "0 - - - - - - - 0"}), "",
                 65, "bentcalc-cli: option '--ordinates': 2 points: a circle needs at least 3\n"},
        TFailRow{"OrdinatesOnALine", With(kDesign, {"--ordinates", "0 0 0 0 0 0 0 0 0"}), "", 65,
                 "bentcalc-cli: option '--ordinates': the 9 points lie on a straight line (or all "
                 "at one place): no circle fits them\n"},
        // No points measured is no pass, with the tape's figures or without.
        TFailRow{"OrdinatesNoneMeasured",
                 With(kDesign, {"--ordinates", "- - - - - - - - -", "--measured-chord", "1000"}),
                 "", 65, "bentcalc-cli: option '--ordinates': no measured points\n"},
        TFailRow{"PointsEmptyFile", With(kDesign, {"--points", "-", "--measured-chord", "1000"}),
                 "", 65, "bentcalc-cli: <stdin>: no measured points\n"},
        TFailRow{"PointsHeaderOnly", With(kDesign, {"--points", "-", "--measured-chord", "1000"}),
                 "x,y\n", 65, "bentcalc-cli: <stdin>: no measured points\n"},
        TFailRow{"PointsBlankLines", With(kDesign, {"--points", "-"}), "\n\r\n\n", 65,
                 "bentcalc-cli: <stdin>: no measured points\n"},
        TFailRow{"PointsOne", With(kDesign, {"--points", "-"}), "1,2\n", 65,
                 "bentcalc-cli: <stdin>: 1 point: a circle needs at least 3\n"},
        TFailRow{"PointsBeyondTheBound", With(kDesign, {"--points", "-"}), "x,y\n0,0\n1,1e308\n",
                 65, "bentcalc-cli: <stdin>:3: y '1e308' is beyond 10¹² mm\n"},
        TFailRow{"OrdinatesBeyondTheBound", With(kDesign, {"--ordinates", "0 1 2 3 1e13 5 6 7 8"}),
                 "", 64, "bentcalc-cli: option '--ordinates': value 5: '1e13' is beyond 10¹² mm\n"},
        TFailRow{"MeasuredGirthBeyondTheBound", With(kDesign, {"--measured-girth", "1e308"}), "",
                 64, "bentcalc-cli: option '--measured-girth': '1e308' is beyond 10¹² mm\n"},
        TFailRow{"ToleranceBeyondTheBound",
                 With(kDesign, {"--ordinates", kOnDesign, "--chord-tolerance", "1e999"}), "", 64,
                 "bentcalc-cli: option '--chord-tolerance': '1e999' is beyond 10¹² mm\n"},
        TFailRow{"CoverageAboveOne", With(kDesign, {"--ordinates", kOnDesign, "--coverage", "80"}),
                 "", 64,
                 "bentcalc-cli: option '--coverage': '80' is not a share above 0 and at most 1\n"},
        TFailRow{"IdWithALineBreak",
                 With(kDesign, {"--ordinates", kOnDesign, "--id", "A\nverdict: fail"}), "", 64,
                 "bentcalc-cli: option '--id': 'A\\x0Averdict: fail' holds a control character "
                 "(byte 2)\n"},
        TFailRow{"IdTooLong",
                 With(kDesign, {"--ordinates", kOnDesign, "--id", std::string(65, 'W')}), "", 64,
                 "bentcalc-cli: option '--id': 'WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW…' is "
                 "longer than 64 bytes\n"},
        TFailRow{"OrderTooLong",
                 With(kDesign, {"--ordinates", kOnDesign, "--order", std::string(201, 'x')}), "",
                 64,
                 "bentcalc-cli: option '--order': 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…' is "
                 "longer than 200 bytes\n"},
        TFailRow{"InspectorWithATab",
                 With(kDesign, {"--ordinates", kOnDesign, "--inspector", "王\t工"}), "", 64,
                 "bentcalc-cli: option '--inspector': '王\\x09工' holds a control character (byte "
                 "4)\n"},
        TFailRow{"PointsAndOrdinates", With(kDesign, {"--ordinates", kOnDesign, "--points", "-"}),
                 "", 64, "bentcalc-cli: options '--ordinates' and '--points' exclude each other\n"},
        TFailRow{"PointsAndTolerancesBothStdin",
                 With(kDesign, {"--points", "-", "--tolerances", "-"}), "", 64,
                 "bentcalc-cli: options '--points' and '--tolerances' cannot both read standard "
                 "input\n"},
        TFailRow{"PointsTooFew", With(kDesign, {"--points", "-"}), "x,y\n0,0\n1,1\n", 65,
                 "bentcalc-cli: <stdin>: 2 points: a circle needs at least 3\n"},
        TFailRow{"PointsCollinear", With(kDesign, {"--points", "-"}), "0,0\n1,1\n2,2\n3,3\n", 65,
                 "bentcalc-cli: <stdin>: the 4 points lie on a straight line (or all at one "
                 "place): no circle fits them\n"},
        TFailRow{"PointsNotANumber", With(kDesign, {"--points", "-"}), "x,y\n0,0\n1,1,5\n2,2a\n",
                 65, "bentcalc-cli: <stdin>:4: y '2a' is not a number\n"},
        TFailRow{"PointsMissingY", With(kDesign, {"--points", "-"}), "y,x\n0,0\n1\n", 65,
                 "bentcalc-cli: <stdin>:3: the point has no x\n"},
        TFailRow{"PointsHeaderWithoutY", With(kDesign, {"--points", "-"}), "x,z\n0,0\n", 65,
                 "bentcalc-cli: <stdin>:1: the header names no columns x and y (nor is it a point "
                 "x,y)\n"},
        TFailRow{"PointsNoFile", With(kDesign, {"--points", "/no/such/points.csv"}), "", 66,
                 "bentcalc-cli: cannot open '/no/such/points.csv': No such file or directory\n"},
        TFailRow{"TolerancesNoFile",
                 With(kDesign, {"--ordinates", kOnDesign, "--tolerances", "/no/such/tol.txt"}), "",
                 66, "bentcalc-cli: cannot open '/no/such/tol.txt': No such file or directory\n"},
        TFailRow{"TolerancesBadLine",
                 With(kDesign, {"--ordinates", kOnDesign, "--tolerances", "-"}),
                 "# shop\nshape = 2\nchord == 3\n", 65,
                 "bentcalc-cli: -:3: 'chord == 3': '= 3' is not a length in mm above 0\n"},
        TFailRow{"ShapeToleranceBad",
                 With(kDesign, {"--ordinates", kOnDesign, "--shape-tolerance", "-1"}), "", 64,
                 "bentcalc-cli: option '--shape-tolerance': '-1' is not a length in mm above 0\n"},
        TFailRow{"MeasuredChordBad", With(kDesign, {"--measured-chord", "1e3x"}), "", 64,
                 "bentcalc-cli: option '--measured-chord': '1e3x' is not a length in mm above 0\n"},
        TFailRow{"NothingToCheck", With(kDesign, {"--measured-chord", "1000", "--tolerances", "-"}),
                 "# none\n", 64,
                 "bentcalc-cli: nothing to check: no tolerance for what was measured\n"},
        TFailRow{"BadFormat", With(kDesign, {"--ordinates", kOnDesign, "--format", "xml"}), "", 64,
                 "bentcalc-cli: option '--format': 'xml' is not text, csv or json\n"},
        TFailRow{"ReportNotPdf", With(kDesign, {"--ordinates", kOnDesign, "--report", "a.png"}), "",
                 64, "bentcalc-cli: option '--report': 'a.png' is not a .pdf file name\n"},
        TFailRow{"ReportCannotBeWritten",
                 With(kDesign, {"--ordinates", kOnDesign, "--report", "/no/such/dir/a.pdf"}), "",
                 kReportStatus.first, kReportStatus.second},
        TFailRow{"BadGlass", With(kDesign, {"--measured-chord", "1000", "--glass", "6+1.52"}), "",
                 64,
                 "bentcalc-cli: option '--glass': '6+1.52' is not a build-up such as 6 or 6+1.52+6 "
                 "(an odd count of thicknesses, each above 0)\n"},
        TFailRow{"StepBeyondTheChord",
                 {"--chord", "1000", "--degrees", "60", "--stations", "2000", "--ordinates", "1"},
                 "",
                 64,
                 "bentcalc-cli: option '--stations': '2000' is more than the chord of the convex "
                 "face (1000.000 mm)\n"},
        TFailRow{"StepGivingTooManyStations",
                 {"--chord", "1000", "--degrees", "60", "--stations", "1e-9", "--ordinates", "1"},
                 "",
                 64,
                 "bentcalc-cli: option '--stations': '1e-9' gives more than 10001 stations on the "
                 "chord of the convex face (1000.000 mm)\n"},
        TFailRow{"UnknownOption", With(kDesign, {"--pane-height", "50"}), "", 64,
                 "bentcalc-cli: unknown option '--pane-height'\n"},
        TFailRow{"NegativeLeg", With(kDesign, {"--legs", "-5", "--measured-girth", "1047"}), "", 64,
                 "bentcalc-cli: option '--legs': '-5' is not one or two lengths such as 50 or "
                 "50,80 (each 0 or more)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// One accepted call: status 0 passes, 7 fails and 8 is incomplete. Each entry of lines must appear
// somewhere in standard output.
struct TVerdictRow {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::vector<std::string> lines;  // in the text report
};

class CheckVerdict : public testing::TestWithParam<TVerdictRow> {};

// Even failing and incomplete verdicts leave stderr empty; only the exit status carries them.
TEST_P(CheckVerdict, InTheReportAndTheExitStatus) {
  const TVerdictRow& row = GetParam();
  const TRun run = RunCheck(row.args, row.input);
  EXPECT_EQ(run.status, row.status) << run.err;
  EXPECT_EQ(run.err, "");
  for (const std::string& line : row.lines) {
    // On a miss, the line and the whole report are printed, so the report's actual layout shows in
    // the failure.
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

// Worked cases: the legs add to the girth, so 1047.198 + 2·100 = 1247.198, and 1249 is 1.802 off,
// within ±3. It still exits 8 because no shape was measured. Without its ends the heights span
// ±375 of the chord, asin(0.375) ≈ 22.0° each side, 44.0 of 60 degrees ≈ 73 %. That is below the
// 80 % default, so the run is incomplete, and it passes at --coverage 0.7. The half-pane points
// lie on the radius-1000 circle but reach only x = 300. A shape tolerance is in force unless a
// tolerances file leaves it out.
INSTANTIATE_TEST_SUITE_P(
    Measurements, CheckVerdict,
    testing::Values(
        TVerdictRow{"HeightsOnTheDesign",
                    With(kDesign, {"--ordinates", kOnDesign}),
                    "",
                    0,
                    {"吻合度 shape    -                -              0.000             ±3.000",
                     "结论 / verdict  合格 PASS\n"}},
        TVerdictRow{"HeightsWithEmptyStations",
                    With(kDesign, {"--ordinates", "0 - 102.220 - 133.975 - 102.220 - 0"}),
                    "",
                    0,
                    {"2             -375.000           60.999           -                  -\n",
                     "合格 PASS"}},
        TVerdictRow{"HeightsABumpOverTheTolerance",
                    With(kDesign, {"--ordinates",
                                   "0 60.999 102.220 126.131 133.975 126.131 "
                                   "108.220 60.999 0"}),
                    "",
                    7,
                    {"不合格 fail", "结论 / verdict  不合格 FAIL\n"}},
        TVerdictRow{"OverrideLetsItPass",
                    With(kDesign, {"--ordinates",
                                   "0 60.999 102.220 126.131 133.975 126.131 "
                                   "108.220 60.999 0",
                                   "--shape-tolerance", "6"}),
                    "",
                    0,
                    {"±6.000", "合格 PASS"}},
        TVerdictRow{
            "TapeOnlyChordOut",
            {"--chord", "1000", "--degrees", "60", "--measured-chord", "1003.5", "--measured-girth",
             "1047"},
            "",
            7,
            {"弦长 chord             1003.500         1000.000       3.500             ±3.000",
             "凸面弧长 convex girth  1047.000         1047.198       -0.198"}},
        // A tape laid on the pane runs over its legs: 1047.198 and two of 100.
        TVerdictRow{"TapeGirthOverTheLegs",
                    {"--chord", "1000", "--degrees", "60", "--legs", "100", "--measured-girth",
                     "1249", "--format", "csv"},
                    "",
                    8,
                    {"girth,1249.000,1247.198,1.802,3.000,pass\n"}},
        TVerdictRow{"TapeGirthOfTheConcaveFaceWithOneLeg",
                    {"--chord", "1000", "--degrees", "60", "--glass", "6", "--face", "concave",
                     "--legs", "0,150", "--measured-girth", "1190"},
                    "",
                    7,
                    {"凹面弧长 concave girth  1190.000         1197.198       -7.198"}},
        TVerdictRow{"PointsFromStdinRound",
                    With(kDesign, {"--points", "-", "--radius-tolerance", "1"}),
                    CirclePoints(1000, 0),
                    0,
                    {"拟合圆 / best fit  1000.000", "半径 radius     1000.000"}},
        TVerdictRow{"PointsWithABump",
                    With(kDesign, {"--points", "-"}),
                    CirclePoints(1000, 4),
                    7,
                    {"不合格 FAIL"}},
        // Nine heights typed at 8 divisions read at 10000: they sit at the first
        // nine stations, 0.8 mm of the chord, and cover nothing of the pane.
        TVerdictRow{"HeightsOnASliver",
                    {"--chord", "1000", "--degrees", "60", "--glass", "12", "--divisions", "10000",
                     "--ordinates", std::string(kNineHeights) + Dashes(9992)},
                    "",
                    8,
                    {"覆盖 / coverage  0.0 %", "结论 / verdict  不完整 INCOMPLETE\n",
                     "覆盖不足 / the points cover 0.0 % of the girth, 80.0 % needed"}},
        TVerdictRow{"HeightsWithoutTheEnds",
                    With(kDesign, {"--ordinates",
                                   "- 60.999 102.220 126.131 133.975 126.131 "
                                   "102.220 60.999 -"}),
                    "",
                    8,
                    {"不完整 INCOMPLETE"}},
        TVerdictRow{"HeightsWithoutTheEndsAtALowerCoverage",
                    With(kDesign, {"--ordinates",
                                   "- 60.999 102.220 126.131 133.975 126.131 102.220 60.999 -",
                                   "--coverage", "0.7"}),
                    "",
                    0,
                    {"需要 / required 70.0 %  完整 complete", "合格 PASS"}},
        TVerdictRow{"TapeOnlyTheShapeNotMeasured",
                    {"--chord", "1000", "--degrees", "60", "--measured-chord", "1001"},
                    "",
                    8,
                    {"不完整 INCOMPLETE", "未测形状 / the shape was not measured"}},
        TVerdictRow{
            "TapeOnlyWithoutAShapeTolerance",
            {"--chord", "1000", "--degrees", "60", "--measured-chord", "1001", "--tolerances", "-"},
            "chord = 3\n",
            0,
            {"合格 PASS"}},
        TVerdictRow{"PointsAsNumpyWritesThem",
                    With(kDesign, {"--points", "-"}),
                    NumpyPoints(),
                    0,
                    {"合格 PASS"}},
        TVerdictRow{"PointsOfHalfThePane",
                    With(kDesign, {"--points", "-"}),
                    "0,0\n100,5.012563\n200,20.204103\n300,46.060798\n",
                    8,
                    {"不完整 INCOMPLETE"}},
        TVerdictRow{"ProfileHeights",
                    {"--profile", "L40 A250/30 A-400/20 L60", "--divisions", "8", "--ordinates",
                     "0 11.693 17.717 15.268 4.903 -3.167 -5.871 -3.568 0"},
                    "",
                    0,
                    {"截面 / profile", "L40 A250/30 A-400/20 L60", "覆盖 / coverage  100.0 %",
                     "合格 PASS"}},
        TVerdictRow{"ProfileHeightsBumped",
                    {"--profile", "L40 A250/30 A-400/20 L60", "--divisions", "8", "--ordinates",
                     "0 11.693 17.717 20.268 4.903 -3.167 -5.871 -3.568 0"},
                    "",
                    7,
                    {"不合格 FAIL"}},
        TVerdictRow{"EllipsePointsInAnArmsFrame",
                    {"--ellipse", "360,130", "--points", "-", "--radius-tolerance", "5"},
                    EllipsePoints(),
                    0,
                    {"椭圆拱 / elliptical arch", "圆弧段 / arc segment",
                     "半径 radius（段 / segment", "合格 PASS"}},
        TVerdictRow{"ConcaveFaceMeasured",
                    {"--chord", "1000", "--degrees", "60", "--glass", "10", "--face", "concave",
                     "--divisions", "8", "--ordinates", kOnDesign},
                    "",
                    0,
                    {"凹面 concave", "设计 / design      1000.000"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckFormats, CsvHasTheChecksThenTheStations) {
  const TRun run = RunCheck(
      With(kDesign, {"--ordinates", kOnDesign, "--measured-chord", "1001", "--format", "csv"}));
  // Exits 0 because every check passes, the chord's 1.000 included against ±3.
  EXPECT_EQ(run.status, 0);
  // The checks block ends at the first blank line; the +2 keeps both newlines in the compared
  // text. Coverage is printed as a share to four places, with the 0.8 default as its tolerance.
  EXPECT_EQ(run.out.substr(0, run.out.find("\n\n") + 2),
            "check,measured,design,deviation,tolerance,pass\n"
            "shape,0.000,0.000,0.000,3.000,pass\n"
            "chord,1001.000,1000.000,1.000,3.000,pass\n"
            "coverage,1.0000,,,0.8000,pass\n"
            "verdict,,,,,pass\n\n");
  // After the blank line comes the station table; station 1 sits at -500 from the middle, where
  // both design and measured heights are 0.
  EXPECT_NE(run.out.find("station,from_mid,design_y,measured_y,deviation\n1,-500.000,0.000,0.000,"),
            std::string::npos);
}

TEST(CheckDxf, InspectsTheDrawingsChain) {
  // A line and a tangent arc, as a customer's drawing gives the pane's section.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "bentcalc_check_chain.dxf";
  {
    std::ofstream out(file, std::ios::binary);
    // DXF group codes: 0 starts an entity, 8 names its layer, 10/20 and 11/21 are the line's ends,
    // and 40 is the arc's radius. 50/51 are the arc's start and end angles. The arc has centre
    // (100, -500) and radius 500, and at 90° it meets the line's end (100, 0) with a horizontal
    // tangent.
    out << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nCURVE\n10\n0\n20\n0\n11\n100\n21\n0\n"
           "0\nARC\n8\nCURVE\n10\n100\n20\n-500\n40\n500\n50\n60\n51\n90\n0\nENDSEC\n0\nEOF\n";
  }
  // Four divisions give five stations. The last two are "-", so the far end is unmeasured.
  const TRun run = RunCheck({"--dxf", file.string(), "--layer", "CURVE", "--divisions", "4",
                             "--ordinates", "0 17.051 27.515 - -", "--format", "json"});
  // The file is removed straight after the run, before any expectation is checked.
  std::filesystem::remove(file);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 8);  // the far end not measured
  EXPECT_NE(run.out.find("\"shape\": \"profile\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"verdict\": \"incomplete\""), std::string::npos);
  // x.dxf is never read: the clash with --chord is refused first, with 64.
  const TRun pair = RunCheck({"--dxf", "x.dxf", "--chord", "1000", "--ordinates", "0"});
  EXPECT_EQ(pair.status, 64);
  EXPECT_EQ(pair.err, "bentcalc-cli: option '--dxf': 'x.dxf' cannot go with '--chord'\n");
}

TEST(CheckFormats, JsonCarriesTheVerdictAndEveryPoint) {
  const TRun run = RunCheck(With(kDesign, {"--ordinates", kOnDesign, "--format", "json"}));
  EXPECT_EQ(run.status, 0);
  // Only key prefixes are matched. For coverage just the leading digits 0.99999 are checked, not
  // the full number.
  for (const char* key : {"\"fit\": {\"radius\": ", "\"rms\": ", "\"max_residual\": ",
                          "\"deviation\": {\"max\": ", "\"checks\": [{\"name\": \"shape\"",
                          "\"coverage\": {\"share\": 0.99999", "\"verdict\": \"pass\"}"}) {
    EXPECT_NE(run.out.find(key), std::string::npos) << key;
  }
}

TEST(CheckHelp, NamesEveryOptionAndStatusSeven) {
  // The check subcommand's own help, which must list the options named below.
  const TRun run = RunCheck({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option :
       {"--ordinates", "--points FILE", "--measured-chord", "--tolerances FILE",
        "--shape-tolerance", "--report FILE.pdf", "--id MARK"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  std::istringstream in;
  std::ostringstream out, err;
  // The top-level help, run in process with string streams. It must list exit statuses 7 and 8
  // under check, and the inspection heading.
  ASSERT_EQ(RunCommandLine({"--help"}, in, out, err, false), 0);
  EXPECT_NE(out.str().find("\n  7  check"), std::string::npos);
  EXPECT_NE(out.str().find("\n  8  check"), std::string::npos);
  EXPECT_NE(run.out.find("8 测量未覆盖玻璃"), std::string::npos);
  EXPECT_NE(run.out.find("--profile TEXT, --ellipse SPAN,RISE"), std::string::npos);
  EXPECT_NE(out.str().find("检验 / inspection:"), std::string::npos);
}

TEST(PointsCsv, ReadWholeOrInPiecesTheSame) {
  // A UTF-8 byte order mark, CRLF line ends, a header naming y before x, a quoted "3", a blank
  // line and a last line with no newline. The reader must still give the same three points.
  const std::string csv = "\xEF\xBB\xBFmark,y,x\r\nA,1.5,-2\r\nB,\"3\",4\r\n\r\nC,-0.5,.5";
  std::istringstream in(csv);
  const std::vector<TFitPoint> points = ReadPointsCsv(in);
  ASSERT_EQ(points.size(), 3u);
  // The header's order decides the columns: the "x" column holds -2 and "y" holds 1.5.
  EXPECT_EQ(points[0].x, -2);
  EXPECT_EQ(points[0].y, 1.5);
  EXPECT_EQ(points[1].x, 4);
  // ".5" with no leading zero reads as 0.5.
  EXPECT_EQ(points[2].x, 0.5);
  // Without a header the columns are x,y.
  std::istringstream bare("1,2\n3,4\n");
  const std::vector<TFitPoint> two = ReadPointsCsv(bare);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].y, 4);
}

}  // namespace
