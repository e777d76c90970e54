// Code page 936 through the Windows code-page API (MinGW-w64 has no iconv).
#include <windows.h>

#include "common/gbk_text.h"

namespace {

constexpr UINT kGbk = 936;
constexpr char32_t kReplacement = 0xFFFD;

// The one character of a complete sequence of one or two bytes, or nothing.
bool DecodeOne(const char* bytes, int size, char32_t& c) {
  wchar_t wide[2];
  if (MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes, size, wide, 2) != 1) return false;
  c = static_cast<char32_t>(wide[0]);
  return true;
}

}  // namespace

std::u32string DecodeGbk(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    char32_t c = byte;
    if (byte < 0x80) {
      ++i;
    } else if (i + 1 < bytes.size() && IsDBCSLeadByteEx(kGbk, byte) &&
               DecodeOne(bytes.data() + i, 2, c)) {
      i += 2;
    } else {
      // A one-byte character (0x80 is the euro sign) or an invalid sequence,
      // whose first byte is replaced.
      if (!DecodeOne(bytes.data() + i, 1, c)) c = kReplacement;
      ++i;
    }
    text += c;
  }
  return text;
}
