// The bare Qt Widgets program the window's start is measured against: one
// label of the window's size, nothing else (tools/cold_start.py).
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QLabel label(QStringLiteral("bentcalc"));
  label.resize(500, 293);
  label.show();
  return QApplication::exec();
}
