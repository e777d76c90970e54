#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Walking UTF-8 text a character at a time. A byte that starts no whole
// character (a continuation byte, 0xF8 to 0xFF, a lead byte without all its
// continuation bytes) is one character of its own, U+FFFD. Overlong forms and
// surrogates are decoded as they are written, not refused, except by the
// Valid ones below, for text that must come out as valid UTF-8.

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

// The character at the start of text, which is not empty, as UTF-8 allows
// it: an overlong form, a surrogate or a code point beyond U+10FFFF is no
// character either, its first byte U+FFFD of its own.
constexpr TUtf8Character FirstValidUtf8Character(std::string_view text) {
  const TUtf8Character c = FirstUtf8Character(text);
  const std::size_t least = c.code < 0x80 ? 1 : c.code < 0x800 ? 2 : c.code < 0x10000 ? 3 : 4;
  if (c.size != least || (c.code >= 0xD800 && c.code < 0xE000) || c.code > 0x10FFFF) return {};
  return c;
}

// Appends code as UTF-8; a surrogate or a code point beyond U+10FFFF, which
// UTF-8 cannot hold, as U+FFFD.
inline void AppendUtf8(std::string& out, char32_t code) {
  if ((code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) code = kReplacementCharacter;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// text as valid UTF-8: every byte that starts no character UTF-8 allows
// becomes U+FFFD.
inline std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const TUtf8Character c = FirstValidUtf8Character(text);
    if (c.code == kReplacementCharacter && c.size == 1) {
      AppendUtf8(out, c.code);
    } else {
      out.append(text.substr(0, c.size));
    }
    text.remove_prefix(c.size);
  }
  return out;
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
