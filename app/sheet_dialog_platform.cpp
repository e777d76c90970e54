#include "app/sheet_dialog_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTranslator>

#include "app/dxf_chain_chooser.h"

namespace {

// Qt's own texts in Chinese (Debian's qt6-translations-l10n; on Windows built
// into the program) while one of its dialogs is open, so that its every label
// and button is Chinese; the rest of the program keeps its texts as they are.
class TChineseQtTexts {
 public:
  TChineseQtTexts() {
    if (translator_.load(QStringLiteral("qtbase_zh_CN"), QStringLiteral(":/qt-translations")) ||
        translator_.load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      installed_ = QCoreApplication::installTranslator(&translator_);
  }
  ~TChineseQtTexts() {
    if (installed_) QCoreApplication::removeTranslator(&translator_);
  }
  TChineseQtTexts(const TChineseQtTexts&) = delete;
  TChineseQtTexts& operator=(const TChineseQtTexts&) = delete;

 private:
  QTranslator translator_;
  bool installed_ = false;
};

// The accept and reject buttons by their role, whether or not the translation
// is there.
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

std::unique_ptr<QPrinter> TDesktopSheetPlatform::ChoosePrinter(QWidget* parent) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  const TChineseQtTexts chinese;
  QPrintDialog dialog(printer.get(), parent);
  dialog.setWindowTitle(QStringLiteral("打印样板"));
  NameButtons(dialog, "打印");
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return printer;
}

void TDesktopSheetPlatform::SetClipboardText(const QString& text) {
  QApplication::clipboard()->setText(text);
}
