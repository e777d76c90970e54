#include "desktop_platform.h"

#include <QDesktopServices>
#include <QLocale>
#include <QMessageBox>

#include "app_titles.h"
#include "notice_settings.h"

namespace {
// Message texts are shown as they stand: a field text with markup in it is
// not to be rendered.
int RunBox(QMessageBox::Icon icon, const QString& title, const QString& text,
           QMessageBox::StandardButtons buttons, QWidget* owner,
           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
  QMessageBox box(icon, title, text, buttons, owner);
  box.setTextFormat(Qt::PlainText);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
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
                QMessageBox::Yes) == QMessageBox::Yes;
}

void TDesktopPlatform::ShowError(const QString& text) {
  RunBox(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok,
         nullptr);
}

void TDesktopPlatform::OpenUrl(const QUrl& url) {
  QDesktopServices::openUrl(url);
}

std::optional<std::string> TDesktopPlatform::FetchNoticeBody() {
  return IdHTTP1.Get();
}

QString TDesktopPlatform::DecimalSeparator() const {
  return QLocale::system().decimalPoint();
}
