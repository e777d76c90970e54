/*
 * Formats JSON pieces without depending on the locale: numbers in std::to_chars' shortest
 * round-trip form, and null when absent or not finite. Strings are escaped byte by byte after
 * ValidUtf8 has replaced invalid bytes.
 */
#include "cli/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/utf8.h"

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string JsonNumber(const std::optional<double>& value) {
  return value ? JsonNumber(*value) : "null";
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (char c : ValidUtf8(text)) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
      json += buffer;
    } else {
      json += c;
    }
  }
  json += '"';
  return json;
}
