// The real desktop dialogs: each box's owner, icon, title, text and buttons.
// A box is read and answered from a timer while it runs modally.
#include "desktop_platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app_titles.h"
#include "form1.h"

namespace {

struct TSeenBox {
  bool seen = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  QWidget* owner = nullptr;
};

// Reads the next modal message box and presses `answer` on it.
class TBoxAnswerer {
 public:
  explicit TBoxAnswerer(QMessageBox::StandardButton answer) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      seen = {
          true,
          box->icon(),
          box->windowTitle(),
          box->text(),
          box->textFormat(),
          box->standardButtons(),
          box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton,
          box->parentWidget()};
      timer_.stop();
      if (QAbstractButton* button = box->button(answer)) button->click();
    });
    timer_.start();
    QTimer::singleShot(5000, [] {  // never hang on a box nobody answers
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
  }
  TSeenBox seen;

 private:
  QTimer timer_;
};

class DesktopPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TForm1>();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  std::unique_ptr<TForm1> form_;
};

TEST_F(DesktopPlatformTest, InformationBoxIsOwnedByTheWindowWithTheInformationIcon) {
  TBoxAnswerer answerer(QMessageBox::Ok);
  TDesktopPlatform platform(form_.get());
  platform.ShowInformation(QStringLiteral("请输入数字"), QStringLiteral("输入错误"));
  const TSeenBox& box = answerer.seen;
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.icon, QMessageBox::Information);
  EXPECT_EQ(box.title, "输入错误");
  EXPECT_EQ(box.text, "请输入数字");
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  EXPECT_EQ(box.owner, form_.get());
}

TEST_F(DesktopPlatformTest, QuestionHasYesAndNoWithYesTheDefaultAndNoIcon) {
  struct TRow {
    const char* name;
    QMessageBox::StandardButton pressed;
    bool result;
  };
  for (const TRow& row : {TRow{.name = "Yes", .pressed = QMessageBox::Yes, .result = true},
                          TRow{.name = "No", .pressed = QMessageBox::No, .result = false}}) {
    SCOPED_TRACE(row.name);
    TBoxAnswerer answerer(row.pressed);
    TDesktopPlatform platform(form_.get());
    EXPECT_EQ(platform.AskYesNo(QStringLiteral("清0？"), QStringLiteral("提示")), row.result);
    const TSeenBox& box = answerer.seen;
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.title, "提示");
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.defaultButton, QMessageBox::Yes);
    EXPECT_EQ(box.owner, nullptr);  // the application's, not the window's
  }
}

// The whole road of a failure: the Calculate button, the command's conversion
// error, the default error display with the application title.
TEST_F(DesktopPlatformTest, ConversionErrorReachesTheDefaultErrorDisplay) {
  form_->hcedit->setText(QStringLiteral("<b>1</b>"));
  TBoxAnswerer answerer(QMessageBox::Ok);
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  const TSeenBox& box = answerer.seen;
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.title, QString::fromUtf8(kApplicationTitle));
  EXPECT_EQ(box.text, "'<b>1</b>' is not a valid floating point value.");
  EXPECT_EQ(box.format, Qt::PlainText);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(form_->hcedit->text(), "<b>1</b>");
}

TEST_F(DesktopPlatformTest, ARefusedKeyShowsTheBoxOwnedByTheWindow) {
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  form_->xlledit->setFocus();
  TBoxAnswerer answerer(QMessageBox::Ok);
  QTest::keyClick(form_->xlledit, Qt::Key_Minus);
  const TSeenBox& box = answerer.seen;
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.icon, QMessageBox::Information);
  EXPECT_EQ(box.title, "输入错误");
  EXPECT_EQ(box.text, "请输入数字");
  EXPECT_EQ(box.owner, form_.get());
  EXPECT_TRUE(form_->xlledit->text().isEmpty());
}

}  // namespace
