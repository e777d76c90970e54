#pragma once

#include <stdexcept>
#include <string>

// A workbook that cannot be read: what.() is one line, in English, that
// names the part of the file at fault and why (the caller names the file).
class EXlsxError : public std::runtime_error {
 public:
  enum class TKind {
    NotAWorkbook,  // another kind of file: .xls, .ods, .xlsb, an encrypted workbook, text
    Damaged,       // a zip or XML that does not hold together
    TooLarge,      // beyond one of the reader's bounds
    NoSuchSheet,   // --sheet names no sheet, or the workbook has no visible one
  };
  EXlsxError(TKind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  TKind Kind() const noexcept { return kind_; }

 private:
  TKind kind_;
};
