#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// True for a cell a spreadsheet would take for a formula: one whose first
// character other than a space is =, +, - or @, or that begins with a tab or
// a CR, unless the whole cell is a plain decimal number such as -250.000,
// +5 or -1.5E20, which a spreadsheet reads as the number it is.
bool LooksLikeFormula(std::string_view cell);

// The cell as it goes into the file: a formula-like cell gets a leading
// apostrophe so that a spreadsheet shows it as text; a cell holding a comma,
// a quote, a CR or an LF is enclosed in quotes, its quotes doubled.
std::string EncodeCsvCell(std::string_view cell);
// The same, appended to out.
void AppendCsvCell(std::string& out, std::string_view cell);

// Writes UTF-8 CSV records, each ended by the given line break.
class TCsvWriter {
 public:
  TCsvWriter(std::ostream& out, std::string lineBreak);

  // The UTF-8 byte-order mark, by which spreadsheets recognise the encoding.
  void WriteByteOrderMark();
  void WriteRecord(const std::vector<std::string>& cells);

 private:
  std::ostream& out_;
  std::string lineBreak_;
  std::string record_;
};
