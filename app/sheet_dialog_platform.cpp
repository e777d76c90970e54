#include "sheet_dialog_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// Qt's own dialogs come with English buttons unless a translation is loaded;
// the window loads none, so their buttons are named here.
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

}  // namespace

QString TDesktopSheetPlatform::SaveFileName(QWidget* parent, const QString& title,
                                            const QString& filter, const QString& suggested) {
  // Qt's own dialog, so that its labels can be set in Chinese on every desktop.
  QFileDialog dialog(parent, title, suggested, filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("保存在："));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
  dialog.setLabelText(QFileDialog::FileType, QStringLiteral("保存类型："));
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

std::unique_ptr<QPrinter> TDesktopSheetPlatform::ChoosePrinter(QWidget* parent) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get(), parent);
  dialog.setWindowTitle(QStringLiteral("打印样板"));
  NameButtons(dialog, "打印");
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return printer;
}

void TDesktopSheetPlatform::SetClipboardText(const QString& text) {
  QApplication::clipboard()->setText(text);
}
