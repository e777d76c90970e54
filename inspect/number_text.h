#pragma once

// The numbers the inspection reads (heights, points, tape figures, the
// tolerance file): decimals as instruments and programs write them, with an
// optional exponent, "-1.5", "12", ".5", "2.2908867614654763e-13", "1E3".

#include <optional>
#include <string>
#include <string_view>

// The largest length in size that the inspection takes, in mm.
inline constexpr double kMaxInspectedLength = 1e12;

// Why a text is no length: not a number at all, or one beyond
// kMaxInspectedLength (an exponent too large for any double included).
enum class TNumberFault { None, NotANumber, Beyond };

struct TNumberReading {
  std::optional<double> value;
  TNumberFault fault = TNumberFault::None;
};

// An optional sign, digits with at most one point (at least one digit), then
// optionally e or E, an optional sign and digits; at most 64 bytes, nothing
// around it. A value beyond kMaxInspectedLength in size is a fault.
TNumberReading ReadNumber(std::string_view text);

// ReadNumber's value, nullopt for any fault.
std::optional<double> ParseLength(std::string_view text);

// How a message words the fault after the quoted text: "is not a number",
// "is beyond 10¹² mm".
std::string_view NumberFaultText(TNumberFault fault);
