/*
 * Tests the helpers that read a cutting list's column headers and the columns option.
 * MatchColumnName maps a header cell to a role and tells whether its caption is Chinese, and
 * UnitOfHeader takes the unit out of round, full-width or square brackets. ReadColumnUnit turns a
 * role and a unit text into a factor to millimetres, or throws EColumnUnit with the text shown.
 * ParseColumnsOption reads a NAME=COLUMN list into pairs of role and zero-based column index. Each
 * test calls the functions directly, and they share no state.
 */
#include "cli/list_columns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/named_rows.h"

namespace {

struct THeaderCase {
  const char* name;
  const char* cell;
  // The empty string means MatchColumnName must find no role; for such rows `chinese` is never
  // compared.
  const char* role;  // empty: none
  bool chinese;
  const char* unit;
};

class HeaderCells : public testing::TestWithParam<THeaderCase> {};

TEST_P(HeaderCells, RoleAndUnit) {
  const auto role = MatchColumnName(GetParam().cell);
  // Testing the first character tells an empty role from a named one; comparing the pointer would
  // not.
  if (*GetParam().role == '\0') {
    EXPECT_FALSE(role.has_value());
  } else {
    ASSERT_TRUE(role.has_value());
    EXPECT_EQ(role->name, GetParam().role);
    EXPECT_EQ(role->chinese, GetParam().chinese);
  }
  // The unit is checked on every row, including rows without a role; for example "颜色" must give
  // "".
  EXPECT_EQ(UnitOfHeader(GetParam().cell), GetParam().unit);
}

// "TitleText" shows that a known caption followed by other words matches no role.
// "ToolsOwnWorkbook" shows that a Chinese caption with an English alias and a unit still matches
// arc, with unit mm.
INSTANTIATE_TEST_SUITE_P(
    Cells, HeaderCells,
    testing::Values(THeaderCase{"Caption", "弦长", "chord", true, ""},
                    THeaderCase{"UnitInBrackets", "弦长(mm)", "chord", true, "mm"},
                    THeaderCase{"FullWidthBrackets", "弦长（mm）", "chord", true, "mm"},
                    THeaderCase{"SquareBrackets", " Chord [in] ", "chord", false, "in"},
                    THeaderCase{"Rise", "矢高", "height", true, ""},
                    THeaderCase{"PaneHeight", "高度", "pane_height", true, ""},
                    THeaderCase{"ToolsOwnWorkbook", "弧长 / arc (mm)", "arc", true, "mm"},
                    THeaderCase{"Qty", "QTY", "count", false, ""},
                    THeaderCase{"Remark", "备注", "remark", true, ""},
                    THeaderCase{"Mark", "序号", "mark", true, ""},
                    THeaderCase{"Other", "颜色", "", false, ""},
                    THeaderCase{"TitleText", "弦长 list", "", false, ""}),
    TRowName());

// Length roles take mm, cm, m and in in any case, and a Chinese centimetre (factor 10). Degrees
// take ° with factor 1. Mark takes any text with factor 1. Glass is read in mm only. Each role has
// its own refusal message. IsUnitText trims blanks, accepts "件" and refuses a number.
TEST(ColumnUnits, FactorsAndRefusals) {
  EXPECT_EQ(ReadColumnUnit("chord", "in").toMm, 25.4);
  EXPECT_EQ(ReadColumnUnit("radius", "M").toMm, 1000);
  EXPECT_EQ(ReadColumnUnit("arc", "厘米").toMm, 10);
  EXPECT_EQ(ReadColumnUnit("degrees", "°").toMm, 1);
  EXPECT_EQ(ReadColumnUnit("mark", "whatever").toMm, 1);
  EXPECT_THAT([] { ReadColumnUnit("chord", "ft"); },
              testing::ThrowsMessage<EColumnUnit>("'ft' is no length unit (mm, cm, m, in)"));
  EXPECT_THAT([] { ReadColumnUnit("glass", "in"); },
              testing::ThrowsMessage<EColumnUnit>("the column glass is read in mm, not in 'in'"));
  EXPECT_THAT([] { ReadColumnUnit("degrees", "rad"); },
              testing::ThrowsMessage<EColumnUnit>("'rad' is no unit of degrees (°, deg)"));
  EXPECT_TRUE(IsUnitText(" MM "));
  EXPECT_TRUE(IsUnitText("件"));
  EXPECT_FALSE(IsUnitText("500"));
}

// Entries are split at commas and trimmed, and letters are read without regard to case. AA gives
// 26: A is 1, so AA is 1*26+1 = 27, and 27 less one for the zero base is 26. A Chinese caption
// comes back as its role name, so 矢高 gives height.
TEST(ColumnsOption, LettersAndFaults) {
  const auto columns = ParseColumnsOption("mark=B, chord=d ,矢高=AA");
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0], (std::pair<std::string_view, std::size_t>{"mark", 1}));
  EXPECT_EQ(columns[1], (std::pair<std::string_view, std::size_t>{"chord", 3}));
  EXPECT_EQ(columns[2], (std::pair<std::string_view, std::size_t>{"height", 26}));
  EXPECT_THAT([] { ParseColumnsOption("chord"); },
              testing::ThrowsMessage<EColumnUnit>("'chord' is not NAME=COLUMN"));
  EXPECT_THAT([] { ParseColumnsOption("colour=B"); },
              testing::ThrowsMessage<EColumnUnit>("'colour' names no column of the list"));
  EXPECT_THAT([] { ParseColumnsOption("chord=B2"); },
              testing::ThrowsMessage<EColumnUnit>("'B2' is no column letter (A to XFD)"));
  // Duplicates are found by role: "chord" and "弦长" both name chord.
  EXPECT_THAT([] { ParseColumnsOption("chord=B,弦长=C"); },
              testing::ThrowsMessage<EColumnUnit>("the column chord is given twice"));
  // A repeated column letter is refused too: B and b are one column, and the message quotes the
  // later entry's letter as written.
  EXPECT_THAT([] { ParseColumnsOption("chord=B,arc=b"); },
              testing::ThrowsMessage<EColumnUnit>("the column b is given twice"));
  EXPECT_THAT([] { ParseColumnsOption(" , "); },
              testing::ThrowsMessage<EColumnUnit>("no column given"));
}

}  // namespace
