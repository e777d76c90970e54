// The calculator's entry: --help and --version, then the application object,
// its title and icon, the main window, the event loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/form1.h"
#include "app/picture_box.h"

namespace {

constexpr int kUsageError = 64;

constexpr const char kUsage[] = "usage: bentcalc [--help | --version]\n";

constexpr const char kHelp[] =
    "用法 / usage: bentcalc [--help | --version]\n"
    "\n"
    "弯钢计算器：输入弧长、弦长、半径、拱高、圆心角角度、圆心角弧度中的任意两项，\n"
    "按“计算”即得其余各项；再输入玻璃厚度，还能得到下料量。\n"
    "Bent-glass calculator: type any two of the arc length, chord, radius, arch\n"
    "height and central angle (degrees or radians), press Calculate (计算) and get\n"
    "the others, and with the glass thickness the length of flat glass to cut.\n"
    "\n"
    "  --help     显示本说明 / show this help\n"
    "  --version  显示版本 / show the version\n"
    "\n"
    "不带选项时打开计算器窗口（需要图形界面）；不用窗口的计算见 bentcalc-cli --help。\n"
    "Without options the calculator's window opens (a display is needed); for\n"
    "calculations without a window see bentcalc-cli --help.\n";

constexpr const char kNoDisplay[] =
    "bentcalc: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n";

// An X11 or Wayland desktop names its display in the environment; Windows and
// macOS always have theirs.
#if defined(__unix__) && !defined(__APPLE__)
constexpr bool kDisplayInEnvironment = true;
#else
constexpr bool kDisplayInEnvironment = false;
#endif

bool HasEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// While the application object starts, the platform plugin's complaints are
// held back; when it cannot start at all, one clear line says why.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) return;
  const QByteArray display = qgetenv("DISPLAY");
  if (message.contains(QLatin1String("platform plugin")))
    std::fprintf(stderr, "bentcalc: cannot open the display%s%s: no window can be shown\n",
                 display.isEmpty() ? "" : " ", display.constData());
  else
    std::fprintf(stderr, "bentcalc: %s\n", qPrintable(message));
  std::fflush(stderr);
  std::_Exit(2);
}

}  // namespace

int main(int argc, char* argv[]) {
  // The two informative options answer without a display; nothing else is read.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("bentcalc " BENTCALC_VERSION "\n", stdout);
      return 0;
    }
  }
  if (argc > 1) {
    std::fprintf(stderr, "bentcalc: unknown option '%s'\n%s", argv[1], kUsage);
    return kUsageError;
  }
  if (kDisplayInEnvironment && !HasEnvironment("DISPLAY") && !HasEnvironment("WAYLAND_DISPLAY") &&
      !HasEnvironment("QT_QPA_PLATFORM")) {
    std::fputs(kNoDisplay, stderr);
    return 2;
  }
  // Qt reads no command line: only the program name is passed on.
  int qtArgc = argc > 0 ? 1 : 0;
  char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};

  const QtMessageHandler defaultHandler = qInstallMessageHandler(StartupMessages);
  QApplication application(qtArgc, qtArgv);
  qInstallMessageHandler(defaultHandler);

  QApplication::setApplicationName(QStringLiteral("bentcalc"));
  // Ties the window to its desktop entry (the Wayland app id, the launcher's icon).
  QGuiApplication::setDesktopFileName(QStringLiteral(BENTCALC_APP_ID));
  QApplication::setWindowIcon(PictureIcon(QString::fromLatin1(kGlassPanePicture)));
  TForm1 Form1;
  Form1.show();
  return QApplication::exec();
}
