#pragma once

#include <QString>
#include <string_view>

// The notice bytes (GBK, code page 936) as Label11 shows them: cut at the first
// NUL byte, decoded, and turned into the label's rich text so that markup shows
// as it stands, CR LF starts a new line, "&" underlines the character after it
// and "&&" shows one "&"; a lone "&" at the end shows nothing. Invalid GBK
// sequences show as U+FFFD. The result is empty for an empty text. Throws
// nothing but std::bad_alloc.
QString NoticeLabelText(std::string_view body);
