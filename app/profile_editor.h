#pragma once

#include <QGroupBox>
#include <optional>
#include <string>

#include "app/input_length.h"
#include "calc/errors.h"
#include "sheet/pane_sheet.h"
#include "sheet/profile_sheet.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
class TEllipseFitter;

// The curve the sheet dialog works on: the window's arc, a compound profile
// of segments, or an elliptical arch.
enum class TCurveMode { Arc, Profile, Ellipse };

// The most rows the segments table takes: more than a bent pane's profile
// has, and room for the longest chain of an elliptical arch.
inline constexpr int kMaxTableSegments = 50;
// The most characters of a cell, a field, and the profile's text.
inline constexpr int kMaxEntryLength = 32;
inline constexpr int kMaxProfileTextLength = kMaxTableSegments * 2 * kMaxEntryLength;

// A table cell refused by the editor carries true under this role.
inline constexpr int kBadCellRole = Qt::UserRole + 1;

// The columns of the segments table.
enum TSegmentColumn { kKindColumn, kValueColumn, kAngleColumn, kDirectionColumn, kLengthColumn };

// An entry of the editor that gives no sheet, worded for the dialog's status
// line with the row and the field it names: "第 3 段 半径：'0' is not a
// radius above 0". Thickness(): the build-up is too thick for an arc.
class EProfileEntry : public Exception {
 public:
  explicit EProfileEntry(std::string message, bool thickness = false)
      : Exception(std::move(message)), thickness_(thickness) {}
  bool Thickness() const noexcept { return thickness_; }

 private:
  bool thickness_;
};

// The editor's widgets, for the dialog to lay out and the tests to drive.
struct TProfileEditorControls {
  QComboBox* modeBox;  // 单弧, 组合截面, 椭圆拱; laid out among the dialog's inputs
  QStackedWidget* pages;
  // A row a segment: kind and direction are combo boxes, the value (a line's
  // length or an arc's radius) and the angle cells are typed, the length is
  // the segment's on the given face.
  QTableWidget* segmentsTable;
  QPushButton* addLineButton;
  QPushButton* addArcButton;
  QPushButton* removeButton;
  QLineEdit* profileEdit;  // the rows as text, "L50 A700/90 A-700/90"; read on Enter
  QPushButton* readButton;
  QPushButton* openDxfButton;  // 打开 DXF…: the dialog reads a drawing into the rows
  QLineEdit* spanEdit;
  QLineEdit* riseEdit;
  QLineEdit* toleranceEdit;
  QLabel* fitLabel;
  QTableWidget* arcsTable;  // the fitted chain, read only
};

// 截面: the compound profile or the elliptical arch of the sheet dialog, in
// the dialog's unit, read into the given face's profile in mm and computed
// with the dialog's options. The ellipse is fitted off the window's thread,
// a moment after the last keystroke.
class TProfileEditor : public QGroupBox {
  Q_OBJECT
 public:
  explicit TProfileEditor(QWidget* parent = nullptr);
  ~TProfileEditor() override;

  TCurveMode Mode() const;
  const TProfileEditorControls& Controls() const { return controls_; }

  // Starts an empty table with the window's arc (radius and degrees of the
  // given face, in mm) and empty ellipse fields with its chord and height.
  void Seed(double radius, double degrees, double chord, double height, TUnits units);

  // Fills the table with the segments of a profile's text, as typed. Throws
  // EProfileEntry naming the text's bad segment, or when it has more than
  // kMaxTableSegments; the table is then left as it was.
  void SetProfileText(const QString& text, TUnits units);
  // Fills the table with a profile's segments (mm), written in units to the
  // fields' precision (0.1 µm, 1e-5 in, a millionth of a degree). Throws
  // EProfileEntry when it has more than kMaxTableSegments.
  void SetProfile(const TProfile& profile, TUnits units);

  // Computes the sheet of the rows or the ellipse with the dialog's options;
  // false while the ellipse is being fitted. Marks the bad cell or field and
  // throws EProfileEntry for an entry that gives no sheet; ESheetInput as
  // ComputeProfileSheet throws it.
  bool Compute(const TSheetOptions& options, TUnits units);
  // The last sheet Compute gave, in its mode; none before.
  const std::optional<TProfileSheet>& Sheet() const;
  // The rows' profile (mm, without the legs) and the leg before it, of the
  // last compound profile's sheet.
  const TProfile& SheetRows() const { return profileRows_; }
  long double SheetLeadingLeg() const { return profileLead_; }
  // Whether an ellipse's fit is running or waiting for the typing to stop.
  bool Fitting() const;
  // Stops waiting for the running fit; its fields then read as cancelled
  // until they change.
  void CancelFit();
  void ClearMarks();
  // Rewrites the typed lengths from one unit to the other.
  void ChangeUnits(TUnits from, TUnits to);

 signals:
  // The mode, a row or a field changed, or a fit ended: compute again.
  void Changed();
  // A line for the dialog's status, as an error or not.
  void Message(const QString& text, bool error);

 private:
  void CreateSegmentsPage();
  void CreateEllipsePage();
  void AddRow(int at, TSegmentKind kind, const QString& value, const QString& angle, bool reverse);
  void InsertRow(TSegmentKind kind);
  void RemoveRow();
  int RowOf(const QWidget* cellWidget) const;
  void UpdateRow(int row);
  void RowsChanged();
  QString RowsText() const;
  void ReadProfileEdit();
  TSegment ReadRow(int row, TUnits units);
  bool ComputeEllipse(const TSheetOptions& options, TUnits units);
  void ShowArcs(const TProfile& chain, TUnits units);
  void MarkCell(int row, int column);
  void MarkField(QLineEdit* field);

  TProfileEditorControls controls_{};
  TEllipseFitter* fitter_;
  QTimer* typing_;  // the pause after an ellipse field's last keystroke
  std::optional<TProfileSheet> profileSheet_;
  TProfile profileRows_;
  long double profileLead_ = 0;
  std::optional<TProfileSheet> ellipseSheet_;
  TUnits units_ = TUnits::Mm;  // of the typed lengths, as the dialog last said
  TTypedLengths typed_;        // the rows' and fields' lengths as typed
  bool filling_ = false;       // rows written by the editor, not typed
};
