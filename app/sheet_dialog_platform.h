#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>

class QPagedPaintDevice;
class QWidget;
struct TDxfChainList;

// What the pane sheet dialog needs of the desktop: a file name to save to or
// to open, a printer chosen in the print dialog, a drawing's chain chosen,
// the clipboard. The program uses TDesktopSheetPlatform; tests answer without
// any modal dialog.
class ISheetDialogPlatform {
 public:
  virtual ~ISheetDialogPlatform() = default;
  // A save-file dialog owned by parent, its buttons in Chinese, starting at
  // suggested; filter as QFileDialog takes it. Empty when cancelled.
  virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                               const QString& suggested) = 0;
  // The system print dialog owned by parent, titled title; the printer as the operator set
  // it up, its whole paper the paint area (a QPrinter set to full page), or
  // null when cancelled.
  virtual std::unique_ptr<QPagedPaintDevice> ChoosePrinter(QWidget* parent,
                                                           const QString& title) = 0;
  virtual void SetClipboardText(const QString& text) = 0;
  // Today's date as the papers print it, "2026-12-17": the system's local
  // date unless a platform answers otherwise.
  virtual std::string Today();
  // An open-file dialog owned by parent, its buttons in Chinese, for an
  // existing file; filter as QFileDialog takes it. Empty when cancelled.
  // Unless a platform answers them, the drawing's two requests are cancelled.
  virtual QString OpenFileName(QWidget* /*parent*/, const QString& /*title*/,
                               const QString& /*filter*/) {
    return {};
  }
  // The chooser of a drawing's chains owned by parent: the row of list taken,
  // none when cancelled.
  virtual std::optional<int> ChooseDxfChain(QWidget* /*parent*/, const TDxfChainList& /*list*/) {
    return std::nullopt;
  }
  // The folder of the furnace files the user's settings name; empty for none
  // (the chooser then offers the examples alone).
  virtual QString FurnaceFolder() { return {}; }
  // The furnace last chosen, as the settings keep it; and a new choice kept.
  virtual QString ChosenFurnace() { return {}; }
  virtual void KeepChosenFurnace(const QString& /*choice*/) {}
};

// QFileDialog, QPrintDialog, TDxfChainChooser and the application's clipboard.
class TDesktopSheetPlatform : public ISheetDialogPlatform {
 public:
  QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                       const QString& suggested) override;
  QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) override;
  std::optional<int> ChooseDxfChain(QWidget* parent, const TDxfChainList& list) override;
  // The settings' furnaces/folder, or by default the folder furnaces in the
  // user's application data (~/.local/share/bentcalc/furnaces, %APPDATA%).
  QString FurnaceFolder() override;
  // The settings' furnaces/chosen.
  QString ChosenFurnace() override;
  void KeepChosenFurnace(const QString& choice) override;
  std::unique_ptr<QPagedPaintDevice> ChoosePrinter(QWidget* parent, const QString& title) override;
  void SetClipboardText(const QString& text) override;
};
