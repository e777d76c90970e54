#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <string>

class QWidget;

// What the main window needs of the desktop: its message boxes, the shell's
// open operation, the notice page and the regional decimal separator. The
// program uses TDesktopPlatform; tests record the calls instead.
class IFormPlatform {
 public:
  virtual ~IFormPlatform() = default;
  // A modal box owned by the main window: information icon, one OK button.
  virtual void ShowInformation(const QString& text, const QString& title) = 0;
  // The application's modal question: Yes and No, Yes the default, no icon.
  // Returns true for Yes.
  virtual bool AskYesNo(const QString& text, const QString& title) = 0;
  // The application's default error display: the application title as its
  // title, the stop icon, one OK button, the text as given.
  virtual void ShowError(const QString& text) = 0;
  // Hands the target to the desktop's open operation; the result is not used.
  virtual void OpenUrl(const QUrl& url) = 0;
  // One GET of the notice page: the body, or nothing on any failure. Called on
  // a worker thread while the window waits, one call at a time: it must touch
  // no widget.
  virtual std::optional<std::string> FetchNoticeBody() = 0;
  // Qt's own About box (QMessageBox::aboutQt), modal on `owner`.
  virtual void ShowAboutQt(QWidget* owner) = 0;
  // The decimal separator of the user's regional settings.
  virtual QString DecimalSeparator() const = 0;
};
