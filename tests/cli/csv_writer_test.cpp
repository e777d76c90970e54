#include "csv_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct EncodeCase {
  const char* name;
  std::string cell;
  std::string encoded;
  friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }
};

class EncodeCsvCellTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeCsvCellTest, Encodes) {
  EXPECT_EQ(EncodeCsvCell(GetParam().cell), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Quoting, EncodeCsvCellTest,
    testing::Values(EncodeCase{"plain", "abc", "abc"}, EncodeCase{"empty", "", ""},
                    EncodeCase{"blanks_kept_unquoted", " a ", " a "},
                    EncodeCase{"chinese", "已知项不够，请重输！", "已知项不够，请重输！"},
                    EncodeCase{"comma", "a,b", "\"a,b\""},
                    EncodeCase{"quotes_doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
                    EncodeCase{"lf", "a\nb", "\"a\nb\""}, EncodeCase{"cr", "a\rb", "\"a\rb\""},
                    EncodeCase{"apostrophe_first", "'1.2.3' is not", "'1.2.3' is not"}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers pass as they are, signs included; anything else that a spreadsheet
// would evaluate is shown as text.
INSTANTIATE_TEST_SUITE_P(Formulas, EncodeCsvCellTest,
                         testing::Values(EncodeCase{"negative_result", "-250.000", "-250.000"},
                                         EncodeCase{"plus_number", "+5", "+5"},
                                         EncodeCase{"negative_general_form", "-1.5E20", "-1.5E20"},
                                         EncodeCase{"negative_point_first", "-.5", "-.5"},
                                         EncodeCase{"negative_point_last", "-5.", "-5."},
                                         EncodeCase{"negative_with_blanks", " -12 ", " -12 "},
                                         EncodeCase{"general_form", "1E18", "1E18"},
                                         EncodeCase{"equals", "=1+2", "'=1+2"},
                                         EncodeCase{"plus_expression", "+1+2", "'+1+2"},
                                         EncodeCase{"minus_expression", "-1+2", "'-1+2"},
                                         EncodeCase{"at_function", "@SUM(A1)", "'@SUM(A1)"},
                                         EncodeCase{"equals_after_blank", " =1", "' =1"},
                                         EncodeCase{"minus_alone", "-", "'-"},
                                         EncodeCase{"exponent_without_digits", "-1e", "'-1e"},
                                         EncodeCase{"tab_first", "\t1", "'\t1"},
                                         EncodeCase{"cr_first_also_quoted", "\r1", "\"'\r1\""},
                                         EncodeCase{"formula_with_comma_quoted", "=A1,B1",
                                                    "\"'=A1,B1\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvWriter, WritesRecordsWithTheLineBreakGiven) {
  std::ostringstream out;
  CsvWriter writer(out, "\r\n");
  writer.WriteByteOrderMark();
  writer.WriteRecord({"order", "弧长", "message"});
  writer.WriteRecord({"1", "", "a,b"});
  EXPECT_EQ(out.str(),
            "\xEF\xBB\xBF"
            "order,弧长,message\r\n1,,\"a,b\"\r\n");
}

}  // namespace
