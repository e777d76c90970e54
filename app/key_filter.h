#pragma once

#include <QObject>
#include <functional>
#include <string>

class QKeyEvent;

// The characters a keystroke types, as a Windows keyboard delivers them to a
// field: Backspace 8, Enter 13 (Ctrl+Enter 10), Escape 27, Ctrl+A..Ctrl+Z 1..26,
// Ctrl+[ \ ] 27..29, otherwise the event's text. Keys that type nothing give
// an empty string: arrows, Home, End, Delete, Insert, Tab, function keys and
// Alt or Meta combinations.
std::u32string TypedCharacters(const QKeyEvent& event);

// True for the characters a field takes as typed: backspace, space, the point
// and the digits 0 to 9.
bool IsAcceptedFieldChar(char32_t c);

// A field's key-press handler: sees each typed character before the field
// does and drops it by setting it to 0.
using TKeyPressHandler = std::function<void(QObject* sender, char32_t& key)>;

// The one event filter of the window's fields. Every character that a
// keystroke or an input method's commit delivers to a watched field goes
// through the handler first; a dropped character never reaches the field, and
// a keystroke whose character would be dropped runs no shortcut of the field.
class TKeyFilter : public QObject {
  Q_OBJECT
 public:
  TKeyFilter(TKeyPressHandler handler, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TKeyPressHandler handler_;
};
