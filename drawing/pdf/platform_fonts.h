#pragma once

// The fonts painting finds on the platform. On Windows the offscreen platform
// (the command line's PDF, the tests) reads its fonts from a folder: unless
// QT_QPA_FONTDIR names one, that is the system's font folder; and the Chinese
// system fonts (Microsoft YaHei, SimSun) stand in for the template's family
// where it is not installed. Elsewhere nothing changes. Call before the
// application object is made; calling it again does nothing more.
void UsePlatformFonts();
