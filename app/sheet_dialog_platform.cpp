/*
 * Answers the sheet dialog's desktop requests with Qt: save and open names from Qt's own file
 * dialog with its labels set in Chinese, a chain from the chain chooser, a printer from the
 * printing helper, and text put on the application clipboard. The furnace folder and the furnace
 * last chosen are kept in a per-user INI settings file. Each settings call opens that file anew,
 * so a choice written by KeepChosenFurnace is what the next ChosenFurnace reads. Today, the base
 * class's default, gives the template's date for every platform that does not answer it otherwise.
 */
#include "app/sheet_dialog_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>

#include "app/dialog_texts.h"
#include "app/dxf_chain_chooser.h"
#include "app/printing.h"
#include "drawing/template_drawing.h"

namespace {

// Qt's own file dialog, so that its labels can be set in Chinese on every
// desktop; the chosen file, or empty when cancelled.
QString ChineseFileDialog(QWidget* parent, const QString& title, const QString& start,
                          const QString& filter, bool save) {
  const TChineseQtTexts chinese;
  QFileDialog dialog(parent, title, start, filter);
  // Label texts set below take effect only on Qt's widget dialog, so the native dialog is turned
  // off.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a name that does not exist yet; opening accepts only an existing file.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setLabelText(QFileDialog::LookIn,
                      save ? QStringLiteral("保存在：") : QStringLiteral("查找范围："));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
  dialog.setLabelText(QFileDialog::FileType,
                      save ? QStringLiteral("保存类型：") : QStringLiteral("文件类型："));
  dialog.setLabelText(QFileDialog::Accept, save ? QStringLiteral("保存") : QStringLiteral("打开"));
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
  // Cancelled and accepted-with-nothing-selected both give an empty string, which callers read as
  // cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

QString TDesktopSheetPlatform::SaveFileName(QWidget* parent, const QString& title,
                                            const QString& filter, const QString& suggested) {
  return ChineseFileDialog(parent, title, suggested, filter, true);
}

QString TDesktopSheetPlatform::OpenFileName(QWidget* parent, const QString& title,
                                            const QString& filter) {
  return ChineseFileDialog(parent, title, QString(), filter, false);
}

std::optional<int> TDesktopSheetPlatform::ChooseDxfChain(QWidget* parent,
                                                         const TDxfChainList& list) {
  TDxfChainChooser chooser(list, parent);
  // A chooser accepted without a row (Chosen below zero) counts as cancelled too.
  if (chooser.exec() != QDialog::Accepted || chooser.Chosen() < 0) return std::nullopt;
  return chooser.Chosen();
}

std::string ISheetDialogPlatform::Today() {
  return TemplateDate();
}

std::unique_ptr<QPagedPaintDevice> TDesktopSheetPlatform::ChoosePrinter(QWidget* parent,
                                                                        const QString& title) {
  const TChineseQtTexts chinese;
  // The leading :: calls the free function of the printing helper, not this member, which would
  // call itself.
  return ::ChoosePrinter(parent, title, "打印");
}

namespace {

QSettings UserSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("bentcalc"),
                   QStringLiteral("bentcalc"));
}

}  // namespace

QString TDesktopSheetPlatform::FurnaceFolder() {
  const QString folder = UserSettings().value(QStringLiteral("furnaces/folder")).toString();
  // An empty setting, whether missing or stored empty, falls back to the user's application data
  // folder.
  if (!folder.isEmpty()) return folder;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/bentcalc/furnaces");
}

QString TDesktopSheetPlatform::ChosenFurnace() {
  return UserSettings().value(QStringLiteral("furnaces/chosen")).toString();
}

void TDesktopSheetPlatform::KeepChosenFurnace(const QString& choice) {
  UserSettings().setValue(QStringLiteral("furnaces/chosen"), choice);
}

void TDesktopSheetPlatform::SetClipboardText(const QString& text) {
  QApplication::clipboard()->setText(text);
}
