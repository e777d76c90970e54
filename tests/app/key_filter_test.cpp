// The fields' key filter: digits, point, space and backspace pass; every other
// typed character, control characters and input-method text included, is
// refused with the box and dropped.
#include "app/key_filter.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSignalSpy>

#include "tests/app/form_fixture.h"

namespace {

// The one box record a refusal is expected to leave in platform_->information; tests compare
// against vectors of copies of it, so n refused characters give n equal entries.
const TBoxCall kEnterDigits{QStringLiteral("请输入数字"), QStringLiteral("输入错误")};

// Uses FormTest's form_, Fields() and platform_; adds one helper that sets up a field so that any
// shortcut that ran would leave a visible trace.
class KeyFilterTest : public FormTest {
 protected:
  // A field holding "12.5" typed by hand (so it has undo history), with "12"
  // selected, and "99" on the clipboard.
  QLineEdit* PreparedField(QLineEdit* edit) {
    edit->setFocus();
    // Typed through QTest rather than set with setText, so the field has undo history and a Ctrl+Z
    // or redo that slipped through would change the text.
    QTest::keyClicks(edit, "12.5");
    // The selection gives copy, cut, select-all and delete something to act on, so any of them
    // running changes the text, selection or clipboard.
    edit->setSelection(0, 2);
    // "99" differs from the selected "12", so a copy or cut that ran shows up in the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    // The typing above may not leave boxes, but clearing here makes each row count only the boxes
    // of its own key.
    platform_->information.clear();
    return edit;
  }
};

TEST_F(KeyFilterTest, DigitsPointSpaceAndBackspaceAreTypedIntoEveryField) {
  for (QLineEdit* edit : Fields()) {
    SCOPED_TRACE(edit->objectName().toStdString());
    edit->setFocus();
    // Repeated points, "1.2.3" and spaces are accepted, so the filter judges single characters and
    // never whether the text forms a number.
    QTest::keyClicks(edit, " 0123456789 1.2.3 ..");
    EXPECT_EQ(edit->text().toStdString(), " 0123456789 1.2.3 ..");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text().toStdString(), " 0123456789 1.2.3 .");
  }
  // Checked once after all fields: not one passing key in any field raised the box.
  EXPECT_TRUE(platform_->information.empty());
}

TEST_F(KeyFilterTest, KeypadDigitsAndPointAreTyped) {
  QLineEdit* edit = form_->hcedit;
  edit->setFocus();
  // With KeypadModifier the keypad digits and point are let through just as the main-row keys are.
  QTest::keyClick(edit, Qt::Key_7, Qt::KeypadModifier);
  QTest::keyClick(edit, Qt::Key_Period, Qt::KeypadModifier);
  QTest::keyClick(edit, Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(edit->text().toStdString(), "7.5");
  EXPECT_TRUE(platform_->information.empty());
}

TEST_F(KeyFilterTest, EveryFieldRefusesALetterWithTheBox) {
  for (QLineEdit* edit : Fields()) {
    SCOPED_TRACE(edit->objectName().toStdString());
    // Cleared per field so the expectation below is exactly one box, for the 'a'.
    platform_->information.clear();
    edit->setFocus();
    QTest::keyClicks(edit, "1a2");
    // Only the refused 'a' is dropped; the digits on either side still reach the field.
    EXPECT_EQ(edit->text().toStdString(), "12");
    EXPECT_EQ(platform_->information, std::vector<TBoxCall>{kEnterDigits});
  }
}

TEST_F(KeyFilterTest, PrintableCharactersOutsideTheSetAreRefused) {
  struct TRow {
    const char* name;
    Qt::Key key;
    const char* text;
    Qt::KeyboardModifiers modifiers;
  };
  // Rows with Qt::Key_unknown carry their character only in the event text, so their refusal shows
  // that the filter decides by the text the key types, not by the key code.
  const TRow rows[] = {
      {"minus", Qt::Key_Minus, "-", Qt::NoModifier},
      {"plus", Qt::Key_Plus, "+", Qt::ShiftModifier},
      {"comma", Qt::Key_Comma, ",", Qt::NoModifier},
      {"exponent e", Qt::Key_E, "e", Qt::NoModifier},
      {"exponent E", Qt::Key_E, "E", Qt::ShiftModifier},
      {"slash", Qt::Key_Slash, "/", Qt::NoModifier},
      {"tilde", Qt::Key_AsciiTilde, "~", Qt::ShiftModifier},
      {"Chinese character", Qt::Key_unknown, "中", Qt::NoModifier},
      {"full-width digit", Qt::Key_unknown, "１", Qt::NoModifier},
      {"Chinese full stop", Qt::Key_unknown, "。", Qt::NoModifier},
  };
  QLineEdit* edit = form_->ggedit;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    edit->setText(QStringLiteral("12"));
    edit->setFocus();
    // The cursor is placed mid-text so the check below also shows a refused key does not move it.
    edit->setCursorPosition(1);
    platform_->information.clear();
    // sendKeyEvent takes the text explicitly, which lets rows type characters such as 中 that no
    // Qt::Key value produces.
    QTest::sendKeyEvent(QTest::Click, edit, row.key, QString::fromUtf8(row.text), row.modifiers);
    EXPECT_EQ(edit->text().toStdString(), "12");
    EXPECT_EQ(edit->cursorPosition(), 1);
    EXPECT_EQ(platform_->information, std::vector<TBoxCall>{kEnterDigits});
  }
}

// Enter, Escape and the Ctrl+letter control characters are refused, and the
// field's own shortcuts for them do not run: text, selection and clipboard
// stay as they were.
TEST_F(KeyFilterTest, ControlCharactersAreRefusedAndTheirShortcutsDoNotRun) {
  struct TRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const TRow rows[] = {
      {"Enter 13", Qt::Key_Return, Qt::NoModifier},
      {"keypad Enter 13", Qt::Key_Enter, Qt::KeypadModifier},
      {"Escape 27", Qt::Key_Escape, Qt::NoModifier},
      {"Ctrl+A 1 (select all)", Qt::Key_A, Qt::ControlModifier},
      {"Ctrl+C 3 (copy)", Qt::Key_C, Qt::ControlModifier},
      {"Ctrl+V 22 (paste)", Qt::Key_V, Qt::ControlModifier},
      {"Ctrl+X 24 (cut)", Qt::Key_X, Qt::ControlModifier},
      {"Ctrl+Z 26 (undo)", Qt::Key_Z, Qt::ControlModifier},
      {"Ctrl+Shift+Z 26 (redo)", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
      {"Ctrl+Y 25 (redo)", Qt::Key_Y, Qt::ControlModifier},
      {"Ctrl+K 11 (delete to end)", Qt::Key_K, Qt::ControlModifier},
      {"Ctrl+Backspace 127 (delete word)", Qt::Key_Backspace, Qt::ControlModifier},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Emptied first because PreparedField types "12.5" again; without this each row would append
    // to the previous row's text.
    form_->blhdedit->clear();
    QLineEdit* edit = PreparedField(form_->blhdedit);
    // Counting returnPressed shows that Enter is stopped before the field acts on it, not merely
    // kept out of the text.
    QSignalSpy returns(edit, &QLineEdit::returnPressed);
    QTest::keyClick(edit, row.key, row.modifiers);
    // Text, selection and clipboard together catch every listed shortcut: undo, redo, paste, cut
    // and Ctrl+K change the text, select-all changes the selection, and copy changes the
    // clipboard.
    EXPECT_EQ(edit->text().toStdString(), "12.5");
    EXPECT_EQ(edit->selectedText().toStdString(), "12");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "99");
    EXPECT_EQ(returns.count(), 0);
    // Every row, the shortcut keys included, must leave exactly one box.
    EXPECT_EQ(platform_->information, std::vector<TBoxCall>{kEnterDigits});
  }
}

// Keys that type no character are the field's: moving, deleting, the Insert
// clipboard keys (which paste unchecked) and Tab.
TEST_F(KeyFilterTest, KeysThatTypeNoCharacterAreNotFiltered) {
  struct TRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;       // the field's text afterwards
    const char* selected;   // its selection afterwards
    const char* clipboard;  // the clipboard afterwards
  };
  const TRow rows[] = {
      {"Left", Qt::Key_Left, Qt::NoModifier, "12.5", "", "99"},
      {"Shift+End", Qt::Key_End, Qt::ShiftModifier, "12.5", "12.5", "99"},
      {"Home", Qt::Key_Home, Qt::NoModifier, "12.5", "", "99"},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, ".5", "", "99"},
      {"Shift+Insert pastes unchecked", Qt::Key_Insert, Qt::ShiftModifier, "-ab.5", "", "-ab"},
      {"Ctrl+Insert copies", Qt::Key_Insert, Qt::ControlModifier, "12.5", "12", "12"},
      {"Shift+Delete cuts", Qt::Key_Delete, Qt::ShiftModifier, ".5", "", "12"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    form_->jdedit->clear();
    QLineEdit* edit = PreparedField(form_->jdedit);
    // The Shift+Insert row puts "-ab" on the clipboard, characters the filter refuses when typed;
    // the expected "-ab.5" replaces the selected "12", showing this paste goes past the filter.
    if (row.key == Qt::Key_Insert && row.modifiers == Qt::ShiftModifier)
      QApplication::clipboard()->setText(QStringLiteral("-ab"));
    QTest::keyClick(edit, row.key, row.modifiers);
    EXPECT_EQ(edit->text().toStdString(), row.text);
    EXPECT_EQ(edit->selectedText().toStdString(), row.selected);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), row.clipboard);
    // None of these keys raises the box, whether or not the field changed.
    EXPECT_TRUE(platform_->information.empty());
  }
}

TEST_F(KeyFilterTest, TabMovesTheFocusWithoutTheBox) {
  form_->hcedit->setFocus();
  QTest::keyClick(form_->hcedit, Qt::Key_Tab);
  // The field expected next depends on the form's tab order.
  EXPECT_EQ(QApplication::focusWidget(), form_->bjedit);
  EXPECT_TRUE(platform_->information.empty());
}

TEST_F(KeyFilterTest, TheContextMenuPastesUnchecked) {
  QLineEdit* edit = form_->xcedit;
  edit->setFocus();
  QApplication::clipboard()->setText(QStringLiteral("-1e5"));
  // createStandardContextMenu gives the caller a menu to own; the unique_ptr deletes it when the
  // test ends.
  std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
  QAction* paste = nullptr;
  for (QAction* action : menu->actions())
    if (action->text().startsWith(QStringLiteral("&Paste"))) paste = action;
  ASSERT_NE(paste, nullptr);
  paste->trigger();
  // "-1e5" holds a minus and a letter, both refused when typed, yet the whole string is pasted and
  // no box appears.
  EXPECT_EQ(edit->text().toStdString(), "-1e5");
  EXPECT_TRUE(platform_->information.empty());
}

// An input method's commit is judged character by character: each refused
// character shows the box, and a commit holding one enters nothing at all.
TEST_F(KeyFilterTest, InputMethodCommitsAreJudgedCharacterByCharacter) {
  struct TRow {
    const char* name;
    const char* commit;
    const char* text;  // the field's text afterwards, from "7"
    std::size_t boxes;
  };
  // "1a2b" shows the all-or-nothing rule: 'a' and 'b' each raise a box (2), and the acceptable 1
  // and 2 are lost with them, leaving "7"; "-3" raises one box, for the minus.
  const TRow rows[] = {
      {"digits and point", "1.5", "71.5", 0}, {"Chinese word", "中文", "7", 2},
      {"full-width digits", "１２", "7", 2},  {"letters among digits", "1a2b", "7", 2},
      {"minus sign", "-3", "7", 1},
  };
  QLineEdit* edit = form_->hdedit;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    edit->setText(QStringLiteral("7"));
    edit->setFocus();
    platform_->information.clear();
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(row.commit));
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(edit->text().toStdString(), row.text);
    // The expected record is row.boxes copies of kEnterDigits, empty for the accepted commit.
    EXPECT_EQ(platform_->information, std::vector<TBoxCall>(row.boxes, kEnterDigits));
  }
}

TEST_F(KeyFilterTest, InputMethodCompositionEntersNothing) {
  QLineEdit* edit = form_->hcedit;
  edit->setFocus();
  // A preedit string with no attributes and no commit: composing text is not part of text(), so
  // the field stays empty and no box is raised.
  QInputMethodEvent compose(QStringLiteral("zhong"), {});
  QApplication::sendEvent(edit, &compose);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_TRUE(platform_->information.empty());
  // An empty event carries neither preedit nor commit, so it ends the composition without entering
  // anything.
  QInputMethodEvent finish;  // the composition cancelled
  QApplication::sendEvent(edit, &finish);
  EXPECT_TRUE(edit->text().isEmpty());
}

TEST(TypedCharactersTest, KeystrokesGiveTheCharactersAWindowsKeyboardTypes) {
  struct TRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::u32string typed;
  };
  // The rows show what TypedCharacters derives: Ctrl+letter gives the control code even when Qt's
  // text is the plain letter ("a" gives 1), Ctrl+Enter gives "\n", and Delete, Tab, Alt+A,
  // Ctrl+Insert, Ctrl+Left and F1 give no character at all.
  const TRow rows[] = {
      {"digit", Qt::Key_5, Qt::NoModifier, "5", U"5"},
      {"backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", U"\b"},
      {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", U"\r"},
      {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, "\n", U"\n"},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", U"\x1b"},
      {"Ctrl+A from an 'a' text", Qt::Key_A, Qt::ControlModifier, "a", U"\x01"},
      {"Ctrl+Z from a control text", Qt::Key_Z, Qt::ControlModifier, "\x1a", U"\x1a"},
      {"Ctrl+[", Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b", U"\x1b"},
      {"Delete's DEL text", Qt::Key_Delete, Qt::NoModifier, "\x7f", U""},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", U""},
      {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, "", U""},
      {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, "", U""},
      {"Alt+A", Qt::Key_A, Qt::AltModifier, "a", U""},
      {"F1", Qt::Key_F1, Qt::NoModifier, "", U""},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A bare key event built without a widget, so this suite needs no form fixture.
    const QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers, row.text);
    EXPECT_EQ(TypedCharacters(event), row.typed);
  }
}

}  // namespace
