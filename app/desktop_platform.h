#pragma once

#include "app/form_platform.h"
#include "notice/notice_client.h"

class QWidget;

// The real desktop: QMessageBox, the desktop shell, the notice page's HTTP
// client and the system locale. Owned by the main window it serves.
class TDesktopPlatform : public IFormPlatform {
 public:
  explicit TDesktopPlatform(QWidget* mainWindow);

  void ShowInformation(const QString& text, const QString& title) override;
  bool AskYesNo(const QString& text, const QString& title) override;
  void ShowError(const QString& text) override;
  void OpenUrl(const QUrl& url) override;
  void ShowAboutQt(QWidget* owner) override;
  std::optional<std::string> FetchNoticeBody() override;
  QString DecimalSeparator() const override;

 private:
  QWidget* mainWindow_;
  // The notice page's client: keeps its connection and cookies for the run.
  notice::TNoticeClient IdHTTP1;
};
