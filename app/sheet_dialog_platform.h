#pragma once

#include <QString>
#include <memory>

class QPrinter;
class QWidget;

// What the pane sheet dialog needs of the desktop: a file name to save to, a
// printer chosen in the print dialog, the clipboard. The program uses
// TDesktopSheetPlatform; tests answer without any modal dialog.
class ISheetDialogPlatform {
 public:
  virtual ~ISheetDialogPlatform() = default;
  // A save-file dialog owned by parent, its buttons in Chinese, starting at
  // suggested; filter as QFileDialog takes it. Empty when cancelled.
  virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                               const QString& suggested) = 0;
  // The system print dialog owned by parent; the printer as the operator set
  // it up, or null when cancelled.
  virtual std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent) = 0;
  virtual void SetClipboardText(const QString& text) = 0;
};

// QFileDialog, QPrintDialog and the application's clipboard.
class TDesktopSheetPlatform : public ISheetDialogPlatform {
 public:
  QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                       const QString& suggested) override;
  std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent) override;
  void SetClipboardText(const QString& text) override;
};
