#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "sheet/pane_sheet.h"
#include "sheet/profile_sheet.h"

class QLabel;
class QTableView;
class QTableWidget;

// The faces in the order the sheet dialog offers them, with their tooltips.
struct TSheetFaceChoice {
  TFace face;
  const char* english;
};
inline constexpr TSheetFaceChoice kSheetFaces[] = {{TFace::Concave, "concave (inner) face"},
                                                   {TFace::Mid, "mid-surface"},
                                                   {TFace::Convex, "convex (outer) face"}};

// The ordinate table's rows, each written when the view shows it: a table of
// the most stations the sheet allows is set in the time of a keystroke, where
// one item per cell took longer than a frame.
class TOrdinatesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TOrdinatesModel(QObject* parent = nullptr);

  // The stations from the chord's left end, their lengths in the given unit.
  void SetStations(std::vector<TStation> stations, TUnits units);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<TStation> stations_;
  TUnits units_ = TUnits::Mm;
};

// The sheet dialog's tables and the note under the ordinates; the dialog owns them.
struct TSheetTables {
  QTableWidget* faces;
  QTableWidget* plies;
  QTableView* ordinates;
  TOrdinatesModel* ordinatesModel;  // the ordinates' model
  QTableWidget* totals;
  QLabel* ordinatesNote;
};

// Fills the tables and the note with the sheet, its lengths in the given unit
// (inches with their 1/16-inch form beside).
void FillSheetTables(const TSheetTables& tables, const TPaneSheet& sheet, TUnits units);

// The tables as tab-separated text, each after its title line.
QString SheetTablesText(const TSheetTables& tables);

// Fills the same tables with a compound profile's sheet: the faces' girths,
// the plies' cuts, the chord, width and depth, the ordinates. The faces' and
// the plies' columns become the profile's; FillSheetTables puts the arc's
// back.
void FillProfileTables(const TSheetTables& tables, const TProfileSheet& sheet, TUnits units);

// The profile's segments, then the tables, as tab-separated text each after
// its title line.
QString ProfileTablesText(const TSheetTables& tables, const TProfileSheet& sheet, TUnits units);

// Empties the tables and the note.
void ClearSheetTables(const TSheetTables& tables);
