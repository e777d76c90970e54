/*
 * Builds the sheet dialog's line edits, buttons and headed tables, each given a Latin-1 object
 * name and UTF-8 caption and tooltip, plus helpers that mark refused fields and cut text to a
 * length.
 */
#include "app/widget_kit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

QLineEdit* NamedEdit(const char* name, const char* tooltip) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->setToolTip(U(tooltip));
  return edit;
}

QPushButton* NamedButton(const char* name, const char* caption, const char* tooltip) {
  auto* button = new QPushButton(U(caption));
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(U(tooltip));
  button->setAutoDefault(false);
  return button;
}

QTableWidget* HeadedTable(const char* name, std::initializer_list<TColumnCaption> columns) {
  auto* table = new QTableWidget(0, static_cast<int>(columns.size()));
  table->setObjectName(QString::fromLatin1(name));
  int i = 0;
  for (const TColumnCaption& c : columns) {
    auto* item = new QTableWidgetItem(U(c.caption));
    item->setToolTip(U(c.english));
    // Header items are set by position, so the captions land in the initializer list's order.
    table->setHorizontalHeaderItem(i++, item);
  }
  return table;
}

void MarkBadField(QWidget* field, bool bad) {
  if (field->property("bad").toBool() == bad) return;
  field->setProperty("bad", bad);
  // Setting the property alone does not restyle; unpolish then polish makes the style sheet's
  // [bad="true"] selector be matched again.
  field->style()->unpolish(field);
  field->style()->polish(field);
}

QString CutText(const QString& text, qsizetype maxUnits) {
  if (text.size() <= maxUnits) return text;
  qsizetype cut = maxUnits;
  // With maxUnits 5 and a high surrogate at index 4, the first 4 units are returned and the pair
  // stays whole; cut > 0 guards a maxUnits of 0.
  if (cut > 0 && text[cut - 1].isHighSurrogate()) --cut;
  return text.left(cut);
}
