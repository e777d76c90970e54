// `bentcalc-cli check`: statuses and messages, the verdict's exit status, the
// measurement from heights, points and tape, the tolerance overrides.
#include "cli/check_command.h"

#include <gtest/gtest.h>

#include <cmath>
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

TRun RunCheck(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), "check");
  return cli_test::RunTool(args, input);
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Chord 1000 at 60 degrees: radius 1000, height 133.975, girth 1047.198; the
// ordinates at eight divisions.
const std::vector<std::string> kDesign = {"--chord", "1000", "--degrees", "60", "--divisions", "8"};
const std::string kOnDesign = "0 60.9994 102.2204 126.1313 133.9746 126.1313 102.2204 60.9994 0";

// Points of a circle of radius 1000 through (0, 0), a measuring arm's frame.
std::string CirclePoints(double radius, double bump) {
  std::string csv = "x,y\n";
  for (int i = -4; i <= 4; ++i) {
    const double x = 100.0 * i;
    double y = radius - std::sqrt(radius * radius - x * x);
    if (i == 1) y += bump;
    csv += std::to_string(x) + "," + std::to_string(y) + "\n";
  }
  return csv;
}

// A build without the PDF writer says so before it paints anything.
#ifdef BENTCALC_HAVE_INSPECTION_PDF
const std::pair<int, std::string> kReportStatus{
    73, "bentcalc-cli: cannot write '/no/such/dir/a.pdf': No such file or directory\n"};
#else
const std::pair<int, std::string> kReportStatus{
    69,
    "bentcalc-cli: '/no/such/dir/a.pdf': this build writes no inspection sheet PDF (built without "
    "Qt Gui or libqrencode)\n"};
#endif

struct TFailRow {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string err;
};

class CheckFails : public testing::TestWithParam<TFailRow> {};

TEST_P(CheckFails, WithItsStatusAndOneLine) {
  const TFailRow& row = GetParam();
  const TRun run = RunCheck(row.args, row.input);
  EXPECT_EQ(run.status, row.status);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), row.err);
  EXPECT_EQ(run.out, "");
}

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
                 64, "bentcalc-cli: option '--ordinates': 2 points: a circle needs at least 3\n"},
        TFailRow{"OrdinatesOnALine", With(kDesign, {"--ordinates", "0 0 0 0 0 0 0 0 0"}), "", 64,
                 "bentcalc-cli: option '--ordinates': the 9 points lie on a straight line (or all "
                 "at one place): no circle fits them\n"},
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
        TFailRow{"MeasuredChordBad", With(kDesign, {"--measured-chord", "1e3"}), "", 64,
                 "bentcalc-cli: option '--measured-chord': '1e3' is not a length in mm above 0\n"},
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
        TFailRow{"UnknownOption", With(kDesign, {"--legs", "50"}), "", 64,
                 "bentcalc-cli: unknown option '--legs'\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TVerdictRow {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int status;
  std::vector<std::string> lines;  // in the text report
};

class CheckVerdict : public testing::TestWithParam<TVerdictRow> {};

TEST_P(CheckVerdict, InTheReportAndTheExitStatus) {
  const TVerdictRow& row = GetParam();
  const TRun run = RunCheck(row.args, row.input);
  EXPECT_EQ(run.status, row.status) << run.err;
  EXPECT_EQ(run.err, "");
  for (const std::string& line : row.lines) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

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
        TVerdictRow{"TapeOnlyChordOut",
                    {"--chord", "1000", "--degrees", "60", "--measured-chord", "1003.5",
                     "--measured-girth", "1047"},
                    "",
                    7,
                    {"弦长 chord      1003.500         1000.000       3.500             ±3.000",
                     "弧长 girth      1047.000         1047.198       -0.198"}},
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
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.substr(0, run.out.find("\n\n") + 2),
            "check,measured,design,deviation,tolerance,pass\n"
            "shape,0.000,0.000,0.000,3.000,pass\n"
            "chord,1001.000,1000.000,1.000,3.000,pass\n"
            "verdict,,,,,pass\n\n");
  EXPECT_NE(run.out.find("station,from_mid,design_y,measured_y,deviation\n1,-500.000,0.000,0.000,"),
            std::string::npos);
}

TEST(CheckFormats, JsonCarriesTheVerdictAndEveryPoint) {
  const TRun run = RunCheck(With(kDesign, {"--ordinates", kOnDesign, "--format", "json"}));
  EXPECT_EQ(run.status, 0);
  for (const char* key :
       {"\"fit\": {\"radius\": ", "\"rms\": ", "\"max_residual\": ", "\"deviation\": {\"max\": ",
        "\"checks\": [{\"name\": \"shape\"", "\"verdict\": \"pass\"}"}) {
    EXPECT_NE(run.out.find(key), std::string::npos) << key;
  }
}

TEST(CheckHelp, NamesEveryOptionAndStatusSeven) {
  const TRun run = RunCheck({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option :
       {"--ordinates", "--points FILE", "--measured-chord", "--tolerances FILE",
        "--shape-tolerance", "--report FILE.pdf", "--id MARK"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(RunCommandLine({"--help"}, in, out, err, false), 0);
  EXPECT_NE(out.str().find("\n  7  check"), std::string::npos);
  EXPECT_NE(out.str().find("检验 / inspection:"), std::string::npos);
}

TEST(PointsCsv, ReadWholeOrInPiecesTheSame) {
  const std::string csv = "\xEF\xBB\xBFmark,y,x\r\nA,1.5,-2\r\nB,\"3\",4\r\n\r\nC,-0.5,.5";
  std::istringstream in(csv);
  const std::vector<TFitPoint> points = ReadPointsCsv(in);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].x, -2);
  EXPECT_EQ(points[0].y, 1.5);
  EXPECT_EQ(points[1].x, 4);
  EXPECT_EQ(points[2].x, 0.5);
  // Without a header the columns are x,y.
  std::istringstream bare("1,2\n3,4\n");
  const std::vector<TFitPoint> two = ReadPointsCsv(bare);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].y, 4);
}

}  // namespace
