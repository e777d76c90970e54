#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/input_length.h"
#include "inspect/inspection_record.h"
#include "inspect/tolerances.h"
#include "sheet/pane_sheet.h"
#include "sheet/profile_sheet.h"

class ISheetDialogPlatform;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

// The columns of the stations table: the ordinate table's station, its
// distance from the chord's midpoint and design height, then the measured
// height the inspector types and its deviation.
enum TStationColumn {
  kStationColumn,
  kFromMidColumn,
  kDesignColumn,
  kMeasuredColumn,
  kDeviationColumn
};

// A measured height the panel cannot read carries true under this role.
inline constexpr int kBadHeightRole = Qt::UserRole + 2;

// A height typed at a station that the table no longer has: the station's
// distance from the chord's midpoint in mm, and the text.
struct TAsideHeight {
  double fromMid = 0;
  QString text;
};

// The stations with what was measured there, each row written when the view
// shows it (a sheet has up to 10001 stations, and the table follows every
// keystroke). The measured column is typed; each text stays at its station's
// distance along the chord: when the stations change, a text goes to the
// station at the same place, and one whose place has no station is kept
// aside (Aside()) until a station is there again.
class TInspectionStationsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TInspectionStationsModel(QObject* parent = nullptr);

  void SetStations(std::vector<TStation> stations, TUnits units);
  // The typed heights of the stations shown, a text a station.
  std::vector<QString> Measured() const;
  void SetMeasured(const std::vector<QString>& texts);
  // The heights typed at places the stations shown do not have, from the
  // left; and every typed text, shown or kept aside, rewritten by convert.
  std::vector<TAsideHeight> Aside() const;
  void ConvertTyped(const std::function<QString(const QString&)>& convert);
  void ClearAside();
  // Every station's deviation in mm, none where there is none; the row whose
  // height cannot be read, or -1.
  void SetResult(std::vector<std::optional<double>> deviations, int badRow);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // A measured height was typed.
  void MeasuredChanged();

 private:
  // The typed text at a station's distance from the midpoint, if any.
  std::map<double, QString>::iterator TypedAt(double fromMid);
  std::map<double, QString>::const_iterator TypedAt(double fromMid) const;

  std::vector<TStation> stations_;
  std::map<double, QString> typed_;  // by the distance from the chord's midpoint, in mm
  double tolerance_ = 1e-9;          // how close a place counts as the same station
  std::vector<std::optional<double>> deviations_;
  int badRow_ = -1;
  TUnits units_ = TUnits::Mm;
};

// The panel's widgets, for the tests to read and drive.
struct TInspectionControls {
  QLineEdit* idEdit;
  QLineEdit* orderEdit;
  QLineEdit* inspectorEdit;
  std::array<QLineEdit*, kToleranceCount> toleranceEdits;  // indexed by TToleranceName
  QLineEdit* tapeChordEdit;
  QLineEdit* tapeHeightEdit;
  QLineEdit* tapeGirthEdit;
  QTableView* stationsTable;
  TInspectionStationsModel* stationsModel;
  QLabel* fitLabel;
  QTableWidget* checksTable;  // 检验项, 实测, 设计, 偏差, 公差, 结果
  QLabel* verdictLabel;
  QLabel* messageLabel;
  QPushButton* pdfButton;
  QPushButton* printButton;
  QPushButton* clearAsideButton;  // drops the heights kept aside
};

// 检验: the inspection of a bent pane against the sheet's ordinate face, one
// arc or a compound profile. The inspector types the heights measured at the
// ordinate table's stations (Enter goes to the next station, as in a
// spreadsheet), and a tape's chord, height, girth; the deviation of every
// station, the coverage, the checks against the tolerances (the built-in
// defaults to start with) and the verdict follow each keystroke. The inspection sheet (A4, in mm)
// is exported as PDF or printed through the dialog's platform. Lengths typed and shown in the
// dialog's unit.
class TInspectionPanel : public QWidget {
  Q_OBJECT
 public:
  TInspectionPanel(ISheetDialogPlatform& platform, std::string program, QWidget* parent = nullptr);

  // The sheet whose ordinate face is measured, or none (no sheet yet): the
  // panel then says why and inspects nothing. The heights typed so far stay
  // at their stations' places.
  void SetSheet(const TPaneSheet* sheet, TUnits units);
  void SetProfileSheet(const TProfileSheet& sheet, TUnits units);
  // Rewrites the typed lengths from one unit to the other.
  void ChangeUnits(TUnits from, TUnits to);

  // The inspection of what is typed; none while nothing can be checked or an
  // entry cannot be read.
  const std::optional<TInspectionRecord>& Record() const { return record_; }
  const TInspectionControls& Controls() const { return controls_; }

 private:
  QWidget* CreateFields();
  void Reinspect();
  void ShowResult();
  void ClearResult(const QString& why, bool error);
  void Export();
  void Print();
  template <class F>
  void Guarded(F&& action);

  // The sheet shown, whose ordinate face is measured.
  struct TPanelDesign {
    std::optional<TPaneSheet> arc;
    std::optional<TProfileSheet> profile;
    QString noStations;  // why there are no stations, when there are none
    const std::vector<TStation>& Stations() const {
      return arc ? arc->stations : profile->stations;
    }
  };
  void SetDesign(std::optional<TPanelDesign> design, TUnits units);
  QString AsideNote() const;

  ISheetDialogPlatform& platform_;
  std::string program_;
  TInspectionControls controls_{};
  std::optional<TPanelDesign> design_;
  TUnits units_ = TUnits::Mm;
  TTypedLengths typed_;  // the lengths as typed, kept across unit switches
  std::optional<TInspectionRecord> record_;
  int badRow_ = -1;  // the station whose height cannot be read
};
