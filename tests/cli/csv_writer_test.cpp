#include "cli/csv_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/named_rows.h"

namespace {

struct TEncodeCase {
  const char* name;
  std::string cell;
  std::string encoded;
};

class EncodeCsvCellTest : public testing::TestWithParam<TEncodeCase> {};

TEST_P(EncodeCsvCellTest, Encodes) {
  EXPECT_EQ(EncodeCsvCell(GetParam().cell), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Quoting, EncodeCsvCellTest,
    testing::Values(TEncodeCase{"plain", "abc", "abc"}, TEncodeCase{"empty", "", ""},
                    TEncodeCase{"blanks_kept_unquoted", " a ", " a "},
                    TEncodeCase{"chinese", "已知项不够，请重输！", "已知项不够，请重输！"},
                    TEncodeCase{"comma", "a,b", "\"a,b\""},
                    TEncodeCase{"quotes_doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
                    TEncodeCase{"lf", "a\nb", "\"a\nb\""}, TEncodeCase{"cr", "a\rb", "\"a\rb\""},
                    TEncodeCase{"apostrophe_first", "'1.2.3' is not", "'1.2.3' is not"}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers pass as they are, signs included; anything else that a spreadsheet
// would evaluate is shown as text.
INSTANTIATE_TEST_SUITE_P(Formulas, EncodeCsvCellTest,
                         testing::Values(TEncodeCase{"negative_result", "-250.000", "-250.000"},
                                         TEncodeCase{"plus_number", "+5", "+5"},
                                         TEncodeCase{"negative_general_form", "-1.5E20", "-1.5E20"},
                                         TEncodeCase{"negative_point_first", "-.5", "-.5"},
                                         TEncodeCase{"negative_point_last", "-5.", "-5."},
                                         TEncodeCase{"negative_with_blanks", " -12 ", " -12 "},
                                         TEncodeCase{"general_form", "1E18", "1E18"},
                                         TEncodeCase{"equals", "=1+2", "'=1+2"},
                                         TEncodeCase{"plus_expression", "+1+2", "'+1+2"},
                                         TEncodeCase{"minus_expression", "-1+2", "'-1+2"},
                                         TEncodeCase{"at_function", "@SUM(A1)", "'@SUM(A1)"},
                                         TEncodeCase{"equals_after_blank", " =1", "' =1"},
                                         TEncodeCase{"minus_alone", "-", "'-"},
                                         TEncodeCase{"exponent_without_digits", "-1e", "'-1e"},
                                         TEncodeCase{"tab_first", "\t1", "'\t1"},
                                         TEncodeCase{"cr_first_also_quoted", "\r1", "\"'\r1\""},
                                         TEncodeCase{"formula_with_comma_quoted", "=A1,B1",
                                                     "\"'=A1,B1\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvWriter, WritesRecordsWithTheLineBreakGiven) {
  std::ostringstream out;
  TCsvWriter writer(out, "\r\n");
  writer.WriteByteOrderMark();
  writer.WriteRecord({"order", "弧长", "message"});
  writer.WriteRecord({"1", "", "a,b"});
  EXPECT_EQ(out.str(),
            "\xEF\xBB\xBF"
            "order,弧长,message\r\n1,,\"a,b\"\r\n");
}

}  // namespace
