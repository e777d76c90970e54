#include "app/key_filter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace {

std::u32string ControlCharacter(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return {static_cast<char32_t>(key - Qt::Key_A + 1)};
  switch (key) {
    case Qt::Key_BracketLeft:
      return {U'\x1b'};
    case Qt::Key_Backslash:
      return {U'\x1c'};
    case Qt::Key_BracketRight:
      return {U'\x1d'};
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return {U'\n'};
    case Qt::Key_Backspace:
      return {U'\x7f'};
    case Qt::Key_Space:
      return {U' '};
    default:
      return {};
  }
}

bool AllAccepted(const std::u32string& chars) {
  return std::all_of(chars.begin(), chars.end(), IsAcceptedFieldChar);
}

}  // namespace

std::u32string TypedCharacters(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers();
  const int key = event.key();
  if (mods & Qt::MetaModifier) return {};
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) return ControlCharacter(key);
  if (mods & Qt::AltModifier && !(mods & Qt::ControlModifier)) return {};
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
      return {};
    case Qt::Key_Backspace:
      return {U'\b'};
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return {U'\r'};
    case Qt::Key_Escape:
      return {U'\x1b'};
    default:
      break;
  }
  const QList<uint> text = event.text().toUcs4();
  return std::u32string(text.begin(), text.end());
}

bool IsAcceptedFieldChar(char32_t c) {
  return c == U'\b' || c == U' ' || c == U'.' || (c >= U'0' && c <= U'9');
}

TKeyFilter::TKeyFilter(TKeyPressHandler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

bool TKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // A keystroke that types a refused character is the field's to judge,
      // never a shortcut's (the field's own Ctrl+A, Ctrl+V... included).
      const std::u32string chars = TypedCharacters(*static_cast<QKeyEvent*>(event));
      if (chars.empty() || AllAccepted(chars)) return false;
      event->accept();
      return true;
    }
    case QEvent::KeyPress: {
      const std::u32string chars = TypedCharacters(*static_cast<QKeyEvent*>(event));
      if (chars.empty()) return false;
      std::u32string kept;
      for (char32_t c : chars) {
        char32_t key = c;
        handler_(watched, key);
        if (key != 0) kept += key;
      }
      if (kept == chars) return false;  // the field acts on the keystroke as usual
      // Characters the handler let through from a multi-character keystroke.
      if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && !kept.empty())
        edit->insert(QString::fromUcs4(kept.data(), static_cast<qsizetype>(kept.size())));
      return true;
    }
    case QEvent::InputMethod: {
      // An input method's commit is judged character by character like typing:
      // each refused character shows the box, and a commit with any refused
      // character enters nothing at all. The composition (pre-edit) text is only
      // shown, never entered.
      auto* ime = static_cast<QInputMethodEvent*>(event);
      const QList<uint> commit = ime->commitString().toUcs4();
      if (commit.isEmpty()) return false;
      bool refused = false;
      for (uint c : commit) {
        char32_t key = c;
        handler_(watched, key);
        refused = refused || key == 0;
      }
      if (refused) ime->setCommitString(QString());
      return false;
    }
    default:
      return false;
  }
}
