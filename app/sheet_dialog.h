#pragma once

#include <QDialog>
#include <optional>

#include "app/dxf_importer.h"
#include "app/input_length.h"
#include "app/profile_editor.h"
#include "calc/calculate.h"
#include "drawing/sheet_paper.h"
#include "drawing/template_drawing.h"
#include "drawing/template_file.h"
#include "sheet/pane_sheet.h"

// What F2 says when there is no solved curve to open the dialog on.
inline constexpr const char kCalculateFirst[] = "请先计算弯弧。";

class ISheetDialogPlatform;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class TFurnaceLine;
class TInspectionPanel;
class TOrdinatesModel;
struct TSheetTables;
class TSheetPreview;

// The widgets of the sheet dialog, made by it and owned by its layout.
struct TSheetDialogControls {
  // The inputs; a bad value sets the property "bad" on its field.
  QComboBox* faceBox;
  QLineEdit* buildUpEdit;
  QLineEdit* legsEdit;
  QLineEdit* paneHeightEdit;
  QLineEdit* countEdit;
  QComboBox* stationModeBox;  // 间距 step, 等分 divisions
  QLineEdit* stationEdit;
  QComboBox* ordinateFaceBox;  // the given face first, then the three faces
  QComboBox* unitsBox;
  QComboBox* paperBox;
  QLabel* statusLabel;
  // The tables.
  QTableWidget* facesTable;
  QTableWidget* pliesTable;
  QTableView* ordinatesTable;  // its rows written as they are shown
  QTableWidget* totalsTable;
  QLabel* ordinatesNote;
  // Shown while an input is refused: the tables and the preview are the last
  // good sheet's, greyed, and export, print and copy are off.
  QLabel* staleNote;
  TSheetPreview* preview;
  QPushButton* fitButton;
  QPushButton* trueSizeButton;
  QPushButton* pdfButton;
  QPushButton* svgButton;
  QPushButton* dxfButton;
  QPushButton* printButton;
  QPushButton* sheetPdfButton;    // 导出加工单…
  QPushButton* sheetPrintButton;  // 打印加工单…
  QPushButton* copyButton;
  QPushButton* closeButton;
  // 取消: shown while a drawing is read or fitted, or an ellipse fitted, off
  // the window's thread; stops waiting for it.
  QPushButton* cancelJobButton;
  // The compound profile or ellipse over the tables (its mode box among the
  // inputs), and the inspection in a tab beside the preview.
  TProfileEditor* profile;
  QTabWidget* previewTabs;
  TInspectionPanel* inspection;
  // The furnace chooser and its line under the tables.
  TFurnaceLine* furnace;
};

// 加工单与样板: the pane sheet of the window's last calculation, its inputs
// checked as they are typed, the tables, a preview of the 1:1 template, and
// the template exported, printed or the tables copied. Modeless; the platform
// stands for the file and print dialogs and the clipboard. Its default size
// fits a 1366 x 768 screen; long tables scroll inside it.
class TSheetDialog : public QDialog {
  Q_OBJECT
 public:
  TSheetDialog(ISheetDialogPlatform& platform, QWidget* parent);
  ~TSheetDialog() override;

  // The curve of a calculation that succeeded (the records in mm). The first
  // curve, and a curve whose thickness differs while the build-up still shows
  // the previous thickness, put the window's thickness in as the build-up.
  void SetCurve(const TCalcRecords& records);

  // The sheet the tables show: the last one the inputs gave; none before.
  const std::optional<TPaneSheet>& Sheet() const { return sheet_; }
  // Whether that sheet is what the inputs give now: false while one of them
  // is refused, and then nothing is exported, printed or copied.
  bool SheetCurrent() const { return current_; }
  // The tables as tab-separated text, each after its title line, as 复制表格
  // puts it on the clipboard.
  QString TablesText() const;
  // The program named in the template's title block.
  static std::string ProgramName();
  // The unit box's unit: of the inputs, the tables and the template.
  TUnits Units() const;

  // The dialog's widgets, for the tests and the window to read and drive.
  const TSheetDialogControls& Controls() const { return controls_; }
  // Whether a drawing opened with 打开 DXF… is being read or fitted.
  bool OpeningDxf() const { return importer_->Busy(); }

 private:
  void CreateControls();
  QWidget* CreateInputs();
  QWidget* LayOutInputs();
  QWidget* CreateTables();
  QWidget* CreatePreview();
  QLabel* CreateStatusLine();
  QLayout* CreateButtons();
  QWidget* CreatePreviewTabs(QWidget* previewColumn);
  void Connect();
  TSheetTables Tables() const;
  void Recompute();
  void ShowSheet();
  // The tables of the mode chosen: its last sheet, or none.
  void ShowMode();
  TCurveMode Mode() const;
  bool HasSheet() const;
  void ChangeUnits(TUnits from, TUnits to);
  void MarkBad(QWidget* field);
  void SetStatus(const QString& text, bool error);
  // The tables and the preview marked as the inputs' sheet or as the last
  // good one, the buttons that use it on or off.
  // Not current while fitting: the note says so, not that an input is refused.
  void SetCurrent(bool current, bool fitting = false);
  // The failure of a recomputation (refusing the sheet) or of an action, in
  // the status line; never throws, so that nothing leaves a handler.
  void Fail(const QString& text, bool recomputing) noexcept;
  bool Refused();
  // What the papers print besides the sheet: the date, the program, the
  // unit, and the pane's mark and order as the 检验 tab has them typed.
  TTemplateInfo PaperInfo() const;
  TTemplateDrawing Drawing() const;
  TSheetPaper Paper() const;
  void Export(TTemplateFormat format);
  void Print();
  void Copy();
  // 打开 DXF…: the file asked for and read off the window's thread; then,
  // for a drawing of several chains, the chain asked for; its fit; its
  // profile into the segments table.
  void OpenDxf();
  void DxfJobDone();
  void SetDxfBusy(bool busy);
  void CancelJob();
  void ShowCancel();
  // The opened drawing's chain under the template, while the rows are the
  // profile read from it.
  std::vector<std::vector<TPoint>> Underlay() const;
  // Runs the action of a button or field, with whatever it throws shown in
  // the status line (the last sheet kept but marked when recomputing):
  // nothing may escape into the event loop.
  template <class F>
  void Guarded(F&& action, bool recomputing = false) noexcept;

  ISheetDialogPlatform& platform_;
  TSheetDialogControls controls_{};
  std::optional<TCalcRecords> records_;
  std::optional<TPaneSheet> sheet_;
  bool current_ = false;
  bool shownStale_ = false;  // the tables and the preview marked as stale
  QString refusal_;          // the status line's message while the inputs are refused
  // Made before they are needed: no memory may be left when they are.
  const QString outOfMemory_;
  const QString unknownError_;
  TOrdinatesModel* ordinatesModel_ = nullptr;
  TDxfImporter* importer_;
  TTypedLengths typed_;             // the fields' lengths as typed, kept across unit switches
  std::optional<TDxfOutcome> dxf_;  // the drawing whose profile was opened last
  // The status line before a drawing was asked for, for a chooser cancelled.
  QString statusBefore_;
  bool errorBefore_ = false;
  QString thicknessText_;                   // the window's thickness as put in the build-up
  TUnits units_ = TUnits::Mm;               // of the texts in the inputs
  TCurveMode shownMode_ = TCurveMode::Arc;  // of the sheet the tables show
};
