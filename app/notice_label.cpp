#include "app/notice_label.h"

#include <algorithm>
#include <string>

#include "common/gbk_text.h"

namespace {

void AppendEscaped(std::u32string& html, char32_t c) {
  switch (c) {
    case U'<':
      html += U"&lt;";
      break;
    case U'>':
      html += U"&gt;";
      break;
    case U'&':
      html += U"&amp;";
      break;
    case U'"':
      html += U"&quot;";
      break;
    default:
      html += c;
  }
}

bool IsLineBreak(char32_t c) {
  return c == U'\r' || c == U'\n';
}

// The first kNoticeShownLines lines of text, at most kNoticeShownCharacters
// characters of them; the line break that would start the next line is cut.
std::u32string_view ShownPart(std::u32string_view text) {
  std::size_t breaks = 0;
  const std::size_t end = std::min(text.size(), kNoticeShownCharacters);
  for (std::size_t i = 0; i < end; ++i) {
    if (!IsLineBreak(text[i])) continue;
    if (++breaks == kNoticeShownLines) return text.substr(0, i);
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
  }
  return text.substr(0, end);
}

}  // namespace

QString NoticeLabelText(std::string_view body) {
  body = body.substr(0, body.find('\0'));
  // A character of code page 936 takes one or two bytes: these bytes hold the
  // characters shown and one more.
  const std::u32string decoded = DecodeGbk(body.substr(0, 2 * kNoticeShownCharacters + 2));
  const std::u32string_view text = ShownPart(decoded);
  if (text.empty()) return QString();

  std::u32string html = U"<span style=\"white-space:pre-wrap\">";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'\r' || c == U'\n') {
      // CR LF, a lone LF or a lone CR: one line break.
      if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      html += U"<br>";
    } else if (c == U'&') {
      // "&&" shows one "&"; "&x" underlines x; a lone "&" at the end or
      // before a line break shows nothing.
      if (i + 1 >= text.size()) break;
      const char32_t next = text[i + 1];
      if (next == U'\r' || next == U'\n') continue;
      ++i;
      if (next == U'&') {
        html += U"&amp;";
      } else {
        html += U"<u>";
        AppendEscaped(html, next);
        html += U"</u>";
      }
    } else {
      AppendEscaped(html, c);
    }
  }
  html += U"</span>";
  return QString::fromUcs4(html.data(), static_cast<qsizetype>(html.size()));
}
