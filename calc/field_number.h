#pragma once

#include <string>
#include <string_view>

// Field text -> number. An empty text gives 0. Any other text must be, left to
// right: spaces, an optional sign, digits, optionally the decimal separator and
// more digits (at least one character of these two runs), optionally an
// exponent (E or e, optional sign, digits read until their value reaches 500),
// spaces. The number is worked out in extended precision and rounded to the
// returned double. Throws EConvertError("'<text>' is not a valid floating
// point value") for any other text or a value beyond the extended range, and
// EOverflow when the value is beyond the double range.
double ParseFieldNumber(std::string_view text, std::string_view decimalSeparator = ".");

// Number -> field text with the mask "0.000" or "0.0000": 18 significant
// digits, then rounded half away from zero at the mask's last decimal, never a
// negative zero; a magnitude of 10^18 or more in general form (15 significant
// digits, "1.5E20"). Any other mask is a programming error (std::invalid_argument).
std::string FormatFieldNumber(double value, std::string_view mask,
                              std::string_view decimalSeparator = ".");
