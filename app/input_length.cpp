/*
 * Turns millimetre lengths into text for input fields, and keeps for each field the text and unit
 * the user typed. A unit switch then converts from that typed value, and switching back shows it
 * again unchanged.
 */
#include "app/input_length.h"

#include <charconv>
#include <cmath>

std::string ShortestText(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string InputLength(double mm, TUnits units) {
  const double value = FromMm(mm, units);
  // Rounds to 1e-4 of the unit, or 1e-5 for inches. For example, 12.345678 mm becomes
  // round(123456.78) / 1e4 = 12.3457 before trailing zeros are dropped.
  const double step = units == TUnits::In ? 1e5 : 1e4;
  return ShortestText(std::round(value * step) / step);
}

std::string TTypedLengths::Switched(const void* field, const std::string& shown, TUnits from,
                                    TUnits to, const TConvert& convert) {
  const auto [text, units] = Typed(field, shown, from);
  std::string now = shown;
  if (to == units) {
    now = text;
  } else if (const std::optional<std::string> converted = convert(text, units, to)) {
    now = *converted;
  }
  // Recorded even when the conversion failed and the field shows its old text, so a later Typed
  // call finds this entry only while the field still shows `now`.
  typed_[field] = {text, units, now};
  return now;
}

std::pair<std::string, TUnits> TTypedLengths::Typed(const void* field, const std::string& shown,
                                                    TUnits units) const {
  const auto found = typed_.find(field);
  if (found != typed_.end() && found->second.shown == shown) {
    return {found->second.text, found->second.units};
  }
  return {shown, units};
}
