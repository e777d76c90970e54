// `bentcalc-cli sheet --profile` and `--ellipse`: bad profiles with their
// statuses and messages, the one-arc profile against the pair, and the JSON
// read by Python's json module.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tests/cli/cli_run.h"
#include "tests/cli/run_program.h"
#include "tests/support/named_rows.h"

namespace {

using cli_test::TRun;

// Prepends the sheet command, so each case lists only its options.
TRun RunSheet(std::vector<std::string> args) {
  args.insert(args.begin(), "sheet");
  return cli_test::RunTool(args);
}

struct TFailRow {
  const char* name;
  std::vector<std::string> args;
  // 64 for a refused option, 5 for a glass build-up too thick for the profile.
  int status;
  std::string err;  // its first line
};

class ProfileSheetFails : public testing::TestWithParam<TFailRow> {};

TEST_P(ProfileSheetFails, WithItsStatusAndMessage) {
  const TFailRow& row = GetParam();
  const TRun run = RunSheet(row.args);
  EXPECT_EQ(run.status, row.status);
  // The expected text ends with its newline. If err has no newline, npos + 1 wraps to 0, the
  // substring is empty, and the row fails.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), row.err);
  // A refused sheet writes nothing to standard output.
  EXPECT_EQ(run.out, "");
}

// Segments are counted from 1 in the order written, whether separated by blanks or commas. --legs
// adds no segment, so the arc stays segment 1. T is the sum of the plies: 6+1.52+6 = 13.520 mm,
// 0.5+0.06+0.5 = 1.060 in. A reverse arc reports a negative R in the chosen units. For A100/60 the
// chord is 2*100*sin 30° = 100.000, so 101 is too much.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileSheetFails,
    testing::Values(
        TFailRow{"UnknownSegment",
                 {"--profile", "L50 B700/90"},
                 64,
                 "bentcalc-cli: option '--profile': 'B700/90' (segment 2) is not a segment such "
                 "as L50, A700/90 or A-700/90\n"},
        TFailRow{"ZeroLength",
                 {"--profile", "L0,A700/90"},
                 64,
                 "bentcalc-cli: option '--profile': 'L0' (segment 1) has a length that is not "
                 "above 0\n"},
        TFailRow{"ZeroRadius",
                 {"--profile", "L5 A0/90"},
                 64,
                 "bentcalc-cli: option '--profile': 'A0/90' (segment 2) has a radius of 0\n"},
        TFailRow{"AngleAboveFullCircle",
                 {"--profile", "A700/400"},
                 64,
                 "bentcalc-cli: option '--profile': 'A700/400' (segment 1) has an angle that is "
                 "not above 0° and at most 360°\n"},
        TFailRow{"Empty",
                 {"--profile", " "},
                 64,
                 "bentcalc-cli: option '--profile': ' ' has no segments\n"},
        TFailRow{"WithAPair",
                 {"--radius", "700", "--degrees", "90", "--profile", "A700/90"},
                 64,
                 "bentcalc-cli: option '--profile': 'A700/90' cannot go with '--radius'\n"},
        TFailRow{"WithAnEllipse",
                 {"--profile", "A700/90", "--ellipse", "2000,600"},
                 64,
                 "bentcalc-cli: option '--ellipse': '2000,600' cannot go with '--profile'\n"},
        TFailRow{"EllipseWithoutRise",
                 {"--ellipse", "2000"},
                 64,
                 "bentcalc-cli: option '--ellipse': '2000' is not a span and a rise such as "
                 "2000,600 (each above 0)\n"},
        TFailRow{"EllipseNegativeSpan",
                 {"--ellipse", "-2000,600"},
                 64,
                 "bentcalc-cli: option '--ellipse': '-2000,600' is not a span and a rise such as "
                 "2000,600 (each above 0)\n"},
        TFailRow{"ToleranceTooFine",
                 {"--ellipse", "2000,600", "--fit-tolerance", "0.001"},
                 64,
                 "bentcalc-cli: option '--fit-tolerance': '0.001' is not a tolerance of at least "
                 "0.01 mm\n"},
        TFailRow{"ToleranceWithoutEllipse",
                 {"--fit-tolerance", "1"},
                 64,
                 "bentcalc-cli: option '--fit-tolerance' needs --ellipse\n"},
        TFailRow{"FaceThroughAnArcsCentre",
                 {"--profile", "L20 A10/90", "--glass", "6+1.52+6"},
                 5,
                 "bentcalc-cli: build-up too thick for the profile: segment 2 'A10/90' has R = "
                 "10.000 mm (convex face), T = 13.520 mm: a face would pass through its centre\n"},
        TFailRow{"FaceThroughAReverseArcsCentreInInches",
                 {"--profile", "A4/90 A-0.5/30", "--glass", "0.5+0.06+0.5", "--face", "concave",
                  "--units", "in"},
                 5,
                 "bentcalc-cli: build-up too thick for the profile: segment 2 'A-0.5/30' has R = "
                 "-0.500 in (concave face), T = 1.060 in: a face would pass through its centre\n"},
        TFailRow{"LegsCountNotInTheSegmentNumber",
                 {"--profile", "A10/90", "--legs", "50", "--glass", "6+1.52+6"},
                 5,
                 "bentcalc-cli: build-up too thick for the profile: segment 1 'A10/90' has R = "
                 "10.000 mm (convex face), T = 13.520 mm: a face would pass through its centre\n"},
        TFailRow{"StepLongerThanTheChord",
                 {"--profile", "A100/60", "--stations", "101"},
                 64,
                 "bentcalc-cli: option '--stations': '101' is more than the chord of the convex "
                 "face (100.000 mm)\n"}),
    TRowName());

// The CSV's rows of one table: the lines after the header that starts with
// `first`, up to the next empty line, split at commas.
std::vector<std::vector<std::string>> CsvTable(const std::string& csv, const std::string& first) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  std::string line;
  bool in = false;
  while (std::getline(lines, line)) {
    // An empty line ends the current table, so a table runs only until the blank line that follows
    // it.
    if (line.empty()) {
      in = false;
      continue;
    }
    // The header must be `first` followed by a comma, so a label that merely begins with `first`
    // is not taken; the header row itself is left out.
    if (line.starts_with(first + ",")) {
      in = true;
      continue;
    }
    if (!in) continue;
    std::vector<std::string> cells;
    std::istringstream cellStream(line);
    std::string cell;
    while (std::getline(cellStream, cell, ',')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// Returns the whole line that starts with the label, or "" if there is none. The search starts at
// a newline, so the first line of text is never matched.
std::string TextLine(const std::string& text, const std::string& label) {
  const std::size_t at = text.find("\n" + label);
  return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// A pair with 50 mm legs and the profile L50 A700/90 L50 describe the same pane, so with one glass
// and face they must give the same cuts, width and depth.
TEST(OneArcProfile, GivesThePairsPliesWidthAndDepth) {
  const std::vector<std::string> build = {"--glass", "6+1.52+6", "--face", "mid"};
  std::vector<std::string> pair = {"--radius", "700", "--degrees", "90", "--legs", "50"};
  std::vector<std::string> profile = {"--profile", "L50 A700/90 L50"};
  pair.insert(pair.end(), build.begin(), build.end());
  profile.insert(profile.end(), build.begin(), build.end());
  auto csv = [](std::vector<std::string> args) {
    args.insert(args.end(), {"--format", "csv"});
    return RunSheet(args).out;
  };
  const auto pairPlies = CsvTable(csv(pair), "ply"), profilePlies = CsvTable(csv(profile), "ply");
  ASSERT_EQ(pairPlies.size(), 3u);
  ASSERT_EQ(profilePlies.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    // In the pair's ply table the cut is the fifth cell, in the profile's the fourth.
    EXPECT_EQ(profilePlies[k][3], pairPlies[k][4]) << "ply " << k + 1 << " cut";
  }
  const TRun pairText = RunSheet(pair), profileText = RunSheet(profile);
  ASSERT_EQ(profileText.status, 0) << profileText.err;
  for (const char* label : {"总宽 / width", "总深 / depth"}) {
    EXPECT_EQ(TextLine(profileText.out, label), TextLine(pairText.out, label)) << label;
    // The line must exist too, so two missing lines cannot pass as equal.
    EXPECT_NE(TextLine(profileText.out, label), "") << label;
  }
}

class ProfileJsonParsed : public testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the JSON is read by the build machine's Python, which a Windows program "
                    "cannot start";
#endif
    // The clock count makes the folder name differ between runs; TearDown removes the folder.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ =
        std::filesystem::temp_directory_path() / ("bentcalc-profile-test-" + std::to_string(now));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
  }

  // The scripts below use d and math without defining them.
  bool PythonAccepts(const std::string& json, const std::string& checks) {
    return cli_test::PythonAccepts(dir_, json, checks);
  }

  std::filesystem::path dir_;
};

// Each girth is 200 + 2000π/6 ≈ 1247.198 because the two arcs' offsets cancel. The half chord is
// hypot(100 + 1000·sin 30°, 1000·(1 − cos 30°)) = hypot(600, 133.97) ≈ 614.8. Eight divisions give
// 9 stations; station 4 lies at the inflection with y 0, and stations 2 and 6 are opposite in
// sign.
TEST_F(ProfileJsonParsed, SCurveWithLegsHasEqualGirthsAndOrdinatesBothSides) {
  const TRun run = RunSheet({"--profile", "L100 A1000/30 A-1000/30 L100", "--glass", "6+1.52+6",
                             "--divisions", "8", "--pane-height", "1000", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(PythonAccepts(run.out, R"(
keys = ['units', 'face', 'segments', 'ellipse', 'thickness', 'faces', 'chord', 'width', 'depth',
        'plies', 'ordinates', 'ordinates_note', 'pane_height', 'area_m2', 'weight_kg', 'count']
assert all(k in d for k in keys), [k for k in keys if k not in d]
assert d['segments'] == [{'kind': 'line', 'length': 100}, {'kind': 'arc', 'radius': 1000, 'degrees': 30},
                         {'kind': 'arc', 'radius': -1000, 'degrees': 30}, {'kind': 'line', 'length': 100}]
assert d['ellipse'] is None
g = [d['faces'][f]['girth'] for f in ('concave', 'mid', 'convex')]
want = 200 + 2000 * math.pi / 6
assert all(abs(x - want) < 1e-9 for x in g), g
assert all(abs(p['cut'] - want) < 1e-9 for p in d['plies'])
# The chord runs through the inflection, the first leg and arc from one end.
half = math.hypot(100 + 1000 * math.sin(math.pi / 6), 1000 * (1 - math.cos(math.pi / 6)))
assert abs(d['chord'] - 2 * half) < 1e-9 and abs(d['width'] - 2 * half) < 1e-9
s = d['ordinates']['stations']
assert len(s) == 9 and s[0]['y'] == 0 and s[-1]['y'] == 0 and abs(s[4]['y']) < 1e-9
assert s[2]['y'] > 0 and abs(s[2]['y'] + s[6]['y']) < 1e-9
assert abs(d['depth'] - 2 * max(x['y'] for x in s)) < 1.0
)")) << run.out;
}

// With the default tolerance of 0.5 mm, 2000 by 600 is fitted with 9 convex arcs summing to 180°;
// chord equals span and depth equals rise. Without --stations, ordinates are null with a note.
TEST_F(ProfileJsonParsed, EllipseReportsItsFit) {
  const TRun run = RunSheet({"--ellipse", "2000,600", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(PythonAccepts(run.out, R"(
e = d['ellipse']
assert e['span'] == 2000 and e['rise'] == 600 and e['tolerance'] == 0.5
assert 0 < e['max_deviation'] <= 0.5
assert len(d['segments']) == 9 and all(x['kind'] == 'arc' and x['radius'] > 0 for x in d['segments'])
assert abs(sum(x['degrees'] for x in d['segments']) - 180) < 1e-9
assert abs(d['chord'] - 2000) < 1e-9 and abs(d['depth'] - 600) < 1e-9
assert d['ordinates'] is None and d['ordinates_note'] == 'no stations asked for'
)")) << run.out;
}

// A half circle between legs turns back on itself, so a station count still succeeds (status 0)
// but gives the note in place of ordinates.
TEST_F(ProfileJsonParsed, TurningBackGivesTheNoteInsteadOfOrdinates) {
  const TRun run =
      RunSheet({"--profile", "L50 A300/180 L50", "--stations", "100", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(PythonAccepts(run.out, R"(
assert d['ordinates'] is None
assert d['ordinates_note'] == 'the face is no function of the distance along its chord'
)")) << run.out;
}

}  // namespace
