// Clear, Close and the two support links.
#include <QKeyEvent>
#include <QSignalSpy>

#include "app/picture_box.h"
#include "app/support_settings.h"
#include "tests/app/form_fixture.h"

namespace {

class CommandsTest : public FormTest {
 protected:
  // Numbers 1 to 8 in Fields order, so the thickness gets "8".
  void FillFields() {
    int n = 1;
    for (QLineEdit* edit : Fields()) edit->setText(QString::number(n++));
  }
  // The names of the fields in the order their texts change from now on.
  std::shared_ptr<std::vector<std::string>> RecordChanges() {
    // Shared so the lambdas keep the list alive after this returns. The window is the connection
    // context, so the connections end with it.
    auto changes = std::make_shared<std::vector<std::string>>();
    for (QLineEdit* edit : Fields())
      QObject::connect(edit, &QLineEdit::textChanged, form_.get(),
                       [changes, edit] { changes->push_back(edit->objectName().toStdString()); });
    return changes;
  }
  // What a link click must leave alone.
  struct TState {
    std::vector<std::string> fields;
    QString notice;
    // Compared by pointer: the focused widget must be the very same one.
    QWidget* focus;
    friend bool operator==(const TState&, const TState&) = default;
  };
  TState State() const {
    return {FieldTexts(), form_->Label11->text(), QApplication::focusWidget()};
  }
};

TEST_F(CommandsTest, ClearEmptiesSevenFieldsInOrderAndKeepsThicknessNoticeAndFocus) {
  FillFields();
  form_->Label11->setText(QStringLiteral("notice"));
  form_->jdedit->setFocus();
  const auto changes = RecordChanges();
  form_->Button2->click();
  EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"", "", "", "", "", "", "", "8"}));
  EXPECT_EQ(*changes, (std::vector<std::string>{"hcedit", "xcedit", "bjedit", "ggedit", "jdedit",
                                                "hdedit", "xlledit"}));
  EXPECT_EQ(form_->Label11->text(), "notice");
  EXPECT_EQ(QApplication::focusWidget(), form_->jdedit);
}

TEST_F(CommandsTest, ClearLeavesEmptyFieldsAlone) {
  form_->bjedit->setText(QStringLiteral("5"));
  form_->xlledit->setText(QStringLiteral("6"));
  const auto changes = RecordChanges();
  // Only fields that held text report a change. A second Clear reports none, because emptying an
  // empty field emits no textChanged.
  QTest::mouseClick(form_->Button2, Qt::LeftButton);
  EXPECT_EQ(*changes, (std::vector<std::string>{"bjedit", "xlledit"}));
  changes->clear();
  QTest::mouseClick(form_->Button2, Qt::LeftButton);
  EXPECT_TRUE(changes->empty());
  EXPECT_EQ(FieldTexts(), std::vector<std::string>(8, ""));
}

TEST_F(CommandsTest, CloseEndsTheEventLoopWithExitCodeZeroAfterTheHandler) {
  // If Close never quits, this timer ends the loop with 99 after 5 s, so the test fails instead of
  // hanging.
  QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });  // in case Close does nothing
  QTest::mouseClick(form_->Button3, Qt::LeftButton);
  EXPECT_TRUE(form_->isVisible());  // the quit request is posted, not carried out at once
  // The loop picks up the posted quit and returns 0.
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(platform_->questions.empty());
}

// Enter, Return and the keypad's Enter act on the focused button as a click
// does; a key held down clicks once.
TEST_F(CommandsTest, EnterAndReturnClickTheFocusedButton) {
  struct TKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const TKey keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                       {"Enter", Qt::Key_Enter, Qt::NoModifier},
                       {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};
  for (const TKey& key : keys) {
    SCOPED_TRACE(key.name);
    // Button3 is clicked once for each key, so quits are queued here as well.
    for (QPushButton* button : {form_->Button1, form_->Button2, form_->Button3}) {
      SCOPED_TRACE(button->objectName().toStdString());
      button->setFocus();
      QSignalSpy clicks(button, &QPushButton::clicked);
      QTest::keyClick(button, key.key, key.modifiers);
      EXPECT_EQ(clicks.count(), 1);
    }
  }
  // The quits queued by the Button3 clicks end this loop with 0. The timer guards against a hang,
  // as above.
  QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
  EXPECT_EQ(QApplication::exec(), 0);  // 关闭 asked to end the program
}

TEST_F(CommandsTest, EnterOnCalculateAndClearRunsTheirCommands) {
  form_->Button1->setFocus();
  // Return on Calculate with empty fields runs the full command: zeros written and one fetch.
  QTest::keyClick(form_->Button1, Qt::Key_Return);
  EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"0.000", "0.000", "0.000", "0.000", "0.000",
                                                    "0.0000", "0.000", ""}));
  EXPECT_EQ(platform_->fetches, 1);
  form_->Button2->setFocus();
  QTest::keyClick(form_->Button2, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(FieldTexts(), std::vector<std::string>(8, ""));
}

TEST_F(CommandsTest, AHeldEnterClicksOnce) {
  form_->Button2->setFocus();
  QSignalSpy clicks(form_->Button2, &QPushButton::clicked);
  // Only the first press is a fresh press; the two auto-repeats and the single release still make
  // one click.
  for (bool repeat : {false, true, true}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
    QApplication::sendEvent(form_->Button2, &press);
  }
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(form_->Button2, &release);
  EXPECT_EQ(clicks.count(), 1);
}

// The site name is percent-encoded in the encoded link; the test below also checks the decoded
// form that toString gives.
QByteArray ExpectedChatLink() {
  return "tencent://message/?uin=" + QByteArray(SupportQQNumber) +
         "&Site=" + QUrl::toPercentEncoding(QByteArray(SupportSiteName)) + "&Menu=yes";
}

TEST_F(CommandsTest, EachChatClickOpensTheChatLinkOnce) {
  QTest::mouseClick(form_->Image1, Qt::LeftButton);
  ASSERT_EQ(platform_->opened.size(), 1u);
  EXPECT_EQ(platform_->opened[0].toEncoded().toStdString(), ExpectedChatLink().toStdString());
  EXPECT_EQ(platform_->opened[0].toString().toStdString(),
            "tencent://message/?uin=" + std::string(SupportQQNumber) + "&Site=" + SupportSiteName +
                "&Menu=yes");
  QTest::mouseClick(form_->Image1, Qt::LeftButton);
  ASSERT_EQ(platform_->opened.size(), 2u);
  EXPECT_EQ(platform_->opened[1], platform_->opened[0]);
}

TEST_F(CommandsTest, EachWebClickOpensTheWebSiteOnce) {
  QTest::mouseClick(form_->Image2, Qt::LeftButton);
  QTest::mouseClick(form_->Image2, Qt::LeftButton);
  ASSERT_EQ(platform_->opened.size(), 2u);
  for (const QUrl& url : platform_->opened)
    EXPECT_EQ(url.toEncoded().toStdString(), "http://" + std::string(WebSiteAddress));
}

TEST_F(CommandsTest, LinkClicksChangeNothingInTheWindow) {
  FillFields();
  form_->Label11->setText(QStringLiteral("notice"));
  form_->ggedit->setFocus();
  const TState before = State();
  // The pictures take no focus, so clicking them leaves the focus on ggedit.
  for (TImage* image : {form_->Image1, form_->Image2, form_->Image3}) {
    SCOPED_TRACE(image->objectName().toStdString());
    QTest::mouseClick(image, Qt::LeftButton);
    EXPECT_TRUE(State() == before);
  }
  EXPECT_EQ(platform_->opened.size(), 2u);  // Image3 is no link
  EXPECT_TRUE(platform_->information.empty());
  EXPECT_TRUE(platform_->errors.empty());
}

TEST_F(CommandsTest, APressThatEndsOutsideThePictureIsNoClick) {
  // The release at x = 60 lies outside the 33-pixel-wide picture, which cancels the click. A
  // right-button click opens nothing either.
  QTest::mousePress(form_->Image1, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(form_->Image1, Qt::LeftButton, {}, QPoint(60, 5));
  QTest::mouseClick(form_->Image2, Qt::RightButton);
  EXPECT_TRUE(platform_->opened.empty());
}

}  // namespace
