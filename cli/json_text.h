#pragma once

// The pieces of the command line's JSON reports, written one way whatever the
// locale: numbers in their shortest form that reads back the same, strings
// with quotes, backslashes and control characters escaped.

#include <optional>
#include <string>
#include <string_view>

// A number; null for a value that is absent or not finite (the reports check
// their figures before, so null means "not there").
std::string JsonNumber(double value);
std::string JsonNumber(const std::optional<double>& value);
// A JSON string of UTF-8 text; a byte that is no UTF-8 (a file's name as the
// system gave it) becomes U+FFFD, so that the JSON stays UTF-8.
std::string JsonString(std::string_view text);
