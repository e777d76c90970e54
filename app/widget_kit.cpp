#include "app/widget_kit.h"

#include <QLineEdit>
#include <QPushButton>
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
    table->setHorizontalHeaderItem(i++, item);
  }
  return table;
}
