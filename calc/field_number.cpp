#include "calc/field_number.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "calc/c_number.h"
#include "calc/errors.h"
#include "calc/field_number_detail.h"
#include "calc/fpu.h"
#include "common/text_util.h"

namespace {

[[noreturn]] void ThrowNotANumber(std::string_view text) {
  throw EConvertError::NotANumber(text);
}

// A number of the grammar in its parts.
struct TDecimal {
  bool negative = false;
  std::string_view intDigits, fracDigits;
  int exponent = 0;               // as written, below 500 in size
  std::string_view exponentText;  // its sign and digits; empty without digits
};

// Walks the accepted grammar into its parts; returns false for any text
// outside it.
bool ReadDecimal(std::string_view text, std::string_view separator, TDecimal& parts) {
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

  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const size_t start = i;
    const bool negativeExponent = i < n && text[i] == '-';
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digits = i;
    // Digits are taken only while the exponent is below 500; one left after
    // that point is no part of the number.
    int value = 0;
    while (i < n && IsAsciiDigit(text[i]) && value < 500) {
      value = value * 10 + (text[i] - '0');
      ++i;
    }
    if (i > digits) parts.exponentText = text.substr(start, i - start);
    parts.exponent = negativeExponent ? -value : value;
  }
  skipSpaces();
  if (i != n) return false;
  parts.negative = negative;
  parts.intDigits = intDigits;
  parts.fracDigits = fracDigits;
  return true;
}

// The number as a plain C-locale text ("-12.5e30").
std::string CanonicalText(const TDecimal& parts) {
  std::string out;
  out.reserve(parts.intDigits.size() + parts.fracDigits.size() + parts.exponentText.size() + 4);
  if (parts.negative) out += '-';
  if (parts.intDigits.empty()) {
    out += '0';
  } else {
    out += parts.intDigits;
  }
  if (!parts.fracDigits.empty()) {
    out += '.';
    out += parts.fracDigits;
  }
  if (!parts.exponentText.empty()) {
    out += 'e';
    out += parts.exponentText;
  }
  return out;
}

// True in the state ResetFpu() sets: x87 precision control at 64 bits and
// rounding to nearest.
bool ExtendedToNearest() noexcept {
  unsigned short control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  return (control & 0x0F00) == 0x0300;
}

// Clinger's fast path: at most 19 digits are an exact 64-bit integer, and 10^k
// for k up to 27 is exact in extended precision, so one multiplication or
// division rounds once, to the nearest extended value, as strtold does.
// False when the number is outside that path.
bool FastDecimal(const TDecimal& parts, long double& value) {
  static constexpr long double kPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                            1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                            1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                            1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
  std::uint64_t mantissa = 0;
  int digits = 0;
  for (std::string_view run : {parts.intDigits, parts.fracDigits}) {
    for (char c : run) {
      if (digits == 0 && c == '0') continue;
      if (++digits > 19) return false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    }
  }
  const int exponent = parts.exponent - static_cast<int>(parts.fracDigits.size());
  if (exponent > 27 || exponent < -27 || !ExtendedToNearest()) return false;
  const long double m = static_cast<long double>(mantissa);
  value = exponent >= 0 ? m * kPowers[exponent] : m / kPowers[-exponent];
  if (parts.negative) value = -value;
  return true;
}

}  // namespace

long double detail::ExtendedFieldNumber(std::string_view text, std::string_view decimalSeparator) {
  if (decimalSeparator.empty()) decimalSeparator = ".";
  TDecimal parts;
  if (!ReadDecimal(text, decimalSeparator, parts)) ThrowNotANumber(text);

  // Correctly rounded to extended precision; a value too small for it becomes
  // 0 or a denormal, one too large for it is no acceptable number.
  long double value = 0;
  if (!FastDecimal(parts, value)) value = StrtoldC(CanonicalText(parts).c_str());
  if (std::isinf(value)) ThrowNotANumber(text);
  return value;
}

double ParseFieldNumber(std::string_view text, std::string_view decimalSeparator) {
  if (text.empty()) return 0.0;
  const long double value = detail::ExtendedFieldNumber(text, decimalSeparator);
  // Up to the largest double the rounding cannot overflow, and no flag need
  // be read (reading waits for the FP unit).
  if (std::fabs(value) <= DBL_MAX) return static_cast<double>(value);
  // The conversion's own flags (inexact, underflow) are none of the caller's;
  // only the store into a double can fault.
  ClearFpFaults();
  return StoreDouble(value);
}

namespace {

// Adds one unit in the last place of a run of decimal digits; returns true
// when the carry ran off the front ("999" -> "000").
bool IncrementDigits(char* digits, size_t count) {
  for (size_t i = count; i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

constexpr size_t kSignificant = 18;

// The first 18 significant digits of a positive finite value, the 18th rounded
// to nearest (ties to even, as the exact "%.17e" digits are); returns the
// decimal exponent of the first one.
int SignificantDigits(double magnitude, char (&digits)[kSignificant]) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
  // "d.ddddddddddddddddde+XX"
  digits[0] = buffer[0];
  std::copy(buffer + 2, buffer + 2 + (kSignificant - 1), digits + 1);
  const char* e = buffer + 1 + kSignificant;
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, exponent);
  return exponent;
}

__extension__ typedef unsigned __int128 TUInt128;

// 10^0 .. 10^18.
constexpr std::array<std::uint64_t, 19> kPowersOfTen = [] {
  std::array<std::uint64_t, 19> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The fixed-point form of a magnitude from 2^-11 up to 2^53 (every number of
// a cutting list) in integers, the same as from SignificantDigits' digits but
// without them (to_chars was a third of a list's time): the integer part and
// the mask's decimals as one integer. False for any other magnitude.
bool FixedParts(double magnitude, int decimals, std::uint64_t& integer, std::uint64_t& kept) {
  // magnitude = mantissa * 2^-shift exactly.
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  const int shift = 1075 - biased;
  if (biased == 0 || shift <= 0 || shift > 63) return false;
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const std::uint64_t one = std::uint64_t{1} << shift;
  integer = mantissa >> shift;
  std::uint64_t fraction = mantissa & (one - 1);

  // The integer's digits, or the zeros that lead the fraction's.
  int count = 0;
  int zeros = 0;
  if (integer != 0) {
    count = 1;
    while (integer >= kPowersOfTen[static_cast<std::size_t>(count)]) ++count;
  } else {
    while (TUInt128{fraction} * 10 < one) {
      fraction *= 10;
      ++zeros;
    }
  }
  // The fraction's digits that make 18 significant ones, rounded to nearest,
  // ties to even, from one exact product.
  const int more = static_cast<int>(kSignificant) - count;
  const TUInt128 product = TUInt128{fraction} * kPowersOfTen[static_cast<std::size_t>(more)];
  std::uint64_t head = static_cast<std::uint64_t>(product >> shift);
  const std::uint64_t rest = static_cast<std::uint64_t>(product) & (one - 1);
  const std::uint64_t half = one >> 1;
  if ((rest > half || (rest == half && head % 2 != 0)) &&
      ++head == kPowersOfTen[static_cast<std::size_t>(more)]) {
    head = 0;
    ++integer;
  }
  // The fraction's first decimals + 1 digits (those past the 18 are zeros),
  // then half away from zero at the last decimal.
  const int places = more + zeros;
  const int wanted = decimals + 1;
  std::uint64_t first = 0;
  if (places < wanted) {
    first = head * kPowersOfTen[static_cast<std::size_t>(wanted - places)];
  } else if (places - wanted <= 18) {
    first = head / kPowersOfTen[static_cast<std::size_t>(places - wanted)];
  }
  kept = first / 10;
  if (first % 10 >= 5 && ++kept == kPowersOfTen[static_cast<std::size_t>(decimals)]) {
    kept = 0;
    ++integer;
  }
  return true;
}

// "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// value's count decimal digits, leading zeros included, before end.
char* WriteDigitsBefore(char* end, std::uint64_t value, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[static_cast<std::size_t>(value % 100) * 2], 2);
    value /= 100;
  }
  if (count == 1) *--end = static_cast<char>('0' + value % 10);
  return end;
}

std::string GeneralForm(bool negative, const char (&significant)[kSignificant], int exponent,
                        std::string_view separator) {
  constexpr size_t kGeneralDigits = 15;
  std::string digits(significant, kSignificant);
  const bool roundUp = digits[kGeneralDigits] >= '5';
  digits.resize(kGeneralDigits);
  if (roundUp && IncrementDigits(digits.data(), digits.size())) {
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
  std::uint64_t integer = 0, kept = 0;
  // (A separator of the user's settings is a few bytes; a longer one the general way.)
  if (separator.size() <= 8 &&
      FixedParts(std::fabs(value), static_cast<int>(decimals), integer, kept)) {
    // Right to left: the decimals, the separator, the integer's digits, the sign.
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    char* begin = WriteDigitsBefore(end, kept, static_cast<int>(decimals));
    begin -= separator.size();
    std::copy(separator.begin(), separator.end(), begin);
    int integerDigits = 1;
    while (integerDigits < 19 && integer >= kPowersOfTen[static_cast<std::size_t>(integerDigits)]) {
      ++integerDigits;
    }
    begin = WriteDigitsBefore(begin, integer, integerDigits);
    if (negative && (integer != 0 || kept != 0)) *--begin = '-';
    return std::string(begin, end);
  }

  char digits[kSignificant];
  std::fill(std::begin(digits), std::end(digits), '0');
  const int exponent = value == 0 ? 0 : SignificantDigits(std::fabs(value), digits);

  if (std::fabs(value) >= 1e18) return GeneralForm(negative, digits, exponent, separator);

  // Fixed point, in a buffer (a cutting list formats millions): a place for
  // the carry, the integer digits (at most 18 below 10^18) and the mask's
  // decimals; the digit after them decides the rounding.
  const int integerLength = exponent >= 0 ? exponent + 1 : 1;
  // Digit k of the value counted from its first integer digit, 0 past the 18.
  auto digitAt = [&](int k) {
    const int index = exponent >= 0 ? k : k + exponent;
    return index >= 0 && index < static_cast<int>(kSignificant) ? digits[index] : '0';
  };
  char all[1 + kSignificant + 4];
  const int total = integerLength + static_cast<int>(decimals);
  for (int k = 0; k < total; ++k) all[1 + k] = digitAt(k);
  // Half away from zero at the mask's last decimal.
  all[0] = '0';
  if (digitAt(total) >= '5' && IncrementDigits(all + 1, static_cast<size_t>(total))) all[0] = '1';

  const char* first = all[0] == '1' ? all : all + 1;
  const char* point = all + 1 + integerLength;
  while (first + 1 < point && *first == '0') ++first;
  const bool zero = std::all_of(first, point + decimals, [](char c) { return c == '0'; });

  std::string text;
  text.reserve(static_cast<size_t>(point + decimals - first) + separator.size() + 1);
  if (negative && !zero) text += '-';
  text.append(first, point);
  text += separator;
  text.append(point, decimals);
  return text;
}
