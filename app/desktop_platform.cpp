#include "app/desktop_platform.h"

#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include "app/app_titles.h"
#include "app/shell_open.h"
#include "notice/notice_settings.h"

namespace {

// The boxes' buttons speak the window's language, whatever the system's; Alt
// with the letter in brackets presses Yes or No.
void SetButtonTexts(QMessageBox& box) {
  struct TButtonText {
    QMessageBox::StandardButton button;
    const char* text;
  };
  for (const TButtonText& b :
       {TButtonText{QMessageBox::Ok, "确定"}, TButtonText{QMessageBox::Yes, "是(&Y)"},
        TButtonText{QMessageBox::No, "否(&N)"}})
    if (QAbstractButton* button = box.button(b.button)) button->setText(QString::fromUtf8(b.text));
}

// Message texts are shown as they stand: a field text with markup in it is
// not to be rendered. Escape chooses `escapeButton` (the only button when
// there is one).
int RunBox(QMessageBox::Icon icon, const QString& title, const QString& text,
           QMessageBox::StandardButtons buttons, QWidget* owner,
           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
           QMessageBox::StandardButton escapeButton = QMessageBox::NoButton) {
  QMessageBox box(icon, title, text, buttons, owner);
  box.setTextFormat(Qt::PlainText);
  SetButtonTexts(box);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  if (escapeButton != QMessageBox::NoButton) box.setEscapeButton(escapeButton);
  return box.exec();
}

}  // namespace

TDesktopPlatform::TDesktopPlatform(QWidget* mainWindow)
    : mainWindow_(mainWindow), IdHTTP1(notice::kNoticeUrl) {}

void TDesktopPlatform::ShowInformation(const QString& text, const QString& title) {
  RunBox(QMessageBox::Information, title, text, QMessageBox::Ok, mainWindow_);
}

bool TDesktopPlatform::AskYesNo(const QString& text, const QString& title) {
  return RunBox(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, nullptr,
                QMessageBox::Yes, QMessageBox::No) == QMessageBox::Yes;
}

void TDesktopPlatform::ShowError(const QString& text) {
  RunBox(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok,
         nullptr);
}

void TDesktopPlatform::OpenUrl(const QUrl& url) {
  OpenInShell(url);
}

void TDesktopPlatform::ShowAboutQt(QWidget* owner) {
  QMessageBox::aboutQt(owner);
}

std::optional<std::string> TDesktopPlatform::FetchNoticeBody() {
  return IdHTTP1.Get();
}

QString TDesktopPlatform::DecimalSeparator() const {
  return QLocale::system().decimalPoint();
}
