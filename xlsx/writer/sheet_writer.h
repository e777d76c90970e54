#pragma once

// A workbook of one sheet written with libxlsxwriter: a header row and rows
// of texts, the numeric ones as numbers.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A workbook that could not be made: one line naming why.
class EXlsxWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The number a cell's text shows, and its decimals: a plain decimal such as
// 494.808, -5 or 1.5E20 (no blanks, no separators but the point); none for
// any other text.
struct TShownNumber {
  double value = 0;
  int decimals = 0;
};
bool ReadShownNumber(std::string_view text, TShownNumber& number);

// Writes the rows into a workbook kept in a temporary file of the system's
// temporary folder and hands back its bytes (for the caller's safe writer).
// The header row is bold and frozen; the columns are as wide as the header
// and the first kMeasuredRows rows need (held back until then, or until
// Finish), at most kMaxWidth characters. A cell of a numeric column whose
// text is a plain decimal is written as a number with the text's decimals
// as its format (494.808 as 494.808 with "0.000"); every other text as text,
// never as a formula, whatever it begins with. Large lists are written in
// libxlsxwriter's constant-memory mode: a row at a time, strings inline.
// The sheet prints on A4 landscape, one page wide, the header on every page.
// The same rows give the same bytes on every platform and at every time (the
// document is dated 1980-01-01, as its zip entries are).
class TSheetWriter {
 public:
  static constexpr std::size_t kMeasuredRows = 200;
  static constexpr double kMaxWidth = 60;
  static constexpr std::size_t kMaxRows = 1'048'575;  // the sheet's rows below the header
  static constexpr std::size_t kMaxColumns = 16'384;
  static constexpr std::size_t kMaxTextCharacters = 32'767;

  // sheetName: at most 31 characters, none of []:*?/\. Throws EXlsxWriteError.
  TSheetWriter(std::string_view sheetName, const std::vector<std::string>& header,
               std::vector<bool> numeric);
  ~TSheetWriter();
  TSheetWriter(const TSheetWriter&) = delete;
  TSheetWriter& operator=(const TSheetWriter&) = delete;

  // Throws EXlsxWriteError past kMaxRows or kMaxColumns or for a text of more
  // than kMaxTextCharacters characters, which no sheet holds.
  void WriteRow(const std::vector<std::string>& cells);
  // A row bold as the header is (a later table's header on the same sheet).
  void WriteHeadingRow(const std::vector<std::string>& cells);
  // Closes the workbook and returns its bytes; throws EXlsxWriteError.
  std::string Finish();

 private:
  void Write(const std::vector<std::string>& cells, bool heading);
  struct TState;
  std::unique_ptr<TState> state_;
};
