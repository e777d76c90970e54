#include "calc/field_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "calc/c_number.h"
#include "calc/errors.h"
#include "calc/fpu.h"
#include "common/text_util.h"

namespace {

[[noreturn]] void ThrowNotANumber(std::string_view text) {
  throw EConvertError::NotANumber(text);
}

// Walks the accepted grammar and rewrites the text as a plain C-locale number
// ("-12.5e30"); returns false for any text outside the grammar.
bool ToCanonical(std::string_view text, std::string_view separator, std::string& out) {
  size_t i = 0;
  const size_t n = text.size();
  auto skipSpaces = [&] {
    while (i < n && text[i] == ' ') ++i;
  };
  auto takeDigits = [&] {
    const size_t start = i;
    while (i < n && IsAsciiDigit(text[i])) ++i;
    return text.substr(start, i - start);
  };

  skipSpaces();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::string_view intDigits = takeDigits();
  bool hasSeparator = false;
  std::string_view fracDigits;
  if (!separator.empty() && text.substr(i).starts_with(separator)) {
    hasSeparator = true;
    i += separator.size();
    fracDigits = takeDigits();
  }
  if (intDigits.empty() && !hasSeparator) return false;

  std::string exponent;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) exponent += text[i++];
    // Digits are taken only while the exponent is below 500; one left after
    // that point is no part of the number.
    int value = 0;
    while (i < n && IsAsciiDigit(text[i]) && value < 500) {
      value = value * 10 + (text[i] - '0');
      exponent += text[i++];
    }
    if (exponent.empty() || exponent == "+" || exponent == "-") exponent.clear();
  }
  skipSpaces();
  if (i != n) return false;

  out.clear();
  out.reserve(intDigits.size() + fracDigits.size() + exponent.size() + 4);
  if (negative) out += '-';
  if (intDigits.empty()) {
    out += '0';
  } else {
    out += intDigits;
  }
  if (!fracDigits.empty()) {
    out += '.';
    out += fracDigits;
  }
  if (!exponent.empty()) {
    out += 'e';
    out += exponent;
  }
  return true;
}

}  // namespace

double ParseFieldNumber(std::string_view text, std::string_view decimalSeparator) {
  if (text.empty()) return 0.0;
  if (decimalSeparator.empty()) decimalSeparator = ".";

  std::string canonical;
  if (!ToCanonical(text, decimalSeparator, canonical)) ThrowNotANumber(text);

  // Correctly rounded to extended precision; a value too small for it becomes
  // 0 or a denormal, one too large for it is no acceptable number.
  const long double value = StrtoldC(canonical.c_str());
  if (std::isinf(value)) ThrowNotANumber(text);

  // The conversion's own flags (inexact, underflow) are none of the caller's;
  // only the store into a double can fault.
  ClearFpFaults();
  return StoreDouble(value);
}

namespace {

// Adds one unit in the last place of a string of decimal digits; returns true
// when the carry ran off the front ("999" -> "000").
bool IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

// The first 18 significant digits of a positive finite value, the 18th rounded
// to nearest, and the decimal exponent of the first one.
void SignificantDigits(double magnitude, std::string& digits, int& exponent) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
  const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  // "d.ddddddddddddddddde+XX"
  const size_t ePos = text.find('e');
  digits.assign(1, text[0]);
  digits.append(text.substr(2, ePos - 2));
  exponent = 0;
  std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
}

std::string GeneralForm(bool negative, std::string digits, int exponent,
                        std::string_view separator) {
  constexpr size_t kGeneralDigits = 15;
  const bool roundUp = digits[kGeneralDigits] >= '5';
  digits.resize(kGeneralDigits);
  if (roundUp && IncrementDigits(digits)) {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++exponent;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = negative ? "-" : "";
  text += digits[0];
  if (digits.size() > 1) {
    text += separator;
    text.append(digits, 1);
  }
  text += 'E';
  text += std::to_string(exponent);
  return text;
}

}  // namespace

std::string FormatFieldNumber(double value, std::string_view mask, std::string_view separator) {
  size_t decimals;
  if (mask == "0.000") {
    decimals = 3;
  } else if (mask == "0.0000") {
    decimals = 4;
  } else {
    throw std::invalid_argument("unsupported number mask: " + std::string(mask));
  }

  // Faults stop infinities and NaNs before any field is written; should one
  // still come here it gets a text rather than a digit expansion.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

  const bool negative = std::signbit(value);
  std::string digits = "0";
  int exponent = 0;
  if (value != 0) SignificantDigits(std::fabs(value), digits, exponent);

  if (std::fabs(value) >= 1e18) return GeneralForm(negative, digits, exponent, separator);

  // Fixed point: the integer digits, then every decimal the 18 digits reach.
  std::string integer;
  std::string fraction;
  if (exponent >= 0) {
    integer = digits.substr(0, static_cast<size_t>(exponent) + 1);
    fraction = digits.substr(integer.size());
  } else {
    integer = "0";
    fraction = std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }

  // Half away from zero at the mask's last decimal.
  const bool roundUp = fraction.size() > decimals && fraction[decimals] >= '5';
  fraction.resize(decimals, '0');
  std::string all = integer + fraction;
  if (roundUp && IncrementDigits(all)) all.insert(all.begin(), '1');

  const size_t integerLength = all.size() - decimals;
  size_t firstDigit = 0;
  while (firstDigit + 1 < integerLength && all[firstDigit] == '0') ++firstDigit;

  const bool zero = all.find_first_not_of('0') == std::string::npos;
  std::string text = negative && !zero ? "-" : "";
  text.append(all, firstDigit, integerLength - firstDigit);
  text += separator;
  text.append(all, integerLength, decimals);
  return text;
}
