// `bentcalc-cli sheet`: exit statuses and messages, the three formats, and a
// JSON parser reading the JSON.
#include "cli/sheet_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/sheet_report.h"
#include "tests/cli/cli_run.h"
#include "tests/cli/csv_records.h"
#include "tests/cli/full_output.h"
#include "tests/cli/run_program.h"
#include "tests/support/named_rows.h"

namespace {

using cli_test::TRun;

// Through the whole tool, as `bentcalc-cli sheet ARGS` runs.
TRun RunSheet(std::vector<std::string> args) {
  // The subcommand goes first; args is taken by value, so the caller's vector stays unchanged.
  args.insert(args.begin(), "sheet");
  return cli_test::RunTool(args);
}

// Shared inputs for most rows: a 1000 mm chord at 90° with a three-ply build-up 6 + 1.52 + 6,
// 13.52 mm thick in all.
const std::vector<std::string> kLaminated = {"--chord", "1000",    "--degrees",
                                             "90",      "--glass", "6+1.52+6"};

// Returns a copy of args with more appended, so kLaminated itself never changes.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// --- failures -----------------------------------------------------------------

struct TFailRow {
  const char* name;
  std::vector<std::string> args;
  // The expected exit status; err is the complete expected standard error, compared as a whole
  // rather than searched.
  int status;
  std::string err;
};

class SheetFails : public testing::TestWithParam<TFailRow> {};

// Each failure must give exactly its status and message and must write nothing to standard output.
TEST_P(SheetFails, WithItsStatusAndOnlyTheMessage) {
  const TFailRow& row = GetParam();
  const TRun run = RunSheet(row.args);
  EXPECT_EQ(run.status, row.status);
  EXPECT_EQ(run.err, row.err);
  EXPECT_EQ(run.out, "");
}

// Computed once during static initialisation by passing an unknown option: everything after the
// first line of that error is taken as the usage text, which parse errors append to their message.
// With no newline, npos + 1 wraps to 0 and the whole text is kept.
const std::string kUsageLine = [] {
  const std::string err = RunSheet({"--bogus"}).err;
  return err.substr(err.find('\n') + 1);
}();

// A build without the PDF writer says so before it lays out any page.
#ifdef BENTCALC_HAVE_PDF
const std::pair<int, std::string> kBeyondThePdfLimit{
    6,
    "bentcalc-cli: the drawing needs a page 5688.9 mm long on roll:914; a PDF page is at most "
    "5080.0 mm\n"};
#else
// Either way the folder does not exist, so the row shows that the refusal comes before any attempt
// to open the file, which would give 73 as in TemplateInNoSuchFolder.
const std::pair<int, std::string> kBeyondThePdfLimit{
    69,
    "bentcalc-cli: '/no/such/folder/t.pdf': this build writes no PDF (built without Qt Gui); "
    "use .svg or .dxf\n"};
#endif

// Statuses as these rows show them: 1 to 3 carry the calculator's own messages, 4 a floating-point
// failure, 5 a curve or build-up that gives no pane, 64 a bad or conflicting option, 69 and 73 a
// template that cannot be written. BadValueBeforeTheCurveIsSolved gets 64 although its arc alone
// would give 4, so option values are checked before solving. BuildUpTooThick's concave radius is
// 10 − 13.52 = −3.520, and a 0.001 step along a 1000 mm chord means a million steps, far past
// 10001 stations.
INSTANTIATE_TEST_SUITE_P(
    Sheet, SheetFails,
    testing::Values(
        TFailRow{"NotSolvable", {"--arc", "500", "--glass", "6"}, 1, "已知项不够，请重输！\n"},
        TFailRow{"TooMany",
                 {"--arc", "1", "--radius", "2", "--degrees", "3"},
                 2,
                 "只要两个条件就行，请先清0再计算，是否现在清0？\n"},
        TFailRow{"NoAngle", {"--arc", "1000", "--chord", "1100"}, 3, "计算错误，请重输！\n"},
        TFailRow{"NoNumber",
                 {"--arc", "1.2.3", "--radius", "5"},
                 4,
                 "'1.2.3' is not a valid floating point value.\n"},
        TFailRow{"FloatingPointFault",
                 {"--chord", "1200", "--radius", "500"},
                 4,
                 "Invalid floating point operation.\n"},
        TFailRow{"LegsBeyondAnyLength", With(kLaminated, {"--legs", "1e308"}), 4,
                 "Floating point overflow.\n"},
        TFailRow{"PaneHeightWhoseAreaOverflowsAsJson",
                 With(kLaminated, {"--pane-height", "1e308", "--format", "json"}), 4,
                 "Floating point overflow.\n"},
        TFailRow{"PaneHeightWhoseAreaOverflowsAsCsv",
                 With(kLaminated, {"--pane-height", "1e308", "--format", "csv"}), 4,
                 "Floating point overflow.\n"},
        TFailRow{"InchesPastAnyMillimetres",
                 {"--units", "in", "--radius", "7.1e306", "--degrees", "90"},
                 4,
                 "Floating point overflow.\n"},
        TFailRow{"ProfileLegsBeyondAnyLength",
                 {"--profile", "A500/90", "--legs", "1e308", "--format", "json"},
                 4,
                 "Floating point overflow.\n"},
        TFailRow{"ChordWithAFullCircle",
                 {"--chord", "1000", "--degrees", "360"},
                 5,
                 "bentcalc-cli: a chord with a central angle of 360° describes no circle: every "
                 "chord of a full circle is 0\n"},
        TFailRow{"AngleJustPastAFullTurn",
                 {"--chord", "1000", "--degrees", "360.0000000001"},
                 5,
                 "bentcalc-cli: central angle 360.0000000001° gives no pane: it must be above 0° "
                 "and at most 360°\n"},
        TFailRow{"BuildUpTooThick",
                 With({"--radius", "10", "--degrees", "90"}, {"--glass", "6+1.52+6"}), 5,
                 "bentcalc-cli: build-up too thick for the curve: R = 10.000 mm (convex face), "
                 "T = 13.520 mm, concave radius -3.520 mm\n"},
        TFailRow{"BuildUpTooThickInches",
                 {"--units", "in", "--radius", "0.5", "--degrees", "90", "--glass", "0.75"},
                 5,
                 "bentcalc-cli: build-up too thick for the curve: R = 0.500 in (convex face), "
                 "T = 0.750 in, concave radius -0.250 in\n"},
        TFailRow{"GlassTwice", With(kLaminated, {"--glass=6+"}), 64,
                 "bentcalc-cli: option '--glass' given twice\n" + kUsageLine},
        TFailRow{"EvenBuildUp",
                 {"--radius", "1000", "--degrees", "90", "--glass", "6+1.52"},
                 64,
                 "bentcalc-cli: option '--glass': '6+1.52' is not a build-up such as 6 or "
                 "6+1.52+6 (an odd count of thicknesses, each above 0)\n"},
        TFailRow{"NegativeLeg", With(kLaminated, {"--legs", "-5"}), 64,
                 "bentcalc-cli: option '--legs': '-5' is not one or two lengths such as 50 or "
                 "50,80 (each 0 or more)\n"},
        TFailRow{"StepLongerThanTheChord", With(kLaminated, {"--stations", "1000.5"}), 64,
                 "bentcalc-cli: option '--stations': '1000.5' is more than the chord of the "
                 "convex face (1000.000 mm)\n"},
        TFailRow{"StepGivingTooManyStations", With(kLaminated, {"--stations", "0.001"}), 64,
                 "bentcalc-cli: option '--stations': '0.001' gives more than 10001 stations on "
                 "the chord of the convex face (1000.000 mm)\n"},
        TFailRow{"StepGivingTooManyStationsInInches",
                 {"--units", "in", "--chord", "39.37", "--degrees", "90", "--stations", "1e-300"},
                 64,
                 "bentcalc-cli: option '--stations': '1e-300' gives more than 10001 stations on "
                 "the chord of the convex face (39.370 in)\n"},
        TFailRow{"ProfileStepGivingTooManyStations",
                 {"--profile", "L50 A700/90 L50", "--stations", "0.001"},
                 64,
                 "bentcalc-cli: option '--stations': '0.001' gives more than 10001 stations on "
                 "the chord of the convex face (1060.660 mm)\n"},
        TFailRow{"MorePliesThanTheBound",
                 {"--radius", "1000", "--degrees", "90", "--glass",
                  "6+1+6+1+6+1+6+1+6+1+6+1+6+1+6+1+6+1+6+1+6+1+6+1+6+1+6"},
                 64,
                 "bentcalc-cli: option '--glass': '6+1+6+1+6+1+6+1+6+1+6+1+6+1+6+1+6+1+6+1+6+1+6+1+"
                 "6+1+6' has 27 plies: at most 25\n"},
        TFailRow{"PlyThinnerThanTheLeast",
                 {"--radius", "1000", "--degrees", "90", "--glass", "6+0.0001+6"},
                 64,
                 "bentcalc-cli: option '--glass': '6+0.0001+6' has ply 2 below the least ply "
                 "thickness (0.100 mm)\n"},
        TFailRow{"TooManyDivisions", With(kLaminated, {"--divisions", "20000"}), 64,
                 "bentcalc-cli: option '--divisions': '20000' is not a whole number from 1 to "
                 "10000\n"},
        TFailRow{"StepLongerThanTheChordInInches",
                 {"--units", "in", "--chord", "39.37", "--degrees", "90", "--stations", "40"},
                 64,
                 "bentcalc-cli: option '--stations': '40' is more than the chord of the convex "
                 "face (39.370 in)\n"},
        TFailRow{"StationsWithDivisions",
                 With(kLaminated, {"--stations", "100", "--divisions", "4"}), 64,
                 "bentcalc-cli: option '--divisions': '4' cannot go with '--stations'\n"},
        TFailRow{"UnknownUnits", With(kLaminated, {"--units", "cm"}), 64,
                 "bentcalc-cli: option '--units': 'cm' is not mm or in\n"},
        TFailRow{"BadFormat", With(kLaminated, {"--format", "xml"}), 64,
                 "bentcalc-cli: option '--format': 'xml' is not text, csv or json\n"},
        TFailRow{"BadValueBeforeTheCurveIsSolved",
                 {"--arc", "1.2.3", "--count", "0"},
                 64,
                 "bentcalc-cli: option '--count': '0' is not a whole number of 1 or more\n"},
        TFailRow{"CountAboveItsCap", With(kLaminated, {"--count", "5000000000"}), 64,
                 "bentcalc-cli: option '--count': '5000000000' is not a whole number from 1 to "
                 "1000000000\n"},
        TFailRow{"ThicknessIsNoSheetOption",
                 {"--radius", "1000", "--degrees", "90", "--thickness", "6"},
                 64,
                 "bentcalc-cli: unknown option '--thickness'\n" + kUsageLine},
        TFailRow{"MissingValue",
                 {"--radius", "1000", "--glass", "--degrees", "90"},
                 64,
                 "bentcalc-cli: option '--glass' needs a value\n" + kUsageLine},
        TFailRow{"TemplateOfUnknownFormat", With(kLaminated, {"--template", "t.png"}), 64,
                 "bentcalc-cli: 't.png': not a template file name (.pdf, .svg or .dxf)\n"},
        TFailRow{"PaperThatIsNoSize", With(kLaminated, {"--template", "t.pdf", "--paper", "B5"}),
                 64,
                 "bentcalc-cli: option '--paper': 'B5' is not A4, A3, A2, A1, A0 or "
                 "roll:WIDTH\n"},
        TFailRow{"RollTooNarrow", With(kLaminated, {"--template", "t.pdf", "--paper", "roll:100"}),
                 64,
                 "bentcalc-cli: option '--paper': 'roll:100' is no roll width: from 200.000 mm "
                 "to 5080.000 mm\n"},
        TFailRow{"BadOrientation",
                 With(kLaminated, {"--template", "t.pdf", "--orientation", "upright"}), 64,
                 "bentcalc-cli: option '--orientation': 'upright' is not portrait, landscape or "
                 "auto\n"},
        TFailRow{"PaperWithoutTemplate", With(kLaminated, {"--paper", "A3"}), 64,
                 "bentcalc-cli: option '--paper' needs --template\n" + kUsageLine},
        TFailRow{"TemplateInNoSuchFolder",
                 With(kLaminated, {"--template", "/no/such/folder/t.svg"}), 73,
                 "bentcalc-cli: cannot write '/no/such/folder/t.svg': No such file or "
                 "directory\n"},
        TFailRow{"TemplateBeyondThePdfLimit",
                 {"--radius", "4000", "--degrees", "90", "--template", "/no/such/folder/t.pdf",
                  "--paper", "roll:914"},
                 kBeyondThePdfLimit.first,
                 kBeyondThePdfLimit.second}),
    TRowName());

// An output that fills part-way through the sheet: 74 and one line, whatever
// the format, as the single calculation and the cutting list end.
struct TShortWriteRow {
  // Only a name and the arguments; every row expects the same status and message.
  const char* name;
  std::vector<std::string> args;
};

class SheetShortWrite : public testing::TestWithParam<TShortWriteRow> {};

// Runs the tool once in full to learn the complete output, then again through RunCommandLine into
// a buffer that accepts only the first half of that many bytes.
TEST_P(SheetShortWrite, Exits74WithOneLine) {
  std::vector<std::string> args = GetParam().args;
  // RunCommandLine takes the whole command line, so the subcommand is added here, whereas RunSheet
  // adds it by itself.
  args.insert(args.begin(), "sheet");
  const TRun whole = RunSheet(GetParam().args);
  ASSERT_EQ(whole.status, 0) << whole.err;
  // The output must be long enough for the half-way cut to fall at least 500 bytes into it.
  ASSERT_GT(whole.out.size(), 1000u);
  TFullAfter full(whole.out.size() / 2);
  std::ostream out(&full);
  std::istringstream in;
  std::ostringstream err;
  // The failed write must end the run with 74 and the single message, with no report of the
  // calculation.
  EXPECT_EQ(RunCommandLine(args, in, out, err, false), 74);
  EXPECT_EQ(err.str(), "bentcalc-cli: the output could not be written\n");
  // What reached the buffer must equal the first half of the full output, so the text before the
  // failure is the same as in an unhindered run.
  EXPECT_EQ(full.Written(), whole.out.substr(0, whole.out.size() / 2));
}

// The Help row shows that a short write of the help text ends the same way as a sheet.
INSTANTIATE_TEST_SUITE_P(
    Sheet, SheetShortWrite,
    testing::Values(
        TShortWriteRow{"Text", With(kLaminated, {"--divisions", "40"})},
        TShortWriteRow{"Csv", With(kLaminated, {"--divisions", "40", "--format", "csv"})},
        TShortWriteRow{"Json", With(kLaminated, {"--divisions", "40", "--format", "json"})},
        TShortWriteRow{"Help", {"--help"}},
        TShortWriteRow{"Profile", {"--profile", "L50 A700/90 L50", "--divisions", "40"}},
        TShortWriteRow{"ProfileJson",
                       {"--profile", "L50 A700/90 L50", "--divisions", "40", "--format", "json"}}),
    TRowName());

// Each sheet option must appear somewhere in the usage text taken from the parse error.
TEST(Sheet, UsageLineNamesEveryOption) {
  EXPECT_TRUE(kUsageLine.starts_with("usage: bentcalc-cli sheet ")) << kUsageLine;
  for (const char* option :
       {"--arc", "--chord", "--radius", "--height", "--degrees", "--radians", "--face", "--glass",
        "--legs", "--stations", "--divisions", "--ordinate-face", "--pane-height", "--count",
        "--units", "--format", "--template", "--paper", "--orientation"}) {
    EXPECT_NE(kUsageLine.find(option), std::string::npos) << option;
  }
}

// Compares the top-level help with the output of sheet --help: both must show every option
// synopsis; the top-level help must also have a line starting with 5 then sheet, the output column
// names in English and Chinese, and the statuses 6, 69 and 73.
TEST(Sheet, HelpDocumentsEveryOptionAndStatusFive) {
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(RunCommandLine({"--help"}, in, out, err, false), 0);
  const std::string help = out.str();
  const TRun sheetHelp = RunSheet({"--help"});
  EXPECT_EQ(sheetHelp.status, 0);
  for (const char* option :
       {"--face convex|concave|mid", "--glass 6 | 6+1.52+6", "--legs A | A,B", "--stations STEP",
        "--divisions N", "--ordinate-face convex|concave|mid", "--pane-height H", "--count N",
        "--units mm|in", "--format text|csv|json", "--template FILE",
        "--paper A4|A3|A2|A1|A0|roll:WIDTH", "--orientation portrait|landscape|auto"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(sheetHelp.out.find(option), std::string::npos) << option;
  }
  EXPECT_NE(help.find("\n  5  sheet"), std::string::npos);
  for (const char* column :
       {"face", "glass", "legs", "pane_height", "count", "基准面", "玻璃结构", "直边", "玻璃高度",
        "数量", "ply_cuts", "weight_kg", "total_weight_kg"}) {
    EXPECT_NE(help.find(column), std::string::npos) << column;
  }
  // Each status is matched at the start of an indented line, so a number inside other text does
  // not count.
  for (const char* status : {"\n  6  ", "\n  69 ", "\n  73 "}) {
    EXPECT_NE(help.find(status), std::string::npos) << status;
  }
}

TEST(SheetTemplate, WrittenInTheFormatOfItsExtensionWithTheSheetStillPrinted) {
  // The process id in the folder name keeps concurrent test runs from sharing files; the folder is
  // removed at the end.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("bentcalc-sheet-template-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The sheet without a template; writing a template must not change what goes to standard output.
  const std::string sheet = RunSheet(kLaminated).out;
  // Each extension is paired with the bytes its format must start with; only that many of the five
  // bytes read are compared.
  for (const auto& [name, start] :
       {std::pair{"t.svg", "<?xml"}, std::pair{"t.dxf", "999\n"}, std::pair{"t.pdf", "%PDF-"}}) {
    const std::string file = (dir / name).string();
#ifndef BENTCALC_HAVE_PDF
    // A build without PDF support refuses .pdf with 69 and must leave no file behind.
    if (std::string(name) == "t.pdf") {
      const TRun run = RunSheet(With(kLaminated, {"--template", file}));
      EXPECT_EQ(run.status, 69);
      EXPECT_EQ(run.err, "bentcalc-cli: '" + file +
                             "': this build writes no PDF (built without Qt Gui); use .svg or "
                             ".dxf\n");
      EXPECT_FALSE(std::filesystem::exists(file));
      continue;
    }
#endif
    const TRun run = RunSheet(With(kLaminated, {"--template", file, "--paper", "A3"}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, sheet);
    std::ifstream in(file, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    // If the file is shorter than the marker, head keeps its zero bytes and the comparison fails.
    EXPECT_EQ(head.substr(0, std::string(start).size()), start) << name;
  }
  std::filesystem::remove_all(dir);
}

// --- text ---------------------------------------------------------------------

TEST(SheetText, LaminatedSheetShowsEveryPlyAlignedWithInches) {
  // Legs of 50 mm at each end add 100 mm to each cut, so ply 1's 1094.196 becomes 1194.196; its
  // area is 1.194196 m × 1.2 m = 1.4330 m², and the glass rows show a weight 15 times their area
  // (21.496, and 1.4472 → 21.708).
  const TRun run =
      RunSheet(With(kLaminated, {"--legs", "50", "--pane-height", "1200", "--divisions", "4"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Outer radius 500 / sin 45° = 707.107; plies at 696.587, 700.347, 704.107;
  // cut = r * pi / 2 + 100.
  for (const char* line :
       {"\n凸面 convex   707.107 (27 13/16\")  1110.721 (43 3/4\")   1000.000 (39 3/8\")  "
        "207.107 (8 1/8\")\n",
        "\n1         玻璃 glass       6.000 (1/4\")      696.587 (27 7/16\")  1194.196 (47\")      "
        "1.4330          21.496\n",
        "\n3         玻璃 glass       6.000 (1/4\")      704.107 (27 3/4\")   1206.008 (47 1/2\")  "
        "1.4472          21.708\n",
        "\n3             500.000 (19 11/16\")  0.000 (0\")             207.107 (8 1/8\")\n"}) {
    // Each line is searched with its surrounding newlines, so spacing and inch fractions must
    // match exactly; station 3 of the five from four divisions is the chord's midpoint, where y is
    // the height 707.107 − 500 = 207.107.
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

// 270° is above 180°, so although four divisions are asked for, the ordinate table is replaced by
// the note at the very end of the output.
TEST(SheetText, PastHalfACircleSaysThereAreNoOrdinates) {
  const TRun run = RunSheet({"--radius", "500", "--degrees", "270", "--divisions", "4"});
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(
      run.out.ends_with("矢高 / ordinates, 凸面 convex: 圆心角大于 180°，无矢高表 / the "
                        "angle is above 180°: no ordinates\n"))
      << run.out;
}

// --- CSV ----------------------------------------------------------------------

TEST(SheetCsv, PlyListThenOrdinateTable) {
  // Area is cut times pane height: 1.094196 m × 1.2 m = 1.3130 m² for ply 1; the interlayer's
  // radius 700.347 is the mid-line of its 1.52 mm ply, 707.107 − 6 − 0.76.
  const TRun run =
      RunSheet(With(kLaminated, {"--pane-height", "1200", "--stations", "300", "--format", "csv"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto records = CsvRecords(run.out);
  using TCells = std::vector<std::string>;
  // One ply header, three plies, one station header and five stations; the blank line between the
  // tables is not counted, as the check for a blank line before station below shows.
  ASSERT_EQ(records.size(), 1 + 3 + 1 + 5u);
  EXPECT_EQ(records[0],
            (TCells{"ply", "kind", "thickness", "radius", "cut", "area_m2", "weight_kg"}));
  // cut = r * pi / 2: 1094.196, 1100.102, 1106.008.
  EXPECT_EQ(records[1], (TCells{"1", "glass", "6.000", "696.587", "1094.196", "1.3130", "19.696"}));
  EXPECT_EQ(records[2],
            (TCells{"2", "interlayer", "1.520", "700.347", "1100.102", "1.3201", "2.147"}));
  EXPECT_EQ(records[3], (TCells{"3", "glass", "6.000", "704.107", "1106.008", "1.3272", "19.908"}));
  EXPECT_EQ(records[4], (TCells{"station", "from_end", "from_mid", "y"}));
  // Chord 1000 from its midpoint every 300: -500, -300, 0, 300, 500; y by
  // sqrt(R^2 - x^2) - R cos 45°.
  EXPECT_EQ(records[5], (TCells{"1", "0.000", "-500.000", "0.000"}));
  // At x = −300, sqrt(707.107² − 300²) − 500 = 640.312 − 500 = 140.312.
  EXPECT_EQ(records[6], (TCells{"2", "200.000", "-300.000", "140.312"}));
  EXPECT_EQ(records[7], (TCells{"3", "500.000", "0.000", "207.107"}));
  EXPECT_EQ(records[9], (TCells{"5", "1000.000", "500.000", "0.000"}));
  EXPECT_NE(run.out.find("\n\nstation,"), std::string::npos);
}

TEST(SheetCsv, WithoutOrdinatesOnlyThePlies) {
  // Without --pane-height or --stations only the header and three plies are written, and area_m2,
  // column 5, is empty.
  const TRun run = RunSheet(With(kLaminated, {"--format", "csv"}));
  ASSERT_EQ(run.status, 0);
  const auto records = CsvRecords(run.out);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1][5], "");
}

// --- JSON ---------------------------------------------------------------------

class SheetJsonParsed : public testing::Test {
 protected:
  // Each test gets its own folder, named from the steady clock count, which TearDown removes with
  // everything in it.
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the JSON is read by the build machine's Python, which a Windows program "
                    "cannot start";
#endif
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = std::filesystem::temp_directory_path() / ("bentcalc-sheet-test-" + std::to_string(now));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
  }

  // The check scripts below use d for the parsed document and use math without importing it.
  bool PythonAccepts(const std::string& json, const std::string& checks) {
    return cli_test::PythonAccepts(dir_, json, checks);
  }

  std::filesystem::path dir_;
};

// Ply 3's mid-line radius exceeds ply 1's by 3 + 1.52 + 3 = 7.52, so their cuts differ by 7.52 ×
// π/2; four divisions give five stations, the middle station's y equals the convex height, and ten
// panes weigh ten times one.
TEST_F(SheetJsonParsed, LaminatedSheetReadsWithEveryKey) {
  const TRun run = RunSheet(With(kLaminated, {"--pane-height", "1200", "--count", "10",
                                              "--divisions", "4", "--format", "json"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(PythonAccepts(run.out, R"(
keys = ['units', 'face', 'degrees', 'radians', 'faces', 'legs', 'width', 'depth', 'plies',
        'ordinates', 'area_m2', 'weight_kg', 'count', 'total_weight_kg']
assert all(k in d for k in keys), [k for k in keys if k not in d]
assert d['units'] == 'mm' and d['face'] == 'convex' and d['count'] == 10
assert d['degrees'] == 90 and d['radians'] == math.pi / 2
assert d['faces']['convex']['chord'] == 1000
assert abs(d['faces']['convex']['radius'] - 500 * math.sqrt(2)) < 1e-12
assert [p['kind'] for p in d['plies']] == ['glass', 'interlayer', 'glass']
assert abs(d['plies'][2]['cut'] - d['plies'][0]['cut'] - 7.52 * math.pi / 2) < 1e-9
assert d['legs'] == [0, 0]
assert d['ordinates']['face'] == 'convex' and len(d['ordinates']['stations']) == 5
assert d['ordinates']['stations'][0] == {'from_end': 0, 'from_mid': -500, 'y': 0}
assert abs(d['ordinates']['stations'][2]['y'] - d['faces']['convex']['height']) < 1e-9
assert d['ordinates_note'] is None
assert abs(d['total_weight_kg'] - 10 * d['weight_kg']) < 1e-9
)")) << run.out;
}

// Without --pane-height, area and ply weight are present as null rather than absent, and past 180°
// even a stations step gives no table.
TEST_F(SheetJsonParsed, NoOrdinatesIsNullWithTheNote) {
  const TRun run = RunSheet({"--radius", "500", "--degrees", "270", "--glass", "6", "--stations",
                             "100", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(PythonAccepts(run.out, R"(
assert d['ordinates'] is None
assert d['ordinates_note'] == 'ordinates need a central angle of at most 180 degrees'
assert d['area_m2'] is None and d['plies'][0]['weight_kg'] is None
)")) << run.out;
}

// A 0.25 in pane on a 40 in convex radius has its ply mid-line at 39.875; 60° is π/3, and legs 2,0
// add 2 to the cut.
TEST_F(SheetJsonParsed, InchesWrittenAsInches) {
  const TRun run = RunSheet({"--units", "in", "--radius", "40", "--degrees", "60", "--glass",
                             "0.25", "--legs", "2,0", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(PythonAccepts(run.out, R"(
assert d['units'] == 'in'
assert d['faces']['convex']['radius'] == 40 and d['thickness'] == 0.25
assert d['legs'] == [2, 0]
assert abs(d['plies'][0]['cut'] - (39.875 * math.pi / 3 + 2)) < 1e-12
)")) << run.out;
}

// Arc and chord are given without the angle; angle_refined must be true, and both inputs must come
// back to within 1e-12 relative.
TEST_F(SheetJsonParsed, RefinedSearchedPairReproducesItToTheLastDigits) {
  const TRun run = RunSheet({"--arc", "1000", "--chord", "990", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(PythonAccepts(run.out, R"(
f = d['faces']['convex']
assert d['angle_refined'] is True
assert abs(f['arc'] / 1000 - 1) < 1e-12 and abs(f['chord'] / 990 - 1) < 1e-12, f
)")) << run.out;
}

}  // namespace
