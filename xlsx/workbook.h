#pragma once

// A workbook (.xlsx, transitional or strict Office Open XML) read as the
// texts of its cells, a sheet at a time, a row at a time.

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/xlsx_error.h"

struct TSheetInfo {
  std::string name;
  bool hidden = false;  // state hidden or veryHidden
  bool chart = false;   // a chart sheet: no cells
};

// One row of a sheet: its number (1-based, as the sheet shows it) and the
// texts of its cells from column A, empty where a cell is empty, up to its
// last non-empty cell.
struct TSheetRow {
  long number = 0;
  std::vector<std::string> cells;
};

// The bounds beside the zip's (TZipArchive): the file, a sheet's cells, a
// text's characters (Excel's own limit), merged ranges, and the sheet's grid.
inline constexpr std::size_t kMaxWorkbookBytes = 256u << 20;
inline constexpr std::size_t kMaxSheetCells = 10'000'000;
inline constexpr std::size_t kMaxTextCharacters = 32'767;
inline constexpr std::size_t kMaxMergedRanges = 100'000;
inline constexpr long kMaxSheetRows = 1'048'576;
inline constexpr std::size_t kMaxSheetColumns = 16'384;

// The rows of one sheet as a cell's text shows: a shared or inline string
// (rich text's runs joined, phonetic runs left out); a formula's cached value;
// a number in its format's decimals ("0.000": 500.000), in General with up to
// 15 significant digits, a date or time as 2026-12-17 or 2026-12-17 08:30:00
// (the workbook's 1900 or 1904 system); TRUE, FALSE; an error as #DIV/0!.
// A merged range's value is in its first cell, the others are empty. Hidden
// rows are skipped and counted, as are rows whose cells are all empty.
class TSheetReader {
 public:
  TSheetReader(TSheetReader&&) noexcept;
  TSheetReader& operator=(TSheetReader&&) noexcept;
  ~TSheetReader();

  const std::string& Name() const;
  // Reads the next row that is shown and has a cell that is not empty;
  // false after the last. Throws EXlsxError: Damaged for XML that does not
  // hold together, TooLarge beyond the bounds.
  bool ReadRow(TSheetRow& row);
  long HiddenRows() const;

 private:
  friend class TWorkbook;
  struct TState;
  explicit TSheetReader(std::unique_ptr<TState> state);
  std::unique_ptr<TState> state_;
};

class TWorkbook {
 public:
  // Reads the file (at most kMaxWorkbookBytes) and its workbook part, shared
  // strings and styles. Throws EXlsxError: NotAWorkbook, named, for an Excel
  // 97-2003 .xls, an encrypted workbook, an OpenDocument spreadsheet, a
  // binary .xlsb, a text file, another zip; Damaged, TooLarge as the zip and
  // the XML say.
  explicit TWorkbook(std::istream& in);
  // The same, checkCrc false skipping the zip's CRC checks (for the fuzz
  // target, whose mutations would otherwise never get past them).
  TWorkbook(std::istream& in, bool checkCrc);
  TWorkbook(TWorkbook&&) noexcept;
  ~TWorkbook();

  const std::vector<TSheetInfo>& Sheets() const;
  bool Date1904() const;
  // The sheets not shown (hidden or very hidden).
  std::size_t HiddenSheets() const;
  // The sheet of that name (exactly as the workbook names it; a hidden one
  // too), or with an empty name the first visible worksheet. Throws
  // EXlsxError NoSuchSheet, or as the sheet's part is read.
  TSheetReader OpenSheet(std::string_view name) const;

 private:
  struct TParts;
  std::unique_ptr<TParts> parts_;
};

// "A" for column 0 ... "XFD" for 16383.
std::string ColumnName(std::size_t column);
// The column of "A" ... "XFD" in either case, or -1.
long ColumnOfName(std::string_view name);
// A cell as Excel names it in a formula: 订单!D7, 'Pane list'!D7.
std::string CellReference(std::string_view sheet, long row, std::size_t column);
