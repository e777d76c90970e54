#include "app/sheet_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <vector>

#include "app/sheet_dialog_platform.h"
#include "app/sheet_preview.h"
#include "calc/errors.h"
#include "calc/field_number.h"
#include "calc/solved_curve.h"
#include "drawing/page_plan.h"
#include "drawing/pdf/template_paint.h"
#include "sheet/sheet_text.h"

namespace {

QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}
QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A value as its shortest text that reads back the same: 6, 1.52.
std::string Shortest(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// A length for an input in the given unit: rounded well below what a shop
// measures (0.1 micrometre, 1e-5 in), trailing zeros dropped.
std::string InputLength(double mm, TUnits units) {
  const double value = FromMm(mm, units);
  const double step = units == TUnits::In ? 1e5 : 1e4;
  return Shortest(std::round(value * step) / step);
}

QLabel* Caption(const char* chinese, const char* english, QWidget* buddy) {
  auto* label = new QLabel(U(chinese));
  label->setToolTip(U(english));
  label->setBuddy(buddy);
  return label;
}

QLineEdit* Edit(const char* name, const char* tooltip, const char* placeholder) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->setToolTip(U(tooltip));
  edit->setPlaceholderText(U(placeholder));
  return edit;
}

QPushButton* Button(const char* name, const char* caption, const char* tooltip) {
  auto* button = new QPushButton(U(caption));
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(U(tooltip));
  button->setAutoDefault(false);
  return button;
}

struct TColumn {
  const char* caption;
  const char* english;
};

QTableWidget* Table(const char* name, std::initializer_list<TColumn> columns) {
  auto* table = new QTableWidget(0, static_cast<int>(columns.size()));
  table->setObjectName(QString::fromLatin1(name));
  int i = 0;
  for (const TColumn& c : columns) {
    auto* item = new QTableWidgetItem(U(c.caption));
    item->setToolTip(U(c.english));
    table->setHorizontalHeaderItem(i++, item);
  }
  table->verticalHeader()->setVisible(false);
  table->verticalHeader()->setDefaultSectionSize(22);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::ContiguousSelection);
  table->setAlternatingRowColors(true);
  return table;
}

void SetRow(QTableWidget* table, int row, const std::vector<QString>& cells) {
  for (int col = 0; col < static_cast<int>(cells.size()); ++col) {
    auto* item = new QTableWidgetItem(cells[static_cast<std::size_t>(col)]);
    // Words to the left, numbers to the right.
    const QString& text = cells[static_cast<std::size_t>(col)];
    const QChar first = text.isEmpty() ? QChar() : text.front();
    const bool number = first.isDigit() || first == '-';
    item->setTextAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    table->setItem(row, col, item);
  }
}

// A table's rows fixed to its content, so that the column of tables does not
// scroll for a few rows.
void FitRows(QTableWidget* table, int rows) {
  table->setRowCount(rows);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int height = table->horizontalHeader()->sizeHint().height() +
                     rows * table->verticalHeader()->defaultSectionSize() +
                     2 * table->frameWidth() + 4;
  table->setFixedHeight(height);
}

// The faces in the order the dialog offers them, with their tooltips.
struct TFaceChoice {
  TFace face;
  const char* english;
};
constexpr TFaceChoice kFaces[] = {{TFace::Concave, "concave (inner) face"},
                                  {TFace::Mid, "mid-surface"},
                                  {TFace::Convex, "convex (outer) face"}};

// The dialog's name of each sheet input, its caption, indexed by TSheetInput.
constexpr const char* kInputCaptions[] = {"单位",   "基准面",         "玻璃结构",
                                          "直边",   "矢高点（间距）", "矢高点（等分）",
                                          "矢高面", "玻璃高度",       "数量"};
static_assert(std::size(kInputCaptions) == static_cast<std::size_t>(TSheetInput::Count) + 1);

std::string CaptionOf(TSheetInput input) {
  return kInputCaptions[static_cast<std::size_t>(input)];
}

QString TableText(const QString& title, const QTableWidget* table) {
  QString text = title + '\n';
  QStringList cells;
  for (int col = 0; col < table->columnCount(); ++col)
    cells << table->horizontalHeaderItem(col)->text();
  text += cells.join('\t') + '\n';
  for (int row = 0; row < table->rowCount(); ++row) {
    cells.clear();
    for (int col = 0; col < table->columnCount(); ++col) {
      const QTableWidgetItem* item = table->item(row, col);
      cells << (item != nullptr ? item->text() : QString());
    }
    text += cells.join('\t') + '\n';
  }
  return text;
}

}  // namespace

TSheetDialog::TSheetDialog(ISheetDialogPlatform& platform, QWidget* parent)
    : QDialog(parent), platform_(platform) {
  setObjectName(QStringLiteral("SheetDialog"));
  setWindowTitle(U("加工单与样板"));
  setModal(false);
  setSizeGripEnabled(true);
  CreateControls();
  resize(1180, 820);
  // Over the middle of its window, where the operator looks.
  if (parent != nullptr) {
    const QRect frame = parent->frameGeometry();
    move(std::max(0, frame.center().x() - width() / 2),
         std::max(0, frame.center().y() - height() / 2));
  }
}

TSheetDialog::~TSheetDialog() = default;

std::string TSheetDialog::ProgramName() {
  return "bentcalc " BENTCALC_VERSION;
}

void TSheetDialog::CreateControls() {
  // A field whose value is refused is framed red until it is good again.
  setStyleSheet(
      QStringLiteral("QLineEdit[bad=\"true\"] { border: 2px solid #d00000; "
                     "background: #fff0f0; }"));

  faceBox = new QComboBox;
  faceBox->setObjectName(QStringLiteral("faceBox"));
  faceBox->setToolTip(U("The face the window's measures belong to (default convex)"));
  for (const TFaceChoice& f : kFaces) {
    faceBox->addItem(Q(FaceChinese(f.face)), static_cast<int>(f.face));
    faceBox->setItemData(faceBox->count() - 1, U(f.english), Qt::ToolTipRole);
  }
  faceBox->setCurrentIndex(2);
  buildUpEdit =
      Edit("buildUpEdit",
           "Build-up from the concave side: 6, or glass+interlayer+glass as 6+1.52+6", "6+1.52+6");
  legsEdit = Edit("legsEdit", "Straight tangent legs: A (both ends) or A,B", "0");
  paneHeightEdit =
      Edit("paneHeightEdit", "Pane height along the bend axis, for area and weight", "—");
  countEdit = Edit("countEdit", "Number of panes", "1");
  stationModeBox = new QComboBox;
  stationModeBox->setObjectName(QStringLiteral("stationModeBox"));
  stationModeBox->addItem(U("间距"));
  stationModeBox->setItemData(0, U("a station every STEP along the chord"), Qt::ToolTipRole);
  stationModeBox->addItem(U("等分"));
  stationModeBox->setItemData(1, U("the chord in N equal parts"), Qt::ToolTipRole);
  stationModeBox->setToolTip(U("Ordinate stations: by step or by divisions"));
  stationEdit = Edit("stationEdit", "Station step along the chord, or number of divisions", "—");
  ordinateFaceBox = new QComboBox;
  ordinateFaceBox->setObjectName(QStringLiteral("ordinateFaceBox"));
  ordinateFaceBox->setToolTip(U("The face of the ordinate table and the template's arc"));
  ordinateFaceBox->addItem(U("同基准面"), -1);
  ordinateFaceBox->setItemData(0, U("the given face"), Qt::ToolTipRole);
  for (const TFaceChoice& f : kFaces) {
    ordinateFaceBox->addItem(Q(FaceChinese(f.face)), static_cast<int>(f.face));
    ordinateFaceBox->setItemData(ordinateFaceBox->count() - 1, U(f.english), Qt::ToolTipRole);
  }
  unitsBox = new QComboBox;
  unitsBox->setObjectName(QStringLiteral("unitsBox"));
  unitsBox->setToolTip(U("Units of every length (1 in = 25.4 mm)"));
  unitsBox->addItem(U("毫米 mm"), static_cast<int>(TUnits::Mm));
  unitsBox->addItem(U("英寸 in"), static_cast<int>(TUnits::In));
  paperBox = new QComboBox;
  paperBox->setObjectName(QStringLiteral("paperBox"));
  paperBox->setToolTip(U("Paper of the exported PDF, tiled when the drawing is larger"));
  for (const char* paper : {"A4", "A3", "A2", "A1", "A0"}) paperBox->addItem(U(paper));

  auto* inputs = new QGroupBox(U("输入"));
  inputs->setToolTip(U("Inputs"));
  auto* grid = new QGridLayout(inputs);
  grid->setHorizontalSpacing(8);
  auto add = [grid](int row, int col, QLabel* label, QWidget* field) {
    grid->addWidget(label, row, 2 * col, Qt::AlignRight);
    grid->addWidget(field, row, 2 * col + 1);
  };
  add(0, 0, Caption("基准面", "Given face", faceBox), faceBox);
  add(0, 1, Caption("玻璃结构", "Build-up", buildUpEdit), buildUpEdit);
  add(0, 2, Caption("直边", "Straight legs", legsEdit), legsEdit);
  add(0, 3, Caption("玻璃高度", "Pane height", paneHeightEdit), paneHeightEdit);
  add(0, 4, Caption("数量", "Count", countEdit), countEdit);
  auto* stations = new QWidget;
  auto* stationsRow = new QHBoxLayout(stations);
  stationsRow->setContentsMargins(0, 0, 0, 0);
  stationsRow->addWidget(stationModeBox);
  stationsRow->addWidget(stationEdit, 1);
  add(1, 0, Caption("矢高点", "Ordinate stations", stationModeBox), stations);
  add(1, 1, Caption("矢高面", "Ordinate face", ordinateFaceBox), ordinateFaceBox);
  add(1, 2, Caption("单位", "Units", unitsBox), unitsBox);
  add(1, 3, Caption("纸张", "PDF paper", paperBox), paperBox);
  for (int col = 1; col < 10; col += 2) grid->setColumnStretch(col, 1);

  facesTable = Table(
      "facesTable",
      {{"面", "face"}, {"半径", "radius"}, {"弧长", "arc"}, {"弦长", "chord"}, {"拱高", "height"}});
  pliesTable = Table("pliesTable", {{"层", "ply, from the concave side"},
                                    {"材料", "glass or interlayer"},
                                    {"厚度", "thickness"},
                                    {"半径", "mid-surface radius"},
                                    {"下料量", "flat cut length"},
                                    {"面积 m²", "area m²"},
                                    {"重量 kg", "weight kg"}});
  ordinatesTable = Table("ordinatesTable", {{"点", "station"},
                                            {"距左端", "from the chord's left end"},
                                            {"距中点", "from the chord's midpoint"},
                                            {"矢高", "ordinate above the chord"}});
  totalsTable = Table("totalsTable",
                      {{"项目", "item"}, {"数值", "value"}, {"项目", "item"}, {"数值", "value"}});
  ordinatesNote = new QLabel;
  ordinatesNote->setObjectName(QStringLiteral("ordinatesNote"));
  ordinatesNote->setWordWrap(true);

  auto group = [](const char* chinese, const char* english, std::initializer_list<QWidget*> ws) {
    auto* box = new QGroupBox(U(chinese));
    box->setToolTip(U(english));
    auto* layout = new QVBoxLayout(box);
    for (QWidget* w : ws) layout->addWidget(w);
    return box;
  };
  auto* tables = new QWidget;
  auto* tablesColumn = new QVBoxLayout(tables);
  tablesColumn->setContentsMargins(0, 0, 0, 0);
  tablesColumn->addWidget(group("三个面", "The three faces", {facesTable}));
  tablesColumn->addWidget(
      group("分层下料（自凹面起）", "Plies from the concave side", {pliesTable}));
  tablesColumn->addWidget(group("合计", "Totals", {totalsTable}));
  tablesColumn->addWidget(group("矢高表", "Ordinates", {ordinatesTable, ordinatesNote}), 1);

  preview = new TSheetPreview;
  preview->setObjectName(QStringLiteral("preview"));
  preview->setToolTip(U("1:1 template preview: wheel to zoom, drag to move"));
  fitButton = Button("fitButton", "适合窗口", "Fit the drawing to the preview");
  trueSizeButton = Button("trueSizeButton", "1:1", "True size at the screen's physical resolution");
  auto* previewBox = new QGroupBox(U("样板预览"));
  previewBox->setToolTip(U("Template preview"));
  auto* previewColumn = new QVBoxLayout(previewBox);
  previewColumn->addWidget(preview, 1);
  auto* zoomRow = new QHBoxLayout;
  auto* zoomHint = new QLabel(U("滚轮缩放，拖动平移"));
  zoomHint->setToolTip(U("Wheel to zoom, drag to move"));
  zoomRow->addWidget(zoomHint);
  zoomRow->addStretch(1);
  zoomRow->addWidget(fitButton);
  zoomRow->addWidget(trueSizeButton);
  previewColumn->addLayout(zoomRow);

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(tables);
  splitter->addWidget(previewBox);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({560, 620});
  splitter->setChildrenCollapsible(false);

  statusLabel = new QLabel;
  statusLabel->setObjectName(QStringLiteral("statusLabel"));
  statusLabel->setTextFormat(Qt::PlainText);
  statusLabel->setWordWrap(true);
  statusLabel->setMinimumHeight(fontMetrics().height() + 4);

  pdfButton =
      Button("pdfButton", "导出 PDF…", "Export the 1:1 template as PDF, tiled on the paper");
  svgButton = Button("svgButton", "导出 SVG…", "Export the 1:1 template as SVG");
  dxfButton = Button("dxfButton", "导出 DXF…", "Export the 1:1 template as AutoCAD R12 DXF");
  printButton = Button("printButton", "打印…", "Print the template at 100 %, tiled on the paper");
  copyButton = Button("copyButton", "复制表格", "Copy the tables as tab-separated text");
  closeButton = Button("closeButton", "关闭", "Close");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {pdfButton, svgButton, dxfButton, printButton, copyButton})
    buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(closeButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(inputs);
  layout->addWidget(splitter, 1);
  layout->addWidget(statusLabel);
  layout->addLayout(buttons);

  for (QLineEdit* edit : {buildUpEdit, legsEdit, paneHeightEdit, countEdit, stationEdit})
    connect(edit, &QLineEdit::textChanged, this, [this] { Guarded([this] { Recompute(); }); });
  for (QComboBox* box : {faceBox, stationModeBox, ordinateFaceBox, paperBox})
    connect(box, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { Recompute(); }); });
  connect(unitsBox, &QComboBox::currentIndexChanged, this, [this] {
    Guarded([this] {
      ChangeUnits(units_, Units());
      Recompute();
    });
  });
  connect(fitButton, &QPushButton::clicked, preview, &TSheetPreview::Fit);
  connect(trueSizeButton, &QPushButton::clicked, preview, &TSheetPreview::ShowTrueSize);
  connect(pdfButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { Export(TTemplateFormat::Pdf); }); });
  connect(svgButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { Export(TTemplateFormat::Svg); }); });
  connect(dxfButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { Export(TTemplateFormat::Dxf); }); });
  connect(printButton, &QPushButton::clicked, this, [this] { Guarded([this] { Print(); }); });
  connect(copyButton, &QPushButton::clicked, this, [this] { Guarded([this] { Copy(); }); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

template <class F>
void TSheetDialog::Guarded(F&& action) {
  try {
    action();
  } catch (const Exception& e) {
    SetStatus(Q(e.Message()), true);
  } catch (const std::exception& e) {
    SetStatus(QString::fromLocal8Bit(e.what()), true);
  } catch (...) {
    SetStatus(U("未知错误 / unknown error"), true);
  }
}

void TSheetDialog::SetCurve(const TCalcRecords& records) {
  if (!records_ || buildUpEdit->text() == thicknessText_) {
    thicknessText_ = records.read.blhd > 0 ? Q(InputLength(records.read.blhd, units_)) : QString();
    const QSignalBlocker block(buildUpEdit);
    buildUpEdit->setText(thicknessText_);
  }
  records_ = records;
  Guarded([this] { Recompute(); });
}

TUnits TSheetDialog::Units() const {
  return static_cast<TUnits>(unitsBox->currentData().toInt());
}

void TSheetDialog::MarkBad(QWidget* field) {
  field->setProperty("bad", true);
  field->style()->unpolish(field);
  field->style()->polish(field);
}

void TSheetDialog::SetStatus(const QString& text, bool error) {
  statusLabel->setText(text);
  statusLabel->setStyleSheet(error ? QStringLiteral("color: #c00000;") : QString());
}

void TSheetDialog::ChangeUnits(TUnits from, TUnits to) {
  units_ = to;
  if (from == to) return;
  const bool followsWindow = buildUpEdit->text() == thicknessText_;
  const QSignalBlocker blockBuildUp(buildUpEdit), blockLegs(legsEdit), blockHeight(paneHeightEdit),
      blockStation(stationEdit);
  // Texts that do not read in the old unit are left for the operator.
  auto convert = [&](QLineEdit* edit, auto&& rewrite) {
    const std::string text = edit->text().trimmed().toStdString();
    if (text.empty()) return;
    try {
      edit->setText(Q(rewrite(text)));
    } catch (const Exception&) {
    }
  };
  auto join = [&](const auto& lengths, const char* separator) {
    std::string text;
    for (double mm : lengths) {
      // Appended in turn: GCC 12 at -O3 takes separator + std::string for an
      // overlapping copy (-Wrestrict).
      if (!text.empty()) text += separator;
      text += InputLength(mm, to);
    }
    return text;
  };
  convert(buildUpEdit, [&](const std::string& t) { return join(ParseBuildUp(t, from), "+"); });
  convert(legsEdit, [&](const std::string& t) {
    const std::array<double, 2> legs = ParseLegs(t, from);
    return t.find(',') == std::string::npos ? InputLength(legs[0], to) : join(legs, ",");
  });
  auto length = [&](const std::string& t) {
    return InputLength(ToMm(ParseFieldNumber(t), from), to);
  };
  convert(paneHeightEdit, length);
  if (stationModeBox->currentIndex() == 0) convert(stationEdit, length);
  if (followsWindow) thicknessText_ = buildUpEdit->text();
}

void TSheetDialog::Recompute() {
  for (QLineEdit* edit : {buildUpEdit, legsEdit, paneHeightEdit, countEdit, stationEdit}) {
    if (edit->property("bad").toBool()) {
      edit->setProperty("bad", false);
      edit->style()->unpolish(edit);
      edit->style()->polish(edit);
    }
  }
  if (!records_) return;
  auto text = [](QLineEdit* edit) -> std::optional<std::string> {
    const QString t = edit->text().trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t.toStdString();
  };
  TSheetOptionTexts texts;
  texts.face = std::string(FaceName(static_cast<TFace>(faceBox->currentData().toInt())));
  texts.glass = text(buildUpEdit);
  texts.legs = text(legsEdit);
  (stationModeBox->currentIndex() == 0 ? texts.stations : texts.divisions) = text(stationEdit);
  if (const int f = ordinateFaceBox->currentData().toInt(); f >= 0)
    texts.ordinateFace = std::string(FaceName(static_cast<TFace>(f)));
  texts.paneHeight = text(paneHeightEdit);
  texts.count = text(countEdit);

  const std::pair<TSheetInput, QLineEdit*> fields[] = {
      {TSheetInput::Glass, buildUpEdit},         {TSheetInput::Legs, legsEdit},
      {TSheetInput::Stations, stationEdit},      {TSheetInput::Divisions, stationEdit},
      {TSheetInput::PaneHeight, paneHeightEdit}, {TSheetInput::Count, countEdit}};
  try {
    // The inputs are read in the unit box's unit; the window's records and the
    // sheet are millimetres.
    const TSheetOptions options = ParseSheetOptions(texts, Units());
    sheet_ = ComputePaneSheet(SolvedCurve(*records_), options);
  } catch (const ESheetInput& e) {
    for (const auto& [input, field] : fields)
      if (e.Input() == input) MarkBad(field);
    SetStatus(Q(CaptionOf(e.Input()) + "：" + e.Reason(Units(), CaptionOf)), true);
    return;
  } catch (const ESheetGeometry& e) {
    // With an angle the sheet takes, the build-up is what gives no pane.
    if (records_->solved.jd > 0 && records_->solved.jd <= 360) MarkBad(buildUpEdit);
    SetStatus(Q(e.MessageIn(Units())), true);
    return;
  }
  ShowSheet();
  SetStatus(sheet_->angleRefined
                ? QString()
                : U("注：圆心角取扫描所得，未能精化 / the scanned angle, not refined"),
            false);
}

void TSheetDialog::ShowSheet() {
  const TPaneSheet& s = *sheet_;
  const TUnits units = Units();
  // In inches with the 1/16-inch form beside the decimals.
  const TLengthForm form = units == TUnits::In ? TLengthForm::WithSixteenths : TLengthForm::Plain;
  auto length = [units, form](double mm) { return Q(LengthText(mm, units, form)); };
  auto optional = [](const std::optional<double>& value, int decimals) {
    return Q(DecimalTextOrNone(value, decimals));
  };

  FitRows(facesTable, 3);
  for (int row = 0; row < 3; ++row) {
    const TFaceFigures& f = s.Face(kFaces[row].face);
    SetRow(facesTable, row,
           {Q(FaceChinese(kFaces[row].face)), length(f.radius), length(f.arc), length(f.chord),
            length(f.height)});
    facesTable->item(row, 0)->setToolTip(U(kFaces[row].english));
  }

  FitRows(pliesTable, static_cast<int>(s.plies.size()));
  for (std::size_t i = 0; i < s.plies.size(); ++i) {
    const TPly& p = s.plies[i];
    SetRow(pliesTable, static_cast<int>(i),
           {QString::number(i + 1), U(p.kind == TPlyKind::Glass ? "玻璃" : "胶片"),
            length(p.thickness), length(p.radius), length(p.cut), optional(p.areaM2, 4),
            optional(p.weightKg, 3)});
  }

  const QString unit = Q(std::string(UnitsName(units)));
  std::vector<std::pair<QString, QString>> totals = {
      {U("圆心角"), Q(AngleText(s.degrees, s.radians))},
      {U("总厚度 (") + unit + ')', length(s.thickness)},
      {U("直边 (") + unit + ')', length(s.legs[0]) + QStringLiteral(", ") + length(s.legs[1])},
      {U("总宽 (") + unit + ')', length(s.width)},
      {U("深度 (") + unit + ')', length(s.depth)},
      {U("每片玻璃面积 m²"), optional(s.areaM2, 4)},
      {U("每片重量 kg"), optional(s.weightKg, 3)},
      {U("数量"), QString::number(s.count)},
      {U("合计玻璃面积 m²"), optional(s.totalAreaM2, 4)},
      {U("合计重量 kg"), optional(s.totalWeightKg, 3)},
  };
  // Two items a row: the geometry on the left, area and weight on the right.
  const std::size_t rows = (totals.size() + 1) / 2;
  FitRows(totalsTable, static_cast<int>(rows));
  for (std::size_t i = 0; i < rows; ++i) {
    const auto& right = i + rows < totals.size() ? totals[i + rows] : std::pair<QString, QString>{};
    SetRow(totalsTable, static_cast<int>(i),
           {totals[i].first, totals[i].second, right.first, right.second});
  }

  ordinatesTable->setRowCount(static_cast<int>(s.stations.size()));
  for (std::size_t i = 0; i < s.stations.size(); ++i) {
    const TStation& st = s.stations[i];
    SetRow(ordinatesTable, static_cast<int>(i),
           {QString::number(i + 1), length(st.fromEnd), length(st.fromMid), length(st.y)});
  }
  const QString face = Q(FaceChinese(s.ordinateFace));
  switch (s.ordinatesNote) {
    case TOrdinatesNote::None:
      ordinatesNote->setText(face + U("，自弦左端起 / from the chord's left end"));
      break;
    case TOrdinatesNote::NotAsked:
      ordinatesNote->setText(U("输入矢高点间距或等分数 / enter a station step or divisions"));
      break;
    case TOrdinatesNote::OverHalfCircle:
      ordinatesNote->setText(
          U("圆心角大于 180°，不出矢高表 / no ordinates for an angle above 180°"));
      break;
  }
  preview->SetDrawing(Drawing());
}

TTemplateDrawing TSheetDialog::Drawing() const {
  return BuildTemplateDrawing(*sheet_, {TemplateDate(), ProgramName(), Units()});
}

void TSheetDialog::Export(TTemplateFormat format) {
  if (!sheet_) return;
  struct TKind {
    const char* title;
    const char* filter;
    const char* suffix;
  };
  const TKind kind =
      format == TTemplateFormat::Pdf   ? TKind{"导出 PDF 样板", "PDF 文件 (*.pdf)", "pdf"}
      : format == TTemplateFormat::Svg ? TKind{"导出 SVG 样板", "SVG 文件 (*.svg)", "svg"}
                                       : TKind{"导出 DXF 样板", "DXF 文件 (*.dxf)", "dxf"};
  QString path = platform_.SaveFileName(this, U(kind.title), U(kind.filter),
                                        U("弯弧样板.") + QString::fromLatin1(kind.suffix));
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += '.' + QString::fromLatin1(kind.suffix);
  const TPaper paper = ParsePaper(paperBox->currentText().toStdString(), Units());
  // The button's format, whatever extension the name was given.
  WriteTemplateFile(path.toStdString(), format, Drawing(), paper, TOrientation::Auto, TemplatePdf);
  SetStatus(U("已写入 / written: ") + path, false);
}

void TSheetDialog::Print() {
  if (!sheet_) return;
  const std::unique_ptr<QPrinter> printer = platform_.ChoosePrinter(this);
  if (!printer) return;
  // The printer's paper as the operator chose it, tiled as a PDF on it is.
  const QPageLayout layout = printer->pageLayout();
  const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
  TPaper paper;
  paper.name = layout.pageSize().name().toStdString();
  paper.width = std::min(size.width(), size.height());
  paper.height = std::max(size.width(), size.height());
  const TOrientation orientation = layout.orientation() == QPageLayout::Landscape
                                       ? TOrientation::Landscape
                                       : TOrientation::Portrait;
  const TTemplateDrawing drawing = Drawing();
  const TPagePlan plan = PlanPages(drawing, paper, orientation);
  printer->setFullPage(true);
  if (!PaintTemplatePages(*printer, drawing, plan)) {
    SetStatus(U("打印机无法打印 / the printer cannot print"), true);
    return;
  }
  SetStatus(U("已打印 ") + QString::number(plan.pages.size()) + U(" 页，") + Q(plan.paper) +
                U("，100 % / printed ") + QString::number(plan.pages.size()) + U(" pages at 100 %"),
            false);
}

QString TSheetDialog::TablesText() const {
  return TableText(U("三个面"), facesTable) + '\n' +
         TableText(U("分层下料（自凹面起）"), pliesTable) + '\n' +
         TableText(U("合计"), totalsTable) + '\n' + TableText(U("矢高表"), ordinatesTable);
}

void TSheetDialog::Copy() {
  if (!sheet_) return;
  platform_.SetClipboardText(TablesText());
  SetStatus(U("表格已复制 / tables copied"), false);
}
