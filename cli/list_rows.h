#pragma once

// Where a cutting list's rows come from: a CSV file or a workbook's sheet,
// read a row at a time as texts.

#include <istream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/csv_reader.h"
#include "xlsx/workbook.h"

// A list that cannot be read: what is wrong, the line (a CSV's) or row (a
// sheet's) where it is, and the column where it is known.
class EListError : public std::runtime_error {
 public:
  EListError(long line, std::optional<std::size_t> column, const std::string& what)
      : std::runtime_error(what), line_(line), column_(column) {}
  long Line() const noexcept { return line_; }
  std::optional<std::size_t> Column() const noexcept { return column_; }

 private:
  long line_;
  std::optional<std::size_t> column_;
};

class IListRows {
 public:
  virtual ~IListRows() = default;
  // The next record's cells; false at the end. Throws EListError.
  virtual bool Read(std::vector<std::string>& cells) = 0;
  // The line or row of the record last read.
  virtual long Line() const = 0;
  // Where a fault is, after the file's name: "list.csv:3",
  // "list.xlsx: 订单!D7", or "list.xlsx: 订单, row 7" without a column.
  virtual std::string Where(long line, std::optional<std::size_t> column) const = 0;
  // A cell as a row's message names it ("订单!D7"); empty for a CSV, whose
  // messages name the column by its header.
  virtual std::string CellName(long line, std::size_t column) const = 0;
  // The line break a CSV written from these rows takes.
  virtual std::string LineBreak() const = 0;
  // What the reading left out (hidden rows, hidden sheets), for a note; empty
  // when nothing.
  virtual std::string Skipped() const { return {}; }
};

class TCsvRows : public IListRows {
 public:
  TCsvRows(std::istream& in, std::string name) : reader_(in), name_(std::move(name)) {}
  bool Read(std::vector<std::string>& cells) override;
  long Line() const override { return reader_.RecordLine(); }
  std::string Where(long line, std::optional<std::size_t> column) const override;
  std::string CellName(long, std::size_t) const override { return {}; }
  std::string LineBreak() const override;

 private:
  TCsvReader reader_;
  std::string name_;
};

// A workbook's sheet (the first visible one when sheet is empty). Throws
// EXlsxError as TWorkbook and OpenSheet do.
class TWorkbookRows : public IListRows {
 public:
  TWorkbookRows(std::istream& in, std::string name, const std::string& sheet);
  bool Read(std::vector<std::string>& cells) override;
  long Line() const override { return line_; }
  std::string Where(long line, std::optional<std::size_t> column) const override;
  std::string CellName(long line, std::size_t column) const override;
  std::string LineBreak() const override { return "\r\n"; }
  std::string Skipped() const override;
  const std::string& SheetName() const { return sheet_.Name(); }

 private:
  TWorkbook workbook_;
  TSheetReader sheet_;
  std::string name_;
  TSheetRow row_;
  long line_ = 0;
};

// Whether the file's first bytes are a zip archive's or an OLE document's (an
// .xls), or its name ends in .xlsx, .xlsm, .xls or .ods: read as a workbook.
bool LooksLikeWorkbook(std::string_view name, std::string_view firstBytes);
