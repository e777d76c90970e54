/*
 * Implements the two row sources. TCsvRows wraps the CSV reader, and TWorkbookRows reads one sheet
 * of a workbook. Each turns its reader's errors into EListError with the line or row where they
 * arose. TWorkbookRows records the row number that each row carries, not a count of rows read, and
 * builds the places its messages name from the sheet's cell references.
 */
#include "cli/list_rows.h"

#include "common/text_util.h"

bool TCsvRows::Read(std::vector<std::string>& cells) {
  try {
    return reader_.ReadRecord(cells);
  } catch (const ECsvError& e) {
    throw EListError(e.Line(), std::nullopt, e.what());
  }
}

std::string TCsvRows::Where(long line, std::optional<std::size_t>) const {
  return name_ + ":" + std::to_string(line);
}

std::string TCsvRows::LineBreak() const {
  // When the reader reports no line break, CSV output from these rows uses CRLF.
  return reader_.LineBreak().empty() ? "\r\n" : reader_.LineBreak();
}

TWorkbookRows::TWorkbookRows(std::istream& in, std::string name, const std::string& sheet)
    : workbook_(in), sheet_(workbook_.OpenSheet(sheet)), name_(std::move(name)) {}

bool TWorkbookRows::Read(std::vector<std::string>& cells) {
  try {
    if (!sheet_.ReadRow(row_)) return false;
  } catch (const EXlsxError& e) {
    // The failing row has no number yet, so the one after the last read is named: a failure before
    // any row gives row 1.
    throw EListError(line_ + 1, std::nullopt, e.what());
  }
  line_ = row_.number;
  // Swapping hands the cells over without copying; row_ takes the caller's old vector for the next
  // read.
  cells.swap(row_.cells);
  return true;
}

std::string TWorkbookRows::Where(long line, std::optional<std::size_t> column) const {
  if (column) return name_ + ": " + CellName(line, *column);
  // The sheet part is the cell reference cut before its last '!', so that a sheet name holding '!'
  // stays whole.
  const std::string cell = CellReference(sheet_.Name(), line, 0);
  return name_ + ": " + cell.substr(0, cell.rfind('!')) + ", row " + std::to_string(line);
}

std::string TWorkbookRows::CellName(long line, std::size_t column) const {
  return CellReference(sheet_.Name(), line, column);
}

std::string TWorkbookRows::Skipped() const {
  std::string note;
  if (sheet_.HiddenRows() > 0) {
    note += std::to_string(sheet_.HiddenRows()) + " hidden row" +
            (sheet_.HiddenRows() == 1 ? "" : "s") + " skipped (隐藏行已跳过)";
  }
  const std::size_t hidden = workbook_.HiddenSheets();
  if (hidden > 0) {
    if (!note.empty()) note += "; ";
    note += std::to_string(hidden) + " hidden sheet" + (hidden == 1 ? "" : "s") +
            " not read (隐藏的工作表未读)";
  }
  return note;
}

bool LooksLikeWorkbook(std::string_view name, std::string_view firstBytes) {
  // The first bytes decide before the name does: a zip or OLE signature marks a workbook whatever
  // the extension. Otherwise the extension is compared in any ASCII case.
  if (firstBytes.starts_with("PK\x03\x04") || firstBytes.starts_with("PK\x05\x06") ||
      firstBytes.starts_with("\xD0\xCF\x11\xE0")) {
    return true;
  }
  for (std::string_view extension : {".xlsx", ".xlsm", ".xls", ".ods", ".xlsb"}) {
    if (name.size() >= extension.size() &&
        EqualsIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension)) {
      return true;
    }
  }
  return false;
}
