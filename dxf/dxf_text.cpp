#include "dxf/dxf_text.h"

#include <algorithm>
#include <charconv>

#include "common/gbk_text.h"
#include "common/text_shorten.h"
#include "common/text_util.h"
#include "common/utf8.h"

namespace {

constexpr char32_t kBad = kReplacementCharacter;

// Windows-1252 from 0x80 to 0x9F (0: no character); the rest is Latin-1.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::u32string CodePoints(std::string_view bytes, TDxfCodePage page) {
  std::u32string codes;
  switch (page) {
    case TDxfCodePage::Gbk:
      return DecodeGbk(bytes);
    case TDxfCodePage::Windows1252:
      for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const char32_t code = byte >= 0x80 && byte < 0xA0 ? kWindows1252[byte - 0x80] : byte;
        codes += code == 0 ? kBad : code;
      }
      return codes;
    case TDxfCodePage::Utf8:
      break;
  }
  while (!bytes.empty()) {
    const TUtf8Character c = FirstValidUtf8Character(bytes);
    codes += c.code;
    bytes.remove_prefix(c.size);
  }
  return codes;
}

// The value of the hexadecimal digits at codes[at, at + count), or -1.
long Hex(const std::u32string& codes, std::size_t at, std::size_t count) {
  if (at + count > codes.size()) return -1;
  long value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char32_t c = codes[i];
    const int d = c >= '0' && c <= '9'   ? static_cast<int>(c - '0')
                  : c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10)
                  : c >= 'A' && c <= 'F' ? static_cast<int>(c - 'A' + 10)
                                         : -1;
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

bool StartsAt(const std::u32string& codes, std::size_t at, std::u32string_view prefix) {
  return codes.compare(at, prefix.size(), prefix) == 0;
}

// The escape at codes[at] (a backslash): its character and its length, or
// a length of 0 for none.
std::pair<char32_t, std::size_t> Escape(const std::u32string& codes, std::size_t at) {
  if (StartsAt(codes, at, U"\\U+")) {
    const long code = Hex(codes, at + 3, 4);
    if (code < 0) return {0, 0};
    // ezdxf writes a character beyond the BMP in eight digits; four of them
    // that make a control character cannot mean one.
    if (code <= 0x10) {
      const long low = Hex(codes, at + 7, 4);
      if (low >= 0) return {static_cast<char32_t>(code << 16 | low), 11};
    }
    if (code >= 0xD800 && code < 0xDC00 && StartsAt(codes, at + 7, U"\\U+")) {
      const long low = Hex(codes, at + 10, 4);
      if (low >= 0xDC00 && low < 0xE000) {
        return {static_cast<char32_t>(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)), 14};
      }
    }
    return {static_cast<char32_t>(code), 7};
  }
  // AutoCAD's multibyte escape; 5 names code page 936.
  if (StartsAt(codes, at, U"\\M+5")) {
    const long pair = Hex(codes, at + 4, 4);
    if (pair < 0) return {0, 0};
    const char bytes[2] = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
    const std::u32string decoded = DecodeGbk(std::string_view(bytes, 2));
    return {decoded.size() == 1 ? decoded[0] : kBad, 8};
  }
  return {0, 0};
}

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The bytes as UTF-8, at most `most` characters of them (ShortenedText).
std::string Decoded(std::string_view bytes, TDxfCodePage page, std::size_t most) {
  // Most names are plain ASCII: nothing to decode.
  const bool plain = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
  if (plain && bytes.size() <= most) return std::string(bytes);
  const std::u32string codes = CodePoints(bytes, page);
  std::string out;
  for (std::size_t i = 0; i < codes.size();) {
    char32_t c = codes[i];
    std::size_t size = 1;
    if (c == '\\') {
      const auto [escaped, length] = Escape(codes, i);
      if (length > 0) {
        c = escaped;
        size = length;
      }
    }
    AppendUtf8(out, IsControl(c) ? kBad : c);
    i += size;
  }
  return most == std::string::npos ? out : ShortenedText(out, most);
}

std::string Upper(std::string_view text) {
  return AsciiUpper(Trim(text, " \t"));
}

}  // namespace

TDxfCodePage DxfCodePage(std::string_view acadVer, std::string_view dwgCodePage) {
  const std::string version = Upper(acadVer);
  int number = 0;
  if (version.starts_with("AC")) {
    const char* first = version.data() + 2;
    const char* last = version.data() + version.size();
    const auto [ptr, ec] = std::from_chars(first, last, number);
    if (ec != std::errc{} || ptr != last) number = 0;
  }
  if (number >= 1021) return TDxfCodePage::Utf8;
  const std::string page = Upper(dwgCodePage);
  if (page == "ANSI_936" || page == "GB2312") return TDxfCodePage::Gbk;
  if (page == "ANSI_1252") return TDxfCodePage::Windows1252;
  // An older version that states no code page is read as the common readers
  // read it: in the West's.
  if (number > 0 && page.empty()) return TDxfCodePage::Windows1252;
  return TDxfCodePage::Utf8;
}

std::string DxfName(std::string_view bytes, TDxfCodePage page) {
  return Decoded(Trim(bytes, " \t"), page, std::string::npos);
}

std::string DxfShown(std::string_view bytes, TDxfCodePage page) {
  constexpr std::size_t kShown = 40;
  return Decoded(bytes, page, kShown);
}

std::string DxfQuoted(std::string_view bytes, TDxfCodePage page) {
  return "'" + DxfShown(bytes, page) + "'";
}
