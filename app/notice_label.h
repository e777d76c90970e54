#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

// How much of a notice the one-line label is given: more than it can show, so
// that a longer notice looks the same, and little enough to lay out at once.
inline constexpr std::size_t kNoticeShownCharacters = 4096;
inline constexpr std::size_t kNoticeShownLines = 4;

// The notice bytes (GBK, code page 936) as Label11 shows them: cut at the first
// NUL byte, decoded, cut to its first kNoticeShownLines lines and at most
// kNoticeShownCharacters characters, and turned into the label's rich text so
// that markup shows as it stands, CR LF starts a new line, "&" underlines the
// character after it and "&&" shows one "&"; a lone "&" at the end shows
// nothing. Invalid GBK sequences show as U+FFFD. The result is empty for an
// empty text. Its cost is bounded whatever the body's length. Throws nothing
// but std::bad_alloc.
QString NoticeLabelText(std::string_view body);
