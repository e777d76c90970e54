#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Walking UTF-8 text a character at a time. A byte that starts no whole
// character (a continuation byte, 0xF8 to 0xFF, a lead byte without all its
// continuation bytes) is one character of its own, U+FFFD. Overlong forms and
// surrogates are decoded as they are written, not refused.

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct TUtf8Character {
  char32_t code = kReplacementCharacter;
  std::size_t size = 1;  // its bytes
};

// The character at the start of text, which is not empty.
constexpr TUtf8Character FirstUtf8Character(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  const std::size_t size = (lead >> 5) == 0x06   ? 2
                           : (lead >> 4) == 0x0E ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
  if (size == 0 || size > text.size()) return {};
  char32_t code = lead & (0x7F >> size);
  for (std::size_t k = 1; k < size; ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    if ((byte & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte & 0x3F);
  }
  return {code, size};
}

// Calls visit(character) for every character of text, in order.
template <class TVisit>
constexpr void ForEachUtf8Character(std::string_view text, TVisit&& visit) {
  while (!text.empty()) {
    const TUtf8Character c = FirstUtf8Character(text);
    visit(c);
    text.remove_prefix(c.size);
  }
}

// The code points of text.
inline std::u32string Utf8CodePoints(std::string_view text) {
  std::u32string codes;
  ForEachUtf8Character(text, [&](TUtf8Character c) { codes.push_back(c.code); });
  return codes;
}

// The bytes of text's first `characters` characters (all of text when it has
// no more).
constexpr std::size_t Utf8PrefixSize(std::string_view text, std::size_t characters) {
  std::size_t size = 0;
  for (; characters > 0 && size < text.size(); --characters) {
    size += FirstUtf8Character(text.substr(size)).size;
  }
  return size;
}
