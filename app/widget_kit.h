#pragma once

// The small pieces the sheet dialog and its panels are built of, made one way:
// texts from UTF-8, named buttons and fields with their English tooltips, and
// tables headed by Chinese captions with English tooltips. Each caller sets
// its own sizes and behaviour on what it gets.

#include <QColor>
#include <QString>
#include <initializer_list>
#include <string_view>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

// A UTF-8 literal, and UTF-8 text of any length, as a QString.
inline QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}
inline QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The background of a table cell whose value is refused.
inline const QColor kBadCellColour{255, 208, 208};

// A column's Chinese caption and its English tooltip.
struct TColumnCaption {
  const char* caption;
  const char* english;
};

// A line edit named for the tests, with its tooltip.
QLineEdit* NamedEdit(const char* name, const char* tooltip);
// A push button that is never the dialog's default (Enter stays in the fields).
QPushButton* NamedButton(const char* name, const char* caption, const char* tooltip);
// Marks a field as holding a refused value (the style sheet's [bad="true"]),
// or clears the mark; restyled only when the mark changes.
void MarkBadField(QWidget* field, bool bad);

// text's first maxUnits UTF-16 units, one fewer where the cut would split a
// character of two (a surrogate pair); all of text when it is not longer.
QString CutText(const QString& text, qsizetype maxUnits);

// A table with no rows and the given headed columns.
QTableWidget* HeadedTable(const char* name, std::initializer_list<TColumnCaption> columns);
