#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "calculate.h"
#include "form_platform.h"

class ISheetDialogPlatform;
class QLabel;
class QLineEdit;
class QPushButton;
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
  QLineEdit* hcedit;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* bjedit;
  QLineEdit* ggedit;
  QLabel* Label10;
  QLineEdit* blhdedit;
  QLabel* Label12;
  QLabel* Label9;
  QLineEdit* xlledit;
  QLineEdit* hdedit;
  QLabel* Label6;
  QLabel* Label5;
  QLineEdit* jdedit;
  QLineEdit* xcedit;
  TImage* Image3;

  // Key filter of each field: a character outside backspace, space, point and
  // digits is refused with "请输入数字" and set to 0 (dropped).
  void hceditKeyPress(QObject* Sender, char32_t& Key);
  void xceditKeyPress(QObject* Sender, char32_t& Key);
  void bjeditKeyPress(QObject* Sender, char32_t& Key);
  void ggeditKeyPress(QObject* Sender, char32_t& Key);
  void jdeditKeyPress(QObject* Sender, char32_t& Key);
  void hdeditKeyPress(QObject* Sender, char32_t& Key);
  void xlleditKeyPress(QObject* Sender, char32_t& Key);
  void blhdeditKeyPress(QObject* Sender, char32_t& Key);
  // Close: ends the application with exit code 0 once this handler returns.
  void Button3Click(QObject* Sender);
  // Clear: empties every field but the thickness; focus and notice stay.
  void Button2Click(QObject* Sender);
  // Calculate: runs the Calculate command; its errors go to the error display.
  void Button1Click(QObject* Sender);
  // The fields' change handlers do nothing.
  void hceditChange(QObject* Sender);
  void xceditChange(QObject* Sender);
  void bjeditChange(QObject* Sender);
  void ggeditChange(QObject* Sender);
  void jdeditChange(QObject* Sender);
  void hdeditChange(QObject* Sender);
  void xlleditChange(QObject* Sender);
  // The support chat link.
  void Image1Click(QObject* Sender);
  // Does nothing.
  void FormCreate(QObject* Sender);
  // The web site link.
  void Image2Click(QObject* Sender);

  // 加工单与样板 (F2, the window's context menu): opens or raises the dialog
  // on the last calculation that succeeded; with none, or a geometric field
  // edited since, only says "请先计算弯弧。". Never throws.
  void OpenSheetDialog();
  // The dialog's file, print and clipboard side, set before it first opens
  // (the desktop's when none is); the dialog while it is open, else null.
  void SetSheetDialogPlatform(std::unique_ptr<ISheetDialogPlatform> platform);
  TSheetDialog* SheetDialog() const;

  // ICalcHost
  std::string FieldText(TEditField field) const override;
  void SetFieldText(TEditField field, const std::string& text) override;
  std::string DecimalSeparator() const override;
  void FetchNotice() override;
  void PerformClear() override;
  void ShowInformation(const std::string& text, const std::string& title) override;
  bool AskYesNo(const std::string& text, const std::string& title) override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void CreateControls();
  void BindEvents();
  QLineEdit* Field(TEditField field) const;
  void FilterFieldKey(char32_t& Key);
  void ConnectSheetDialog();

  std::unique_ptr<IFormPlatform> platform_;
  TKeyFilter* keyFilter_ = nullptr;
  QString decimalSeparator_;
  // The pane sheet dialog's curve: the last calculation that succeeded, and
  // whether a geometric field has been edited since.
  std::optional<TCalcRecords> solved_;
  bool solvedStale_ = false;
  std::unique_ptr<ISheetDialogPlatform> sheetPlatform_;
  QPointer<TSheetDialog> sheetDialog_;
};
