#include "app/sheet_dialog_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>

#include "app/dialog_texts.h"
#include "app/dxf_chain_chooser.h"
#include "app/printing.h"

QString TDesktopSheetPlatform::SaveFileName(QWidget* parent, const QString& title,
                                            const QString& filter, const QString& suggested) {
  // Qt's own dialog, so that its labels can be set in Chinese on every desktop.
  const TChineseQtTexts chinese;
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

QString TDesktopSheetPlatform::OpenFileName(QWidget* parent, const QString& title,
                                            const QString& filter) {
  const TChineseQtTexts chinese;
  QFileDialog dialog(parent, title, QString(), filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
  dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("打开"));
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

std::optional<int> TDesktopSheetPlatform::ChooseDxfChain(QWidget* parent,
                                                         const TDxfChainList& list) {
  TDxfChainChooser chooser(list, parent);
  if (chooser.exec() != QDialog::Accepted || chooser.Chosen() < 0) return std::nullopt;
  return chooser.Chosen();
}

std::unique_ptr<QPagedPaintDevice> TDesktopSheetPlatform::ChoosePrinter(QWidget* parent) {
  const TChineseQtTexts chinese;
  return ::ChoosePrinter(parent, QStringLiteral("打印样板"), "打印");
}

void TDesktopSheetPlatform::SetClipboardText(const QString& text) {
  QApplication::clipboard()->setText(text);
}
