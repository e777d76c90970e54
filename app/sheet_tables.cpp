/*
 * Fills the dialog's faces, plies and totals tables and the ordinates model from either an arc
 * pane sheet or a compound profile sheet, and turns the tables into the tab-separated text the
 * clipboard gets. The profile fill replaces the faces and plies headers with its own, first saving
 * the dialog's headers as a property on each table; the arc fill puts them back, so switching
 * modes back and forth keeps the right columns. Tables are fixed to the height of their rows up to
 * a limit, past which they scroll. The ordinates model formats its cells only when the view asks
 * for them. ClearSheetTables empties every table and the model.
 */
#include "app/sheet_tables.h"

#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/input_length.h"
#include "app/widget_kit.h"
#include "profile/profile_text.h"
#include "sheet/sheet_text.h"

namespace {

// The plies a build-up shows before its table scrolls: a five-ply laminate.
constexpr int kPliesShown = 5;

// Words to the left, numbers to the right.
Qt::Alignment CellAlignment(const QString& text) {
  // An empty text gives a null character, which is not a digit, so it aligns left; "12.5" and "-3"
  // align right, "玻璃" left.
  const QChar first = text.isEmpty() ? QChar() : text.front();
  const bool number = first.isDigit() || first == '-';
  return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// setItem deletes any item already in that cell, so a row is rewritten whole; columns past the
// vector's size keep what they held.
void SetRow(QTableWidget* table, int row, const std::vector<QString>& cells) {
  for (int col = 0; col < static_cast<int>(cells.size()); ++col) {
    const QString& text = cells[static_cast<std::size_t>(col)];
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(CellAlignment(text));
    table->setItem(row, col, item);
  }
}

// A table's height fixed to its rows, so that the column of tables does not
// scroll for a few rows; past maxShown rows the table scrolls instead of
// growing the dialog.
void FitRows(QTableWidget* table, int rows, int maxShown) {
  // The row count is set first, so rows left over from a longer sheet are dropped.
  table->setRowCount(rows);
  const int shown = std::min(rows, maxShown);
  table->setVerticalScrollBarPolicy(rows > shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // Header height plus the shown rows plus both frame edges plus a few pixels of slack; e.g. 8
  // plies with maxShown 5 gives five rows of height and an always-on scroll bar, while zero rows
  // gives the header alone.
  const int height = table->horizontalHeader()->sizeHint().height() +
                     shown * table->verticalHeader()->defaultSectionSize() +
                     2 * table->frameWidth() + 4;
  table->setFixedHeight(height);
}

// Reads through the model, so QTableWidget tables and the ordinates view are written the same way:
// the title, the headers, then one line per row, with the display text of each cell.
QString TableText(const QString& title, const QTableView* table) {
  const QAbstractItemModel* model = table->model();
  QString text = title + '\n';
  QStringList cells;
  for (int col = 0; col < model->columnCount(); ++col)
    cells << model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
  text += cells.join('\t') + '\n';
  for (int row = 0; row < model->rowCount(); ++row) {
    cells.clear();
    for (int col = 0; col < model->columnCount(); ++col)
      cells << model->index(row, col).data().toString();
    text += cells.join('\t') + '\n';
  }
  return text;
}

// The dialog's own columns of a table, kept on it the first time the
// profile's replace them.
constexpr char kArcColumns[] = "arcColumns";

struct TCaption {
  const char* chinese;
  const char* english;
};

// The headers as a flat list, each column's text followed by its tooltip; a column without a
// header item gives two empty strings, so the list is always twice the column count.
QStringList Columns(const QTableWidget* table) {
  QStringList columns;
  for (int col = 0; col < table->columnCount(); ++col) {
    const QTableWidgetItem* item = table->horizontalHeaderItem(col);
    columns << (item != nullptr ? item->text() : QString())
            << (item != nullptr ? item->toolTip() : QString());
  }
  return columns;
}

void SetColumns(QTableWidget* table, const QStringList& columns) {
  // Equal headers are left as they are, so a recompute of the same mode does not rebuild header
  // items.
  if (Columns(table) == columns) return;
  table->setColumnCount(static_cast<int>(columns.size() / 2));
  // Taken in pairs; an odd trailing entry is ignored.
  for (qsizetype i = 0; i + 1 < columns.size(); i += 2) {
    auto* item = new QTableWidgetItem(columns[i]);
    item->setToolTip(columns[i + 1]);
    table->setHorizontalHeaderItem(static_cast<int>(i / 2), item);
  }
}

void SetProfileColumns(QTableWidget* table, std::initializer_list<TCaption> captions) {
  // The dialog's headers are saved only on the first profile fill; later fills keep that first
  // copy, so restoring always brings back the headers the table had then.
  if (!table->property(kArcColumns).isValid()) table->setProperty(kArcColumns, Columns(table));
  QStringList columns;
  for (const TCaption& c : captions) columns << U(c.chinese) << U(c.english);
  SetColumns(table, columns);
}

void SetArcColumns(QTableWidget* table) {
  const QVariant columns = table->property(kArcColumns);
  // Before any profile fill there is no saved property, and the headers are left untouched.
  if (columns.isValid()) SetColumns(table, columns.toStringList());
}

// A length in the sheet's unit: in inches with the 1/16-inch form beside the
// decimals.
QString LengthCell(double mm, TUnits units) {
  // Inches get the 1/16-inch form beside the decimals; any other unit is written plain.
  const TLengthForm form = units == TUnits::In ? TLengthForm::WithSixteenths : TLengthForm::Plain;
  return Q(LengthText(mm, units, form));
}

QString OptionalCell(const std::optional<double>& value, int decimals) {
  return Q(DecimalTextOrNone(value, decimals));
}

QString UnitCaption(TUnits units) {
  return Q(std::string(UnitsName(units)));
}

using TTotal = std::pair<QString, QString>;

// The totals, two items a row: on the left the geometry (the sheet's own first
// item, the thickness, its own third, the width and the depth), on the right
// the area, weight and count of one pane and of them all.
template <class TSheet>
void FillTotals(QTableWidget* table, const TSheet& sheet, TUnits units, const TTotal& first,
                const TTotal& third) {
  const QString unit = UnitCaption(units);
  const std::vector<TTotal> totals = {
      first,
      {U("总厚度 (") + unit + ')', LengthCell(sheet.thickness, units)},
      third,
      {U("总宽 (") + unit + ')', LengthCell(sheet.width, units)},
      {U("深度 (") + unit + ')', LengthCell(sheet.depth, units)},
      {U("每片玻璃面积 m²"), OptionalCell(sheet.areaM2, 4)},
      {U("每片重量 kg"), OptionalCell(sheet.weightKg, 3)},
      {U("数量"), QString::number(sheet.count)},
      {U("合计玻璃面积 m²"), OptionalCell(sheet.totalAreaM2, 4)},
      {U("合计重量 kg"), OptionalCell(sheet.totalWeightKg, 3)},
  };
  // Ten totals give (10 + 1) / 2 = 5 rows: row i holds item i on the left and item i + 5 on the
  // right, so row 0 pairs the sheet's first item with 每片玻璃面积. An odd count leaves the last right
  // pair empty. maxShown equals rows, so this table never scrolls.
  const std::size_t rows = (totals.size() + 1) / 2;
  FitRows(table, static_cast<int>(rows), static_cast<int>(rows));
  for (std::size_t i = 0; i < rows; ++i) {
    const TTotal& right = i + rows < totals.size() ? totals[i + rows] : TTotal{};
    SetRow(table, static_cast<int>(i),
           {totals[i].first, totals[i].second, right.first, right.second});
  }
}

constexpr TColumnCaption kOrdinateColumns[] = {{"点", "station"},
                                               {"距左端", "from the chord's left end"},
                                               {"距中点", "from the chord's midpoint"},
                                               {"矢高", "ordinate above the chord"}};

}  // namespace

TOrdinatesModel::TOrdinatesModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset makes attached views ask again for every row; the stations are stored, and their texts
// are made only when a cell is painted.
void TOrdinatesModel::SetStations(std::vector<TStation> stations, TUnits units) {
  beginResetModel();
  stations_ = std::move(stations);
  units_ = units;
  endResetModel();
}

// A flat table: any valid parent has no children.
int TOrdinatesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(stations_.size());
}

int TOrdinatesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::size(kOrdinateColumns));
}

QVariant TOrdinatesModel::data(const QModelIndex& index, int role) const {
  // An index past the stations, for instance one held over a reset, gives an empty cell.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  const TStation& st = stations_[static_cast<std::size_t>(index.row())];
  // Asked for while the view paints: nothing may leave it for the event loop.
  try {
    switch (index.column()) {
      case 0:
        // The station number is its 1-based row, not a stored value.
        return QString::number(index.row() + 1);
      case 1:
        return LengthCell(st.fromEnd, units_);
      case 2:
        return LengthCell(st.fromMid, units_);
      case 3:
        return LengthCell(st.y, units_);
      default:
        return {};
    }
  } catch (...) {
    return {};  // the cell left empty (no memory for its text)
  }
}

QVariant TOrdinatesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers and sections outside the four columns fall back to the base class.
  if (orientation != Qt::Horizontal || section < 0 ||
      section >= static_cast<int>(std::size(kOrdinateColumns)))
    return QAbstractTableModel::headerData(section, orientation, role);
  const TColumnCaption& c = kOrdinateColumns[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return U(c.caption);
  if (role == Qt::ToolTipRole) return U(c.english);
  return {};
}

void FillSheetTables(const TSheetTables& tables, const TPaneSheet& sheet, TUnits units) {
  auto length = [units](double mm) { return LengthCell(mm, units); };

  // Restores the dialog's columns in case a profile sheet was shown last.
  SetArcColumns(tables.faces);
  SetArcColumns(tables.plies);
  // Always three rows, in the order of kSheetFaces.
  FitRows(tables.faces, 3, 3);
  for (int row = 0; row < 3; ++row) {
    const TFaceFigures& f = sheet.Face(kSheetFaces[row].face);
    SetRow(tables.faces, row,
           {Q(FaceChinese(kSheetFaces[row].face)), length(f.radius), length(f.arc), length(f.chord),
            length(f.height)});
    // Done after SetRow, which creates the item this tooltip goes on.
    tables.faces->item(row, 0)->setToolTip(U(kSheetFaces[row].english));
  }

  FitRows(tables.plies, static_cast<int>(sheet.plies.size()), kPliesShown);
  for (std::size_t i = 0; i < sheet.plies.size(); ++i) {
    const TPly& p = sheet.plies[i];
    SetRow(tables.plies, static_cast<int>(i),
           {QString::number(i + 1), U(p.kind == TPlyKind::Glass ? "玻璃" : "胶片"),
            length(p.thickness), length(p.radius), length(p.cut), OptionalCell(p.areaM2, 4),
            OptionalCell(p.weightKg, 3)});
  }

  // The arc sheet's first total is the central angle in degrees and radians, its third both
  // straight legs, comma-separated.
  FillTotals(tables.totals, sheet, units, {U("圆心角"), Q(AngleText(sheet.degrees, sheet.radians))},
             {U("直边 (") + UnitCaption(units) + ')',
              length(sheet.legs[0]) + QStringLiteral(", ") + length(sheet.legs[1])});

  tables.ordinatesModel->SetStations(sheet.stations, units);
  const QString face = Q(FaceChinese(sheet.ordinateFace));
  // Each note sets the line under the ordinates: the face and the origin when stations are given,
  // otherwise why the table is empty.
  switch (sheet.ordinatesNote) {
    case TOrdinatesNote::None:
      tables.ordinatesNote->setText(face + U("，自弦左端起 / from the chord's left end"));
      break;
    case TOrdinatesNote::NotAsked:
      tables.ordinatesNote->setText(
          U("输入矢高点间距或等分数 / enter a station step or divisions"));
      break;
    case TOrdinatesNote::OverHalfCircle:
      tables.ordinatesNote->setText(
          U("圆心角大于 180°，不出矢高表 / no ordinates for an angle above 180°"));
      break;
  }
}

// Faces, plies, totals and ordinates, each block separated by a blank line.
QString SheetTablesText(const TSheetTables& tables) {
  return TableText(U("三个面"), tables.faces) + '\n' +
         TableText(U("分层下料（自凹面起）"), tables.plies) + '\n' +
         TableText(U("合计"), tables.totals) + '\n' + TableText(U("矢高表"), tables.ordinates);
}

void FillProfileTables(const TSheetTables& tables, const TProfileSheet& sheet, TUnits units) {
  auto length = [units](double mm) { return LengthCell(mm, units); };

  // A profile's faces table has one figure per face, its girth.
  SetProfileColumns(tables.faces,
                    {{"面", "face"}, {"展开长", "girth: the face's developed length"}});
  FitRows(tables.faces, 3, 3);
  for (int row = 0; row < 3; ++row) {
    const TFace face = kSheetFaces[row].face;
    SetRow(tables.faces, row, {Q(FaceChinese(face)), length(sheet.Girth(face))});
    tables.faces->item(row, 0)->setToolTip(U(kSheetFaces[row].english));
  }

  SetProfileColumns(tables.plies, {{"层", "ply, from the concave side"},
                                   {"材料", "glass or interlayer"},
                                   {"厚度", "thickness"},
                                   {"下料量", "flat cut length: the girth of its mid-surface"},
                                   {"面积 m²", "area m²"},
                                   {"重量 kg", "weight kg"}});
  FitRows(tables.plies, static_cast<int>(sheet.plies.size()), kPliesShown);
  for (std::size_t i = 0; i < sheet.plies.size(); ++i) {
    const TPly& p = sheet.plies[i];
    SetRow(tables.plies, static_cast<int>(i),
           {QString::number(i + 1), U(p.kind == TPlyKind::Glass ? "玻璃" : "胶片"),
            length(p.thickness), length(p.cut), OptionalCell(p.areaM2, 4),
            OptionalCell(p.weightKg, 3)});
  }

  // For a profile, the first total is the number of segments and the third the chord length.
  FillTotals(tables.totals, sheet, units,
             {U("段数"), QString::number(sheet.profile.segments.size())},
             {U("弦长 (") + UnitCaption(units) + ')', length(sheet.chord)});

  tables.ordinatesModel->SetStations(sheet.stations, units);
  const QString face = Q(FaceChinese(sheet.ordinateFace));
  switch (sheet.ordinatesNote) {
    case TProfileOrdinatesNote::None:
      tables.ordinatesNote->setText(face + U("，自本面弦左端起，弦下为负 / from the face's own "
                                             "chord's left end, negative below it"));
      break;
    case TProfileOrdinatesNote::NotAsked:
      tables.ordinatesNote->setText(
          U("输入矢高点间距或等分数 / enter a station step or divisions"));
      break;
    case TProfileOrdinatesNote::NotAFunction:
      tables.ordinatesNote->setText(
          U("截面回弯过竖直或有竖直直段，不出矢高表 / no ordinates: the face turns back past "
            "the vertical or a line stands vertical"));
      break;
  }
}

QString ProfileTablesText(const TSheetTables& tables, const TProfileSheet& sheet, TUnits units) {
  // The profile's text in the unit chosen, converted by millimetres per unit.
  QString text = U("截面\n") + Q(ProfileText(sheet.profile, MmPerUnit(units))) + '\n';
  text += U("段\t种类\t长度\t半径\t角度\n");
  for (std::size_t i = 0; i < sheet.profile.segments.size(); ++i) {
    const TSegment& s = sheet.profile.segments[i];
    const bool arc = s.kind == TSegmentKind::Arc;
    // An arc's length is |radius| times its angle; a negative radius marks a reverse arc. Example:
    // radius -500 mm, 0.5 rad gives 250 mm, shown as 反弧.
    const double length = static_cast<double>(arc ? std::fabs(s.radius) * s.radians : s.length);
    QStringList cells = {QString::number(i + 1),
                         U(!arc           ? "直线"
                           : s.radius > 0 ? "圆弧"
                                          : "反弧"),
                         Q(LengthText(length, units))};
    // Straight segments have no radius or angle, so both cells show the no-value text.
    cells << (arc ? Q(LengthText(static_cast<double>(s.radius), units)) : Q(kNoValue))
          << (arc ? Q(DegreesText(static_cast<double>(SegmentDegrees(s)))) : Q(kNoValue));
    text += cells.join('\t') + '\n';
  }
  // The segment list is followed by the same four tables an arc sheet copies.
  return text + '\n' + SheetTablesText(tables);
}

void ClearSheetTables(const TSheetTables& tables) {
  // Rows go, columns stay, and so does any saved header property, so a later fill can still
  // restore the dialog's headers.
  for (QTableWidget* table : {tables.faces, tables.plies, tables.totals}) table->setRowCount(0);
  tables.ordinatesModel->SetStations({}, TUnits::Mm);
  tables.ordinatesNote->clear();
}
