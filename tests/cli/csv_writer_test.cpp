/*
 * Tests the CSV writer: EncodeCsvCell is checked against tables for quoting and for formula-like
 * cells, and TCsvWriter for how a byte-order mark and whole records come out. A cell holding a
 * comma, a quote, a CR or an LF is quoted with its quotes doubled. A cell a spreadsheet would
 * evaluate gets a leading apostrophe first, and that result is then quoted if it needs it, as in
 * "'=A1,B1".
 */
#include "cli/csv_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/named_rows.h"

namespace {

// encoded is the exact text EncodeCsvCell must return, surrounding quotes and any added apostrophe
// included.
struct TEncodeCase {
  const char* name;
  std::string cell;
  std::string encoded;
};

class EncodeCsvCellTest : public testing::TestWithParam<TEncodeCase> {};

TEST_P(EncodeCsvCellTest, Encodes) {
  EXPECT_EQ(EncodeCsvCell(GetParam().cell), GetParam().encoded);
}

// In these cases plain text, Chinese text, blanks and an apostrophe already in front pass
// unchanged. Only a comma, a quote or a line break causes quoting.
INSTANTIATE_TEST_SUITE_P(
    Quoting, EncodeCsvCellTest,
    testing::Values(TEncodeCase{"Plain", "abc", "abc"}, TEncodeCase{"Empty", "", ""},
                    TEncodeCase{"BlanksKeptUnquoted", " a ", " a "},
                    TEncodeCase{"Chinese", "已知项不够，请重输！", "已知项不够，请重输！"},
                    TEncodeCase{"Comma", "a,b", "\"a,b\""},
                    TEncodeCase{"QuotesDoubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
                    TEncodeCase{"Lf", "a\nb", "\"a\nb\""}, TEncodeCase{"Cr", "a\rb", "\"a\rb\""},
                    TEncodeCase{"ApostropheFirst", "'1.2.3' is not", "'1.2.3' is not"}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers pass as they are, signs included; anything else that a spreadsheet
// would evaluate is shown as text.
INSTANTIATE_TEST_SUITE_P(Formulas, EncodeCsvCellTest,
                         testing::Values(TEncodeCase{"NegativeResult", "-250.000", "-250.000"},
                                         TEncodeCase{"PlusNumber", "+5", "+5"},
                                         TEncodeCase{"NegativeGeneralForm", "-1.5E20", "-1.5E20"},
                                         TEncodeCase{"NegativePointFirst", "-.5", "-.5"},
                                         TEncodeCase{"NegativePointLast", "-5.", "-5."},
                                         TEncodeCase{"NegativeWithBlanks", " -12 ", " -12 "},
                                         TEncodeCase{"GeneralForm", "1E18", "1E18"},
                                         TEncodeCase{"Equals", "=1+2", "'=1+2"},
                                         TEncodeCase{"PlusExpression", "+1+2", "'+1+2"},
                                         TEncodeCase{"MinusExpression", "-1+2", "'-1+2"},
                                         TEncodeCase{"AtFunction", "@SUM(A1)", "'@SUM(A1)"},
                                         TEncodeCase{"EqualsAfterBlank", " =1", "' =1"},
                                         TEncodeCase{"MinusAlone", "-", "'-"},
                                         TEncodeCase{"ExponentWithoutDigits", "-1e", "'-1e"},
                                         TEncodeCase{"TabFirst", "\t1", "'\t1"},
                                         TEncodeCase{"CrFirstAlsoQuoted", "\r1", "\"'\r1\""},
                                         TEncodeCase{"FormulaWithCommaQuoted", "=A1,B1",
                                                     "\"'=A1,B1\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// WriteByteOrderMark puts the mark before the first record. Each record then ends in the line
// break given to the constructor, CR LF here. The empty cell leaves two commas side by side, and
// only "a,b" is quoted.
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
