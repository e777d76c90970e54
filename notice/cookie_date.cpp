/*
 * Reads a cookie date by splitting text at the delimiters and offering each token in turn to the
 * time, day, month and year tests. Each field takes the first token that fits it, and a token
 * fitting only fields already filled is skipped. The fields are then range-checked, two-digit
 * years are widened, and the calendar date is validated before it becomes seconds since the epoch.
 */
#include "notice/cookie_date.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/text_util.h"

namespace notice {
namespace {

// The first three characters of token, A-Z as a-z: a month's name.
std::string Lower3(std::string_view token) {
  std::string lower(token.substr(0, 3));
  for (char& c : lower) c = ToAsciiLower(c);
  return lower;
}

// RFC 6265 5.1.1: the delimiters between the tokens of a cookie date.
bool IsDateDelimiter(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b == 0x09 || (b >= 0x20 && b <= 0x2f) || (b >= 0x3b && b <= 0x40) ||
         (b >= 0x5b && b <= 0x60) || (b >= 0x7b && b <= 0x7e);
}

// The leading run of 1 to maxDigits digits of token, when something other
// than a digit (or nothing) follows it.
std::optional<int> LeadingNumber(std::string_view token, std::size_t minDigits,
                                 std::size_t maxDigits, std::size_t& used) {
  std::size_t n = 0;
  int value = 0;
  while (n < token.size() && IsAsciiDigit(token[n])) {
    // With maxDigits 2, "123" yields nothing rather than 12, so a four-digit year never passes as
    // a day.
    if (n == maxDigits) return std::nullopt;
    value = value * 10 + (token[n] - '0');
    ++n;
  }
  // No digits at all rejects; a non-digit tail, as in "9th", is allowed and left out of used.
  if (n < minDigits) return std::nullopt;
  used = n;
  return value;
}

// hh:mm:ss with one or two digits each, anything after the seconds ignored.
bool ParseTime(std::string_view token, int& hour, int& minute, int& second) {
  std::array<int, 3> parts{};
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t used = 0;
    const std::optional<int> part = LeadingNumber(token, 1, 2, used);
    if (!part) return false;
    parts[i] = *part;
    token.remove_prefix(used);
    if (i < 2) {
      if (token.empty() || token.front() != ':') return false;
      token.remove_prefix(1);
    }
  }
  hour = parts[0];
  minute = parts[1];
  second = parts[2];
  return true;
}

}  // namespace

std::optional<std::chrono::sys_seconds> ParseCookieDate(std::string_view text) {
  constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  std::optional<int> hour, minute, second, day, month, year;
  while (!text.empty()) {
    while (!text.empty() && IsDateDelimiter(text.front())) text.remove_prefix(1);
    std::size_t length = 0;
    while (length < text.size() && !IsDateDelimiter(text[length])) ++length;
    const std::string_view token = text.substr(0, length);
    text.remove_prefix(length);
    if (token.empty()) continue;
    int h, m, s;
    std::size_t used = 0;
    // For "Wed, 09 Jun 2021 10:18:14 GMT": "09" has no ':' so it becomes day 9, "Jun" becomes
    // month 6, "2021" is too long for a day so it becomes the year, and "10:18:14" fills the time.
    if (!hour && ParseTime(token, h, m, s)) {
      hour = h;
      minute = m;
      second = s;
    } else if (std::optional<int> d; !day && (d = LeadingNumber(token, 1, 2, used))) {
      day = d;
    } else if (!month && token.size() >= 3 &&
               std::find(kMonths.begin(), kMonths.end(), Lower3(token)) != kMonths.end()) {
      month = static_cast<int>(std::find(kMonths.begin(), kMonths.end(), Lower3(token)) -
                               kMonths.begin() + 1);
    } else if (std::optional<int> y; !year && (y = LeadingNumber(token, 2, 4, used))) {
      year = y;
    }
  }
  if (!hour || !day || !month || !year) return std::nullopt;
  // 70 to 99 become 1970 to 1999, and 0 to 69 become 2000 to 2069; a three-digit year stays as it
  // is and fails the 1601 bound.
  if (*year >= 70 && *year <= 99) *year += 1900;
  if (*year >= 0 && *year <= 69) *year += 2000;
  if (*year < 1601 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(*year),
                                         std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // The range checks ignore month lengths, so ok() is what rejects dates such as 31 Apr.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
         std::chrono::seconds(*second);
}

}  // namespace notice
