/*
 * Tests TSheetWriter by reading what it writes back through TWorkbook's reader. Texts in columns
 * flagged as numbers come back in their own decimals, and other texts come back unchanged even
 * when they look like formulas. Two writings of the same rows give identical bytes.
 * ReadShownNumber decides which texts count as numbers, and a cell longer than a sheet holds is
 * refused.
 */
#include "xlsx/writer/sheet_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/named_rows.h"
#include "xlsx/workbook.h"
#include "xlsx/zip_archive.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

// The rows of a workbook's first sheet as the reader gives them.
TRows ReadBack(const std::string& bytes) {
  // Reads the first visible worksheet, which OpenSheet picks for an empty name. The reader drops
  // trailing empty cells and rows with no text, so the expected tables leave them out.
  std::istringstream in(bytes);
  TWorkbook book(in);
  TSheetReader sheet = book.OpenSheet("");
  TRows rows;
  TSheetRow row;
  while (sheet.ReadRow(row)) rows.push_back(row.cells);
  return rows;
}

// libxlsxwriter's constant-memory workbooks (inline strings) read back as the
// texts written: numbers in their decimals, formula-like texts as texts.
TEST(SheetWriter, RowsReadBackAsWritten) {
  // The flags mark only the second column as numeric, so "001", "=1+2" and "@SUM(A1)" in the other
  // columns stay texts.
  TSheetWriter writer("下料单", {"mark", "弧长 / arc (mm)", "信息 / message"},
                      {false, true, false});
  writer.WriteRow({"=1+2", "494.808", "@SUM(A1)"});
  writer.WriteRow({"001", "-5", "弯钢 ①"});
  writer.WriteRow({"", "1.5E20", "12o"});
  writer.WriteRow({"x", "not a number", ""});
  const std::string bytes = writer.Finish();
  // "1.5E20" comes back in fixed notation with one decimal, the count the ShownNumbers table gives
  // that text. "not a number" in the number column stays text, and the reader drops the last row's
  // empty third cell.
  EXPECT_EQ(ReadBack(bytes), (TRows{{"mark", "弧长 / arc (mm)", "信息 / message"},
                                    {"=1+2", "494.808", "@SUM(A1)"},
                                    {"001", "-5", "弯钢 ①"},
                                    {"", "150000000000000000000.0", "12o"},
                                    {"x", "not a number"}}));
  std::istringstream in(bytes);
  TWorkbook book(in);
  EXPECT_EQ(book.Sheets().front().name, "下料单");
}

// The bytes depend on the rows only, not on the time of writing.
TEST(SheetWriter, SameRowsSameBytes) {
  // Writes the same single row twice; comparing the whole byte strings covers the zip's headers as
  // well as the parts.
  auto write = [] {
    TSheetWriter writer("list", {"a", "b"}, {false, true});
    writer.WriteRow({"x", "1.5"});
    return writer.Finish();
  };
  const std::string first = write();
  EXPECT_EQ(write(), first);
  const TZipArchive zip(first);
  // The core properties carry a fixed creation time instead of the clock's, which is what lets the
  // two writings match.
  EXPECT_THAT(
      zip.Extract(*zip.Find("docProps/core.xml")),
      testing::HasSubstr("<dcterms:created xsi:type=\"dcterms:W3CDTF\">1980-01-01T00:00:00Z"));
}

// More rows than are held back for the widths, and more than one buffer.
TEST(SheetWriter, LongListStreams) {
  // 5000 data rows plus the header give 5001 rows read back, so index 4321 holds data row 4320.
  TSheetWriter writer("list", {"n", "value"}, {false, true});
  for (int i = 0; i < 5000; ++i)
    writer.WriteRow({"P" + std::to_string(i), std::to_string(i) + ".5"});
  const TRows rows = ReadBack(writer.Finish());
  ASSERT_EQ(rows.size(), 5001u);
  EXPECT_EQ(rows[4321], (std::vector<std::string>{"P4320", "4320.5"}));
}

struct TShownCase {
  const char* name;
  const char* text;
  bool number;
  double value;
  int decimals;
};

class ShownNumbers : public testing::TestWithParam<TShownCase> {};

// For a text that is not a number, n is left unchecked. For a number, decimals counts the digits
// after the point in the text, which gives one for "1.5E20".
TEST_P(ShownNumbers, PlainDecimalsOnly) {
  TShownNumber n;
  ASSERT_EQ(ReadShownNumber(GetParam().text, n), GetParam().number);
  if (!GetParam().number) return;
  EXPECT_EQ(n.value, GetParam().value);
  EXPECT_EQ(n.decimals, GetParam().decimals);
}

// Refused forms are a leading blank, a comma, two numbers, the empty text, a lone point, and
// "1e999", which overflows a double.
INSTANTIATE_TEST_SUITE_P(Texts, ShownNumbers,
                         testing::Values(TShownCase{"ThreeDecimals", "494.808", true, 494.808, 3},
                                         TShownCase{"Integer", "-5", true, -5, 0},
                                         TShownCase{"Plus", "+5", true, 5, 0},
                                         TShownCase{"Exponent", "1.5E20", true, 1.5e20, 1},
                                         TShownCase{"Blank", " 5", false, 0, 0},
                                         TShownCase{"Comma", "5,5", false, 0, 0},
                                         TShownCase{"PlyCuts", "1.0;2.0", false, 0, 0},
                                         TShownCase{"Empty", "", false, 0, 0},
                                         TShownCase{"Overflow", "1e999", false, 0, 0},
                                         TShownCase{"Point", ".", false, 0, 0}),
                         TRowName());

// A cell of 32,768 characters, one over the limit, is refused with EXlsxWriteError even after 200
// rows have already been written.
TEST(SheetWriter, TextLongerThanASheetHolds) {
  TSheetWriter writer("list", {"a"}, {false});
  std::string text(32768, 'x');
  for (int i = 0; i < 200; ++i) writer.WriteRow({"y"});
  EXPECT_THAT([&] { writer.WriteRow({text}); },
              testing::ThrowsMessage<EXlsxWriteError>(
                  "a cell of more than 32,767 characters, which no sheet holds"));
}

}  // namespace
