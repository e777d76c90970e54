/*
 * Runs the command-line entry point RunCommandLine in memory, with string streams for standard
 * input, output and error, and checks its exit status and the text of each stream. Parameterized
 * suites give it field options for one calculation and expect eight name=value lines, a status
 * from 0 to 4 and at most one message line. Another suite expects usage errors with status 64 and
 * the usage line. Separate tests cover --help, --version against the build's components table, the
 * --csv option's file and header errors, and the book subcommand, whose outcome depends on
 * BENTCALC_HAVE_BOOK.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/messages.h"
#include "tests/support/named_rows.h"

namespace {

// One run's exit status and the whole text it wrote to each output stream.
struct TRunResult {
  int status;
  std::string out;
  std::string err;
};

// The input text becomes standard input. Both output streams are read only after RunCommandLine
// returns, so each test compares the complete text of a run.
TRunResult RunCli(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunCommandLine(args, in, out, err, false);
  return {status, out.str(), err.str()};
}

// arc, chord, radius, height, degrees, radians, cut, thickness
using Fields = std::array<const char*, 8>;

// Builds the expected standard output: one line per field, in kNames order. For example, "500.000"
// in the first slot gives "arc=500.000\n", and an empty slot still gives a line, such as
// "thickness=\n".
std::string Lines(const Fields& f) {
  static constexpr std::array<const char*, 8> kNames = {
      "arc", "chord", "radius", "height", "degrees", "radians", "cut", "thickness"};
  std::string text;
  for (std::size_t i = 0; i < f.size(); ++i) text += std::string(kNames[i]) + "=" + f[i] + "\n";
  return text;
}

// One calculation run. The name becomes the test's name through the instantiation lambdas, and
// status is the expected exit code.
struct TCalcCase {
  const char* name;
  std::vector<std::string> args;
  Fields fields;
  int status;
  std::string err;  // the message line, without its line break; empty for none
};

class OneCalculation : public testing::TestWithParam<TCalcCase> {};

// The message is compared with a trailing line break only when one is expected, so an empty err
// means standard error stayed empty.
TEST_P(OneCalculation, PrintsTheFieldsAndTheMessage) {
  const TCalcCase& c = GetParam();
  const TRunResult r = RunCli(c.args);
  EXPECT_EQ(r.out, Lines(c.fields));
  EXPECT_EQ(r.err, c.err.empty() ? "" : c.err + "\n");
  EXPECT_EQ(r.status, c.status);
}

// "1" followed by 400 zeros, that is 10^400, is far above the largest finite double (about
// 1.8e308), so reading it must overflow.
const std::string kOverflowText = "1" + std::string(400, '0');

// Every solved case exits 0 with nothing on standard error. Lengths and degrees print with three
// decimals, radians with four, and thickness comes back exactly as typed (" 10 " keeps its
// blanks). In each row the cut is radians × (radius − thickness/2): 0.5 × (1000 − 5) = 497.500,
// and a thickness of 3000 gives 0.5 × (1000 − 1500) = −250.000. Without a thickness the cut prints
// 0.000, unless --cut is given, in which case it is only reformatted. "--arc 0" counts as not
// given, so chord and height are solved and the arc is computed.
INSTANTIATE_TEST_SUITE_P(
    Solved, OneCalculation,
    testing::Values(
        TCalcCase{"ArcRadius",
                  {"--arc", "500", "--radius", "1000"},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "0.000", ""},
                  0,
                  ""},
        TCalcCase{"EqualsForm",
                  {"--arc=500", "--radius=1000"},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "0.000", ""},
                  0,
                  ""},
        TCalcCase{"ThicknessKeptAsGiven",
                  {"--arc", "500", "--radius", "1000", "--thickness", "10"},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "497.500", "10"},
                  0,
                  ""},
        TCalcCase{
            "thickness_beyond_diameter",
            {"--arc", "500", "--radius", "1000", "--thickness", "3000"},
            {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "-250.000", "3000"},
            0,
            ""},
        TCalcCase{"CutWithoutThicknessReformatted",
                  {"--arc", "500", "--radius", "1000", "--cut", "123"},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "123.000", ""},
                  0,
                  ""},
        TCalcCase{
            "blanks_around_a_number",
            {"--arc", " 500 ", "--radius", "1000", "--thickness", " 10 "},
            {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "497.500", " 10 "},
            0,
            ""},
        TCalcCase{"ZeroCountsAsNotGiven",
                  {"--chord", "800", "--height", "100", "--arc", "0", "--thickness", "8"},
                  {"832.927", "800.000", "850.000", "100.000", "56.145", "0.9799", "829.008", "8"},
                  0,
                  ""},
        TCalcCase{"ChordHeightBeyondHalfCircle",
                  {"--chord", "200", "--height", "150"},
                  {"425.877", "200.000", "108.333", "150.000", "225.240", "3.9312", "0.000", ""},
                  0,
                  ""},
        TCalcCase{"ChordDegreesBeyondHalfCircle",
                  {"--chord", "800", "--degrees", "270"},
                  {"2665.730", "800.000", "565.685", "965.685", "270.000", "4.7124", "0.000", ""},
                  0,
                  ""},
        TCalcCase{"RadiusDegreesThickness",
                  {"--radius", "500", "--degrees", "60", "--thickness", "6"},
                  {"523.599", "500.000", "500.000", "66.987", "60.000", "1.0472", "520.457", "6"},
                  0,
                  ""},
        TCalcCase{"HeightRadians",
                  {"--height", "100", "--radians", "1.5"},
                  {"559.052", "508.096", "372.702", "100.000", "85.944", "1.5000", "0.000", ""},
                  0,
                  ""},
        TCalcCase{
            "arc_chord_by_scan",
            {"--arc", "1000", "--chord", "900", "--thickness", "12"},
            {"1000.000", "900.000", "635.580", "186.735", "90.147", "1.5734", "990.560", "12"},
            0,
            ""},
        TCalcCase{"ArcHeightShallowBend",
                  {"--arc", "1000", "--height", "100"},
                  {"1000.000", "972.816", "1232.970", "100.000", "46.470", "0.8110", "0.000", ""},
                  0,
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Status 1 (not enough given) still prints every field formatted, with zeros where nothing was
// solved; degrees and radians together count as not enough. Statuses 2, 3 and 4 echo the given
// fields as typed and leave the others empty. Status 4 carries the parse or floating-point message
// verbatim.
INSTANTIATE_TEST_SUITE_P(
    NotSolved, OneCalculation,
    testing::Values(TCalcCase{"NothingGiven",
                              {},
                              {"0.000", "0.000", "0.000", "0.000", "0.000", "0.0000", "0.000", ""},
                              1,
                              msg::kNotEnoughGiven},
                    TCalcCase{
                        "one_given_still_written",
                        {"--arc", "500", "--thickness", "5"},
                        {"500.000", "0.000", "0.000", "0.000", "0.000", "0.0000", "0.000", "5"},
                        1,
                        msg::kNotEnoughGiven},
                    TCalcCase{"TheTwoAngles",
                              {"--degrees", "30", "--radians", "0.5"},
                              {"0.000", "0.000", "0.000", "0.000", "30.000", "0.5000", "0.000", ""},
                              1,
                              msg::kNotEnoughGiven},
                    TCalcCase{"ThreeGivenKeptAsGiven",
                              {"--arc", "1", "--chord", "2", "--radius", "3", "--thickness", "4"},
                              {"1", "2", "3", "", "", "", "", "4"},
                              2,
                              msg::kTooManyGiven},
                    TCalcCase{"NoAngleKeptAsGiven",
                              {"--arc", "1000", "--chord", "1100"},
                              {"1000", "1100", "", "", "", "", "", ""},
                              3,
                              msg::kCalculationError},
                    TCalcCase{"FlatPaneHasNoAngle",
                              {"--arc", "1000", "--chord", "1000"},
                              {"1000", "1000", "", "", "", "", "", ""},
                              3,
                              msg::kCalculationError},
                    TCalcCase{"NotANumber",
                              {"--arc", "1.2.3", "--radius", "1000"},
                              {"1.2.3", "", "1000", "", "", "", "", ""},
                              4,
                              "'1.2.3' is not a valid floating point value."},
                    TCalcCase{"CommaIsNoDecimalSeparator",
                              {"--arc", "1,5", "--radius", "1000"},
                              {"1,5", "", "1000", "", "", "", "", ""},
                              4,
                              "'1,5' is not a valid floating point value."},
                    TCalcCase{"MinusAloneIsAValue",
                              {"--radius", "1000", "--arc", "-"},
                              {"-", "", "1000", "", "", "", "", ""},
                              4,
                              "'-' is not a valid floating point value."},
                    TCalcCase{"OnlyBlanks",
                              {"--height", "  ", "--radius", "1000"},
                              {"", "", "1000", "  ", "", "", "", ""},
                              4,
                              "'  ' is not a valid floating point value."},
                    TCalcCase{"ChordBeyondDiameter",
                              {"--chord", "1200", "--radius", "500"},
                              {"", "1200", "500", "", "", "", "", ""},
                              4,
                              "Invalid floating point operation."},
                    TCalcCase{"TinyAngle",
                              {"--height", "100", "--degrees", "0.00000001"},
                              {"", "", "", "100", "0.00000001", "", "", ""},
                              4,
                              "Floating point division by zero."},
                    TCalcCase{"BeyondDoubleRange",
                              {"--arc", kOverflowText, "--radius", "1000"},
                              {kOverflowText.c_str(), "", "1000", "", "", "", "", ""},
                              4,
                              "Floating point overflow."}),
    [](const auto& info) { return std::string(info.param.name); });

// A usage-error case. The complaint is the text expected between "bentcalc-cli: " and the line
// break.
struct TUsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* complaint;
};

class UsageErrors : public testing::TestWithParam<TUsageCase> {};

// The exact usage text expected after every complaint. Adding or renaming an option in the program
// means updating this string.
constexpr const char* kUsageLine =
    "usage: bentcalc-cli [--arc TEXT] [--chord TEXT] [--radius TEXT] [--height TEXT] "
    "[--degrees TEXT] [--radians TEXT] [--cut TEXT] [--thickness TEXT] | --csv FILE [--sheet NAME] "
    "[--columns LIST] [--output FILE] [--furnace FILE] | "
    "--help | --version\n";

// Every usage error exits 64, writes nothing to standard output, and follows the complaint with
// the usage line.
TEST_P(UsageErrors, ExitWith64AndTheUsageLine) {
  const TRunResult r = RunCli(GetParam().args);
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "bentcalc-cli: " + std::string(GetParam().complaint) + "\n" + kUsageLine);
}

// An "=value" suffix is dropped from an unknown option's name, so "--length=5" reports '--length'.
// An argument starting with "--" is never taken as the preceding option's value, but "-" alone is,
// which is why "--csv -" reaches the check that --csv allows no field options.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    testing::Values(
        TUsageCase{"UnknownOption", {"--arc", "1", "--foo"}, "unknown option '--foo'"},
        TUsageCase{"UnknownShortOption", {"-x"}, "unknown option '-x'"},
        TUsageCase{"UnknownOptionWithValue", {"--length=5"}, "unknown option '--length'"},
        TUsageCase{"ArgumentWithoutOption", {"500"}, "unexpected argument '500'"},
        TUsageCase{
            "missing_value_at_end", {"--radius", "1000", "--arc"}, "option '--arc' needs a value"},
        TUsageCase{
            "NextOptionIsNoValue", {"--arc", "--radius", "1000"}, "option '--arc' needs a value"},
        TUsageCase{"GivenTwice", {"--arc", "1", "--arc=2"}, "option '--arc' given twice"},
        TUsageCase{"CsvMissingFile", {"--csv"}, "option '--csv' needs a value"},
        TUsageCase{"CsvWithFieldOption",
                   {"--csv", "-", "--arc", "1"},
                   "option '--csv' takes no field options"},
        TUsageCase{"CsvTwice", {"--csv", "a", "--csv", "b"}, "option '--csv' given twice"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each option's help entry is found by two leading blanks plus the option text. It must then
// contain both its Chinese and its English description before the next line that starts with "
// --".
TEST(HelpAndVersion, HelpNamesEveryOptionInChineseAndEnglish) {
  const TRunResult r = RunCli({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("用法 / usage:"), std::string::npos);
  const std::vector<std::array<std::string, 3>> options = {
      {"--arc TEXT", "弧长", "arc length"},
      {"--chord TEXT", "弦长", "chord length"},
      {"--radius TEXT", "半径", "radius"},
      {"--height TEXT", "拱高", "arch height"},
      {"--degrees TEXT", "圆心角角度", "central angle in degrees"},
      {"--radians TEXT", "圆心角弧度", "central angle in radians"},
      {"--cut TEXT", "下料量", "cutting length"},
      {"--thickness TEXT", "玻璃厚度", "glass thickness"},
      {"--csv FILE", "CSV 下料单", "CSV cutting list"}};
  for (const auto& [option, chinese, english] : options) {
    const std::size_t at = r.out.find("  " + option);
    ASSERT_NE(at, std::string::npos) << option;
    // For the last option the find returns npos, and substr clamps the length, so the slice runs
    // to the end of the output.
    const std::string rest = r.out.substr(at, r.out.find("\n  --", at + 1) - at);
    EXPECT_NE(rest.find(chinese), std::string::npos) << option;
    EXPECT_NE(rest.find(english), std::string::npos) << option;
  }
}

// --help placed after field options still exits 0 and prints no field lines, so it takes effect
// before any calculation.
TEST(HelpAndVersion, HelpWinsOverFieldOptions) {
  const TRunResult r = RunCli({"--arc", "500", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("arc="), std::string::npos);
}

// The second line names every component of the build's table (CMake's file)
// with its version; a bundled part goes with the component that bundles it.
TEST(HelpAndVersion, VersionIsTheProjectVersionThenTheComponents) {
  // The output must be exactly two lines: the program name with BENTCALC_VERSION, then a
  // components line.
  const TRunResult r = RunCli({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string first = "bentcalc-cli " BENTCALC_VERSION "\n";
  ASSERT_EQ(r.out.substr(0, first.size()), first);
  const std::string second = r.out.substr(first.size());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.back(), '\n');
  // The components line's only line break is its last character, so it cannot spill onto more
  // lines.
  EXPECT_EQ(second.find('\n'), second.size() - 1) << second;
  // rfind with position 0 can match only at the start, so this checks that the line begins with
  // the prefix.
  EXPECT_EQ(second.rfind("组件 / components: ", 0), 0u) << second;
  // The table is tab-separated with at least three columns: name, an empty second column for a
  // component linked on its own, and the version used in "name version".
  std::ifstream table(BENTCALC_COMPONENTS_TABLE);
  ASSERT_TRUE(table.good()) << BENTCALC_COMPONENTS_TABLE;
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(table, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    ASSERT_GE(f.size(), 3u) << line;
    // Rows for the project itself are skipped; it appears on the first line, not among the
    // components.
    if (f[0] != "bentcalc") rows.push_back(f);
  }
  int named = 0;
  for (const std::vector<std::string>& f : rows) {
    if (f[1].empty()) {
      EXPECT_NE(second.find(f[0] + " " + f[2]), std::string::npos) << f[0] << ": " << second;
      ++named;
      continue;
    }
    // A bundled copy goes unnamed, unless a library of the same name is linked
    // on its own as well (Windows' zlib beside Qt's).
    const bool alsoOwn = std::any_of(rows.begin(), rows.end(), [&](const auto& other) {
      return other[0] == f[0] && other[1].empty();
    });
    if (!alsoOwn) {
      EXPECT_EQ(second.find(f[0]), std::string::npos) << f[0] << ": " << second;
    }
  }
  // When no row names a component of its own, the line must read exactly the "none" form.
  if (named == 0) {
    EXPECT_EQ(second, "组件 / components: 无 / none\n");
  }
#ifdef _WIN32
  // The MinGW-w64 runtime and GCC's are linked into every Windows program.
  EXPECT_NE(second.find("MinGW-w64 "), std::string::npos) << second;
  // These two runtimes are checked on Windows only, and not against the table.
  EXPECT_NE(second.find("GCC runtime "), std::string::npos) << second;
#endif
}

// An unopenable CSV file exits 66 with nothing on standard output. The message quotes the path and
// adds the system's error text.
TEST(CsvOption, MissingFileExitsWith66) {
  const TRunResult r = RunCli({"--csv", "/nonexistent/list.csv"});
  EXPECT_EQ(r.status, 66);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "bentcalc-cli: cannot open '/nonexistent/list.csv': No such file or directory\n");
}

// Opening a directory is also status 66, with the system's "Is a directory" text.
TEST(CsvOption, DirectoryExitsWith66) {
  const TRunResult r = RunCli({"--csv", "/"});
  EXPECT_EQ(r.status, 66);
  EXPECT_EQ(r.err, "bentcalc-cli: cannot open '/': Is a directory\n");
}

// "-" reads the CSV from standard input. The output starts with the UTF-8 byte order mark. Here
// the header keeps the input's arc,radius first, then the other fields, then status and message.
TEST(CsvOption, DashReadsTheInputStream) {
  const TRunResult r = RunCli({"--csv", "-"}, "arc,radius\n500,1000\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "\xEF\xBB\xBF"
            "arc,radius,chord,height,degrees,radians,cut,thickness,status,message\n"
            "500.000,1000.000,494.808,31.088,28.648,0.5000,0.000,,solved,\n");
}

TEST(CsvOption, ErrorsNameTheFile) {
  const TRunResult r = RunCli({"--csv", "-"}, "arc,弧长\n");
  EXPECT_EQ(r.status, 65);
  EXPECT_EQ(r.err, "bentcalc-cli: <stdin>:1: the header names arc twice ('arc' and '弧长')\n");
}

}  // namespace

// The order book's command where the build has it not (the Windows build for
// now): its help, and one line saying so with status 69.
TEST(BookCommand, SaysWhenTheBuildHasNoBook) {
  // The strings are passed in by reference and overwritten on each call, so every check reads only
  // the latest run.
  auto run = [](const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::istringstream in;
    std::ostringstream o, e;
    const int status = RunCommandLine(args, in, o, e, false);
    out = o.str();
    err = e.str();
    return status;
  };
  std::string out, err;
  // The book help is checked in every build, with or without the book.
  EXPECT_EQ(run({"book", "--help"}, out, err), 0);
  EXPECT_NE(out.find("--book URL|FILE"), std::string::npos);
#ifndef BENTCALC_HAVE_BOOK
  // Without the book, any book command other than help exits 69 with one line naming the missing
  // libraries.
  EXPECT_EQ(run({"book", "list"}, out, err), 69);
  EXPECT_EQ(err,
            "bentcalc-cli: 此版本没有订单簿 / this build has no order book (built without SQLite "
            "and libpq)\n");
#else
  // With the book, "book" without a subcommand is a usage error, status 64.
  EXPECT_EQ(run({"book"}, out, err), 64);
#endif
}
