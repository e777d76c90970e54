#pragma once

// The one cut of text a message quotes: by characters, never inside a UTF-8
// sequence, marked with "…" where something was left out.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/utf8.h"

// The most characters of typed or read text a message quotes.
inline constexpr std::size_t kMaxQuotedCharacters = 200;

// text's first maxCharacters characters (as the UTF-8 walker counts them),
// then "…" when text has more; all of text when it has no more.
inline std::string ShortenedText(std::string_view text,
                                 std::size_t maxCharacters = kMaxQuotedCharacters) {
  const std::size_t size = Utf8PrefixSize(text, maxCharacters);
  if (size >= text.size()) return std::string(text);
  return std::string(text.substr(0, size)) + "…";
}
