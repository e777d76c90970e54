// Qt's print dialog (app/printing.h): the module's one entry where Qt is
// shared, ChoosePrinter itself where it is linked in.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>

#include "app/printing.h"

namespace {

// The accept and reject buttons by their role, whether or not Qt's
// translation is there.
void NameButtons(QWidget& dialog, const char* accept) {
  for (auto* box : dialog.findChildren<QDialogButtonBox*>()) {
    for (QAbstractButton* button : box->buttons()) {
      switch (box->buttonRole(button)) {
        case QDialogButtonBox::AcceptRole:
          button->setText(QString::fromUtf8(accept));
          break;
        case QDialogButtonBox::RejectRole:
          button->setText(QStringLiteral("取消"));
          break;
        default:
          break;
      }
    }
  }
}

std::unique_ptr<QPagedPaintDevice> ChoosePrinterDialog(QWidget* parent, const QString& title,
                                                       const char* accept) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get(), parent);
  dialog.setWindowTitle(title);
  NameButtons(dialog, accept);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  printer->setFullPage(true);
  return printer;
}

}  // namespace

#ifdef BENTCALC_PRINTING_MODULE
extern "C" Q_DECL_EXPORT std::unique_ptr<QPagedPaintDevice> bentcalc_choose_printer(
    QWidget* parent, const QString& title, const char* accept) {
  return ChoosePrinterDialog(parent, title, accept);
}
#else
std::unique_ptr<QPagedPaintDevice> ChoosePrinter(QWidget* parent, const QString& title,
                                                 const char* accept) {
  return ChoosePrinterDialog(parent, title, accept);
}
#endif
