#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/form_platform.h"
#include "calc/calculate.h"

class ISheetDialogPlatform;
class QLabel;
class QLineEdit;
class QPushButton;
class TAboutDialog;
class TImage;
class TKeyFilter;
class TPanel;
class TSheetDialog;

// The calculator's one window: the eight fields, the Calculate, Clear and
// Close buttons, the two link pictures and the notice line. It is the host of
// the Calculate command; its dialogs, links and notice fetch go through the
// platform it is given (the desktop's when none is).
class TForm1 : public QWidget, public ICalcHost {
  Q_OBJECT
 public:
  explicit TForm1(std::unique_ptr<IFormPlatform> platform = nullptr);
  ~TForm1() override;

  // The controls, in creation order on their parent; owned by the window.
  // They are made when the window is first shown (or a field is first asked
  // for through Field()), null until then.
  QLabel* Label7;
  QLabel* Label8;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  TImage* Image1;
  QLabel* Label11;
  TImage* Image2;
  QLabel* Label13;
  TPanel* Panel1;
  QLineEdit* hcedit;  // 弧长 arc length
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* bjedit;  // 半径 radius
  QLineEdit* ggedit;  // 拱高 arch height
  QLabel* Label10;
  QLineEdit* blhdedit;  // 玻璃厚度 glass thickness
  QLabel* Label12;
  QLabel* Label9;
  QLineEdit* xlledit;  // 下料量 cutting length
  QLineEdit* hdedit;   // 圆心角弧度 central angle, radians
  QLabel* Label6;
  QLabel* Label5;
  QLineEdit* jdedit;  // 圆心角角度 central angle, degrees
  QLineEdit* xcedit;  // 弦长 chord length
  TImage* Image3;

  // The field's control: hcedit for TField::Arc and so on (kFields).
  QLineEdit* Field(TField field) const;

  // Shown the first time, makes the controls once the window is mapped.
  void setVisible(bool visible) override;

  // Close: ends the application with exit code 0 once this handler returns.
  void Button3Click(QObject* sender);
  // Clear: empties every field but the thickness; focus and notice stay.
  void Button2Click(QObject* sender);
  // Calculate: runs the Calculate command; its errors go to the error display.
  // A click while the command runs (from code; the window takes no input then)
  // is ignored.
  void Button1Click(QObject* sender);
  // The support chat link.
  void Image1Click(QObject* sender);
  // The web site link.
  void Image2Click(QObject* sender);

  // 加工单与样板 (F2, the window's context menu): opens or raises the dialog
  // on the last calculation that succeeded; with none, or a geometric field
  // edited since, only says "请先计算弯弧。". Never throws.
  void OpenSheetDialog();
  // The dialog's file, print and clipboard side, set before it first opens
  // (the desktop's when none is); the dialog while it is open, else null.
  void SetSheetDialogPlatform(std::unique_ptr<ISheetDialogPlatform> platform);
  TSheetDialog* SheetDialog() const;

  // 关于 bentcalc (F1): opens or raises the About dialog. Never throws.
  void OpenAboutDialog();
  // The About dialog while it is open, else null.
  TAboutDialog* AboutDialog() const;

  // ICalcHost
  std::string FieldText(TField field) const override;
  void SetFieldText(TField field, const std::string& text) override;
  std::string DecimalSeparator() const override;
  // Waits for the fetch with the window repainting but taking no input.
  void FetchNotice() override;
  void PerformClear() override;
  void ShowInformation(const std::string& text, const std::string& title) override;
  bool AskYesNo(const std::string& text, const std::string& title) override;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The controls, their tab order and events, the focus on Calculate; once.
  void CreateControls();
  void BindEvents();
  // The key filter of every field: a character outside backspace, space, point
  // and digits is refused with "请输入数字" and set to 0 (dropped).
  void FilterFieldKey(char32_t& key);
  // Moves the window by the least amount that shows all of its frame on its
  // screen's available area; a window that fits stays where it is.
  void KeepOnScreen();
  // F2 and the free area's context menu.
  void ConnectSheetDialog();
  // F1: a key, so that no control of the window moves.
  void ConnectAboutDialog();

  std::unique_ptr<IFormPlatform> platform_;
  std::array<QLineEdit*, kFieldCount> fields_{};  // indexed by TField
  bool controlsMade_ = false;
  TKeyFilter* keyFilter_ = nullptr;
  QString decimalSeparator_;
  bool calculating_ = false;
  bool placed_ = false;
  // The pane sheet dialog's curve: the last calculation that succeeded, and
  // whether a geometric field has been edited since.
  std::optional<TCalcRecords> solved_;
  bool solvedStale_ = false;
  std::unique_ptr<ISheetDialogPlatform> sheetPlatform_;
  QPointer<TSheetDialog> sheetDialog_;
  QPointer<TAboutDialog> aboutDialog_;
};
