// The real desktop dialogs: each box's owner, icon, title, text and buttons.
// A box is read and answered from a timer while it runs modally.
#include "app/desktop_platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "app/app_titles.h"
#include "app/form1.h"

namespace {

// Snapshot of a box, taken in the timer tick before it is answered, so a test can still check it
// after the blocking call returns and the box is gone; seen stays false if no box ever appeared,
// which is why every test asserts it first.
struct TSeenBox {
  bool seen = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  QWidget* owner = nullptr;
  std::map<QMessageBox::StandardButton, QString> buttonTexts;
};

// Reads the next modal message box and presses `answer` on it, or, once the
// box is the active window, lets `act` answer it.
class TBoxAnswerer {
 public:
  // If the box has no `answer` button, nothing is clicked, and the box stays open until the
  // five-second close below.
  explicit TBoxAnswerer(QMessageBox::StandardButton answer)
      : TBoxAnswerer([answer](QMessageBox* box) {
          if (QAbstractButton* button = box->button(answer)) button->click();
        }) {}
  // The timer polls every 10 ms because the call under test blocks inside the box's own event
  // loop, and timers still fire there. Use waitActive when `act` sends keys to the focus widget,
  // which is inside the box only once the box is active.
  explicit TBoxAnswerer(std::function<void(QMessageBox*)> act, bool waitActive = false) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, act, waitActive] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Ticks before a visible box exists, or before it is active when waitActive is set, just
      // return, and the timer keeps polling.
      if (!box || !box->isVisible() || (waitActive && !box->isActiveWindow())) return;
      // Aggregate initialization: the values must follow TSeenBox's field order. A box with no
      // default button records NoButton.
      seen = {
          true,
          box->icon(),
          box->windowTitle(),
          box->text(),
          box->textFormat(),
          box->standardButtons(),
          box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton,
          box->parentWidget(),
          {}};
      // Keyed by standard button, so each button text can be checked against the button it labels.
      for (QAbstractButton* button : box->buttons())
        seen.buttonTexts[box->standardButton(button)] = button->text();
      // Stopped before `act` runs, so this box is read only once and any box opened afterwards is
      // left alone.
      timer_.stop();
      act(box);
    });
    timer_.start();
    // Fires once, five seconds after construction, whether or not this answerer has already
    // answered. It closes whatever modal widget is active at that moment.
    QTimer::singleShot(5000, [] {  // never hang on a box nobody answers
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
  }
  TSeenBox seen;

 private:
  // The timeout lambda captures `this`, so the answerer must be built before the blocking call and
  // outlive it.
  QTimer timer_;
};

class DesktopPlatformTest : public ::testing::Test {
 protected:
  // The form is shown and exposed before each test, so owner checks compare against a real
  // on-screen window.
  void SetUp() override {
    form_ = std::make_unique<TForm1>();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  std::unique_ptr<TForm1> form_;
};

TEST_F(DesktopPlatformTest, InformationBoxIsOwnedByTheWindowWithTheInformationIcon) {
  // Created first because ShowInformation does not return until the box is answered.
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
    // Each row gets a fresh answerer and platform, because the previous answerer's timer has
    // already stopped.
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

TEST_F(DesktopPlatformTest, AboutQtIsQtsOwnBoxOnTheGivenOwner) {
  // The About Qt box is answered by closing it rather than by a button.
  TBoxAnswerer answerer([](QMessageBox* box) { box->close(); });
  TDesktopPlatform platform(form_.get());
  QWidget owner;
  platform.ShowAboutQt(&owner);
  const TSeenBox& box = answerer.seen;
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.owner, &owner);
  // The expected text is built from qVersion(), so it matches whichever Qt runs the test.
  EXPECT_TRUE(box.text.contains(QStringLiteral("Qt version %1").arg(QLatin1String(qVersion()))))
      << box.text.toStdString();
}

// The buttons speak Chinese whatever the system's language.
TEST_F(DesktopPlatformTest, EveryBoxShowsChineseButtonTexts) {
  using TTexts = std::map<QMessageBox::StandardButton, QString>;
  struct TRow {
    const char* name;
    std::function<void(TDesktopPlatform&)> show;
    TTexts texts;
  };
  const TRow rows[] = {
      {"information",
       [](TDesktopPlatform& p) { p.ShowInformation(QStringLiteral("请输入数字"), "输入错误"); },
       {{QMessageBox::Ok, QStringLiteral("确定")}}},
      {"question",
       [](TDesktopPlatform& p) { p.AskYesNo(QStringLiteral("清0？"), QStringLiteral("提示")); },
       {{QMessageBox::Yes, QStringLiteral("是(&Y)")}, {QMessageBox::No, QStringLiteral("否(&N)")}}},
      {"error display",
       [](TDesktopPlatform& p) { p.ShowError(QStringLiteral("错误。")); },
       {{QMessageBox::Ok, QStringLiteral("确定")}}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Clicking the first button ends any of the three boxes. The button texts are recorded before
    // the click.
    TBoxAnswerer answerer([](QMessageBox* box) { box->buttons().front()->click(); });
    TDesktopPlatform platform(form_.get());
    row.show(platform);
    ASSERT_TRUE(answerer.seen.seen);
    // The whole map is compared, so an extra or missing button fails the row as well as a wrong
    // text.
    EXPECT_EQ(answerer.seen.buttonTexts, row.texts);
  }
}

// The question by keyboard, as the operator answers it: Alt+Y and Alt+N press
// their buttons, Enter the default Yes, Escape and the title bar's close No.
TEST_F(DesktopPlatformTest, TheQuestionAnswersAltYAltNEnterAndEscape) {
  struct TRow {
    const char* name;
    std::function<void(QMessageBox*)> act;
    bool result;
  };
  // Key clicks go to the focus widget, which is inside the box because these rows wait for it to
  // be active.
  auto key = [](Qt::Key k, Qt::KeyboardModifiers mods) {
    return [k, mods](QMessageBox*) { QTest::keyClick(QApplication::focusWidget(), k, mods); };
  };
  const TRow rows[] = {
      {"Alt+Y", key(Qt::Key_Y, Qt::AltModifier), true},
      {"Alt+N", key(Qt::Key_N, Qt::AltModifier), false},
      {"Enter", key(Qt::Key_Return, Qt::NoModifier), true},
      {"Escape", key(Qt::Key_Escape, Qt::NoModifier), false},
      {"close button", [](QMessageBox* box) { box->close(); }, false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    TBoxAnswerer answerer(row.act, /*waitActive=*/true);
    TDesktopPlatform platform(form_.get());
    EXPECT_EQ(platform.AskYesNo(QStringLiteral("清0？"), QStringLiteral("提示")), row.result);
    EXPECT_TRUE(answerer.seen.seen);
  }
}

// The whole road of a failure: the Calculate button, the command's conversion
// error, the default error display with the application title.
TEST_F(DesktopPlatformTest, ConversionErrorReachesTheDefaultErrorDisplay) {
  // Input that is not a number, containing markup, to check the error text is shown literally.
  form_->hcedit->setText(QStringLiteral("<b>1</b>"));
  TBoxAnswerer answerer(QMessageBox::Ok);
  // The click blocks until the error box is answered, so the answerer must exist first.
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  const TSeenBox& box = answerer.seen;
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.title, QString::fromUtf8(kApplicationTitle));
  EXPECT_EQ(box.text, "'<b>1</b>' is not a valid floating point value.");
  // Plain text, so the markup in the input is shown as typed rather than rendered.
  EXPECT_EQ(box.format, Qt::PlainText);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(form_->hcedit->text(), "<b>1</b>");
}

TEST_F(DesktopPlatformTest, ARefusedKeyShowsTheBoxOwnedByTheWindow) {
  // The window must be active, so the key click reaches xlledit with focus.
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  form_->xlledit->setFocus();
  TBoxAnswerer answerer(QMessageBox::Ok);
  // Minus is refused in this edit: the box appears and the character is not inserted, as the final
  // check shows.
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
