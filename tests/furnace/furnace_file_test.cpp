// The furnace file: what it reads, its errors naming the file and the line,
// the least-radius table between its rows, the reader of files on disk and
// the example files.
#include "furnace/furnace_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/named_rows.h"

namespace {

using testing::ThrowsMessage;
using R = TFurnaceRule;

constexpr std::string_view kHead = "name = Line 1\nprocess = tempered\n";

TEST(FurnaceFile, ReadsEveryKey) {
  // This text covers a byte-order mark, CRLF endings, comment lines and trailing comments, and
  // keys and values in any case. It also includes a tab before a key and several spaces between
  // min_radius and its thickness. Each rule key is given once, and two table rows are given out of
  // order.
  const TFurnace f = ParseFurnace(
      "\xEF\xBB\xBF# a comment\r\n"
      "Name = 南线 line 2   # trailing comment\r\n"
      "PROCESS = Laminated\n"
      "bend_as = whole\n"
      "bend_direction = across\n"
      "min_thickness = 3\nmax_thickness = 25\n"
      "min_radius = 200\nmin_radius 8 = 800\n\tmin_radius   6 =600\n"
      "max_radius = 2800\nmin_girth = 600\nmax_girth = 2800\nmin_height = 300\n"
      "max_height = 2650\nmax_depth = 650\nmax_angle = 90\nmax_arch_height = 1200\n"
      "max_leg = 0",
      "f.txt");
  // Trailing spaces and the trailing comment are cut from the value, while non-ASCII text in the
  // name is kept as given.
  EXPECT_EQ(f.name, "南线 line 2");
  EXPECT_EQ(f.process, TFurnaceProcess::Laminated);
  EXPECT_EQ(f.bendAs, TBendAs::Whole);
  EXPECT_EQ(f.bendDirection, TBendDirection::Across);
  // The limits follow the key order of the unknown-key message, from min_thickness to max_leg.
  // max_leg may be 0, unlike the lengths that must be above 0.
  const std::array<std::optional<double>, kFurnaceRuleCount> limits = {
      3, 25, 200, 2800, 600, 2800, 300, 2650, 650, 90, 1200, 0};
  EXPECT_EQ(f.limits, limits);
  // Rows given as 8 then 6 come back ascending by thickness.
  ASSERT_EQ(f.radiusTable.size(), 2u);  // sorted by thickness
  EXPECT_EQ(f.radiusTable[0].thickness, 6);
  EXPECT_EQ(f.radiusTable[0].radius, 600);
  EXPECT_EQ(f.radiusTable[1].thickness, 8);
  // Every rule counts as set here, min_radius through both its floor and its table.
  for (std::size_t i = 0; i < kFurnaceRuleCount; ++i) EXPECT_TRUE(f.Sets(static_cast<R>(i)));
}

// With only the head, bend_as defaults to plies, bend_direction stays empty, and no limit is set.
TEST(FurnaceFile, DefaultsAndLimitsLeftOut) {
  const TFurnace f = ParseFurnace(kHead, "f.txt");
  EXPECT_EQ(f.bendAs, TBendAs::Plies);
  EXPECT_FALSE(f.bendDirection);
  for (std::size_t i = 0; i < kFurnaceRuleCount; ++i) EXPECT_FALSE(f.Sets(static_cast<R>(i)));
  // A table alone sets min_radius.
  EXPECT_TRUE(ParseFurnace(std::string(kHead) + "min_radius 6 = 600", "f.txt").Sets(R::MinRadius));
}

// Here `line` is the line the error must report, counted in the whole text with the head's two
// lines first.
struct TBadRow {
  const char* name;
  std::string text;  // after kHead, so that its first line is line 3
  int line;
  std::string message;
};

class BadFurnaceFile : public testing::TestWithParam<TBadRow> {};

// The message is checked first. A second parse then catches the exception to read its line and to
// confirm that a fault in the text is not an open failure.
TEST_P(BadFurnaceFile, NamesFileAndLine) {
  const TBadRow& row = GetParam();
  const std::string text = std::string(kHead) + row.text;
  EXPECT_THAT([&] { ParseFurnace(text, "shop/line1.txt"); },
              ThrowsMessage<EFurnaceFile>(row.message));
  try {
    ParseFurnace(text, "shop/line1.txt");
  } catch (const EFurnaceFile& e) {
    EXPECT_EQ(e.Line(), row.line);
    EXPECT_FALSE(e.CannotOpen());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BadFurnaceFile,
    testing::Values(
        TBadRow{"NoEquals", "\nmax_angle 90\n", 4,
                "shop/line1.txt:4: 'max_angle 90' is not name = value"},
        TBadRow{"UnknownKey", "max_width = 3\n", 3,
                "shop/line1.txt:3: 'max_width' is not a furnace key (name, process, bend_as, "
                "bend_direction, min_thickness, max_thickness, min_radius, max_radius, "
                "min_girth, max_girth, min_height, max_height, max_depth, max_angle, "
                "max_arch_height, max_leg)"},
        TBadRow{"KeyTwice", "max_angle = 90\n# x\nMAX_ANGLE = 80\n", 5,
                "shop/line1.txt:5: 'max_angle' given twice (first on line 3)"},
        TBadRow{"NameTwice", "name = B\n", 3,
                "shop/line1.txt:3: 'name' given twice (first on line 1)"},
        TBadRow{"NotANumber", "max_depth = 6x\n", 3,
                "shop/line1.txt:3: 'max_depth = 6x': '6x' is not a length in mm above 0"},
        TBadRow{"Zero", "max_depth = 0\n", 3,
                "shop/line1.txt:3: 'max_depth = 0': '0' is not a length in mm above 0"},
        TBadRow{"Negative", "min_girth = -5\n", 3,
                "shop/line1.txt:3: 'min_girth = -5': '-5' is not a length in mm above 0"},
        TBadRow{"Exponent", "max_girth = 1e3\n", 3,
                "shop/line1.txt:3: 'max_girth = 1e3': '1e3' is not a length in mm above 0"},
        TBadRow{"NegativeLeg", "max_leg = -1\n", 3,
                "shop/line1.txt:3: 'max_leg = -1': '-1' is not a length in mm"},
        TBadRow{"AngleOver360", "max_angle = 361\n", 3,
                "shop/line1.txt:3: 'max_angle = 361': '361' is not an angle above 0 and at "
                "most 360°"},
        TBadRow{"UnknownBendAs", "bend_as = both\n", 3,
                "shop/line1.txt:3: 'both' is not plies or whole"},
        TBadRow{"UnknownDirection", "bend_direction = up\n", 3,
                "shop/line1.txt:3: 'up' is not along or across"},
        TBadRow{"RowThickness", "min_radius six = 600\n", 3,
                "shop/line1.txt:3: 'min_radius six = 600': 'six' is not a thickness in mm "
                "above 0"},
        TBadRow{"RowRadius", "min_radius 6 = \n", 3,
                "shop/line1.txt:3: 'min_radius 6 =': '' is not a length in mm above 0"},
        TBadRow{"RowTwice", "min_radius 6 = 600\nmin_radius 8 = 800\nmin_radius 6.0 = 650\n", 5,
                "shop/line1.txt:5: min_radius 6 given twice (first on line 3)"},
        TBadRow{"MinAboveMax", "max_thickness = 19\nmin_thickness = 19.5\n", 4,
                "shop/line1.txt:4: min_thickness 19.5 is above max_thickness 19"},
        TBadRow{"MinAboveMaxOtherOrder", "min_height = 400\nmax_height = 300\n", 4,
                "shop/line1.txt:4: min_height 400 is above max_height 300"},
        TBadRow{"LongLine", "# " + std::string(999, 'x') + "\n", 3,
                "shop/line1.txt:3: longer than 1000 bytes"}),
    TRowName());

// The rows whose fault is in the head replace it.
TEST(FurnaceFile, HeadFaults) {
  // Faults in the name or process line must be reported on that line, 1 or 2, so these texts carry
  // their own head instead of kHead.
  EXPECT_THAT(
      [] { ParseFurnace("name = A\nprocess = toughened\n", "f.txt"); },
      ThrowsMessage<EFurnaceFile>("f.txt:2: 'toughened' is not tempered, annealed or laminated"));
  EXPECT_THAT([] { ParseFurnace("name =\nprocess = tempered\n", "f.txt"); },
              ThrowsMessage<EFurnaceFile>("f.txt:1: the name is empty"));
  EXPECT_THAT([] { ParseFurnace("name = \xFF\xFE\n", "f.txt"); },
              ThrowsMessage<EFurnaceFile>("f.txt:1: the name is not UTF-8 text"));
  EXPECT_THAT([] { ParseFurnace("name = " + std::string(101, 'n') + "\n", "f.txt"); },
              ThrowsMessage<EFurnaceFile>("f.txt:1: the name is longer than 100 characters"));
  // 100 characters of three bytes each are within the bound.
  std::string name;
  // The bound counts characters, not bytes: 100 three-byte characters make 300 bytes and pass,
  // while 101 one-byte characters fail.
  for (int i = 0; i < 100; ++i) name += "炉";
  EXPECT_EQ(ParseFurnace("name = " + name + "\nprocess = annealed\n", "f.txt").name, name);
}

TEST(FurnaceFile, WholeFileFaultsAtLineZero) {
  // This lambda returns the reported line, or -1 if nothing was thrown.
  auto line = [](const std::string& text) {
    try {
      ParseFurnace(text, "f.txt");
    } catch (const EFurnaceFile& e) {
      return e.Line();
    }
    return -1;
  };
  EXPECT_THAT([] { ParseFurnace("process = tempered\n", "f.txt"); },
              ThrowsMessage<EFurnaceFile>("f.txt: no name = line: every furnace has a name"));
  EXPECT_THAT(
      [] { ParseFurnace("name = A\n", "f.txt"); },
      ThrowsMessage<EFurnaceFile>("f.txt: no process = line (tempered, annealed or laminated)"));
  // The text is kMaxFurnaceBytes plus the head's 33 bytes, so it is over the bound. The single '#'
  // line is also far past the 1000-byte line bound. The size message is expected instead, so the
  // whole-file check must run before the per-line checks.
  const std::string big = std::string(kHead) + std::string(kMaxFurnaceBytes, '#');
  EXPECT_THAT([&] { ParseFurnace(big, "f.txt"); },
              ThrowsMessage<EFurnaceFile>("f.txt: longer than 65536 bytes: not a furnace file"));
  EXPECT_EQ(line(big), 0);
  EXPECT_EQ(line("name = A\n"), 0);
}

TEST(FurnaceFile, TableRowsBounded) {
  std::string text(kHead);
  for (std::size_t k = 1; k <= kMaxRadiusRows; ++k) {
    text += "min_radius " + std::to_string(k) + " = 100\n";
  }
  EXPECT_EQ(ParseFurnace(text, "f.txt").radiusTable.size(), kMaxRadiusRows);
  text += "min_radius 500 = 100\n";
  EXPECT_THAT([&] { ParseFurnace(text, "f.txt"); },
              ThrowsMessage<EFurnaceFile>("f.txt:103: more than 100 min_radius rows"));
}

// The table is stepped: at a row its radius, between two rows the larger of
// theirs, outside the rows none; the floor is the least at every thickness.
struct TRadiusCase {
  const char* name;
  std::string rows;
  double thickness;
  std::optional<double> radius;
};

class LeastRadiusTable : public testing::TestWithParam<TRadiusCase> {};

// LeastRadius gives an empty optional where the file states no radius for that thickness.
TEST_P(LeastRadiusTable, Steps) {
  const TRadiusCase& c = GetParam();
  const TFurnace f = ParseFurnace(std::string(kHead) + c.rows, "f.txt");
  EXPECT_EQ(LeastRadius(f, c.thickness), c.radius);
}

// The rows are listed as 6, 10, 8 so that the lookup depends on the sorted table, not on file
// order.
constexpr const char* kRows = "min_radius 6 = 600\nmin_radius 10 = 1000\nmin_radius 8 = 900\n";

// At 7 mm, between 6 (600) and 8 (900), the larger value 900 applies. At 8.001 mm the next row up,
// 10 (1000), counts. At 22 mm, between 19 (190) and 25 (250), the result is 250, which is above
// the 200 floor. At 6 mm the floor of 200 beats the row's 60.
INSTANTIATE_TEST_SUITE_P(
    Rows, LeastRadiusTable,
    testing::Values(TRadiusCase{"AtTheFirstRow", kRows, 6, 600},
                    TRadiusCase{"AtAMiddleRow", kRows, 8, 900},
                    TRadiusCase{"AtTheLastRow", kRows, 10, 1000},
                    TRadiusCase{"BetweenRowsTakesTheLarger", kRows, 7, 900},
                    TRadiusCase{"JustAboveARow", kRows, 8.001, 1000},
                    TRadiusCase{"BelowTheTable", kRows, 5.99, std::nullopt},
                    TRadiusCase{"AboveTheTable", kRows, 10.5, std::nullopt},
                    TRadiusCase{"ATableFallingWithThickness",
                                "min_radius 6 = 700\nmin_radius 8 = 500\n", 7, 700},
                    TRadiusCase{"FloorOnly", "min_radius = 200\n", 40, 200},
                    TRadiusCase{"FloorAboveTheRow", "min_radius = 200\nmin_radius 6 = 60\n", 6,
                                200},
                    TRadiusCase{"RowAboveTheFloor",
                                "min_radius = 200\nmin_radius 25 = 250\n"
                                "min_radius 19 = 190\n",
                                22, 250},
                    TRadiusCase{"NoFigureAtAll", "", 6, std::nullopt}),
    TRowName());

// A file on disk: read whole, named as given; only a regular file is opened.
class FurnaceFileOnDisk : public testing::Test {
 protected:
  // Each test gets its own directory, named by the run's random seed and the test name. TearDown
  // removes that directory along with everything in it.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("furnace_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = dir_ / name;
    // Binary mode writes the text byte for byte. The temporary stream is closed at the end of this
    // statement, before anything reads the file.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::filesystem::path dir_;
};

// The reader's errors name the path exactly as it was passed and keep the parser's line numbers.
TEST_F(FurnaceFileOnDisk, ReadsAndNamesTheFile) {
  const std::string path = Write("line.txt", std::string(kHead) + "max_angle = 90\n");
  EXPECT_EQ(ReadFurnaceFile(path).Limit(R::MaxAngle), 90);
  const std::string bad = Write("bad.txt", std::string(kHead) + "max_angle = ninety\n");
  EXPECT_THAT([&] { ReadFurnaceFile(bad); },
              ThrowsMessage<EFurnaceFile>(
                  bad + ":3: 'max_angle = ninety': 'ninety' is not an angle above 0 and at "
                        "most 360°"));
}

// A missing path carries the system's error text, and a directory is refused before reading. Only
// these open failures report CannotOpen.
TEST_F(FurnaceFileOnDisk, OpensRegularFilesOnly) {
  const std::string missing = (dir_ / "none.txt").string();
  EXPECT_THAT(
      [&] { ReadFurnaceFile(missing); },
      ThrowsMessage<EFurnaceFile>("cannot open '" + missing + "': No such file or directory"));
  const std::string dir = dir_.string();
  EXPECT_THAT([&] { ReadFurnaceFile(dir); },
              ThrowsMessage<EFurnaceFile>("cannot open '" + dir + "': not a regular file"));
  try {
    ReadFurnaceFile(dir);
  } catch (const EFurnaceFile& e) {
    EXPECT_TRUE(e.CannotOpen());
  }
}

TEST_F(FurnaceFileOnDisk, StopsReadingPastTheBound) {
  // A file of about 1 MiB gets the same size message that ParseFurnace gives for oversized text.
  const std::string path = Write("big.txt", std::string(kHead) + std::string(1 << 20, '#'));
  EXPECT_THAT([&] { ReadFurnaceFile(path); },
              ThrowsMessage<EFurnaceFile>(path + ": longer than 65536 bytes: not a furnace file"));
}

// The examples are furnaces of their process, built in as the files are.
TEST(FurnaceExamples, OnePerProcessBuiltInAsInstalled) {
  // The examples come in file-name order, which is why annealed, laminated and tempered are paired
  // with their processes by index.
  const std::vector<TFurnaceExample>& examples = FurnaceExamples();
  ASSERT_EQ(examples.size(), 3u);
  const std::pair<std::string_view, TFurnaceProcess> expected[] = {
      {"annealed.txt", TFurnaceProcess::Annealed},
      {"laminated.txt", TFurnaceProcess::Laminated},
      {"tempered.txt", TFurnaceProcess::Tempered}};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(std::string(examples[k].fileName));
    EXPECT_EQ(examples[k].fileName, expected[k].first);
    // BENTCALC_FURNACE_EXAMPLES is the directory of the example files. Each built-in text must
    // match its file byte for byte, so the file is read in binary.
    std::ifstream file(
        std::string(BENTCALC_FURNACE_EXAMPLES) + "/" + std::string(examples[k].fileName),
        std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(examples[k].text, text.str());
    // Parsing under the example's own file name makes any fault name that file.
    const TFurnace f = ParseFurnace(examples[k].text, examples[k].fileName);
    EXPECT_EQ(f.process, expected[k].second);
    EXPECT_THAT(f.name, testing::HasSubstr("example"));
    EXPECT_THAT(std::string(examples[k].text),
                testing::HasSubstr("published bending-line figures"));
    EXPECT_EQ(f.Limit(R::MaxAngle), 90);
  }
}

TEST(FurnaceExamples, ThePublishedFigures) {
  // Index 2 is the tempered example and index 0 the annealed one, following the order checked
  // above.
  const TFurnace tempered = ParseFurnace(FurnaceExamples()[2].text, "tempered.txt");
  EXPECT_EQ(tempered.Limit(R::MinThickness), 5);
  EXPECT_EQ(tempered.Limit(R::MaxThickness), 19);
  EXPECT_EQ(tempered.Limit(R::MaxGirth), 2800);
  EXPECT_EQ(tempered.Limit(R::MaxHeight), 2650);
  EXPECT_EQ(tempered.Limit(R::MaxDepth), 650);
  const TFurnace annealed = ParseFurnace(FurnaceExamples()[0].text, "annealed.txt");
  EXPECT_EQ(annealed.Limit(R::MinThickness), 3);
  EXPECT_EQ(annealed.Limit(R::MaxThickness), 25);
  EXPECT_EQ(annealed.Limit(R::MaxRadius), 2800);
  EXPECT_EQ(annealed.Limit(R::MaxArchHeight), 1200);
  EXPECT_EQ(annealed.Limit(R::MaxHeight), 6400);
  EXPECT_EQ(annealed.Limit(R::MinGirth), 50);
  // 5 to 10 times the thickness, at least 200 mm.
  EXPECT_EQ(LeastRadius(annealed, 6), 200);
  // At 25 mm the table gives 250, ten times the thickness, which is above the 200 floor that
  // applies at 6 mm.
  EXPECT_EQ(LeastRadius(annealed, 25), 250);
}

}  // namespace
