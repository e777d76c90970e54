// One QApplication for the whole test program, on the offscreen platform with
// a 1366 x 768 screen at 96 dpi (Qt's own offscreen screen, 800 x 600, is too
// small for the window at its place).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "app/printing.h"
#include "drawing/pdf/platform_fonts.h"

namespace {

constexpr const char kScreens[] =
    R"({"screens": [{"name": "Screen1366", "x": 0, "y": 0, "width": 1366, "height": 768,)"
    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

class TQtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const QString config = dir_.filePath(QStringLiteral("offscreen.json"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kScreens);
    file.close();
    // Qt splits the platform's arguments at colons: a path without a drive
    // letter.
    const QString argument = QDir::current().relativeFilePath(config);
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(argument));
    UsePlatformFonts();
    app_ = std::make_unique<QApplication>(argc_, argv_);
#ifdef BENTCALC_PRINTING_MODULE_FOLDER
    // The printing module is built beside the window, not beside the tests.
    SetPrintingModuleFolder(QStringLiteral(BENTCALC_PRINTING_MODULE_FOLDER));
#endif
  }
  void TearDown() override {
    app_.reset();
  }

 private:
#ifdef _WIN32
  // In the current folder, so that the relative path needs no drive letter.
  QTemporaryDir dir_{QStringLiteral("qt-offscreen-XXXXXX")};
#else
  QTemporaryDir dir_;
#endif
  int argc_ = 1;
  char name_[16] = "app_window_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace
