// The calculator's entry: the application object, its title and icon, the
// main window, the event loop.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "form1.h"

namespace {

constexpr const char kNoDisplay[] =
    "bentcalc: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)\n";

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
  if (!HasEnvironment("DISPLAY") && !HasEnvironment("WAYLAND_DISPLAY") &&
      !HasEnvironment("QT_QPA_PLATFORM")) {
    std::fputs(kNoDisplay, stderr);
    return 2;
  }
  // The calculator reads no command line: only the program name is passed on.
  int qtArgc = argc > 0 ? 1 : 0;
  char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};

  const QtMessageHandler defaultHandler = qInstallMessageHandler(StartupMessages);
  QApplication application(qtArgc, qtArgv);
  qInstallMessageHandler(defaultHandler);

  QApplication::setApplicationName(QStringLiteral("bentcalc"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/glass_pane.ico")));
  TForm1 Form1;
  Form1.show();
  return QApplication::exec();
}
