/*
 * On Windows, points Qt at the system's Fonts folder unless QT_QPA_FONTDIR is set, and gives the
 * template's family substitutes; elsewhere does nothing.
 */
#include "drawing/pdf/platform_fonts.h"

#ifdef _WIN32
#include <windows.h>

#include <QFont>
#include <QString>
#include <QStringList>

#include "drawing/template_drawing.h"

void UsePlatformFonts() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
    wchar_t windows[MAX_PATH];
    const UINT size = GetWindowsDirectoryW(windows, MAX_PATH);
    // Zero means the call failed; MAX_PATH or more means the buffer was too short.
    if (size > 0 && size < MAX_PATH) {
      qputenv("QT_QPA_FONTDIR",
              (QString::fromWCharArray(windows, static_cast<qsizetype>(size)) + "\\Fonts")
                  .toLocal8Bit());
    }
  }
  if (QFont::substitutes(kTemplateFontFamily).isEmpty())
    QFont::insertSubstitutions(kTemplateFontFamily, {"Microsoft YaHei", "SimSun"});
}
#else
void UsePlatformFonts() {}
#endif
