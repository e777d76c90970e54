/*
 * Parses one Set-Cookie value into a TSetCookie by the RFC 6265 5.2 steps. The name=value pair is
 * split off at the first semicolon, trimmed of blanks and screened for control bytes. Each
 * attribute is then cut at its own semicolon and matched by name, ignoring case. A later attribute
 * of the same name overwrites an earlier one, and unknown or unparsable attributes are skipped.
 */
#include "notice/set_cookie.h"

#include <algorithm>

#include "common/text_util.h"
#include "notice/cookie_date.h"

namespace notice {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string AsciiLower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) c = ToAsciiLower(c);
  return lower;
}

bool HasControlByte(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

// A Max-Age value: an optional "-" and digits; std::nullopt otherwise. Large
// values saturate.
std::optional<std::int64_t> ParseMaxAge(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // A lone "-" or an empty text is rejected here, and "-0" yields 0.
  if (text.empty()) return std::nullopt;
  constexpr std::int64_t kCap = std::int64_t{1} << 40;  // seconds, beyond any run
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    // Clamping at every step keeps value * 10 far below the int64 maximum however many digits
    // follow: at most 2^40 * 10 + 9 before the clamp.
    value = std::min(kCap, value * 10 + (c - '0'));
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<TSetCookie> ParseSetCookie(std::string_view setCookie, std::string_view defaultPath) {
  // RFC 6265 5.2: the name-value pair up to the first ";", then the attributes.
  const std::size_t semicolon = std::min(setCookie.find(';'), setCookie.size());
  const std::string_view pair = setCookie.substr(0, semicolon);
  // attributes keeps its leading ";", which the loop drops first on each turn.
  std::string_view attributes = setCookie.substr(semicolon);
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  TSetCookie cookie;
  cookie.name.assign(Trim(pair.substr(0, equals), kBlanks));
  cookie.value.assign(Trim(pair.substr(equals + 1), kBlanks));
  if (cookie.name.empty() || HasControlByte(cookie.name) || HasControlByte(cookie.value)) {
    return std::nullopt;
  }
  cookie.path = defaultPath;
  while (!attributes.empty()) {
    attributes.remove_prefix(1);  // the ";"
    const std::size_t end = std::min(attributes.find(';'), attributes.size());
    const std::string_view attribute = attributes.substr(0, end);
    // Leaves attributes at the next ";" or empty, so each turn starts on a separator.
    attributes.remove_prefix(end);
    const std::size_t eq = std::min(attribute.find('='), attribute.size());
    const std::string_view name = Trim(attribute.substr(0, eq), kBlanks);
    // min keeps the start inside the attribute when it has no "=", so "Secure" gives the name
    // Secure and an empty value.
    const std::string_view value =
        Trim(attribute.substr(std::min(eq + 1, attribute.size())), kBlanks);
    if (EqualsIgnoringAsciiCase(name, "Expires")) {
      // An Expires that fails to parse leaves an earlier valid one in place.
      if (const auto date = ParseCookieDate(value)) cookie.expires = date;
    } else if (EqualsIgnoringAsciiCase(name, "Max-Age")) {
      if (const std::optional<std::int64_t> age = ParseMaxAge(value)) cookie.maxAge = age;
    } else if (EqualsIgnoringAsciiCase(name, "Domain")) {
      if (!value.empty()) {
        // "Domain=.Example.COM" becomes "example.com", and a bare "." becomes an empty string.
        cookie.domain = AsciiLower(value.front() == '.' ? value.substr(1) : value);
      }
    } else if (EqualsIgnoringAsciiCase(name, "Path")) {
      // A Path that does not start with "/" resets to defaultPath, even after an earlier valid
      // Path.
      cookie.path = !value.empty() && value.front() == '/' ? value : defaultPath;
    } else if (EqualsIgnoringAsciiCase(name, "Secure")) {
      cookie.secure = true;
    }
  }
  return cookie;
}

}  // namespace notice
