#pragma once

#include <QStyledItemDelegate>

// A table cell's line editor that writes every keystroke into the cell, so
// that what depends on the cell follows the typing; at most maxLength
// characters.
class TLiveCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  TLiveCellDelegate(int maxLength, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  // Leaves an editor alone whose text the cell already holds: the cell's own
  // change, written back, would move the cursor to the end.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;

 private:
  int maxLength_;
};
