// The tolerance file: what it reads, its errors naming the line, and the
// default file built into the program.
#include "inspect/tolerances.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/named_rows.h"

namespace {

using testing::ThrowsMessage;
using N = TToleranceName;

// One well-formed file and the five tolerances it should give.
struct TGoodRow {
  const char* name;
  std::string text;
  std::array<std::optional<double>, kToleranceCount> values;  // shape radius chord height girth
};

class ToleranceFile : public testing::TestWithParam<TGoodRow> {};

TEST_P(ToleranceFile, Reads) {
  const TGoodRow& row = GetParam();
  // The file name appears only in error messages, so any name will do here.
  EXPECT_EQ(ParseTolerances(row.text, "t.txt").values, row.values);
}

// Comments, blank lines, tabs around the equals sign, a leading UTF-8 byte-order mark, CRLF
// endings, a last line without a newline and names in any case are all accepted; a name left out
// stays unset.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToleranceFile,
    testing::Values(
        TGoodRow{"Empty", "", {}}, TGoodRow{"CommentsOnly", "# nothing\n\n   # more\n", {}},
        TGoodRow{"EveryName",
                 "shape = 2\nradius=10\nchord = 1.5\nheight =.5\ngirth= 3.\n",
                 {2, 10, 1.5, 0.5, 3}},
        TGoodRow{
            "BlanksTabsAndCommentsAfter", "\t shape \t=\t 2.5  # 吻合度\n", {2.5, {}, {}, {}, {}}},
        TGoodRow{"CrlfBomNoLastNewline", "\xEF\xBB\xBFgirth = 4\r\nShape = 1", {1, {}, {}, {}, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TBadRow {
  const char* name;
  std::string text;
  // The expected Line(), where 0 stands for a fault of the whole file rather than of one line.
  int line;
  std::string message;
};

class BadToleranceFile : public testing::TestWithParam<TBadRow> {};

TEST_P(BadToleranceFile, NamesTheLine) {
  const TBadRow& row = GetParam();
  EXPECT_THAT([&] { ParseTolerances(row.text, "shop.txt"); },
              ThrowsMessage<ETolerancesFile>(row.message));
  // ThrowsMessage matches only the text, so the file is parsed again to reach Line().
  try {
    ParseTolerances(row.text, "shop.txt");
  } catch (const ETolerancesFile& e) {
    EXPECT_EQ(e.Line(), row.line);
  }
}

// Each name may appear once, compared without case, so CHORD repeats chord; lengths must be above
// 0 and at most 10¹², coverage above 0 and at most 1, a line at most 1000 bytes, and the whole
// file at most 65536 bytes.
INSTANTIATE_TEST_SUITE_P(
    Texts, BadToleranceFile,
    testing::Values(
        TBadRow{"NoEquals", "# c\nshape 3\n", 2, "shop.txt:2: 'shape 3' is not name = value"},
        TBadRow{"UnknownName", "\n\nflatness = 1\n", 3,
                "shop.txt:3: 'flatness' is not shape, radius, chord, height, girth or coverage"},
        TBadRow{"EmptyName", "= 1\n", 1,
                "shop.txt:1: '' is not shape, radius, chord, height, girth or coverage"},
        TBadRow{"Twice", "chord = 1\nheight = 2\nCHORD = 3\n", 3,
                "shop.txt:3: 'chord' given twice"},
        TBadRow{"NotANumber", "shape = x\n", 1,
                "shop.txt:1: 'shape = x': 'x' is not a length in mm above 0"},
        TBadRow{"CommaDecimal", "shape = 2,5\n", 1,
                "shop.txt:1: 'shape = 2,5': '2,5' is not a length in mm above 0"},
        TBadRow{"Zero", "girth = 0\n", 1,
                "shop.txt:1: 'girth = 0': '0' is not a length in mm above 0"},
        TBadRow{"Negative", "girth = -1\n", 1,
                "shop.txt:1: 'girth = -1': '-1' is not a length in mm above 0"},
        TBadRow{"EmptyValue", "height =   # none\n", 1,
                "shop.txt:1: 'height =': '' is not a length in mm above 0"},
        TBadRow{"TwoPoints", "shape = 1.2.3\n", 1,
                "shop.txt:1: 'shape = 1.2.3': '1.2.3' is not a length in mm above 0"},
        TBadRow{"UnitWritten", "shape = 3mm\n", 1,
                "shop.txt:1: 'shape = 3mm': '3mm' is not a length in mm above 0"},
        TBadRow{"BeyondTheBound", "shape = 2e12\n", 1,
                "shop.txt:1: 'shape = 2e12': '2e12' is beyond 10¹² mm"},
        TBadRow{"CoverageAboveOne", "coverage = 1.2\n", 1,
                "shop.txt:1: 'coverage = 1.2': '1.2' is not a share above 0 and at "
                "most 1"},
        TBadRow{"CoverageZero", "coverage = 0\n", 1,
                "shop.txt:1: 'coverage = 0': '0' is not a share above 0 and at most 1"},
        TBadRow{"CoverageTwice", "coverage = 0.5\ncoverage = 0.6\n", 2,
                "shop.txt:2: 'coverage' given twice"},
        TBadRow{"LineTooLong", "shape = 1\n" + std::string(1001, ' ') + "\n", 2,
                "shop.txt:2: longer than 1000 bytes"},
        TBadRow{"FileTooLong", std::string(64 * 1024 + 1, '\n'), 0,
                "shop.txt: longer than 65536 bytes: not a tolerance file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultTolerances, TheBuiltInTextIsTheFile) {
  // Read in binary, so the built-in text has to match the file byte for byte, line endings
  // included.
  std::ifstream file(BENTCALC_DEFAULT_TOLERANCES_FILE, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  // The stream is checked after reading, so a file that cannot be opened fails here with its path.
  ASSERT_TRUE(file) << BENTCALC_DEFAULT_TOLERANCES_FILE;
  EXPECT_EQ(DefaultTolerancesText(), text.str());
}

TEST(DefaultTolerances, AreThreeMillimetresAndNoRadius) {
  const TTolerances t = ParseTolerances(DefaultTolerancesText(), kDefaultTolerancesName);
  EXPECT_EQ(t[N::Shape], 3);
  EXPECT_EQ(t[N::Chord], 3);
  EXPECT_EQ(t[N::Height], 3);
  EXPECT_EQ(t[N::Girth], 3);
  EXPECT_EQ(t[N::Radius], std::nullopt);
  // The default file also sets coverage to 0.8.
  EXPECT_EQ(t.coverage, 0.8);
}

TEST(Coverage, FromTheFileOrTheDefault) {
  EXPECT_EQ(ParseTolerances("coverage = 0.95 # nearly all\n", "t").RequiredCoverage(), 0.95);
  EXPECT_EQ(ParseTolerances("COVERAGE=1", "t").RequiredCoverage(), 1);
  // RequiredCoverage falls back to kDefaultCoverage when the file sets none.
  EXPECT_EQ(ParseTolerances("shape = 2\n", "t").RequiredCoverage(), kDefaultCoverage);
  EXPECT_EQ(ParseCoverage("5e-1"), 0.5);
  EXPECT_EQ(ParseCoverage("1.0001"), std::nullopt);
}

TEST(ToleranceValue, AsAnOptionGivesIt) {
  EXPECT_EQ(ParseToleranceValue("2.5"), 2.5);
  // Unlike ReadNumber, which refuses a leading blank, a tolerance given as an option is read with
  // its blanks around it.
  EXPECT_EQ(ParseToleranceValue(" 4 "), 4);
  EXPECT_EQ(ParseToleranceValue("0"), std::nullopt);
  EXPECT_EQ(ParseToleranceValue("1e3"), 1000);
  EXPECT_EQ(ParseToleranceValue("1e13"), std::nullopt);
  // The fault text says whether a refused value is too large or not a positive length at all.
  EXPECT_EQ(ToleranceValueFault("1e13"), "is beyond 10¹² mm");
  EXPECT_EQ(ToleranceValueFault("-1"), "is not a length in mm above 0");
  EXPECT_EQ(ParseToleranceValue("."), std::nullopt);
  EXPECT_EQ(ParseToleranceValue(""), std::nullopt);
}

}  // namespace
