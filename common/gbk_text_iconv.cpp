// Code page 936 through the C library's iconv (glibc's GBK tables).
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/gbk_text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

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
