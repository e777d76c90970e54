#pragma once

// The reading behind ParseFieldNumber, open to its tests.

#include <string_view>

namespace detail {

// A non-empty field text read to extended precision, correctly rounded (the
// state ResetFpu() sets reads short decimals without strtold); throws
// EConvertError as ParseFieldNumber does.
long double ExtendedFieldNumber(std::string_view text, std::string_view decimalSeparator = ".");

}  // namespace detail
