/*
 * Decides whether a text is a length: a hand-written scan checks the accepted grammar, then the
 * text is converted in extended precision and bounded by kMaxInspectedLength, and a fault is
 * reported instead of a value when either step refuses it.
 */
#include "inspect/number_text.h"

#include <cmath>
#include <string>

#include "calc/c_number.h"
#include "common/text_util.h"

namespace {

// Skips a run of digits from pos; their count.
std::size_t Digits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && IsAsciiDigit(text[pos])) ++pos;
  return pos - start;
}

// Digits before and after the point are counted together, so ".5" and "5." pass but "." alone
// fails; an exponent needs digits of its own, so "1e" and "1e+" fail.
bool IsNumberText(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
  std::size_t digits = Digits(text, pos);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    digits += Digits(text, pos);
  }
  if (digits == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    if (Digits(text, pos) == 0) return false;
  }
  return pos == text.size();
}

}  // namespace

TNumberReading ReadNumber(std::string_view text) {
  if (text.empty() || text.size() > 64 || !IsNumberText(text)) {
    return {std::nullopt, TNumberFault::NotANumber};
  }
  const long double value = StrtoldC(std::string(text).c_str());
  // A non-finite result or one over 1e12 in size is Beyond, so "1e13" reads as Beyond, not as
  // NotANumber.
  if (!std::isfinite(value) || std::fabs(value) > kMaxInspectedLength) {
    return {std::nullopt, TNumberFault::Beyond};
  }
  return {static_cast<double>(value), TNumberFault::None};
}

std::optional<double> ParseLength(std::string_view text) {
  return ReadNumber(text).value;
}

std::string_view NumberFaultText(TNumberFault fault) {
  switch (fault) {
    case TNumberFault::NotANumber:
      return "is not a number";
    case TNumberFault::Beyond:
      return "is beyond 10¹² mm";
    case TNumberFault::None:
      break;
  }
  // Reached only for None, which has no wording.
  return "";
}
