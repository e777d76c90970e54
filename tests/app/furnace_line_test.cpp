// The sheet dialog's furnace: the chooser lists the settings' folder and the
// examples, the line under the tables names the first failed rule in red or
// 炉子 ✓ with the furnace's name, follows a change of thickness, of unit and of
// furnace, and says when a file cannot be read.
#include "app/furnace_line.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QtTest>

#include "tests/app/sheet_dialog_fixture.h"

namespace {

using sheet_dialog_test::TSheetDialogFixture;
using sheet_dialog_test::TWindowCurve;

// A 60° arch of 1206 mm chord... given by its arc and angle: arc 1262.920 on
// the convex face is a radius of 1206 mm, 1200 mm on the concave face of 6 mm.
const TWindowCurve kArch{.arc = "1262.920", .degrees = "60", .thickness = "6"};

constexpr const char* kLine =
    "name = 南线 Line 1\n"
    "process = tempered\n"
    "min_thickness = 5\n"
    "min_radius 5 = 900\n"
    "min_radius 6 = 1000\n"
    "min_radius 8 = 1300\n"
    "max_angle = 90\n";

class FurnaceLineTest : public TSheetDialogFixture {
 protected:
  void SetUp() override {
    TSheetDialogFixture::SetUp();
    folder_ = scratch_.filePath(QStringLiteral("furnaces"));
    ASSERT_TRUE(QDir().mkpath(folder_));
    Write(QStringLiteral("line1.txt"), kLine);
    sheetPlatform_->furnaceFolder = folder_;
  }

  void Write(const QString& name, const char* text) {
    QFile file(folder_ + '/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // The item of the chooser with that text, chosen.
  static void ChooseItem(TFurnaceLine& line, const QString& text) {
    const int index = line.Chooser()->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    line.Chooser()->setCurrentIndex(index);
  }

  static QString State(const TFurnaceLine& line) {
    return line.Line()->property("state").toString();
  }

  QString folder_;
};

TEST_F(FurnaceLineTest, ListsTheFolderThenTheExamples) {
  Write(QStringLiteral("a_first.txt"), "name = A\nprocess = annealed\n");
  Write(QStringLiteral("notes.doc"), "not a furnace");
  TSheetDialog* dialog = OpenedDialog(kArch);
  ASSERT_NE(dialog, nullptr);
  const QComboBox* box = dialog->Controls().furnace->Chooser();
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  EXPECT_EQ(items, (QStringList{"不检查", "a_first.txt", "line1.txt", "示例 annealed.txt",
                                "示例 laminated.txt", "示例 tempered.txt"}));
  // Nothing chosen: nothing checked, nothing said.
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_EQ(dialog->Controls().furnace->Line()->text(), QString());
  EXPECT_FALSE(dialog->Controls().furnace->Check());
}

TEST_F(FurnaceLineTest, TheLineFollowsAChangeOfThickness) {
  TSheetDialog* dialog = OpenedDialog(kArch);
  ASSERT_NE(dialog, nullptr);
  TFurnaceLine& line = *dialog->Controls().furnace;
  ChooseItem(line, QStringLiteral("line1.txt"));
  EXPECT_EQ(line.Line()->text(), QStringLiteral("炉子 ✓ 南线 Line 1"));
  EXPECT_EQ(State(line), QStringLiteral("pass"));

  // 8 mm: its concave face at 1198 mm, below the 1300 of 8 mm.
  dialog->Controls().buildUpEdit->setText(QStringLiteral("8"));
  EXPECT_EQ(
      line.Line()->text(),
      QStringLiteral("炉子 ✗ 南线 Line 1：min_radius: 1198 mm below 1300 mm for 8 mm tempered"));
  EXPECT_EQ(State(line), QStringLiteral("fail"));
  EXPECT_EQ(line.Line()->palette().color(QPalette::WindowText), QColor(0xc0, 0x00, 0x00));

  // 4 mm: the first failed rule is named, every failure in the tooltip.
  dialog->Controls().buildUpEdit->setText(QStringLiteral("4"));
  EXPECT_EQ(line.Line()->text(),
            QStringLiteral("炉子 ✗ 南线 Line 1：min_thickness: 4 mm below 5 mm for tempered"));
  EXPECT_EQ(line.Line()->toolTip(),
            QStringLiteral("min_thickness: 4 mm below 5 mm for tempered\n"
                           "min_radius: no least radius for 4 mm tempered in the table (5 to 8 "
                           "mm)"));

  // In inches the limits are worded in inches.
  dialog->Controls().buildUpEdit->setText(QStringLiteral("8"));
  dialog->Controls().unitsBox->setCurrentIndex(1);
  EXPECT_EQ(line.Line()->text(),
            QStringLiteral("炉子 ✗ 南线 Line 1：min_radius: 47.165 in below 51.181 in for 0.315 in "
                           "tempered"));

  // A refused input greys the last sheet's line.
  dialog->Controls().buildUpEdit->setText(QStringLiteral("x"));
  EXPECT_EQ(State(line), QStringLiteral("stale"));
  dialog->Controls().buildUpEdit->setText(QStringLiteral("0.23622"));
  EXPECT_EQ(line.Line()->text(), QStringLiteral("炉子 ✓ 南线 Line 1"));
}

TEST_F(FurnaceLineTest, AnotherFurnaceRechecksTheSheet) {
  TSheetDialog* dialog = OpenedDialog(kArch);
  ASSERT_NE(dialog, nullptr);
  TFurnaceLine& line = *dialog->Controls().furnace;
  ChooseItem(line, QStringLiteral("示例 tempered.txt"));
  // The example's table asks 600 mm at 6 mm; it also wants a pane height.
  EXPECT_EQ(line.Line()->text(),
            QStringLiteral("炉子 ✗ 示例 example: tempering line (edit me)：min_height: no pane "
                           "height given"));
  dialog->Controls().paneHeightEdit->setText(QStringLiteral("1000"));
  EXPECT_EQ(line.Line()->text(), QStringLiteral("炉子 ✓ 示例 example: tempering line (edit me)"));
  ChooseItem(line, QStringLiteral("不检查"));
  EXPECT_EQ(line.Line()->text(), QString());
}

// The choice is kept in the settings and taken again by the next dialog.
TEST_F(FurnaceLineTest, TheChoiceIsKept) {
  TSheetDialog* dialog = OpenedDialog(kArch);
  ASSERT_NE(dialog, nullptr);
  ChooseItem(*dialog->Controls().furnace, QStringLiteral("示例 annealed.txt"));
  EXPECT_EQ(sheetPlatform_->chosenFurnace, QStringLiteral("example:annealed.txt"));
  ChooseItem(*dialog->Controls().furnace, QStringLiteral("line1.txt"));
  EXPECT_EQ(sheetPlatform_->chosenFurnace, QStringLiteral("file:") + folder_ + "/line1.txt");
  TFurnaceLine again(folder_, sheetPlatform_->chosenFurnace, nullptr);
  EXPECT_EQ(again.Chooser()->currentText(), QStringLiteral("line1.txt"));
  ASSERT_TRUE(again.Furnace());
  EXPECT_EQ(again.Furnace()->name, "南线 Line 1");
  // A file no longer there: nothing chosen.
  QFile::remove(folder_ + "/line1.txt");
  TFurnaceLine gone(folder_, sheetPlatform_->chosenFurnace, nullptr);
  EXPECT_EQ(gone.Chooser()->currentIndex(), 0);
  EXPECT_FALSE(gone.Furnace());
}

TEST_F(FurnaceLineTest, ABadFileSaysWhereInRed) {
  Write(QStringLiteral("broken.txt"), "name = B\nprocess = tempered\nmax_angle = lots\n");
  TSheetDialog* dialog = OpenedDialog(kArch);
  ASSERT_NE(dialog, nullptr);
  TFurnaceLine& line = *dialog->Controls().furnace;
  ChooseItem(line, QStringLiteral("broken.txt"));
  const QString path = folder_ + QStringLiteral("/broken.txt");
  EXPECT_EQ(line.Line()->text(),
            QStringLiteral("炉子文件有误 / furnace file: ") + path +
                QStringLiteral(":3: 'max_angle = lots': 'lots' is not an angle above 0 and at "
                               "most 360°"));
  EXPECT_EQ(State(line), QStringLiteral("fail"));
  EXPECT_FALSE(line.Furnace());
  // Mended and shown again: read again.
  Write(QStringLiteral("broken.txt"), "name = B\nprocess = tempered\nmax_angle = 90\n");
  dialog->hide();
  dialog->show();
  EXPECT_EQ(line.Line()->text(), QStringLiteral("炉子 ✓ B"));
}

TEST_F(FurnaceLineTest, ACompoundProfileIsCheckedToo) {
  TSheetDialog* dialog = OpenedDialog(kArch);
  ASSERT_NE(dialog, nullptr);
  TFurnaceLine& line = *dialog->Controls().furnace;
  ChooseItem(line, QStringLiteral("line1.txt"));
  // The ellipse mode's arcs, fitted off the thread; its tightest arc fails.
  dialog->Controls().profile->Controls().modeBox->setCurrentIndex(
      static_cast<int>(TCurveMode::Profile));
  ASSERT_TRUE(dialog->Controls().profile->Sheet());
  ASSERT_TRUE(line.Check());
  EXPECT_EQ(line.Check()->Pass(), line.Line()->text() == QStringLiteral("炉子 ✓ 南线 Line 1"));
}

}  // namespace
