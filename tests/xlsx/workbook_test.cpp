/*
 * Tests the xlsx reader against workbooks saved by openpyxl and LibreOffice or made by hand, all
 * found under BENTCALC_XLSX_BOOKS. Read opens a book, picks a sheet the way OpenSheet does, and
 * gathers each row's number and cells along with the counts of hidden rows and sheets. The tests
 * therefore compare cell texts as the formats show them. Parameterised tables check each refusal's
 * kind and message, and the XML scanner's refusals. Smaller tests cover the scanner's tokens, the
 * cell-reference helpers and zips cut short.
 */
#include "xlsx/workbook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/named_rows.h"
#include "xlsx/xml_scan.h"
#include "xlsx/zip_archive.h"

namespace {

using testing::ElementsAre;

// Joins the books' directory, given by the macro, with the file name.
std::string Book(const std::string& name) {
  return std::string(BENTCALC_XLSX_BOOKS) + "/" + name;
}

// Each row is paired with its number so that gaps left by hidden or empty rows stay visible in the
// expectations.
struct TRead {
  std::string sheet;
  std::vector<std::pair<long, std::vector<std::string>>> rows;
  long hiddenRows = 0;
  std::size_t hiddenSheets = 0;
};

// An empty sheet name picks the first visible worksheet. A file that fails to open is reported by
// name; the stream then yields no bytes, and the reader refuses it as empty.
TRead Read(const std::string& name, const std::string& sheet = "") {
  std::ifstream in(Book(name), std::ios::binary);
  EXPECT_TRUE(in) << name;
  TWorkbook book(in);
  TSheetReader reader = book.OpenSheet(sheet);
  TRead read;
  read.sheet = reader.Name();
  TSheetRow row;
  while (reader.ReadRow(row)) read.rows.emplace_back(row.number, row.cells);
  read.hiddenRows = reader.HiddenRows();
  read.hiddenSheets = book.HiddenSheets();
  return read;
}

using TRow = std::pair<long, std::vector<std::string>>;

// Row 1 holds only the title, as the merge above the header leaves just its top-left cell. Row 6
// keeps an empty radius because a remark follows it, while rows 4 and 5 end at the thickness.
TEST(Workbook, OpenpyxlListWithTitleRowMergedAboveTheHeader) {
  const TRead r = Read("openpyxl_list.xlsx");
  EXPECT_EQ(r.sheet, "订单");
  EXPECT_THAT(r.rows, ElementsAre(TRow{1, {"某玻璃厂 弯钢订单"}},
                                  TRow{2, {"编号", "弧长", "半径", "玻璃厚度", "备注"}},
                                  TRow{3, {"P1", "500", "1000", "10", "首件"}},
                                  TRow{4, {"P2", "1200.5", "2500", "12"}},
                                  TRow{5, {"P3", "abc", "1000", "10"}},
                                  TRow{6, {"P4", "500", "", "10", "缺半径"}}));
}

// A5 holds a formula without a cached value (openpyxl computes none): empty.
TEST(Workbook, CellKindsAsTheirFormatsShowThem) {
  // Texts follow each cell's number format: fixed formats give their decimals, a date format gives
  // the date plus a time when there is one, and booleans give TRUE. Of the missing rows 5 and 6,
  // one is hidden and counted.
  const TRead r = Read("openpyxl_kinds.xlsx");
  EXPECT_THAT(
      r.rows,
      ElementsAre(
          TRow{1, {"500.000", "500.000", "0.3", "TRUE", "2026-12-17 08:30:00", "1900-03-01"}},
          TRow{2, {"merged"}}, TRow{3, {"", "", "kept"}}, TRow{4, {"1234.57", "-3.0", "0.25"}},
          TRow{7, {"after"}}));
  EXPECT_EQ(r.hiddenRows, 1);
}

// With date1904 the serial counts from 1904, so this book's cell prints the same calendar day as
// the date cell in the book of the previous test.
TEST(Workbook, Dates1904) {
  EXPECT_THAT(Read("openpyxl_1904.xlsx").rows, ElementsAre(TRow{1, {"2026-12-17"}}));
}

// The hidden third row makes the numbers jump from 2 to 4 and is counted; the hidden sheet is
// passed over when no sheet is named.
TEST(Workbook, HiddenSheetAndRowsSkippedAndCounted) {
  const TRead r = Read("openpyxl_hidden.xlsx");
  EXPECT_EQ(r.sheet, "List");
  EXPECT_THAT(r.rows, ElementsAre(TRow{1, {"mark", "arc", "radius"}},
                                  TRow{2, {"A1", "500", "1000"}}, TRow{4, {"A3", "700", "1000"}}));
  EXPECT_EQ(r.hiddenRows, 1);
  EXPECT_EQ(r.hiddenSheets, 1u);
  // Named, a hidden sheet is read.
  EXPECT_THAT(Read("openpyxl_hidden.xlsx", "Prices").rows, ElementsAre(TRow{1, {"secret"}}));
}

// LibreOffice's workbooks of the same CSV, directly and by way of an .ods.
class LibreOfficeBooks : public testing::TestWithParam<const char*> {};

// Both books hold the CSV's rows with no title row, so the header is row 1.
TEST_P(LibreOfficeBooks, ReadAsTheCsvWasWritten) {
  const TRead r = Read(GetParam());
  EXPECT_THAT(r.rows, ElementsAre(TRow{1, {"编号", "弧长", "半径", "玻璃厚度", "备注"}},
                                  TRow{2, {"P1", "500", "1000", "10", "首件"}},
                                  TRow{3, {"P2", "1200.5", "2500", "12"}},
                                  TRow{4, {"P3", "abc", "1000", "10"}},
                                  TRow{5, {"P4", "500", "", "10", "缺半径"}}));
}

INSTANTIATE_TEST_SUITE_P(Writers, LibreOfficeBooks,
                         testing::Values("lo_list.xlsx", "lo_from_ods.xlsx"));

// The books hold rich text, inline strings, formulas and entities. Row 2 keeps its empty second
// cell because texts follow it, and an error value prints as its own text.
TEST(Workbook, RichTextInlineStringsFormulasAndEntities) {
  const std::vector<TRow> expected = {{1, {"弧长", "a\rb & 中", "<inline>"}},
                                      {2, {"3", "", "xy", "#DIV/0!"}}};
  EXPECT_EQ(Read("hand_rich.xlsx").rows, expected);
  // The strict namespaces, stored entries.
  EXPECT_EQ(Read("hand_strict.xlsx").rows, expected);
}

// The message lists the sheets the book does have.
TEST(Workbook, SheetByName) {
  EXPECT_THAT(
      [] { Read("openpyxl_list.xlsx", "Sheet9"); },
      testing::ThrowsMessage<EXlsxError>("the workbook has no sheet 'Sheet9' (it has '订单')"));
}

struct TRefusal {
  const char* name;
  const char* file;
  EXlsxError::TKind kind;
  const char* message;
};

class Refusals : public testing::TestWithParam<TRefusal> {};

// Some refusals come only when the sheet's part is extracted or scanned, so the test opens the
// default sheet and reads every row. Reaching the end without an exception fails the test.
TEST_P(Refusals, NameWhatTheFileIs) {
  std::ifstream in(Book(GetParam().file), std::ios::binary);
  ASSERT_TRUE(in);
  try {
    TWorkbook book(in);
    TSheetReader sheet = book.OpenSheet("");
    TSheetRow row;
    while (sheet.ReadRow(row)) {
    }
    FAIL() << "read";
  } catch (const EXlsxError& e) {
    EXPECT_EQ(e.Kind(), GetParam().kind);
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

using K = EXlsxError::TKind;
// Each message says what the file is and, where one exists, how to save it instead. The bound rows
// show the limits: 10001 entries against 10000, a string over 32767 characters, and an entry
// unpacking to more than 500 times its packed size.
INSTANTIATE_TEST_SUITE_P(
    Files, Refusals,
    testing::Values(
        TRefusal{"Xls", "lo_list.xls", K::NotAWorkbook,
                 "not a workbook (.xlsx): an Excel 97-2003 workbook (.xls) or another OLE "
                 "document; save it as .xlsx"},
        TRefusal{"Encrypted", "encrypted.xlsx", K::NotAWorkbook,
                 "not a workbook (.xlsx): an encrypted workbook (saved with a password); save it "
                 "without one"},
        TRefusal{"Ods", "lo_list.ods", K::NotAWorkbook,
                 "not a workbook (.xlsx): an OpenDocument spreadsheet (.ods); save it as .xlsx"},
        TRefusal{"RenamedCsv", "renamed_csv.xlsx", K::NotAWorkbook,
                 "not a workbook (.xlsx): a text file (a CSV saved under the name .xlsx?), not a "
                 "zip archive"},
        TRefusal{"Empty", "empty.xlsx", K::NotAWorkbook,
                 "not a workbook (.xlsx): the file is empty"},
        TRefusal{"Docx", "docx.xlsx", K::NotAWorkbook,
                 "not a workbook (.xlsx): a Word document (.docx)"},
        TRefusal{"Xlsb", "xlsb.xlsx", K::NotAWorkbook,
                 "not a workbook (.xlsx): a binary workbook (.xlsb); save it as .xlsx"},
        TRefusal{"ZipBomb", "bomb.xlsx", K::TooLarge,
                 "the zip entry 'xl/worksheets/sheet1.xml' unpacks to more than 500 times its "
                 "packed size (a zip bomb?), beyond the reader's bound"},
        TRefusal{"TooManyEntries", "many_entries.xlsx", K::TooLarge,
                 "the zip archive has 10001 entries, more than the reader's 10000"},
        TRefusal{"LongString", "long_string.xlsx", K::TooLarge,
                 "shared string 0 has more than 32767 characters"},
        TRefusal{"Doctype", "doctype.xlsx", K::Damaged,
                 "the part 'xl/worksheets/sheet1.xml' is no well-formed XML: a DOCTYPE or "
                 "declaration, which no workbook part has (at byte 115)"},
        TRefusal{"BadCrc", "bad_crc.xlsx", K::Damaged,
                 "the zip archive is damaged: the entry 'xl/worksheets/sheet1.xml' fails its "
                 "CRC-32 check"}),
    TRowName());

// XML the scanner must refuse, each with its reason.
struct TBadXml {
  const char* name;
  const char* xml;
  const char* why;
};

class BadXml : public testing::TestWithParam<TBadXml> {};

// The scanner is driven to Done. Only the reason is matched, as a substring, since the full
// message carries more around it.
TEST_P(BadXml, Refused) {
  try {
    TXmlScanner scan(GetParam().xml, "p.xml");
    while (scan.Next() != TXmlScanner::TToken::Done) {
    }
    FAIL() << "scanned";
  } catch (const EXlsxError& e) {
    EXPECT_THAT(e.what(), testing::HasSubstr(GetParam().why));
  }
}

// Deep nests 65 elements, three strings of 20 and five more, one past the 64 allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadXml,
    testing::Values(TBadXml{"Mismatched", "<a><b></a>", "the element 'b' closed by 'a'"},
                    TBadXml{"Unclosed", "<a>", "the element 'a' is not closed"},
                    TBadXml{"UnknownEntity", "<a>&nbsp;</a>", "an entity '&nbsp;'"},
                    TBadXml{"BadReference", "<a>&#0;</a>", "a character reference '&#0;'"},
                    TBadXml{"NotUtf8", "<a>\xFF</a>", "text that is not UTF-8"},
                    TBadXml{"Doctype", "<!DOCTYPE a [<!ENTITY x \"y\">]><a/>", "a DOCTYPE"},
                    TBadXml{"Utf16", "\xFF\xFE<\0a\0", "UTF-16 XML"},
                    TBadXml{"UnquotedValue", "<a b=c/>", "an attribute value without quotes"},
                    TBadXml{"Deep",
                            "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
                            "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
                            "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
                            "<a><a><a><a><a>",
                            "nested more than 64 deep"}),
    TRowName());

// Namespace prefixes are dropped from element and attribute names. The declaration and the comment
// give no tokens. Text, an entity and a CDATA section join into one Text token, "t<&".
TEST(XmlScanner, PrefixesDroppedEntitiesDecoded) {
  TXmlScanner scan("<?xml version='1.0'?><!-- c --><x:a y:b='1 &amp; 2'>t&lt;<![CDATA[&]]></x:a>",
                   "p.xml");
  ASSERT_EQ(scan.Next(), TXmlScanner::TToken::Start);
  EXPECT_EQ(scan.Name(), "a");
  std::string value;
  EXPECT_TRUE(scan.Attribute("b", value));
  EXPECT_EQ(value, "1 & 2");
  ASSERT_EQ(scan.Next(), TXmlScanner::TToken::Text);
  EXPECT_EQ(scan.Text(), "t<&");
  ASSERT_EQ(scan.Next(), TXmlScanner::TToken::End);
  EXPECT_EQ(scan.Next(), TXmlScanner::TToken::Done);
}

// Column names are bijective base 26, so 25 is Z and 26 is AA. Names are read regardless of case,
// and XFE, past the last column, gives -1. A sheet name is quoted when it holds a space or an
// apostrophe, which is doubled, but non-ASCII letters need no quotes.
TEST(Cells, ReferencesAndColumnNames) {
  EXPECT_EQ(ColumnName(0), "A");
  EXPECT_EQ(ColumnName(25), "Z");
  EXPECT_EQ(ColumnName(26), "AA");
  EXPECT_EQ(ColumnName(16383), "XFD");
  EXPECT_EQ(ColumnOfName("xfd"), 16383);
  EXPECT_EQ(ColumnOfName("XFE"), -1);
  EXPECT_EQ(CellReference("订单", 7, 3), "订单!D7");
  EXPECT_EQ(CellReference("Pane list", 7, 3), "'Pane list'!D7");
  EXPECT_EQ(CellReference("O'Neil", 1, 0), "'O''Neil'!A1");
}

// A zip cut anywhere is refused as damaged, never read past its end.
TEST(Zip, CutShortIsDamaged) {
  // Prefixes grow by 7 bytes from the empty file, and each must end in EXlsxError; one that reads
  // through without an exception is reported with its size. The full length itself is never tried.
  std::ifstream in(Book("hand_rich.xlsx"), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string whole = bytes.str();
  for (std::size_t size = 0; size < whole.size(); size += 7) {
    std::istringstream cut(whole.substr(0, size));
    try {
      TWorkbook book(cut);
      TSheetReader sheet = book.OpenSheet("");
      TSheetRow row;
      while (sheet.ReadRow(row)) {
      }
    } catch (const EXlsxError& e) {
      continue;
    }
    ADD_FAILURE() << "read " << size << " of " << whole.size() << " bytes";
  }
}

}  // namespace
