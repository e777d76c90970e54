/*
 * Builds a frameless line editor for a table cell that commits its text to the model on each user
 * edit, and skips reloading an editor whose text the cell already holds.
 */
#include "app/live_cell_delegate.h"

#include <QLineEdit>

TLiveCellDelegate::TLiveCellDelegate(int maxLength, QObject* parent)
    : QStyledItemDelegate(parent), maxLength_(maxLength) {}

QWidget* TLiveCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  editor->setMaxLength(maxLength_);
  // The const_cast is Qt's own idiom: commitData is a signal of the delegate.
  auto* self = const_cast<TLiveCellDelegate*>(this);
  // textEdited fires only on the user's edits, not on setText, so the model writing the text back
  // does not commit again.
  connect(editor, &QLineEdit::textEdited, self, [self, editor] { emit self->commitData(editor); });
  return editor;
}

void TLiveCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* edit = qobject_cast<QLineEdit*>(editor);
  // An editor that is not a QLineEdit always goes to the base class.
  if (edit != nullptr && edit->text() == index.data(Qt::EditRole).toString()) return;
  QStyledItemDelegate::setEditorData(editor, index);
}
