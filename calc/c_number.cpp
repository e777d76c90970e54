/*
 * Reads a plain decimal text to long double whatever the process locale is. On Windows the first
 * '.' is swapped for the locale's own separator before MinGW's reader sees it; elsewhere a C
 * locale object is handed to strtold_l.
 */
#include "calc/c_number.h"

#include <cstdlib>

#if defined(_WIN32)
#include <clocale>
#include <string>
#include <string_view>
#else
#include <locale.h>
#endif

#if defined(_WIN32)

long double StrtoldC(const char* text) {
  const char* point = std::localeconv()->decimal_point;
  std::string localized(text);
  if (point != nullptr && std::string_view(point) != ".") {
    if (const size_t at = localized.find('.'); at != std::string::npos) {
      localized.replace(at, 1, point);
    }
  }
  return __mingw_strtold(localized.c_str(), nullptr);
}

#else

namespace {
// The window sets the user's locale, whose decimal point must not leak in.
locale_t CLocale() {
  // Created on the first call and kept for the rest of the process.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}
}  // namespace

long double StrtoldC(const char* text) {
  return strtold_l(text, nullptr, CLocale());
}

#endif
