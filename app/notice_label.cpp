#include "app/notice_label.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The bytes as code points of code page 936; a byte that starts no valid
// sequence becomes U+FFFD.
std::u32string DecodeGbk(std::string_view bytes) {
  std::u32string text;
  iconv_t cd = iconv_open("UTF-32LE", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-32LE", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      text += byte < 0x80 ? static_cast<char32_t>(byte) : kReplacement;
    }
    return text;
  }
  // Each input byte yields at most one code point.
  std::string out((bytes.size() + 1) * 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* outNext = out.data();
  std::size_t outLeft = out.size();
  auto flush = [&] {
    const std::size_t produced = static_cast<std::size_t>(outNext - out.data()) / 4;
    for (std::size_t i = 0; i < produced; ++i) {
      char32_t c;
      std::memcpy(&c, out.data() + i * 4, 4);
      text += c;
    }
    outNext = out.data();
    outLeft = out.size();
  };
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outNext, &outLeft) != static_cast<std::size_t>(-1)) break;
    const int error = errno;
    flush();
    if (error == E2BIG) continue;
    // An invalid or cut-off sequence: replace its first byte and go on.
    text += kReplacement;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  flush();
  iconv_close(cd);
  return text;
}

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
