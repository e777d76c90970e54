#include "cli/csv_writer.h"

#include <algorithm>
#include <array>

#include "common/text_util.h"

namespace {

// Spaces, an optional sign, digits with at most one point (at least one
// digit), an optional exponent with at least one digit, spaces.
bool IsPlainNumber(std::string_view s) {
  s = Trim(s, " ");
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsAsciiDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsAsciiDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < s.size() && IsAsciiDigit(s[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == s.size();
}

}  // namespace

bool LooksLikeFormula(std::string_view cell) {
  if (cell.empty()) return false;
  if (cell.front() == '\t' || cell.front() == '\r') return true;
  const std::size_t first = cell.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const char c = cell[first];
  if (c != '=' && c != '+' && c != '-' && c != '@') return false;
  return !IsPlainNumber(cell);
}

namespace {

// The bytes that put a cell in quotes, and those that may begin a formula or
// the blanks before one.
constexpr std::array<bool, 256> ByteSet(std::string_view bytes) {
  std::array<bool, 256> set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}
constexpr std::array<bool, 256> kQuoted = ByteSet(",\"\r\n");
constexpr std::array<bool, 256> kFormulaStart = ByteSet("=+-@ \t\r");

}  // namespace

void AppendCsvCell(std::string& out, std::string_view cell) {
  // Most cells are numbers and words, to be taken as they are.
  if (cell.empty() || !kFormulaStart[static_cast<unsigned char>(cell.front())]) {
    if (std::none_of(cell.begin(), cell.end(),
                     [](char c) { return kQuoted[static_cast<unsigned char>(c)]; })) {
      out += cell;
      return;
    }
  }
  const bool formula = LooksLikeFormula(cell);
  // One pass: most cells are plain numbers and words.
  const bool quoted = std::any_of(cell.begin(), cell.end(), [](char c) {
    return c == ',' || c == '"' || c == '\r' || c == '\n';
  });
  if (!quoted) {
    if (formula) out += '\'';
    out += cell;
    return;
  }
  out += '"';
  if (formula) out += '\'';
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string EncodeCsvCell(std::string_view cell) {
  std::string text;
  AppendCsvCell(text, cell);
  return text;
}

TCsvWriter::TCsvWriter(std::ostream& out, std::string lineBreak)
    : out_(out), lineBreak_(std::move(lineBreak)) {}

void TCsvWriter::WriteByteOrderMark() {
  out_ << "\xEF\xBB\xBF";
}

void TCsvWriter::WriteRecord(const std::vector<std::string>& cells) {
  record_.clear();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) record_ += ',';
    AppendCsvCell(record_, cells[i]);
  }
  record_ += lineBreak_;
  out_.write(record_.data(), static_cast<std::streamsize>(record_.size()));
}
