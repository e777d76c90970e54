/*
 * Shows a drawing's chains from a prepared TDxfChainList in a read-only table where one whole row
 * can be selected, with the list's preselected row selected at the start. OK and a double click
 * accept the dialog, Cancel rejects it, and Chosen reads back the selected row, which indexes
 * list.rows and list.chains. OK is enabled only while a row is selected. The initial width fits
 * every column, but no more than the screen allows.
 */
#include "app/dxf_chain_chooser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/widget_kit.h"

TDxfChainChooser::TDxfChainChooser(const TDxfChainList& list, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(0, static_cast<int>(list.columns.size()))) {
  setObjectName(QStringLiteral("dxfChainChooser"));
  setWindowTitle(U("选择曲线 – ") + list.file);
  table_->setObjectName(QStringLiteral("chainsTable"));
  table_->setHorizontalHeaderLabels(list.columns);
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setRowCount(static_cast<int>(list.rows.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const QStringList& cells = list.rows[static_cast<std::size_t>(row)];
    // A row may have fewer cells than there are columns; only the cells present get items.
    for (int col = 0; col < cells.size(); ++col) {
      auto* item = new QTableWidgetItem(cells[col]);
      // Numbers to the right, as the tables of the dialog have them.
      if (col == 0 || col == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(row, col, item);
    }
  }
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setStretchLastSection(true);
  // With no rows there is nothing to select, and preselected would not name a row.
  if (table_->rowCount() > 0) table_->selectRow(list.preselected);

  auto* hint = new QLabel(U("图纸中有多条曲线链，请选择玻璃的截面（默认为最长的开链）"));
  hint->setToolTip(
      U("The drawing has several chains: choose the pane's (default: the longest "
        "open chain)"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setText(U("打开"));
  ok_->setObjectName(QStringLiteral("chooseButton"));
  buttons->button(QDialogButtonBox::Cancel)->setText(U("取消"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(hint);
  layout->addWidget(table_, 1);
  // Shown only when the list was cut short.
  if (list.more > 0) {
    const QString more = QString::number(list.more);
    layout->addWidget(new QLabel(U("… 另有 ") + more + U(" 条链未列出 / ") + more +
                                 U(" more chains not listed")));
  }
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(table_, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
  connect(table_, &QTableWidget::itemSelectionChanged, this,
          [this] { ok_->setEnabled(!table_->selectedItems().isEmpty()); });
  // Sets the starting state, which the selection slot does not cover until the selection first
  // changes: an empty table leaves OK disabled.
  ok_->setEnabled(table_->rowCount() > 0);
  // Every column in view without scrolling sideways, as far as the screen
  // allows.
  int width = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
  for (int col = 0; col < table_->columnCount(); ++col) width += table_->columnWidth(col);
  // Uses the parent's screen so the dialog fits the monitor of the window that opened it. Without
  // a screen, the room is 1200.
  const QScreen* screen = parent != nullptr ? parent->screen() : this->screen();
  const int room = screen != nullptr ? screen->availableGeometry().width() - 40 : 1200;
  resize(
      std::min(width + layout->contentsMargins().left() + layout->contentsMargins().right(), room),
      360);
}

int TDxfChainChooser::Chosen() const {
  const QList<QTableWidgetItem*> selected = table_->selectedItems();
  // Under row selection with single selection, every selected item lies in one row, so the first
  // item's row is the chosen row. With nothing selected the result is -1.
  return selected.isEmpty() ? -1 : selected.front()->row();
}
