/*
 * Tests TCsvReader with tables of cases: ReadAll wraps a string in an istringstream and keeps
 * every record ReadRecord fills until it returns false. kRecordCases pairs inputs with the records
 * they must give. kErrorCases pairs malformed inputs with the line and message the thrown
 * ECsvError must carry. The last test reuses both tables with empty lines in front, so that each
 * case straddles the reader's 64 KiB block boundary. Other tests pin the size limits exactly at
 * and just past their constants, the line each record starts on and the line break the reader
 * reports.
 */
#include "cli/csv_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/named_rows.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

// One cells vector serves every call and each record is pushed as a copy, so the expectations
// assume ReadRecord replaces the cells rather than appending to them. Empty input gives an empty
// Records.
Records ReadAll(const std::string& input) {
  std::istringstream in(input);
  TCsvReader reader(in);
  Records records;
  std::vector<std::string> cells;
  while (reader.ReadRecord(cells)) records.push_back(cells);
  return records;
}

// name becomes the gtest case name, so it must be a plain identifier that no other case in the
// table uses.
struct TRecordCase {
  const char* name;
  std::string input;
  Records expected;
};

class CsvReaderRecords : public testing::TestWithParam<TRecordCase> {};

TEST_P(CsvReaderRecords, ReadsTheCells) {
  EXPECT_EQ(ReadAll(GetParam().input), GetParam().expected);
}

// CR, LF and CR LF each end a record, and empty lines give no record. A trailing comma adds an
// empty cell, blanks stay, and line breaks inside quotes stay in the cell. A byte-order mark is
// dropped only at the very start of the input; later it is text.
const TRecordCase kRecordCases[] = {
    TRecordCase{"Lf", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
    TRecordCase{"Crlf", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
    TRecordCase{"LoneCr", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
    TRecordCase{"NoFinalLineBreak", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
    TRecordCase{"EmptyCells", "a,,b\n,\n", {{"a", "", "b"}, {"", ""}}},
    TRecordCase{"TrailingComma", "a,\n", {{"a", ""}}},
    TRecordCase{
        "QuotedCommaAndDoubledQuotes", "\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}},
    TRecordCase{"QuotedLineBreaksKept", "\"l1\r\nl2\nl3\",z\r\n", {{"l1\r\nl2\nl3", "z"}}},
    TRecordCase{"QuotedEmptyCell", "\"\"\n", {{""}}},
    TRecordCase{"QuotedCellAtEndOfInput", "a,\"b\"", {{"a", "b"}}},
    TRecordCase{"BlanksKept", " a , b \n", {{" a ", " b "}}},
    TRecordCase{"EmptyLinesSkipped", "\na\n\r\n\nb\n\n", {{"a"}, {"b"}}},
    TRecordCase{"ByteOrderMarkSkipped",
                "\xEF\xBB\xBF"
                "a,b\n",
                {{"a", "b"}}},
    TRecordCase{"ByteOrderMarkBeforeQuote", "\xEF\xBB\xBF\"a\"\n", {{"a"}}},
    TRecordCase{"ByteOrderMarkLaterIsText",
                "a\n\xEF\xBB\xBF"
                "b\n",
                {{"a"},
                 {"\xEF\xBB\xBF"
                  "b"}}},
    TRecordCase{"Chinese", "弧长,半径\n", {{"弧长", "半径"}}},
    TRecordCase{"FourByteCharacter", "\xF0\x9F\x98\x80\n", {{"\xF0\x9F\x98\x80"}}},
    TRecordCase{"EmptyInput", "", {}},
    TRecordCase{"OnlyByteOrderMark", "\xEF\xBB\xBF", {}}};

INSTANTIATE_TEST_SUITE_P(Cases, CsvReaderRecords, testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TErrorCase {
  const char* name;
  std::string input;
  long line;
  const char* message;
};

class CsvReaderErrors : public testing::TestWithParam<TErrorCase> {};

// FAIL returns from the test body, so reaching the catch means ReadAll threw ECsvError. Any other
// exception type propagates and gtest reports it.
TEST_P(CsvReaderErrors, NamesTheLine) {
  try {
    ReadAll(GetParam().input);
    FAIL() << "no ECsvError";
  } catch (const ECsvError& e) {
    EXPECT_EQ(e.Line(), GetParam().line);
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

constexpr const char* kUnclosed = "a quoted cell is not closed";
constexpr const char* kStrayQuote = "a quote inside a cell that does not begin with one";
constexpr const char* kAfterQuote = "a closing quote is followed by more text in its cell";
constexpr const char* kNotUtf8 = "the text is not UTF-8";
constexpr const char* kCutCharacter = "the input ends inside a UTF-8 character";
constexpr const char* kLongCell = "a cell is longer than 65536 bytes";
constexpr const char* kManyCells = "the row has more than 10000 cells";
constexpr const char* kLongRow = "the row's cells are longer than 1048576 bytes together";
constexpr const char* kNul = "a cell holds a NUL byte";
constexpr std::size_t kCell = TCsvReader::kMaxCellBytes;
constexpr std::size_t kCells = TCsvReader::kMaxCells;

std::string Repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// count quotes, each written doubled inside a quoted cell.
std::string Quotes(std::size_t count) {
  // Quotes(3) is six quote characters, which decode to three inside a quoted cell.
  return std::string(2 * count, '"');
}

// An unclosed quote and the size limits name the line where the cell or row began. Text after a
// closing quote, bad bytes and NUL name the line they sit on. DoubledQuotesCountOnceAndOver writes
// 2*(kCell+1) quotes that decode to kCell+1 bytes, so the limit counts decoded bytes. Sixteen
// cells of kCell bytes fill kMaxRecordBytes exactly, and the final cell goes over. In the quoted
// row each cell is kCell-1 x's plus a newline. The NUL inputs pass an explicit length because a
// literal stops at its NUL.
const TErrorCase kErrorCases[] = {
    TErrorCase{"UnclosedQuoteNamesItsOpeningLine", "a\n\"b\nc\n", 2, kUnclosed},
    TErrorCase{"QuoteInsideUnquotedCell", "a\nab\"c\n", 2, kStrayQuote},
    TErrorCase{"TextAfterClosingQuote", "\"ab\"c\n", 1, kAfterQuote},
    TErrorCase{"TextAfterMultiLineCell", "\"a\nb\"c\n", 2, kAfterQuote},
    TErrorCase{"InvalidByte", "a\n\xFF\n", 2, kNotUtf8},
    TErrorCase{"LoneContinuationByte", "\x80", 1, kNotUtf8},
    TErrorCase{"OverlongForm", "\xC0\xAF", 1, kNotUtf8},
    TErrorCase{"Surrogate", "\xED\xA0\x80", 1, kNotUtf8},
    TErrorCase{"BeyondUnicode", "\xF4\x90\x80\x80", 1, kNotUtf8},
    TErrorCase{"CutBeforeComma", "\xE5\xBC,x", 1, kNotUtf8},
    TErrorCase{"CutBeforeLetter", "a,\xE5\xBCxy", 1, kNotUtf8},
    TErrorCase{"CutInsideQuotes", "\"\xE5xy\"", 1, kNotUtf8},
    TErrorCase{"GbkEncodedHeader", "\xBB\xA1\xB3\xA4,x\n", 1, kNotUtf8},
    TErrorCase{"InvalidInMultiLineCell", "\"a\r\nb\xFF\"", 2, kNotUtf8},
    TErrorCase{"CutAtEnd", "a\n\xE5\xBC", 2, kCutCharacter},
    TErrorCase{"PartialByteOrderMark", "\xEF\xBB", 1, kCutCharacter},
    TErrorCase{"CellOverTheLimit", "a\nb," + std::string(kCell + 1, 'x'), 2, kLongCell},
    TErrorCase{"QuotedCellOverTheLimitNamesItsOpeningLine",
               "a\n\"\n" + std::string(kCell, 'x') + "\"", 2, kLongCell},
    TErrorCase{"DoubledQuotesCountOnceAndOver", "\"" + Quotes(kCell + 1) + "\"", 1, kLongCell},
    TErrorCase{"CellsOverTheLimit", "a\n" + std::string(kCells, ','), 2, kManyCells},
    TErrorCase{"EmptyCellsOfALongRow", "a\n" + std::string(1000000, ','), 2, kManyCells},
    TErrorCase{"RowOverTheLimitOfCellsAtTheirs",
               "a\nb\n" + Repeated(std::string(kCell, 'x') + ",", 16) + "x", 3, kLongRow},
    TErrorCase{"QuotedRowOverTheLimitNamesItsFirstLine",
               "a\n" + Repeated("\"" + std::string(kCell - 1, 'x') + "\n\",", 16) + "xy", 2,
               kLongRow},
    TErrorCase{"NulInACell", std::string("a,b\nc,d\0e\n", 11), 2, kNul},
    TErrorCase{"NulAlone", std::string("\0", 1), 1, kNul},
    TErrorCase{"NulInAQuotedCellNamesItsLine", std::string("\"a\nb\0\"", 7), 2, kNul}};

INSTANTIATE_TEST_SUITE_P(Cases, CsvReaderErrors, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first cell ends in four quotes before the closing one, which decode to two, so it holds
// kCell-2 y's plus two quotes, exactly kCell bytes. kCells-1 commas make exactly kCells empty
// cells. The second row has no line break and is read at end of input.
TEST(CsvReader, CellsAndRowsAtTheLimitsAreRead) {
  const std::string cell(kCell, 'x');
  std::string row(kCells - 1, ',');
  const auto records =
      ReadAll("\"" + std::string(kCell - 2, 'y') + "\"\"\"\"\"," + cell + "\n" + row);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0][0], std::string(kCell - 2, 'y') + "\"\"");
  EXPECT_EQ(records[0][1], cell);
  EXPECT_EQ(records[1].size(), kCells);
}

TEST(CsvReader, ARowOfCellsAtTheirLimitUpToTheRowsIsRead) {
  // 16 cells of 64 KiB are the row's 1 MiB.
  const auto records =
      ReadAll("a\n" + Repeated(std::string(kCell, 'x') + ",", 15) + std::string(kCell, 'x'));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].size(), 16u);
  // Ties the sixteen-cell arithmetic of this test and of RowOverTheLimitOfCellsAtTheirs to the
  // reader's constants, so changing one limit fails to build instead of silently weakening these
  // inputs.
  static_assert(TCsvReader::kMaxRecordBytes == 16 * TCsvReader::kMaxCellBytes);
}

TEST(CsvReader, CountsPhysicalLinesForEachRecord) {
  std::istringstream in("a\n\"x\ny\"\n\nb\r\nc\rd");
  TCsvReader reader(in);
  std::vector<std::string> cells;
  std::vector<long> lines;
  while (reader.ReadRecord(cells)) lines.push_back(reader.RecordLine());
  EXPECT_EQ(lines, (std::vector<long>{1, 2, 5, 6, 7}));
  EXPECT_EQ(reader.LineBreak(), "\n");
}

// LineBreak is empty before any record is read, then holds the break that ended the first record.
TEST(CsvReader, ReportsTheFirstLineBreak) {
  std::istringstream in("a\r\nb\n");
  TCsvReader reader(in);
  std::vector<std::string> cells;
  EXPECT_EQ(reader.LineBreak(), "");
  ASSERT_TRUE(reader.ReadRecord(cells));
  EXPECT_EQ(reader.LineBreak(), "\r\n");
}

// The reader buffers its input in blocks: characters, quoted cells and CR LF
// pairs that straddle a block boundary are read whole.
TEST(CsvReader, ReadsAcrossBufferBoundaries) {
  std::string input = "\xEF\xBB\xBF";
  const int rows = 40000;
  // Even rows are 15 bytes over two physical lines, odd rows 10 bytes over one. 40000 rows make
  // about 500000 bytes in 60000 lines, far past one block.
  for (int i = 0; i < rows; ++i) input += (i % 2 == 0) ? "弧长,\"a\r\nb\"\r\n" : "半径,x\r\n";
  std::istringstream in(input);
  TCsvReader reader(in);
  std::vector<std::string> cells;
  int read = 0;
  while (reader.ReadRecord(cells)) {
    const std::vector<std::string> expected = read % 2 == 0
                                                  ? std::vector<std::string>{"弧长", "a\r\nb"}
                                                  : std::vector<std::string>{"半径", "x"};
    ASSERT_EQ(cells, expected) << "record " << read;
    ++read;
  }
  EXPECT_EQ(read, rows);
  EXPECT_EQ(reader.RecordLine(), rows + rows / 2);
}

// Every case read again with its bytes moved across the reader's 64 KiB
// block boundary, one offset after another: empty lines in front shift the
// lines and change nothing else.
TEST(CsvReader, EveryCaseReadsTheSameAtEveryPlaceOfABlockBoundary) {
  constexpr std::size_t kBlock = 1 << 16;
  const auto shifted = [](const std::string& input, std::size_t before) {
    // kBlock - before newlines leave the case's first before bytes at the end of the first block.
    // For "a,b\n1,2\n" with before 3, "a,b" ends block one and "\n1,2\n" begins the next.
    return std::string(kBlock - before, '\n') + input;
  };
  for (const TRecordCase& c : kRecordCases) {
    if (c.input.starts_with("\xEF\xBB\xBF")) continue;  // a mark only counts at the start
    // before runs from 0, the case wholly after the boundary, to the input's size, the case wholly
    // before it.
    for (std::size_t before = 0; before <= c.input.size(); ++before) {
      ASSERT_EQ(ReadAll(shifted(c.input, before)), c.expected)
          << c.name << " with " << before << " bytes before the boundary";
    }
  }
  for (const TErrorCase& c : kErrorCases) {
    // The long cases' interesting bytes are far from their start: a few places.
    const std::size_t last = std::min<std::size_t>(c.input.size(), 40);
    for (std::size_t before = 0; before <= last; ++before) {
      try {
        ReadAll(shifted(c.input, before));
        FAIL() << c.name << " with " << before << " bytes before the boundary: no ECsvError";
      } catch (const ECsvError& e) {
        // The prefix adds kBlock - before empty lines, so the reported line moves by exactly that
        // many.
        ASSERT_EQ(e.Line(), c.line + static_cast<long>(kBlock - before))
            << c.name << " with " << before << " bytes before the boundary";
        ASSERT_STREQ(e.what(), c.message) << c.name << " with " << before;
      }
    }
  }
}

}  // namespace
