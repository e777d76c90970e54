#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace notice {

// The date of a cookie's Expires attribute by the cookie date grammar of
// RFC 6265 5.1.1: tokens between delimiters giving a time hh:mm:ss, a day of
// the month, a month's name (its first three letters, either case) and a
// year (two digits as 1970-2069); std::nullopt when one is missing or the
// date does not exist, or lies before 1601.
std::optional<std::chrono::sys_seconds> ParseCookieDate(std::string_view text);

}  // namespace notice
