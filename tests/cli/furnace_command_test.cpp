// `sheet --furnace` and the cutting list's `--furnace`: the furnace section in
// text, CSV and JSON (read by Python), status 9 when a limit fails, the file's
// errors with their line and status, the list's column and its status.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/cli/csv_records.h"
#include "tests/support/named_rows.h"

namespace {

using cli_test::RunTool;
using cli_test::TRun;

// The furnace file shared by every test. Its least radius rows cover 6 mm glass (600) and 8 mm
// glass (800), so 4 mm or 5.99948 mm glass falls outside the table.
constexpr const char* kLine =
    "name = 南线 Line 1\n"
    "process = tempered\n"
    "bend_direction = across\n"
    "min_thickness = 5\n"
    "max_thickness = 19\n"
    "min_radius 6 = 600\n"
    "min_radius 8 = 800\n"
    "max_girth = 2800\n"
    "max_angle = 90\n";

// Each test gets a folder named from the steady clock's count, holding line1.txt written from
// kLine.
class FurnaceCommand : public testing::Test {
 protected:
  void SetUp() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ =
        std::filesystem::temp_directory_path() / ("bentcalc-furnace-test-" + std::to_string(now));
    std::filesystem::create_directories(dir_);
    furnace_ = Write("line1.txt", kLine);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The file is written in binary mode, so the newlines stay "\n" on every platform.
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // The command gets "sheet" put first and "--furnace <line1.txt>" put last.
  TRun Sheet(std::vector<std::string> args) {
    args.insert(args.begin(), "sheet");
    args.insert(args.end(), {"--furnace", furnace_});
    return RunTool(args);
  }

  bool PythonAccepts(const std::string& json, const std::string& checks) {
    return cli_test::PythonAccepts(dir_, json, checks);
  }

  std::filesystem::path dir_;
  std::string furnace_;
};

// The values follow from the options: min_radius shows 1206 − 6 = 1200. max_girth shows 1203 × π/3
// ≈ 1259.779.
TEST_F(FurnaceCommand, APaneWithinEveryLimitIsStatusZero) {
  const TRun run = Sheet({"--radius", "1206", "--degrees", "60", "--glass", "6"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The furnace section follows a blank line and must run to the end of stdout. The +2 skips both
  // newlines.
  const std::size_t at = run.out.find("\n\n炉子 / furnace");
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(at + 2),
            "炉子 / furnace   南线 Line 1\n"
            "工艺 / process   tempered, bend_as plies\n"
            "弯曲方向 / bend  across the glass flow\n"
            "\n"
            "项 / rule      值 / value   限 / limit  结果 / result\n"
            "min_thickness  6 mm         5 mm        ✓ 合格 pass\n"
            "max_thickness  6 mm         19 mm       ✓ 合格 pass\n"
            "min_radius     1200 mm      600 mm      ✓ 合格 pass\n"
            "max_girth      1259.779 mm  2800 mm     ✓ 合格 pass\n"
            "max_angle      60°          90°         ✓ 合格 pass\n"
            "\n"
            "炉子 ✓ 南线 Line 1：可弯 / within every limit\n");
}

TEST_F(FurnaceCommand, AFailingLimitIsStatusNineWithItsMessage) {
  // The radius value is 456 − 6 = 450, below the 600 limit for 6 mm glass. The status is 9, but
  // stderr stays empty.
  const TRun run = Sheet({"--radius", "456", "--degrees", "90", "--glass", "6"});
  EXPECT_EQ(run.status, 9);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("min_radius     450 mm      600 mm      ✗ 超限 fails\n"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(
      run.out.ends_with("炉子 ✗ 南线 Line 1：不能弯 / beyond the furnace's limits\n"
                        "  min_radius: 450 mm below 600 mm for 6 mm tempered\n"))
      << run.out;
}

TEST_F(FurnaceCommand, TheLimitsInTheUsersUnit) {
  // The girth is 28.015 in, and the limit is 2800 / 25.4 ≈ 110.236 in. Both are reported in the
  // user's unit.
  const TRun run =
      Sheet({"--radius", "17.953", "--degrees", "90", "--glass", "0.2362", "--units", "in"});
  EXPECT_EQ(run.status, 9);
  // 0.2362 in is 5.99948 mm: thinner than the table's first row.
  EXPECT_TRUE(
      run.out.ends_with("  min_radius: no least radius for 0.236 in tempered in the table "
                        "(0.236 to 0.315 in)\n"))
      << run.out;
  EXPECT_NE(run.out.find("max_girth      28.015 in   110.236 in  ✓ 合格 pass"), std::string::npos)
      << run.out;
}

TEST_F(FurnaceCommand, ACompoundProfileAndItsTightestArc) {
  // The tightest arc, A500/30 with 8 mm glass, gives 500 − 8 = 492, below the 800 limit for 8 mm.
  const TRun run = Sheet({"--profile", "L100 A1000/20 A500/30 A1000/20 L100", "--glass", "8"});
  EXPECT_EQ(run.status, 9);
  EXPECT_TRUE(run.out.ends_with("  min_radius: 492 mm below 800 mm for 8 mm tempered\n"))
      << run.out;
}

TEST_F(FurnaceCommand, CsvAddsTheFurnaceTable) {
  // At 120° both min_radius and max_angle fail. The CSV still gives one row per rule, in kLine's
  // order. max_girth is 453 × 2π/3 ≈ 948.761.
  const TRun run =
      Sheet({"--radius", "456", "--degrees", "120", "--glass", "6", "--format", "csv"});
  EXPECT_EQ(run.status, 9);
  const std::size_t at = run.out.find("\nfurnace,");
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(at + 1),
            "furnace,rule,value,limit,pass,message\n"
            "南线 Line 1,min_thickness,6.000,5.000,true,min_thickness: 6 mm not below 5 mm for "
            "tempered\n"
            "南线 Line 1,max_thickness,6.000,19.000,true,max_thickness: 6 mm not above 19 mm for "
            "tempered\n"
            "南线 Line 1,min_radius,450.000,600.000,false,min_radius: 450 mm below 600 mm for 6 mm "
            "tempered\n"
            "南线 Line 1,max_girth,948.761,2800.000,true,max_girth: 948.761 mm not above 2800 mm\n"
            "南线 Line 1,max_angle,120.000,90.000,false,max_angle: 120° above 90°\n");
}

TEST_F(FurnaceCommand, JsonHasTheFurnaceWithWhatFailed) {
#ifdef _WIN32
  // On Windows the whole test is skipped.
  GTEST_SKIP() << "the JSON is read by the build machine's Python";
#endif
  const TRun run =
      Sheet({"--radius", "456", "--degrees", "120", "--glass", "6", "--format", "json"});
  EXPECT_EQ(run.status, 9);
  EXPECT_TRUE(PythonAccepts(run.out, R"(
f = d['furnace']
assert f['name'] == '南线 Line 1', f
assert f['process'] == 'tempered' and f['bend_as'] == 'plies' and f['bend_direction'] == 'across'
assert f['pass'] is False
assert [x['rule'] for x in f['failed']] == ['min_radius', 'max_angle'], f
r = f['failed'][0]
assert r['value'] == 450 and r['limit'] == 600, r
assert r['message'] == 'min_radius: 450 mm below 600 mm for 6 mm tempered', r
a = f['failed'][1]
assert a['value'] == 120 and a['limit'] == 90, a
assert d['faces']['concave']['radius'] == 450
)"));
  // The same passing pane as the text test must show pass true with no failures.
  const TRun pass =
      Sheet({"--radius", "1206", "--degrees", "60", "--glass", "6", "--format", "json"});
  EXPECT_EQ(pass.status, 0);
  EXPECT_TRUE(PythonAccepts(pass.out, R"(
assert d['furnace']['pass'] is True and d['furnace']['failed'] == []
)"));
  // A profile whose only arc gives 700 − 6 = 694, not below 600, passes and keeps its three
  // segments.
  const TRun profile = Sheet({"--profile", "L50 A700/90 L50", "--glass", "6", "--format", "json"});
  EXPECT_EQ(profile.status, 0) << profile.err;
  EXPECT_TRUE(PythonAccepts(profile.out, R"(
assert d['furnace']['pass'] is True and len(d['segments']) == 3
)"));
}

// The furnace file's faults: the file and the line in one message, 65; a file
// that cannot be opened, 66; nothing on out.
struct TFileFault {
  const char* name;
  std::string text;  // empty: no such file
  int status;
  std::string message;  // after "bentcalc-cli: option '--furnace': <path>"
};

// The fixture is combined with the parameters, so each row can use Write and dir_.
class FurnaceFileFault : public FurnaceCommand, public testing::WithParamInterface<TFileFault> {};

TEST_P(FurnaceFileFault, NamesTheFileAndTheLine) {
  const TFileFault& row = GetParam();
  // An empty text names none.txt, which is never written, so opening it fails.
  const std::string path =
      row.text.empty() ? (dir_ / "none.txt").string() : Write("bad.txt", row.text);
  // The sheet and the cutting list read from stdin must both refuse with the same status and
  // message.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sheet", "--radius", "1000", "--degrees", "60", "--furnace", path},
        std::vector<std::string>{"--csv", "-", "--furnace", path}}) {
    const TRun run = RunTool(args, "radius,degrees\n1000,60\n");
    EXPECT_EQ(run.status, row.status) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    // A missing file reads "cannot open '<path>'" before the row's message; any other fault reads
    // the bare path, then ":<line>:" where a line is named.
    EXPECT_EQ(run.err, "bentcalc-cli: option '--furnace': " +
                           (row.text.empty() ? "cannot open '" + path + "'" : path) + row.message +
                           "\n")
        << args[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FurnaceFileFault,
    testing::Values(
        TFileFault{"BadFigure", "name = A\nprocess = tempered\n\nmax_angle = 95°\n", 65,
                   ":4: 'max_angle = 95°': '95°' is not an angle above 0 and at most 360°"},
        TFileFault{"NoProcess", "name = A\n", 65,
                   ": no process = line (tempered, annealed or laminated)"},
        TFileFault{"Missing", "", 66, ": No such file or directory"}),
    TRowName());

// Without --csv or the sheet command, --furnace gives 64. Only the start of stderr is compared.
TEST_F(FurnaceCommand, FurnaceNeedsASheetOrAList) {
  const TRun run = RunTool({"--radius", "1000", "--degrees", "60", "--furnace", furnace_});
  EXPECT_EQ(run.status, 64);
  EXPECT_TRUE(
      run.err.starts_with("bentcalc-cli: option '--furnace' needs --csv (or the sheet command)\n"))
      << run.err;
}

// The cutting list: a furnace column before status on every row, "pass" or
// the failures, empty for a row in error; 9 for the list when any row fails.
TEST_F(FurnaceCommand, CuttingListColumnAndStatus) {
  // W1 passes. W2 fails at 450 < 600. W3 has no degrees, so it is not solvable and its furnace
  // cell is empty. W4 takes its 8 mm from the glass column. W5 is 4 mm glass.
  const std::string list =
      "id,radius,degrees,thickness,glass\n"
      "W1,1206,60,6,\n"
      "W2,456,90,6,\n"
      "W3,1000,,6,\n"
      "W4,2000,120,,8\n"
      "W5,3000,30,4,\n";
  const TRun run = RunTool({"--csv", "-", "--furnace", furnace_}, list);
  EXPECT_EQ(run.status, 9) << run.err;
  const std::vector<std::vector<std::string>> rows = CsvRecords(run.out);
  // The output has the header plus one record for each of the five rows.
  ASSERT_EQ(rows.size(), 6u) << run.out;
  const std::vector<std::string>& header = rows[0];
  ASSERT_GE(header.size(), 3u);
  // The furnace column is third from last; the column after it holds the row's status.
  EXPECT_EQ(header[header.size() - 3], "furnace");
  // Every row is indexed by the header's width.
  auto cell = [&](std::size_t row) { return rows[row][header.size() - 3]; };
  EXPECT_EQ(cell(1), "pass");
  EXPECT_EQ(cell(2), "min_radius: 450 mm below 600 mm for 6 mm tempered");
  EXPECT_EQ(cell(3), "");  // one quantity: no pane
  EXPECT_EQ(rows[3][header.size() - 2], "not-solvable");
  // 1996 * 2 pi / 3 of 8 mm glass.
  EXPECT_EQ(cell(4), "max_girth: 4180.413 mm above 2800 mm; max_angle: 120° above 90°");
  EXPECT_EQ(cell(5),
            "min_thickness: 4 mm below 5 mm for tempered; min_radius: no least radius for 4 mm "
            "tempered in the table (6 to 8 mm)");

  // Chinese captions give the column the caption 炉子. One passing row gives status 0.
  const TRun passing =
      RunTool({"--csv", "-", "--furnace", furnace_}, "弧长,半径,玻璃厚度\n1000,1206,6\n");
  EXPECT_EQ(passing.status, 0) << passing.err;
  const std::vector<std::vector<std::string>> captioned = CsvRecords(passing.out);
  ASSERT_EQ(captioned.size(), 2u);
  EXPECT_EQ(captioned[0][captioned[0].size() - 3], "炉子");
  EXPECT_EQ(captioned[1][captioned[0].size() - 3], "pass");
}

TEST_F(FurnaceCommand, CuttingListProfileRows) {
  // The first row's arc gives 1206 − 6 = 1200 and passes. The second row's tightest arc gives 506
  // − 6 = 500 and fails.
  const TRun run = RunTool({"--csv", "-", "--furnace", furnace_},
                           "profile,glass\nL100 A1206/60 L100,6\nA506/30 A-1206/20,6\n");
  EXPECT_EQ(run.status, 9) << run.err;
  const std::vector<std::vector<std::string>> rows = CsvRecords(run.out);
  ASSERT_EQ(rows.size(), 3u) << run.out;
  const std::size_t at = rows[0].size() - 3;
  EXPECT_EQ(rows[0][at], "furnace");
  EXPECT_EQ(rows[1][at], "pass");
  EXPECT_EQ(rows[2][at], "min_radius: 500 mm below 600 mm for 6 mm tempered");
}

}  // namespace

namespace {

// The general help, the sheet's help and the sheet's usage on a bad option must each mention
// --furnace. The general help must also document status 9.
TEST(FurnaceHelp, OptionAndStatusNineDocumented) {
  const TRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"--furnace FILE", "\n  9  --furnace（sheet、--csv、book import）",
                           "--csv 文件 [--sheet 名称] [--columns 列表] [--output 文件]\n"
                           "               [--furnace 文件]"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  const TRun sheetHelp = RunTool({"sheet", "--help"});
  EXPECT_NE(sheetHelp.out.find("--furnace: 9 "), std::string::npos);
  const TRun usage = RunTool({"sheet", "--bogus"});
  EXPECT_NE(usage.err.find("[--furnace FILE]"), std::string::npos);
}

}  // namespace
