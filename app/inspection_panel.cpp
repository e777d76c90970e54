/*
 * Builds the inspection panel: fields for the pane's mark, the tolerances and the tape's figures;
 * a table of stations where the measured heights are typed; and a checks table with the verdict.
 * TInspectionStationsModel keys typed heights by their distance from the chord's midpoint, not by
 * row, so a new division of stations keeps them, and heights whose place is gone are set aside.
 * Every edit runs Reinspect through Guarded. Reinspect reads all entries, stops at the first
 * unreadable one with that entry marked, calls InspectPane on the arc or profile design, and keeps
 * the record that Export and Print write. A unit switch rewrites the fields through TTypedLengths
 * and the typed heights through a conversion.
 */
#include "app/inspection_panel.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "app/input_length.h"
#include "app/live_cell_delegate.h"
#include "app/sheet_dialog_platform.h"
#include "app/sheet_paper_actions.h"
#include "app/widget_kit.h"
#include "drawing/template_drawing.h"
#include "drawing/template_file.h"
#include "inspect/inspect_pane.h"
#include "inspect/inspection.h"
#include "sheet/sheet_text.h"
#ifdef BENTCALC_HAVE_INSPECTION_PDF
#include "inspect/pdf/inspection_pdf.h"
#endif

namespace {

// Also caps the stations table's cell editor and the text setData keeps from a pasted value.
constexpr int kMaxEntry = 32;     // characters of a typed length
constexpr int kMaxMarkText = 80;  // of the pane mark, the order, the inspector

QLineEdit* Edit(const char* name, const char* tooltip, int maxLength = kMaxEntry) {
  QLineEdit* edit = NamedEdit(name, tooltip);
  edit->setMaxLength(maxLength);
  return edit;
}

QTableWidget* Table(const char* name, std::initializer_list<TColumnCaption> columns) {
  QTableWidget* table = HeadedTable(name, columns);
  table->verticalHeader()->setVisible(false);
  table->verticalHeader()->setDefaultSectionSize(22);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->setAlternatingRowColors(true);
  return table;
}

QTableWidgetItem* Cell(const QString& text, bool editable = false) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                          : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

void SetBad(QLineEdit* field, bool bad) {
  MarkBadField(field, bad);
}

// The checks table as high as its rows (at most one a tolerance), one when empty.
void FitChecks(QTableWidget* table, int rows) {
  table->setRowCount(rows);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height is header + max(rows, 1) × 22 + frames; for example, 3 checks take the header plus
  // 66 pixels. With the scroll bar off, every row shows, and an empty table keeps one row's room.
  table->setFixedHeight(table->horizontalHeader()->sizeHint().height() +
                        std::max(rows, 1) * table->verticalHeader()->defaultSectionSize() +
                        2 * table->frameWidth() + 2);
}

// A typed entry the panel cannot read: the message, and the field or cell.
struct EEntry {
  std::string message;
};

std::string Quoted(const QString& typed) {
  return "'" + ShortText(typed.trimmed().toStdString()) + "'";
}

// A length typed in the unit, read as the command line's check reads it (a
// plain decimal) and made millimetres; none for an empty entry.
std::optional<double> TypedLength(const QString& typed, TUnits units) {
  const std::string text = typed.trimmed().toStdString();
  if (text.empty()) return std::nullopt;
  // An unreadable text also gives none, so callers that must tell it apart from an empty entry
  // test for emptiness first, as fieldLength does.
  const std::optional<double> value = ParseLength(text);
  if (!value) return std::nullopt;
  return ToMm(*value, units);
}

// The tolerance fields in the order of TToleranceName, with their captions.
constexpr std::pair<const char*, const char*> kToleranceFields[] = {
    {"吻合度", "shape: the largest normal distance from the design face"},
    {"半径", "radius: the fitted radius less the design's"},
    {"弦长", "chord: the tape's chord less the design's"},
    {"拱高", "height: the tape's height less the design's"},
    {"弧长", "girth: the tape's girth less the design's"}};
// The loops below index this table with the tolerance index, so its length must match
// kToleranceCount.
static_assert(std::size(kToleranceFields) == kToleranceCount);

// The stations table: Enter, which closes a cell's editor, goes on to the
// next station as in a spreadsheet (and opens its editor, the current cell
// changing); the arrow keys move as the view moves them.
class TStationsView : public QTableView {
 protected:
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
    // Enter's close comes queued: go on only from the cell still current.
    const QModelIndex at = indexAt(editor->geometry().center());
    // SubmitModelCache is the hint for Enter; other hints are left to the base. The last row has
    // no next station, so it stays put.
    const bool next = hint == QAbstractItemDelegate::SubmitModelCache && at.isValid() &&
                      at == currentIndex() && at.row() + 1 < model()->rowCount();
    // The base commits the text and removes the editor first. Setting the current cell then opens
    // the next editor, because the view uses AllEditTriggers.
    QTableView::closeEditor(editor, hint);
    if (next) setCurrentIndex(at.sibling(at.row() + 1, at.column()));
  }
};

constexpr std::pair<const char*, const char*> kStationColumns[] = {
    {"点", "station"},
    {"距中点", "from the chord's midpoint"},
    {"设计矢高", "the design face above its chord"},
    {"实测矢高", "the measured height, typed; empty or - when not measured"},
    {"偏差", "normal deviation from the design placed on the points, + on its convex side"}};

}  // namespace

TInspectionStationsModel::TInspectionStationsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TInspectionStationsModel::SetStations(std::vector<TStation> stations, TUnits units) {
  beginResetModel();
  stations_ = std::move(stations);
  // Stations of one table lie at least a ten-thousandth of its chord apart;
  // the same place computed for other divisions differs by rounding only.
  double half = 1;
  for (const TStation& st : stations_) half = std::max(half, std::fabs(st.fromMid));
  tolerance_ = 1e-9 * half;
  // typed_ is deliberately kept: heights typed for the old stations reattach to new stations at
  // the same places, and the rest become aside heights.
  deviations_.assign(stations_.size(), std::nullopt);
  badRow_ = -1;
  units_ = units;
  endResetModel();
}

std::map<double, QString>::iterator TInspectionStationsModel::TypedAt(double fromMid) {
  // Takes the first key not below fromMid − tolerance and accepts it only if it is not above
  // fromMid + tolerance; otherwise it returns end().
  auto it = typed_.lower_bound(fromMid - tolerance_);
  return it != typed_.end() && it->first <= fromMid + tolerance_ ? it : typed_.end();
}

std::map<double, QString>::const_iterator TInspectionStationsModel::TypedAt(double fromMid) const {
  auto it = typed_.lower_bound(fromMid - tolerance_);
  return it != typed_.end() && it->first <= fromMid + tolerance_ ? it : typed_.end();
}

std::vector<QString> TInspectionStationsModel::Measured() const {
  // Returns one text per current row, empty where nothing is kept; heights kept aside are not
  // included.
  std::vector<QString> texts;
  texts.reserve(stations_.size());
  for (const TStation& st : stations_) {
    const auto it = TypedAt(st.fromMid);
    texts.push_back(it == typed_.end() ? QString() : it->second);
  }
  return texts;
}

void TInspectionStationsModel::SetMeasured(const std::vector<QString>& texts) {
  // Rows beyond texts are left alone, and an empty text erases the kept height. Only dataChanged
  // is emitted, not MeasuredChanged, so the panel does not reinspect from here.
  for (std::size_t row = 0; row < stations_.size() && row < texts.size(); ++row) {
    const auto it = TypedAt(stations_[row].fromMid);
    if (texts[row].isEmpty()) {
      if (it != typed_.end()) typed_.erase(it);
    } else if (it != typed_.end()) {
      it->second = texts[row];
    } else {
      typed_.emplace(stations_[row].fromMid, texts[row]);
    }
  }
  if (!stations_.empty())
    emit dataChanged(index(0, kMeasuredColumn), index(rowCount() - 1, kMeasuredColumn));
}

std::vector<TAsideHeight> TInspectionStationsModel::Aside() const {
  std::vector<TAsideHeight> aside;
  for (const auto& [fromMid, text] : typed_) {
    // The stations run from the left, as the map does.
    const auto at =
        std::lower_bound(stations_.begin(), stations_.end(), fromMid - tolerance_,
                         [](const TStation& st, double place) { return st.fromMid < place; });
    if (at == stations_.end() || at->fromMid > fromMid + tolerance_)
      aside.push_back({fromMid, text});
  }
  return aside;
}

void TInspectionStationsModel::ConvertTyped(const std::function<QString(const QString&)>& convert) {
  // Only the texts change; the keys are places, not text, so they stay. No MeasuredChanged is
  // emitted.
  for (auto& [fromMid, text] : typed_) text = convert(text);
  if (!stations_.empty())
    emit dataChanged(index(0, kMeasuredColumn), index(rowCount() - 1, kMeasuredColumn));
}

void TInspectionStationsModel::ClearAside() {
  // Each aside key is found again through TypedAt and erased. No signal is emitted, so the
  // button's handler reinspects after calling this.
  for (const TAsideHeight& height : Aside()) typed_.erase(TypedAt(height.fromMid));
}

void TInspectionStationsModel::SetResult(std::vector<std::optional<double>> deviations,
                                         int badRow) {
  // Pads with none, or cuts, to the row count, so data() can index deviations_ by row.
  deviations.resize(stations_.size());
  const int oldBad = badRow_;
  deviations_ = std::move(deviations);
  badRow_ = badRow;
  if (stations_.empty()) return;
  emit dataChanged(index(0, kDeviationColumn), index(rowCount() - 1, kDeviationColumn));
  // Both the old and the new bad row are repainted, so the red background moves from one measured
  // cell to the other.
  for (int row : {oldBad, badRow_})
    if (row >= 0 && row < rowCount())
      emit dataChanged(index(row, kMeasuredColumn), index(row, kMeasuredColumn));
}

int TInspectionStationsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(stations_.size());
}

int TInspectionStationsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::size(kStationColumns));
}

QVariant TInspectionStationsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  // Only the measured cell of the row SetResult named is marked, through its background and
  // kBadHeightRole.
  const bool bad = index.column() == kMeasuredColumn && index.row() == badRow_;
  switch (role) {
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      return bad ? QVariant(kBadCellColour) : QVariant();
    case kBadHeightRole:
      return bad;
    case Qt::DisplayRole:
    case Qt::EditRole:
      break;
    default:
      return {};
  }
  const TStation& st = stations_[row];
  switch (index.column()) {
    case kStationColumn:
      return QString::number(index.row() + 1);
    case kFromMidColumn:
      return Q(LengthText(st.fromMid, units_));
    case kDesignColumn:
      return Q(LengthText(st.y, units_));
    case kMeasuredColumn: {
      const auto it = TypedAt(st.fromMid);
      return it == typed_.end() ? QString() : it->second;
    }
    case kDeviationColumn:
      return deviations_[row] ? Q(LengthText(*deviations_[row], units_)) : QString();
    default:
      return {};
  }
}

bool TInspectionStationsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != kMeasuredColumn ||
      index.row() >= rowCount())
    return false;
  const double fromMid = stations_[static_cast<std::size_t>(index.row())].fromMid;
  // A pasted text longer than kMaxEntry is cut, like a typed one.
  const QString typed = CutText(value.toString(), kMaxEntry);
  const auto it = TypedAt(fromMid);
  // Re-entering the same text returns without signals, so it triggers no reinspection. An empty
  // text with no kept height also returns here, so the erase below never gets end().
  if (typed == (it == typed_.end() ? QString() : it->second)) return true;
  if (typed.isEmpty()) {
    typed_.erase(it);
  } else if (it != typed_.end()) {
    it->second = typed;
  } else {
    typed_.emplace(fromMid, typed);
  }
  emit dataChanged(index, index);
  emit MeasuredChanged();
  return true;
}

Qt::ItemFlags TInspectionStationsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only the measured column is editable; every other column is computed from the design or the
  // result.
  return index.column() == kMeasuredColumn ? flags | Qt::ItemIsEditable : flags;
}

QVariant TInspectionStationsModel::headerData(int section, Qt::Orientation orientation,
                                              int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return QAbstractTableModel::headerData(section, orientation, role);
  const auto& [caption, english] = kStationColumns[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return U(caption);
  if (role == Qt::ToolTipRole) return U(english);
  return {};
}

TInspectionPanel::TInspectionPanel(ISheetDialogPlatform& platform, std::string program,
                                   QWidget* parent)
    : QWidget(parent), platform_(platform), program_(std::move(program)) {
  setObjectName(QStringLiteral("inspectionPanel"));
  controls_.stationsModel = new TInspectionStationsModel(this);
  controls_.stationsTable = new TStationsView;
  controls_.stationsTable->setObjectName(QStringLiteral("inspectionStationsTable"));
  controls_.stationsTable->setModel(controls_.stationsModel);
  controls_.stationsTable->verticalHeader()->setVisible(false);
  controls_.stationsTable->verticalHeader()->setDefaultSectionSize(22);
  controls_.stationsTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  controls_.stationsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  controls_.stationsTable->setAlternatingRowColors(true);
  // The delegate takes kMaxEntry as the cell editor's text limit, the same cap that setData
  // applies.
  controls_.stationsTable->setItemDelegate(new TLiveCellDelegate(kMaxEntry, this));
  // Typing or moving the current cell opens the editor, which TStationsView's Enter handling
  // relies on.
  controls_.stationsTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
  controls_.checksTable = Table("checksTable", {{"检验项", "check"},
                                                {"实测", "measured"},
                                                {"设计", "design"},
                                                {"偏差", "deviation"},
                                                {"公差", "tolerance"},
                                                {"结果", "result"}});
  controls_.checksTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  controls_.fitLabel = new QLabel;
  controls_.fitLabel->setObjectName(QStringLiteral("inspectionFitLabel"));
  controls_.fitLabel->setTextFormat(Qt::PlainText);
  controls_.fitLabel->setWordWrap(true);
  controls_.fitLabel->setToolTip(
      U("偏差：设计圆放在测点上，正值在凸侧 / deviation: the design circle placed on the points, "
        "positive on its convex side"));
  controls_.verdictLabel = new QLabel(QStringLiteral("—"));
  controls_.verdictLabel->setObjectName(QStringLiteral("verdictLabel"));
  controls_.verdictLabel->setTextFormat(Qt::PlainText);
  controls_.verdictLabel->setAlignment(Qt::AlignCenter);
  QFont big = controls_.verdictLabel->font();
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  controls_.verdictLabel->setFont(big);
  controls_.messageLabel = new QLabel;
  controls_.messageLabel->setObjectName(QStringLiteral("inspectionMessage"));
  controls_.messageLabel->setTextFormat(Qt::PlainText);
  controls_.messageLabel->setWordWrap(true);
  controls_.pdfButton =
      NamedButton("inspectionPdfButton", "导出检验单 PDF…",
                  "Export the A4 inspection sheet with its QR code (lengths in mm)");
  controls_.printButton =
      NamedButton("inspectionPrintButton", "打印检验单…", "Print the A4 inspection sheet");
  controls_.clearAsideButton =
      NamedButton("inspectionClearAsideButton", "清除暂存矢高",
                  "Drop the measured heights kept aside, whose stations the table no longer has");
  // Stays hidden until AsideNote finds heights kept aside.
  controls_.clearAsideButton->setVisible(false);
#ifndef BENTCALC_HAVE_INSPECTION_PDF
  // Without the PDF support the buttons also stay disabled, because only ShowResult enables them,
  // and only in that build.
  for (QPushButton* b : {controls_.pdfButton, controls_.printButton})
    b->setToolTip(U("本版本不能生成检验单 / this build has no inspection sheet"));
#endif

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(CreateFields());
  controls_.stationsTable->setMinimumHeight(6 * 22);
  layout->addWidget(controls_.stationsTable, 1);
  layout->addWidget(controls_.fitLabel);
  layout->addWidget(controls_.checksTable);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(controls_.verdictLabel, 1);
  bottom->addWidget(controls_.pdfButton);
  bottom->addWidget(controls_.printButton);
  layout->addLayout(bottom);
  auto* message = new QHBoxLayout;
  message->addWidget(controls_.messageLabel, 1);
  message->addWidget(controls_.clearAsideButton);
  layout->addLayout(message);

  // Each route into the panel's work passes through Guarded, so an exception never leaves a slot.
  connect(controls_.stationsModel, &TInspectionStationsModel::MeasuredChanged, this,
          [this] { Guarded([this] { Reinspect(); }); });
  connect(controls_.pdfButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { Export(); }); });
  connect(controls_.printButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { Print(); }); });
  // ClearAside emits nothing, so the panel reinspects itself afterwards.
  connect(controls_.clearAsideButton, &QPushButton::clicked, this, [this] {
    controls_.stationsModel->ClearAside();
    Guarded([this] { Reinspect(); });
  });
  ClearResult(U("先计算弯弧或截面 / calculate an arc or a profile first"), false);
}

// The pane's mark, the tolerances and the tape's figures in a box.
QWidget* TInspectionPanel::CreateFields() {
  controls_.idEdit =
      Edit("idEdit", "The pane's mark, on the sheet and in its QR code", kMaxMarkText);
  controls_.orderEdit = Edit("orderEdit", "The order the pane belongs to", kMaxMarkText);
  controls_.inspectorEdit = Edit("inspectorEdit", "Who measured the pane", kMaxMarkText);
  for (std::size_t i = 0; i < kToleranceCount; ++i) {
    const std::string name =
        std::string(ToleranceNameText(static_cast<TToleranceName>(i))) + "ToleranceEdit";
    controls_.toleranceEdits[i] = Edit(name.c_str(), kToleranceFields[i].second);
    controls_.toleranceEdits[i]->setPlaceholderText(U("不检 —"));
  }
  controls_.tapeChordEdit = Edit("tapeChordEdit", "The chord a tape measured; empty when not");
  controls_.tapeHeightEdit = Edit("tapeHeightEdit", "The height a rule measured; empty when not");
  controls_.tapeGirthEdit = Edit("tapeGirthEdit", "The girth a tape laid on the face measured");

  // The built-in tolerances to start with, in mm as the panel starts.
  const TTolerances defaults = ParseTolerances(DefaultTolerancesText(), kDefaultTolerancesName);
  for (std::size_t i = 0; i < kToleranceCount; ++i)
    if (defaults.values[i])
      controls_.toleranceEdits[i]->setText(Q(ShortestText(*defaults.values[i])));

  auto* box = new QGroupBox;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(3);
  // Each label sits in column 2·col and its field in 2·col + 1. The tolerances row spans columns 1
  // to 5, and the odd field columns stretch.
  auto add = [grid](int row, int col, const char* chinese, const char* english, QWidget* field) {
    auto* label = new QLabel(U(chinese));
    label->setToolTip(U(english));
    label->setBuddy(field);
    grid->addWidget(label, row, 2 * col, Qt::AlignRight);
    grid->addWidget(field, row, 2 * col + 1);
  };
  add(0, 0, "编号", "Pane mark", controls_.idEdit);
  add(0, 1, "订单", "Order", controls_.orderEdit);
  add(0, 2, "检验员", "Inspector", controls_.inspectorEdit);
  auto* tolerances = new QLabel(U("公差 ±"));
  tolerances->setToolTip(U("Tolerances, either way; empty: not checked"));
  grid->addWidget(tolerances, 1, 0, Qt::AlignRight);
  auto* tolerancesRow = new QHBoxLayout;
  for (std::size_t i = 0; i < kToleranceCount; ++i) {
    auto* label = new QLabel(U(kToleranceFields[i].first));
    label->setToolTip(U(kToleranceFields[i].second));
    label->setBuddy(controls_.toleranceEdits[i]);
    tolerancesRow->addWidget(label);
    tolerancesRow->addWidget(controls_.toleranceEdits[i], 1);
  }
  grid->addLayout(tolerancesRow, 1, 1, 1, 5);
  add(2, 0, "实测弦长", "Tape: chord", controls_.tapeChordEdit);
  add(2, 1, "实测拱高", "Tape: height", controls_.tapeHeightEdit);
  add(2, 2, "实测弧长", "Tape: girth", controls_.tapeGirthEdit);
  for (int col = 1; col < 6; col += 2) grid->setColumnStretch(col, 1);

  for (QLineEdit* edit :
       {controls_.idEdit, controls_.orderEdit, controls_.inspectorEdit, controls_.tapeChordEdit,
        controls_.tapeHeightEdit, controls_.tapeGirthEdit})
    connect(edit, &QLineEdit::textChanged, this, [this] { Guarded([this] { Reinspect(); }); });
  for (QLineEdit* edit : controls_.toleranceEdits)
    connect(edit, &QLineEdit::textChanged, this, [this] { Guarded([this] { Reinspect(); }); });
  return box;
}

template <class F>
void TInspectionPanel::Guarded(F&& action) {
  // Any exception, including ones from code outside the panel, becomes a red message with the
  // result cleared.
  try {
    action();
  } catch (const Exception& e) {
    ClearResult(Q(e.Message()), true);
  } catch (const std::exception& e) {
    ClearResult(QString::fromLocal8Bit(e.what()), true);
  } catch (...) {
    ClearResult(U("未知错误 / unknown error"), true);
  }
}

void TInspectionPanel::SetSheet(const TPaneSheet* sheet, TUnits units) {
  // A null sheet clears the design, which disables the panel.
  if (sheet == nullptr) {
    SetDesign(std::nullopt, units);
    return;
  }
  TPanelDesign design;
  design.arc = *sheet;
  // Sets the note shown when the design has no stations and nothing is measured. Which note is
  // used depends on why the sheet has no ordinates.
  if (sheet->ordinatesNote == TOrdinatesNote::NotAsked) {
    design.noStations =
        U("输入矢高点间距或等分数后填实测矢高 / enter stations, then the measured heights");
  } else if (sheet->ordinatesNote == TOrdinatesNote::OverHalfCircle) {
    design.noStations = U("圆心角大于 180°，无矢高点 / no stations above 180°");
  }
  SetDesign(std::move(design), units);
}

void TInspectionPanel::SetProfileSheet(const TProfileSheet& sheet, TUnits units) {
  TPanelDesign design;
  design.profile = sheet;
  if (sheet.ordinatesNote == TProfileOrdinatesNote::NotAsked) {
    design.noStations =
        U("输入矢高点间距或等分数后填实测矢高 / enter stations, then the measured heights");
  } else if (sheet.ordinatesNote == TProfileOrdinatesNote::NotAFunction) {
    design.noStations =
        U("截面折回超过竖直，无矢高点 / the face turns back past the vertical: no stations");
  }
  SetDesign(std::move(design), units);
}

void TInspectionPanel::SetDesign(std::optional<TPanelDesign> design, TUnits units) {
  units_ = units;
  design_ = std::move(design);
  // SetStations keeps the typed heights by place, so a recalculated sheet keeps what the inspector
  // already typed wherever the stations are the same.
  controls_.stationsModel->SetStations(design_ ? design_->Stations() : std::vector<TStation>{},
                                       units);
  // The whole panel is greyed while there is no design.
  setEnabled(design_.has_value());
  Guarded([this] { Reinspect(); });
}

// The heights kept aside, named by their places, the first few of them.
QString TInspectionPanel::AsideNote() const {
  const std::vector<TAsideHeight> aside = controls_.stationsModel->Aside();
  // Shows or hides the clear button as a side effect, so every Reinspect that reaches this call
  // updates it.
  controls_.clearAsideButton->setVisible(!aside.empty());
  if (aside.empty()) return {};
  QString places;
  // Only the first four places are named. For six aside heights the text reads "6 …" followed by
  // four places and an ellipsis.
  for (std::size_t i = 0; i < aside.size() && i < 4; ++i) {
    places += (i ? U("，") : QString()) + Q(LengthText(aside[i].fromMid, units_)) + U("（") +
              aside[i].text.trimmed() + U("）");
  }
  if (aside.size() > 4) places += U("…");
  return QString::number(aside.size()) +
         U(" 个实测矢高的测点已不在表中，暂存不计 / measured heights kept aside, their stations "
           "gone (from the chord's midpoint): ") +
         places;
}

void TInspectionPanel::ClearResult(const QString& why, bool error) {
  record_.reset();
  FitChecks(controls_.checksTable, 0);
  controls_.fitLabel->clear();
  controls_.verdictLabel->setText(QStringLiteral("—"));
  controls_.verdictLabel->setStyleSheet(QString());
  controls_.messageLabel->setText(why);
  controls_.messageLabel->setStyleSheet(error ? QStringLiteral("color: #c00000;") : QString());
  // Passes badRow_, so a height that failed to read stays red while the result is cleared.
  controls_.stationsModel->SetResult({}, badRow_);
  controls_.pdfButton->setEnabled(false);
  controls_.printButton->setEnabled(false);
}

void TInspectionPanel::Reinspect() {
  // Marks of the last reading go; this one sets its own.
  for (QLineEdit* edit : controls_.toleranceEdits) SetBad(edit, false);
  for (QLineEdit* edit :
       {controls_.tapeChordEdit, controls_.tapeHeightEdit, controls_.tapeGirthEdit,
        controls_.idEdit, controls_.orderEdit, controls_.inspectorEdit})
    SetBad(edit, false);
  badRow_ = -1;
  if (!design_) {
    ClearResult(U("先计算弯弧或截面 / calculate an arc or a profile first"), false);
    return;
  }

  TInspectionWho who;
  TTolerances tolerances;
  TPaneMeasurement measurement;
  auto fieldLength = [&](QLineEdit* field, const std::string& caption,
                         const char* why) -> std::optional<double> {
    if (field->text().trimmed().isEmpty()) return std::nullopt;
    // A field still showing what the last unit switch wrote is read as it was typed, in its own
    // unit, so switching back and forth does not round the tolerance.
    const auto [text, in] = typed_.Typed(field, field->text().toStdString(), units_);
    const std::optional<double> mm = TypedLength(Q(text), in);
    // The negated comparison also rejects NaN, as well as zero and negative lengths.
    if (!mm || !(*mm > 0)) {
      SetBad(field, true);
      throw EEntry{caption + "：" + Quoted(field->text()) + " " + why};
    }
    return mm;
  };
  // The mark, order and inspector go onto the sheet and into its QR code.
  auto fieldText = [&](QLineEdit* field, const char* caption, std::size_t limit) {
    // The limit is in UTF-8 bytes, not characters, so a Chinese mark reaches it at about a third
    // of the characters an ASCII one does.
    const std::string text = field->text().trimmed().toStdString();
    if (text.size() > limit) {
      SetBad(field, true);
      throw EEntry{std::string(caption) + "：longer than " + std::to_string(limit) +
                   " bytes (UTF-8)"};
    }
    if (ControlCharacterAt(text) != std::string::npos) {
      SetBad(field, true);
      throw EEntry{std::string(caption) + "：holds a control character"};
    }
    return text;
  };
  std::vector<std::optional<double>> heights;
  // Entries are read in a fixed order (mark, order, inspector, tolerances, tape, then heights),
  // and the first unreadable one is the one reported and marked.
  try {
    who.id = fieldText(controls_.idEdit, "编号 / pane mark", kMaxMarkBytes);
    who.order = fieldText(controls_.orderEdit, "订单 / order", kMaxOrderBytes);
    who.inspector = fieldText(controls_.inspectorEdit, "检验员 / inspector", kMaxInspectorBytes);
    for (std::size_t i = 0; i < kToleranceCount; ++i) {
      tolerances.values[i] =
          fieldLength(controls_.toleranceEdits[i], std::string("公差 ") + kToleranceFields[i].first,
                      "is not a length above 0");
    }
    measurement.tape = {
        fieldLength(controls_.tapeChordEdit, "实测弦长", "is not a length above 0"),
        fieldLength(controls_.tapeHeightEdit, "实测拱高", "is not a length above 0"),
        fieldLength(controls_.tapeGirthEdit, "实测弧长", "is not a length above 0")};
    const std::vector<QString> typed = controls_.stationsModel->Measured();
    // The model's rows were set from design_->Stations() in SetDesign, so typed[row] is in range.
    for (std::size_t row = 0; row < design_->Stations().size(); ++row) {
      const QString text = typed[row].trimmed();
      // An empty cell or a lone "-" means the station was not measured; it stays as none in
      // heights rather than failing.
      if (text.isEmpty() || text == QStringLiteral("-")) {
        heights.emplace_back();
        continue;
      }
      // Heights are always read in the panel's unit; ConvertTyped has already rewritten them at
      // each switch.
      const std::optional<double> mm = TypedLength(text, units_);
      if (!mm) {
        // Set before the throw, so ClearResult marks this row red through SetResult.
        badRow_ = static_cast<int>(row);
        throw EEntry{"实测矢高 第 " + std::to_string(row + 1) + " 点：" + Quoted(text) + " " +
                     std::string(NumberFaultText(ReadNumber(text.toStdString()).fault))};
      }
      heights.push_back(mm);
    }
  } catch (const EEntry& e) {
    ClearResult(Q(e.message), true);
    return;
  }

  const TPanelDesign& design = *design_;
  who.date = platform_.Today();
  who.program = program_;
  const std::size_t measured = static_cast<std::size_t>(
      std::count_if(heights.begin(), heights.end(),
                    [](const std::optional<double>& h) { return h.has_value(); }));
  measurement.kind = TMeasurementKind::Heights;
  measurement.heights = std::move(heights);
  measurement.fewHeightsFitNothing = true;
  QStringList notes;
  // One or two heights get a note, because the shape takes at least 3 stations. With none
  // measured, the design's no-stations note explains the empty table instead.
  if (measured > 0 && measured < 3) {
    notes.push_back(U("至少测 3 点才有吻合度 / the shape takes at least 3 stations"));
  } else if (measured == 0 && !design.noStations.isEmpty()) {
    notes.push_back(design.noStations);
  }
  if (const QString aside = AsideNote(); !aside.isEmpty()) notes.push_back(aside);
  TInspectionRecord record;
  // EFitInput is reported with the heights' caption. Any other exception from InspectPane reaches
  // Guarded.
  try {
    // The stations, and so the heights, are the ordinate face's.
    record = design.arc
                 ? InspectPane(*design.arc, design.arc->ordinateFace, measurement, tolerances, who)
                 : InspectPane(*design.profile, design.profile->ordinateFace, measurement,
                               tolerances, who);
  } catch (const EFitInput& e) {
    ClearResult(U("实测矢高：") + Q(e.Message()), true);
    return;
  }
  // With no check to show, the notes appear as plain information rather than as an error.
  if (record.result.checks.empty()) {
    if (notes.isEmpty())
      notes.push_back(U("填实测矢高或卷尺尺寸 / type measured heights or a tape's figures"));
    ClearResult(notes.join(QStringLiteral("\n")), false);
    return;
  }
  if (record.result.verdict == TVerdict::Incomplete) {
    // Each shortfall is inserted at the front, so they end up above the other notes, in reverse
    // order.
    for (TShortfall shortfall : record.result.shortfalls)
      notes.insert(notes.begin(), Q(ShortfallText(record.result, shortfall)));
  }
  // Kept only when there are checks; Export and Print work from this record.
  record_ = std::move(record);
  ShowResult();
  controls_.messageLabel->setText(notes.join(QStringLiteral("\n")));
  controls_.messageLabel->setStyleSheet(QString());
}

void TInspectionPanel::ShowResult() {
  const TInspectionRecord& record = *record_;
  auto length = [this](double mm) { return Q(LengthText(mm, units_)); };
  std::vector<std::optional<double>> deviations;
  for (const TStationRow& row : record.stations) deviations.push_back(row.deviation);
  // The deviations follow the station rows, and -1 clears any bad-height mark.
  controls_.stationsModel->SetResult(std::move(deviations), -1);
  QString fit;
  if (const std::optional<TCircleFit>& circle = record.result.fit) {
    fit = U("拟合圆 / best fit R ") + length(circle->circle.radius) + U("，离圆 / off it RMS ") +
          length(circle->rms) + U("，最大 / largest ") + length(circle->maxResidual);
  }
  for (const TSegmentFit& arc : record.result.arcFits) {
    fit += (fit.isEmpty() ? QString() : U("；")) + U("段 ") + QString::number(arc.segment + 1) +
           U(" 拟合 / fitted R ") + length(arc.fit.circle.radius) + U("（设计 / design ") +
           length(arc.designRadius) + U("）");
  }
  if (const std::optional<TCoverage>& coverage = record.result.coverage) {
    fit += (fit.isEmpty() ? QString() : U("；")) + U("覆盖 / coverage ") +
           Q(Percent(coverage->share)) + U("（需要 / required ") + Q(Percent(coverage->required)) +
           U("）");
  }
  controls_.fitLabel->setText(fit);
  QTableWidget* checks = controls_.checksTable;
  FitChecks(checks, static_cast<int>(record.result.checks.size()));
  for (std::size_t i = 0; i < record.result.checks.size(); ++i) {
    const TCheck& c = record.result.checks[i];
    // The shape check has no single measured or design value, so only its deviation and tolerance
    // are shown.
    const bool shape = c.name == TToleranceName::Shape;
    QString caption = Q(CheckCaption(c.name, record.face));
    if (c.segment) caption += U("（段 ") + QString::number(c.segment) + U("）");
    const std::vector<QString> cells = {caption,
                                        shape ? Q(kNoValue) : length(c.measured),
                                        shape ? Q(kNoValue) : length(c.design),
                                        length(c.value),
                                        QStringLiteral("±") + length(c.tolerance),
                                        U(c.pass ? "合格 pass" : "超差 fail")};
    for (int col = 0; col < static_cast<int>(cells.size()); ++col) {
      QTableWidgetItem* item = Cell(cells[static_cast<std::size_t>(col)]);
      // The caption and the result are left-aligned; a failed result is shown in red.
      if (col == 0 || col == 5) item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      if (col == 5 && !c.pass) item->setForeground(QColor(0xc0, 0, 0));
      checks->setItem(static_cast<int>(i), col, item);
    }
  }
  const TVerdict verdict = record.result.verdict;
  controls_.verdictLabel->setText(Q(VerdictCaption(verdict)));
  // Pass is green and Fail is red; any other verdict, such as Incomplete, is orange.
  controls_.verdictLabel->setStyleSheet(
      verdict == TVerdict::Pass   ? QStringLiteral("color: #007a1f;")
      : verdict == TVerdict::Fail ? QStringLiteral("color: #c00000;")
                                  : QStringLiteral("color: #b46400;"));
#ifdef BENTCALC_HAVE_INSPECTION_PDF
  controls_.pdfButton->setEnabled(true);
  controls_.printButton->setEnabled(true);
#endif
}

void TInspectionPanel::ChangeUnits(TUnits from, TUnits to) {
  // Set even when the units are the same, so the panel always shows lengths in the dialog's unit.
  units_ = to;
  if (from == to) return;
  // Texts that do not read in the old unit are left for the inspector; the
  // fields' lengths come back as typed in their own unit.
  const TTypedLengths::TConvert length = [](const std::string& text, TUnits in, TUnits out) {
    const std::optional<double> value = ParseLength(Q(text).trimmed().toStdString());
    return value ? std::optional(InputLength(ToMm(*value, in), out)) : std::nullopt;
  };
  auto convert = [&](const QString& text) {
    // An unreadable height is kept as it is. Heights are not tracked by TTypedLengths, so each
    // switch converts their current text.
    return Q(length(text.toStdString(), from, to).value_or(text.toStdString()));
  };
  // Only the lengths are converted; the mark, order and inspector are text.
  std::vector<QLineEdit*> fields(controls_.toleranceEdits.begin(), controls_.toleranceEdits.end());
  fields.insert(fields.end(),
                {controls_.tapeChordEdit, controls_.tapeHeightEdit, controls_.tapeGirthEdit});
  for (QLineEdit* field : fields) {
    // Blocking textChanged keeps each rewrite from running Reinspect on a half-converted panel.
    const QSignalBlocker block(field);
    field->setText(Q(typed_.Switched(field, field->text().toStdString(), from, to, length)));
  }
  // Neither step reinspects: the blockers stop textChanged, and ConvertTyped emits no
  // MeasuredChanged.
  controls_.stationsModel->ConvertTyped(convert);
}

void TInspectionPanel::Export() {
#ifdef BENTCALC_HAVE_INSPECTION_PDF
  if (!record_) return;
  // The pane's mark as a name in the chosen folder: no separator or ".." in
  // it may lead the file out of it.
  const QString suggested = SuggestedFileName(U("检验单"), Q(record_->id), QStringLiteral("pdf"));
  QString path =
      platform_.SaveFileName(window(), U("导出检验单"), U("PDF 文件 (*.pdf)"), suggested);
  if (path.isEmpty()) return;
  // A name typed without an extension gets .pdf added; a name with any other extension is left as
  // it is.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
  // Any exception from building or writing the PDF reaches Guarded, which shows it in red.
  WriteFileAtomically(path.toStdString(), InspectionPdf(*record_));
  controls_.messageLabel->setText(U("检验单已写入 / written: ") + path);
  controls_.messageLabel->setStyleSheet(QString());
#endif
}

void TInspectionPanel::Print() {
#ifdef BENTCALC_HAVE_INSPECTION_PDF
  if (!record_) return;
  const std::unique_ptr<QPagedPaintDevice> printer =
      platform_.ChoosePrinter(window(), tr("打印检验单"));
  // If no printer is returned, nothing happens and the message stays as it was.
  if (!printer) return;
  // The sheet is laid out for A4 portrait, whatever paper was chosen.
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageOrientation(QPageLayout::Portrait);
  QPainter painter;
  if (!painter.begin(printer.get())) {
    controls_.messageLabel->setText(U("打印机无法打印 / the printer cannot print"));
    controls_.messageLabel->setStyleSheet(QStringLiteral("color: #c00000;"));
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing);
  // Dots per inch divided by millimetres per inch gives dots per millimetre, about 23.6 at 600
  // dpi, which scales the sheet's millimetre layout.
  PaintInspectionSheet(painter, *printer, printer->logicalDpiX() / kMmPerInch, *record_);
  painter.end();
  controls_.messageLabel->setText(U("检验单已打印，A4 / inspection sheet printed on A4"));
  controls_.messageLabel->setStyleSheet(QString());
#endif
}
