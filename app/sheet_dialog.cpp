/*
 * Builds the processing sheet and the 1:1 template of a bent pane, and lets the operator export,
 * print or copy them. SetCurve stores the window's records and seeds the profile editor. Every
 * change of a field, a box or the editor then runs Recompute, which reads the options through
 * BoxedOptions, computes either the arc's pane sheet here or the editor's profile or ellipse sheet
 * there, and shows it in the tables, preview, inspection panel and furnace line. Failures go
 * through Guarded to Fail, which keeps the last sheet on screen greyed with the export buttons
 * off. Opening a drawing runs on importer_ in two steps, a read and then a fit, and each step ends
 * in DxfJobDone.
 */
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
#include <QPagedPaintDevice>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <new>
#include <vector>

#include "app/furnace_line.h"
#include "app/input_length.h"
#include "app/inspection_panel.h"
#include "app/screen_placement.h"
#include "app/sheet_dialog_platform.h"
#include "app/sheet_paper_actions.h"
#include "app/sheet_preview.h"
#include "app/sheet_tables.h"
#include "app/widget_kit.h"
#include "calc/errors.h"
#include "calc/field_number.h"
#include "calc/solved_curve.h"
#include "drawing/page_plan.h"
#include "drawing/pdf/template_paint.h"
#include "drawing/profile_drawing.h"
#include "sheet/sheet_text.h"

namespace {

// The sheet's options from the dialog: the typed fields read as the command
// line reads them, the faces as their boxes hold them (a TFace, or -1 for the
// ordinate face of the given one).
TSheetOptions BoxedOptions(const TSheetOptionTexts& typed, TUnits units, const QVariant& face,
                           const QVariant& ordinateFace) {
  // ParseSheetOptions reads the typed texts in the given unit. The face boxes then set the faces,
  // since they are not typed text.
  TSheetOptions options = ParseSheetOptions(typed, units);
  options.face = static_cast<TFace>(face.toInt());
  // The ordinate box's first item carries -1 (同基准面). It leaves the ordinate face as
  // ParseSheetOptions set it, so the table follows the given face.
  if (const int f = ordinateFace.toInt(); f >= 0) options.ordinateFace = static_cast<TFace>(f);
  return options;
}

// The label shows the Chinese caption with the English one as its tooltip. The buddy lets the
// label's mnemonic move focus to its field.
QLabel* Caption(const char* chinese, const char* english, QWidget* buddy) {
  auto* label = new QLabel(U(chinese));
  label->setToolTip(U(english));
  label->setBuddy(buddy);
  return label;
}

QLineEdit* Edit(const char* name, const char* tooltip, const char* placeholder) {
  QLineEdit* edit = NamedEdit(name, tooltip);
  edit->setPlaceholderText(U(placeholder));
  return edit;
}

QGroupBox* Group(const char* chinese, const char* english, std::initializer_list<QWidget*> ws) {
  auto* box = new QGroupBox(U(chinese));
  box->setToolTip(U(english));
  auto* layout = new QVBoxLayout(box);
  for (QWidget* w : ws) layout->addWidget(w);
  return box;
}

// Serves both the QTableWidget tables and the ordinates' QTableView. Rows are a fixed 22 px and
// cells cannot be edited. A contiguous selection is all that can be picked, for copying.
void SetUpTable(QTableView* table, const char* name) {
  table->setObjectName(QString::fromLatin1(name));
  table->verticalHeader()->setVisible(false);
  table->verticalHeader()->setDefaultSectionSize(22);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::ContiguousSelection);
  table->setAlternatingRowColors(true);
}

QTableWidget* Table(const char* name, std::initializer_list<TColumnCaption> columns) {
  QTableWidget* table = HeadedTable(name, columns);
  SetUpTable(table, name);
  return table;
}

// The dialog's size when it opens, and the frame a window manager adds around
// it (a title bar and borders), so that the whole frame fits a 1366 x 768
// screen less a task bar.
constexpr QSize kDefaultSize(1180, 680);
// Left, top, right, bottom: 8, 32, 8, 8 px, taken off the screen's available area before the
// dialog is sized and placed. For example, 1366 wide less 16 leaves 1350 px, which holds the 1180
// px default width.
constexpr QMargins kFrameAllowance(8, 32, 8, 8);

// The dialog's name of each sheet input, its caption, indexed by TSheetInput.
constexpr const char* kInputCaptions[] = {"单位",   "基准面",         "玻璃结构",
                                          "直边",   "矢高点（间距）", "矢高点（等分）",
                                          "矢高面", "玻璃高度",       "数量"};
// One caption for each value below Count, plus one more entry. If an input is added without its
// caption, the build fails here rather than indexing past the array.
static_assert(std::size(kInputCaptions) == static_cast<std::size_t>(TSheetInput::Count) + 1);

// Indexes the table directly by the input's value. It is also handed to ESheetInput::Reason so
// that the reason can name other inputs with the dialog's captions.
std::string CaptionOf(TSheetInput input) {
  return kInputCaptions[static_cast<std::size_t>(input)];
}

// The characters of a refused value the status line quotes; the field above
// shows all of it.
constexpr qsizetype kQuotedCharacters = 100;

// A refused input as the status line says it: its caption, then the value
// quoted and why, a long value cut short ("…") so that a pasted page of text
// cannot widen the dialog.
QString RefusalText(const ESheetInput& e, TUnits units) {
  const std::string reason = e.Reason(units, CaptionOf);
  const std::string quoted = "'" + e.Value() + "'";
  const QString value = Q(e.Value());
  const QString caption = Q(CaptionOf(e.Input()) + "：");
  // The value is shown whole when it has at most 100 characters, or when the reason does not start
  // with the quoted value. Otherwise, for a 150-character value, its first 100 characters are
  // quoted, then "…'", then the reason's text after its own quoted part.
  if (value.size() <= kQuotedCharacters || !reason.starts_with(quoted)) return caption + Q(reason);
  return caption + '\'' + CutText(value, kQuotedCharacters) + U("…'") +
         Q(std::string_view(reason).substr(quoted.size()));
}

}  // namespace

// The two fallback messages are made here, before anything fails, so that Guarded and Fail can
// show them when no memory is left to build a new string.
TSheetDialog::TSheetDialog(ISheetDialogPlatform& platform, QWidget* parent)
    : QDialog(parent),
      platform_(platform),
      outOfMemory_(U("内存不足 / out of memory")),
      unknownError_(U("未知错误 / unknown error")),
      importer_(new TDxfImporter(this)) {
  setObjectName(QStringLiteral("SheetDialog"));
  setWindowTitle(U("加工单与样板"));
  setModal(false);
  setSizeGripEnabled(true);
  CreateControls();
  // There is no sheet yet, so the buttons start off. Nothing is marked stale, because HasSheet is
  // false.
  SetCurrent(false);
  // Over the middle of its window, where the operator looks, and all of it on
  // that window's screen.
  const QScreen* screen = parent != nullptr ? parent->screen() : this->screen();
  // Without a screen, the area is taken as a rectangle of the default size at the origin, so the
  // dialog keeps that size.
  const QRect available = screen != nullptr
                              ? screen->availableGeometry().marginsRemoved(kFrameAllowance)
                              : QRect(QPoint(0, 0), kDefaultSize);
  // On a 1024 x 600 screen the available area is 1008 x 560, so the dialog takes 1008 x 560 rather
  // than 1180 x 680. It then grows back to minimumSizeHint if the layout needs more than that.
  resize(kDefaultSize.boundedTo(available.size()).expandedTo(minimumSizeHint()));
  QRect place(QPoint(0, 0), size());
  // Centred on the parent's frame, or on the screen's area when there is no parent, before being
  // pulled inside the area.
  place.moveCenter(parent != nullptr ? parent->frameGeometry().center() : available.center());
  move(FramePositionOnScreen(place, available));
}

TSheetDialog::~TSheetDialog() = default;

// The version macro is a string literal joined at compile time. The name goes on the papers
// through PaperInfo and into the inspection panel.
std::string TSheetDialog::ProgramName() {
  return "bentcalc " BENTCALC_VERSION;
}

// The style sheet reacts to the bad, stale and error properties that the fields, the tables and
// the status line carry. A property change takes effect only after unpolish and polish.
void TSheetDialog::CreateControls() {
  // A field whose value is refused is framed red until it is good again.
  // A stale table is greyed; the status line is red for an error.
  setStyleSheet(
      QStringLiteral("QLineEdit[bad=\"true\"] { border: 2px solid #d00000; "
                     "background: #fff0f0; }"
                     "QTableView[stale=\"true\"] { color: #9a9a9a; }"
                     "QLabel#statusLabel[error=\"true\"] { color: #c00000; }"));
  // Inputs come first: CreateInputs makes controls_.profile, whose mode box LayOutInputs places
  // and which CreateTables adds to the column. Connect runs last, once every control exists.
  QWidget* inputs = CreateInputs();
  QWidget* tables = CreateTables();
  QWidget* previewBox = CreatePreview();
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->addWidget(tables);
  splitter->addWidget(CreatePreviewTabs(previewBox));
  // On a resize the tables' column keeps its width and the preview takes the rest.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  // 560 + 620 px, the default dialog width of 1180.
  splitter->setSizes({560, 620});
  splitter->setChildrenCollapsible(false);

  QLabel* status = CreateStatusLine();
  QLayout* buttons = CreateButtons();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(inputs);
  // The splitter takes all the height the inputs, the status line and the buttons leave.
  layout->addWidget(splitter, 1);
  layout->addWidget(status);
  layout->addLayout(buttons);

  Connect();
}

// The input fields, in two rows under their captions.
QWidget* TSheetDialog::CreateInputs() {
  controls_.faceBox = new QComboBox;
  controls_.faceBox->setObjectName(QStringLiteral("faceBox"));
  controls_.faceBox->setToolTip(U("The face the window's measures belong to (default convex)"));
  for (const TSheetFaceChoice& f : kSheetFaces) {
    // The item data is the TFace as an int, which BoxedOptions casts back.
    controls_.faceBox->addItem(Q(FaceChinese(f.face)), static_cast<int>(f.face));
    controls_.faceBox->setItemData(controls_.faceBox->count() - 1, U(f.english), Qt::ToolTipRole);
  }
  controls_.faceBox->setCurrentIndex(2);
  controls_.buildUpEdit =
      Edit("buildUpEdit",
           "Build-up from the concave side: 6, or glass+interlayer+glass as 6+1.52+6", "6+1.52+6");
  controls_.legsEdit = Edit("legsEdit", "Straight tangent legs: A (both ends) or A,B", "0");
  controls_.paneHeightEdit =
      Edit("paneHeightEdit", "Pane height along the bend axis, for area and weight", "—");
  controls_.countEdit = Edit("countEdit", "Number of panes", "1");
  controls_.stationModeBox = new QComboBox;
  controls_.stationModeBox->setObjectName(QStringLiteral("stationModeBox"));
  // Index 0 is a step and index 1 a count of divisions. Recompute and ChangeUnits both test for
  // index 0.
  controls_.stationModeBox->addItem(U("间距"));
  controls_.stationModeBox->setItemData(0, U("a station every STEP along the chord"),
                                        Qt::ToolTipRole);
  controls_.stationModeBox->addItem(U("等分"));
  controls_.stationModeBox->setItemData(1, U("the chord in N equal parts"), Qt::ToolTipRole);
  controls_.stationModeBox->setToolTip(U("Ordinate stations: by step or by divisions"));
  controls_.stationEdit =
      Edit("stationEdit", "Station step along the chord, or number of divisions", "—");
  controls_.ordinateFaceBox = new QComboBox;
  controls_.ordinateFaceBox->setObjectName(QStringLiteral("ordinateFaceBox"));
  controls_.ordinateFaceBox->setToolTip(U("The face of the ordinate table and the template's arc"));
  controls_.ordinateFaceBox->addItem(U("同基准面"), -1);
  controls_.ordinateFaceBox->setItemData(0, U("the given face"), Qt::ToolTipRole);
  for (const TSheetFaceChoice& f : kSheetFaces) {
    controls_.ordinateFaceBox->addItem(Q(FaceChinese(f.face)), static_cast<int>(f.face));
    controls_.ordinateFaceBox->setItemData(controls_.ordinateFaceBox->count() - 1, U(f.english),
                                           Qt::ToolTipRole);
  }
  controls_.unitsBox = new QComboBox;
  controls_.unitsBox->setObjectName(QStringLiteral("unitsBox"));
  controls_.unitsBox->setToolTip(U("Units of every length (1 in = 25.4 mm)"));
  // The item data is the TUnits value that Units() reads back.
  controls_.unitsBox->addItem(U("毫米 mm"), static_cast<int>(TUnits::Mm));
  controls_.unitsBox->addItem(U("英寸 in"), static_cast<int>(TUnits::In));
  controls_.paperBox = new QComboBox;
  controls_.paperBox->setObjectName(QStringLiteral("paperBox"));
  controls_.paperBox->setToolTip(U("Paper of the exported PDF, tiled when the drawing is larger"));
  // The items follow SheetPapers() in order, because Export looks up the paper by this box's
  // current index.
  for (const TPaper& paper : SheetPapers()) controls_.paperBox->addItem(Q(paper.name));
  // The editor gets its parent later, when CreateTables adds it to the tables' column.
  controls_.profile = new TProfileEditor;

  return LayOutInputs();
}

// The input fields under their captions in a box.
QWidget* TSheetDialog::LayOutInputs() {
  auto* inputs = new QGroupBox(U("输入"));
  inputs->setToolTip(U("Inputs"));
  auto* grid = new QGridLayout(inputs);
  grid->setHorizontalSpacing(8);
  // Each logical column takes two grid columns: the caption right-aligned at 2*col and the field
  // at 2*col+1. For example, column 4 puts the mode box's caption in grid column 8 and the box in
  // 9.
  auto add = [grid](int row, int col, QLabel* label, QWidget* field) {
    grid->addWidget(label, row, 2 * col, Qt::AlignRight);
    grid->addWidget(field, row, 2 * col + 1);
  };
  add(0, 0, Caption("基准面", "Given face", controls_.faceBox), controls_.faceBox);
  add(0, 1, Caption("玻璃结构", "Build-up", controls_.buildUpEdit), controls_.buildUpEdit);
  add(0, 2, Caption("直边", "Straight legs", controls_.legsEdit), controls_.legsEdit);
  add(0, 3, Caption("玻璃高度", "Pane height", controls_.paneHeightEdit), controls_.paneHeightEdit);
  add(0, 4, Caption("数量", "Count", controls_.countEdit), controls_.countEdit);
  auto* stations = new QWidget;
  auto* stationsRow = new QHBoxLayout(stations);
  stationsRow->setContentsMargins(0, 0, 0, 0);
  stationsRow->addWidget(controls_.stationModeBox);
  stationsRow->addWidget(controls_.stationEdit, 1);
  add(1, 0, Caption("矢高点", "Ordinate stations", controls_.stationModeBox), stations);
  add(1, 1, Caption("矢高面", "Ordinate face", controls_.ordinateFaceBox),
      controls_.ordinateFaceBox);
  add(1, 2, Caption("单位", "Units", controls_.unitsBox), controls_.unitsBox);
  add(1, 3, Caption("纸张", "PDF paper", controls_.paperBox), controls_.paperBox);
  // The mode box belongs to the editor but is placed among the dialog's inputs.
  QComboBox* modeBox = controls_.profile->Controls().modeBox;
  add(1, 4, Caption("曲线", "Curve", modeBox), modeBox);
  modeBox->show();
  // Only the field columns (1, 3, 5, 7, 9) stretch, so the captions stay as narrow as their text.
  for (int col = 1; col < 10; col += 2) grid->setColumnStretch(col, 1);
  return inputs;
}

// The column of tables, each in its titled box, the ordinates taking the
// height that is left.
QWidget* TSheetDialog::CreateTables() {
  controls_.facesTable = Table(
      "facesTable",
      {{"面", "face"}, {"半径", "radius"}, {"弧长", "arc"}, {"弦长", "chord"}, {"拱高", "height"}});
  controls_.pliesTable = Table("pliesTable", {{"层", "ply, from the concave side"},
                                              {"材料", "glass or interlayer"},
                                              {"厚度", "thickness"},
                                              {"半径", "mid-surface radius"},
                                              {"下料量", "flat cut length"},
                                              {"面积 m²", "area m²"},
                                              {"重量 kg", "weight kg"}});
  controls_.ordinatesTable = new QTableView;
  // The ordinates use a model instead of a QTableWidget. The view is the model's parent, so it
  // owns it.
  ordinatesModel_ = new TOrdinatesModel(controls_.ordinatesTable);
  controls_.ordinatesTable->setModel(ordinatesModel_);
  SetUpTable(controls_.ordinatesTable, "ordinatesTable");
  controls_.totalsTable = Table(
      "totalsTable", {{"项目", "item"}, {"数值", "value"}, {"项目", "item"}, {"数值", "value"}});
  controls_.ordinatesNote = new QLabel;
  controls_.ordinatesNote->setObjectName(QStringLiteral("ordinatesNote"));
  // One line, not wrapped: a wrapped label would make the scrolled column as
  // tall as its tables would like to be rather than as they need.

  // The values as wide as they are, the items' names taking the rest.
  for (int col : {1, 3})
    controls_.totalsTable->horizontalHeader()->setSectionResizeMode(col,
                                                                    QHeaderView::ResizeToContents);

  auto* tables = new QWidget;
  auto* tablesColumn = new QVBoxLayout(tables);
  tablesColumn->setContentsMargins(0, 0, 0, 0);
  tablesColumn->addWidget(controls_.profile);
  tablesColumn->addWidget(Group("三个面", "The three faces", {controls_.facesTable}));
  tablesColumn->addWidget(
      Group("分层下料（自凹面起）", "Plies from the concave side", {controls_.pliesTable}));
  tablesColumn->addWidget(
      Group("矢高表", "Ordinates", {controls_.ordinatesTable, controls_.ordinatesNote}), 1);
  // On a screen too small for the column, it scrolls rather than pushing the
  // dialog's buttons off the screen.
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("tablesScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The column grows with the scroll area's width. With the horizontal bar off it never scrolls
  // sideways, only down.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(tables);
  // The furnace's line under the tables, outside the scrolled column so that
  // it is always in view.
  controls_.furnace =
      new TFurnaceLine(platform_.FurnaceFolder(), platform_.ChosenFurnace(),
                       [this](const QString& choice) { platform_.KeepChosenFurnace(choice); });
  auto* column = new QWidget;
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->addWidget(scroll, 1);
  columnLayout->addWidget(controls_.furnace);
  return column;
}

// The template's preview with its zoom buttons, and the totals.
QWidget* TSheetDialog::CreatePreview() {
  controls_.preview = new TSheetPreview;
  controls_.preview->setObjectName(QStringLiteral("preview"));
  controls_.preview->setToolTip(U("1:1 template preview: wheel to zoom, drag to move"));
  // Connect wires these buttons to the preview's Fit and ShowTrueSize.
  controls_.fitButton = NamedButton("fitButton", "适合窗口", "Fit the drawing to the preview");
  controls_.trueSizeButton =
      NamedButton("trueSizeButton", "1:1", "True size at the screen's physical resolution");
  auto* previewBox = new QGroupBox(U("样板预览"));
  previewBox->setToolTip(U("Template preview"));
  auto* previewColumn = new QVBoxLayout(previewBox);
  previewColumn->addWidget(controls_.preview, 1);
  auto* zoomRow = new QHBoxLayout;
  auto* zoomHint = new QLabel(U("滚轮缩放，拖动平移"));
  zoomHint->setToolTip(U("Wheel to zoom, drag to move"));
  zoomRow->addWidget(zoomHint);
  zoomRow->addStretch(1);
  zoomRow->addWidget(controls_.fitButton);
  zoomRow->addWidget(controls_.trueSizeButton);
  previewColumn->addLayout(zoomRow);
  // The totals under the drawing they are of.
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(previewBox, 1);
  layout->addWidget(Group("合计", "Totals", {controls_.totalsTable}));
  return column;
}

// The preview and the inspection, in tabs.
QWidget* TSheetDialog::CreatePreviewTabs(QWidget* previewColumn) {
  // The inspection panel is given the platform and the program's name.
  controls_.inspection = new TInspectionPanel(platform_, ProgramName());
  // On a small screen the panel scrolls rather than making the dialog taller.
  auto* inspection = new QScrollArea;
  inspection->setFrameShape(QFrame::NoFrame);
  inspection->setWidgetResizable(true);
  inspection->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  inspection->setWidget(controls_.inspection);
  controls_.previewTabs = new QTabWidget;
  controls_.previewTabs->setObjectName(QStringLiteral("previewTabs"));
  // Tab 0 is the template and its totals, tab 1 the inspection.
  controls_.previewTabs->addTab(previewColumn, U("样板"));
  controls_.previewTabs->setTabToolTip(0, U("Template preview and totals"));
  controls_.previewTabs->addTab(inspection, U("检验"));
  controls_.previewTabs->setTabToolTip(1, U("Inspection: measured heights against the design"));
  return controls_.previewTabs;
}

QLabel* TSheetDialog::CreateStatusLine() {
  controls_.statusLabel = new QLabel;
  controls_.statusLabel->setObjectName(QStringLiteral("statusLabel"));
  // Plain text, so that a refused value quoted in a message is never read as markup.
  controls_.statusLabel->setTextFormat(Qt::PlainText);
  controls_.statusLabel->setWordWrap(true);
  // No message widens the dialog: a long one wraps, or is cut at its edge.
  controls_.statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // One text line plus 4 px, so that an empty status keeps its room and the layout does not jump
  // when a message appears.
  controls_.statusLabel->setMinimumHeight(fontMetrics().height() + 4);
  return controls_.statusLabel;
}

// The row of the export, print, copy and close buttons.
QLayout* TSheetDialog::CreateButtons() {
  controls_.pdfButton =
      NamedButton("pdfButton", "导出 PDF…", "Export the 1:1 template as PDF, tiled on the paper");
  controls_.svgButton = NamedButton("svgButton", "导出 SVG…", "Export the 1:1 template as SVG");
  controls_.dxfButton =
      NamedButton("dxfButton", "导出 DXF…", "Export the 1:1 template as AutoCAD R12 DXF");
  controls_.printButton =
      NamedButton("printButton", "打印…", "Print the template at 100 %, tiled on the paper");
  // These two buttons are made with tr and carry their own mnemonics (&J, &G).
  controls_.sheetPdfButton = new QPushButton(tr("导出加工单(&J)…"));
  controls_.sheetPdfButton->setObjectName(QStringLiteral("sheetPdfButton"));
  controls_.sheetPdfButton->setToolTip(tr("加工单（各面、下料、矢高、重量）导出为 A4 PDF"));
  controls_.sheetPrintButton = new QPushButton(tr("打印加工单(&G)…"));
  controls_.sheetPrintButton->setObjectName(QStringLiteral("sheetPrintButton"));
  controls_.sheetPrintButton->setToolTip(tr("在 A4 纸上打印加工单"));
  // Neither button becomes the dialog's default when focused, so Enter does not start an export or
  // a print.
  for (QPushButton* b : {controls_.sheetPdfButton, controls_.sheetPrintButton})
    b->setAutoDefault(false);
  controls_.copyButton =
      NamedButton("copyButton", "复制表格", "Copy the tables as tab-separated text");
  controls_.closeButton = NamedButton("closeButton", "关闭", "Close");
  controls_.cancelJobButton =
      NamedButton("cancelJobButton", "取消", "Cancel the drawing's read or the fit under way");
  // Shown only while ShowCancel finds a drawing being read or fitted, or an ellipse being fitted.
  controls_.cancelJobButton->hide();
  // SetCurrent replaces this text with either the refusal wording or the fitting wording.
  controls_.staleNote = new QLabel(U("输入有误，表格与样板为上次有效的结果"));
  controls_.staleNote->setObjectName(QStringLiteral("staleNote"));
  controls_.staleNote->hide();
  controls_.staleNote->setToolTip(
      U("An input is refused: the tables and the template are the last good ones, and cannot "
        "be exported, printed or copied"));
  controls_.staleNote->setStyleSheet(QStringLiteral("color: #c00000;"));
  // Its room kept while it is hidden, so that the buttons do not move.
  QSizePolicy keepRoom = controls_.staleNote->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  controls_.staleNote->setSizePolicy(keepRoom);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b :
       {controls_.pdfButton, controls_.svgButton, controls_.dxfButton, controls_.printButton,
        controls_.sheetPdfButton, controls_.sheetPrintButton, controls_.copyButton})
    buttons->addWidget(b);
  // The note's stretch pushes the cancel and close buttons to the right end.
  buttons->addWidget(controls_.staleNote, 1);
  buttons->addWidget(controls_.cancelJobButton);
  buttons->addWidget(controls_.closeButton);
  return buttons;
}

void TSheetDialog::Connect() {
  // Every input change recomputes with recomputing set, so a failure greys the last sheet and
  // turns the export buttons off.
  for (QLineEdit* edit : {controls_.buildUpEdit, controls_.legsEdit, controls_.paneHeightEdit,
                          controls_.countEdit, controls_.stationEdit})
    connect(edit, &QLineEdit::textChanged, this,
            [this] { Guarded([this] { Recompute(); }, true); });
  for (QComboBox* box :
       {controls_.faceBox, controls_.stationModeBox, controls_.ordinateFaceBox, controls_.paperBox})
    connect(box, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([this] { Recompute(); }, true); });
  // ChangeUnits gets the old unit from units_, while Units() already reads the new one. The typed
  // lengths must be rewritten before Recompute reads them in the new unit.
  connect(controls_.unitsBox, &QComboBox::currentIndexChanged, this, [this] {
    Guarded(
        [this] {
          ChangeUnits(units_, Units());
          Recompute();
        },
        true);
  });
  connect(controls_.fitButton, &QPushButton::clicked, controls_.preview, &TSheetPreview::Fit);
  connect(controls_.trueSizeButton, &QPushButton::clicked, controls_.preview,
          &TSheetPreview::ShowTrueSize);
  // Exports run without recomputing, so a failed write reports on the status line and leaves the
  // sheet current.
  connect(controls_.pdfButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { Export(TTemplateFormat::Pdf); }); });
  connect(controls_.svgButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { Export(TTemplateFormat::Svg); }); });
  connect(controls_.dxfButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { Export(TTemplateFormat::Dxf); }); });
  connect(controls_.printButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { Print(); }); });
  for (const auto& [button, action] : {std::pair{controls_.sheetPdfButton, &ExportSheetPaper},
                                       std::pair{controls_.sheetPrintButton, &PrintSheetPaper}}) {
    // The function pointer is copied into the closure, so it stays valid after the loop's binding
    // is gone.
    connect(button, &QPushButton::clicked, this, [this, action = action] {
      Guarded([this, action] {
        if (Refused()) return;
        const TActionStatus status = action(platform_, this, Paper());
        // An action that returns no text leaves the status line as it was.
        if (!status.text.isEmpty()) SetStatus(status.text, status.error);
      });
    });
  }
  connect(controls_.copyButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { Copy(); }); });
  connect(controls_.closeButton, &QPushButton::clicked, this, &QDialog::close);
  // Two separate guards: if Recompute fails, ShowMode still runs and switches the view to the new
  // mode's last sheet, or clears it.
  connect(controls_.profile, &TProfileEditor::Changed, this, [this] {
    Guarded([this] { Recompute(); }, true);
    Guarded([this] { ShowMode(); }, true);
  });
  // The editor's messages, such as a parse error in the profile's text, go straight to the status
  // line.
  connect(controls_.profile, &TProfileEditor::Message, this, &TSheetDialog::SetStatus);
  connect(controls_.profile->Controls().openDxfButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { OpenDxf(); }); });
  // Finished comes once after the drawing is read and again after the chain is fitted. Both go to
  // DxfJobDone.
  connect(importer_, &TDxfImporter::Finished, this, [this] { Guarded([this] { DxfJobDone(); }); });
  connect(controls_.cancelJobButton, &QPushButton::clicked, this,
          [this] { Guarded([this] { CancelJob(); }); });
}

// noexcept, because it runs from signal handlers. The outer try catches a failure while building
// the message itself, for example in Q(e.Message()) or fromLocal8Bit.
template <class F>
void TSheetDialog::Guarded(F&& action, bool recomputing) noexcept {
  try {
    try {
      action();
    } catch (const std::bad_alloc&) {
      // Whatever the action held is freed by now; its message was made before.
      Fail(outOfMemory_, recomputing);
    } catch (const Exception& e) {
      // This program's own exceptions come before std::exception because they carry the dialog's
      // own wording in Message().
      Fail(Q(e.Message()), recomputing);
    } catch (const std::exception& e) {
      Fail(QString::fromLocal8Bit(e.what()), recomputing);
    } catch (...) {
      Fail(unknownError_, recomputing);
    }
  } catch (...) {
    // A message that could not be made (no memory for it): the preallocated one.
    Fail(outOfMemory_, recomputing);
  }
}

// While recomputing, the text is also kept in refusal_ so that Refused can repeat it on a later
// export attempt, and the sheet is marked not current.
void TSheetDialog::Fail(const QString& text, bool recomputing) noexcept {
  try {
    if (recomputing) {
      refusal_ = text;
      SetCurrent(false);
    }
    SetStatus(text, true);
  } catch (...) {
    // Not even the status line could be set: the dialog stays as it is, its
    // buttons off when recomputing (SetCurrent turns them off first).
  }
}

void TSheetDialog::SetCurve(const TCalcRecords& records) {
  // The window's thickness is written only for the first curve, or when the field still holds what
  // the window last put there. If the window gave "12" and the field still reads "12", the new
  // thickness replaces it; a typed "6+1.52+6" is kept.
  if (!records_ || controls_.buildUpEdit->text() == thicknessText_) {
    // A thickness of 0 or less leaves the field empty.
    thicknessText_ = records.read.blhd > 0 ? Q(InputLength(records.read.blhd, units_)) : QString();
    // Blocked so that setText does not recompute with the old records. The one Recompute comes
    // after the records and the seed.
    const QSignalBlocker block(controls_.buildUpEdit);
    controls_.buildUpEdit->setText(thicknessText_);
  }
  records_ = records;
  // The profile and the ellipse start from the window's arc.
  controls_.profile->Seed(records.solved.bj, records.solved.jd, records.solved.xc,
                          records.solved.gg, units_);
  Guarded([this] { Recompute(); });
}

TUnits TSheetDialog::Units() const {
  return static_cast<TUnits>(controls_.unitsBox->currentData().toInt());
}

void TSheetDialog::MarkBad(QWidget* field) {
  MarkBadField(field, true);
}

void TSheetDialog::SetStatus(const QString& text, bool error) {
  controls_.statusLabel->setText(text);
  if (controls_.statusLabel->property("error").toBool() != error) {
    controls_.statusLabel->setProperty("error", error);
    controls_.statusLabel->style()->unpolish(controls_.statusLabel);
    controls_.statusLabel->style()->polish(controls_.statusLabel);
  }
}

// A sheet can be current only when one exists for the present mode. Asking for true without a
// sheet still leaves the buttons off.
void TSheetDialog::SetCurrent(bool current, bool fitting) {
  current = current && HasSheet();
  ShowCancel();
  controls_.staleNote->setText(fitting ? U("正在拟合，表格与样板为上次的结果 / fitting")
                                       : U("输入有误，表格与样板为上次有效的结果"));
  // The buttons first: they are what must not act on a stale sheet.
  for (QPushButton* b :
       {controls_.pdfButton, controls_.svgButton, controls_.dxfButton, controls_.printButton,
        controls_.sheetPdfButton, controls_.sheetPrintButton, controls_.copyButton})
    b->setEnabled(current);
  current_ = current;
  // Once current, the old refusal is dropped so that Refused does not repeat it.
  if (current) refusal_.clear();
  // Marked only when it changes: a restyle on every keystroke would cost.
  const bool stale = !current && HasSheet();
  if (stale == shownStale_) return;
  shownStale_ = stale;
  controls_.staleNote->setVisible(stale);
  for (QTableView* table :
       std::initializer_list<QTableView*>{controls_.facesTable, controls_.pliesTable,
                                          controls_.ordinatesTable, controls_.totalsTable}) {
    table->setProperty("stale", stale);
    table->style()->unpolish(table);
    table->style()->polish(table);
    // Repaints the cells so that the grey colour shows at once.
    table->viewport()->update();
  }
  controls_.preview->SetStale(stale);
  controls_.furnace->SetStale(stale);
}

// Export, print and copy on a sheet the inputs no longer give: refused with
// the refused input's message (the buttons are off then; this is for any
// other way in).
bool TSheetDialog::Refused() {
  if (current_) return false;
  if (!refusal_.isEmpty()) SetStatus(refusal_, true);
  return true;
}

void TSheetDialog::ChangeUnits(TUnits from, TUnits to) {
  // units_ is updated even when the unit is unchanged, so it always matches the box.
  units_ = to;
  if (from == to) return;
  controls_.profile->ChangeUnits(from, to);
  controls_.inspection->ChangeUnits(from, to);
  // Checked before the rewrite, so that thicknessText_ can follow the rewritten text and SetCurve
  // still sees the field as the window's.
  const bool followsWindow = controls_.buildUpEdit->text() == thicknessText_;
  // Blocked so that each rewritten field does not recompute on its own. The caller recomputes
  // once.
  const QSignalBlocker blockBuildUp(controls_.buildUpEdit), blockLegs(controls_.legsEdit),
      blockHeight(controls_.paneHeightEdit), blockStation(controls_.stationEdit);
  // Texts that do not read in the old unit are left for the operator; what
  // was typed comes back as typed in its own unit.
  auto convert = [&](QLineEdit* edit, auto&& rewrite) {
    const std::string text = edit->text().trimmed().toStdString();
    if (text.empty()) return;
    // Errors from parsing the old text become nullopt instead of reaching Guarded. typed_.Switched
    // then decides what the field shows.
    const TTypedLengths::TConvert tried = [&](const std::string& t, TUnits in,
                                              TUnits out) -> std::optional<std::string> {
      try {
        return rewrite(t, in, out);
      } catch (const Exception&) {
        return std::nullopt;
      }
    };
    edit->setText(Q(typed_.Switched(edit, text, from, to, tried)));
  };
  // Writes each length given in mm in the out unit, joined by the separator. For a build-up of
  // 6+1.52+6 in mm, each of the three is written in inches and joined with "+".
  auto join = [&](const auto& lengths, const char* separator, TUnits out) {
    std::string text;
    for (double mm : lengths) {
      // Appended in turn: GCC 12 at -O3 takes separator + std::string for an
      // overlapping copy (-Wrestrict).
      if (!text.empty()) text += separator;
      text += InputLength(mm, out);
    }
    return text;
  };
  convert(controls_.buildUpEdit, [&](const std::string& t, TUnits in, TUnits out) {
    return join(ParseBuildUp(t, in), "+", out);
  });
  convert(controls_.legsEdit, [&](const std::string& t, TUnits in, TUnits out) {
    // A single leg "50" stays a single value. "50,80" is written back as two values joined with
    // ",".
    const std::array<double, 2> legs = ParseLegs(t, in);
    return t.find(',') == std::string::npos ? InputLength(legs[0], out) : join(legs, ",", out);
  });
  auto length = [&](const std::string& t, TUnits in, TUnits out) {
    // Parses a bare number, takes it from the in unit to mm, and writes it in the out unit.
    return InputLength(ToMm(ParseFieldNumber(t), in), out);
  };
  convert(controls_.paneHeightEdit, length);
  // Only a step is a length. A count of divisions stays as typed.
  if (controls_.stationModeBox->currentIndex() == 0) convert(controls_.stationEdit, length);
  if (followsWindow) thicknessText_ = controls_.buildUpEdit->text();
}

void TSheetDialog::Recompute() {
  for (QLineEdit* edit : {controls_.buildUpEdit, controls_.legsEdit, controls_.paneHeightEdit,
                          controls_.countEdit, controls_.stationEdit}) {
    // Marks are cleared first, so that a field that is now good loses its red frame even if
    // another field fails.
    MarkBadField(edit, false);
  }
  controls_.profile->ClearMarks();
  // With no window records there is nothing to compute. The marks are still cleared.
  if (!records_) return;
  auto text = [](QLineEdit* edit) -> std::optional<std::string> {
    const QString t = edit->text().trimmed();
    // An empty field is passed as not given, not as an empty text.
    if (t.isEmpty()) return std::nullopt;
    return t.toStdString();
  };
  TSheetOptionTexts texts;
  texts.glass = text(controls_.buildUpEdit);
  texts.legs = text(controls_.legsEdit);
  (controls_.stationModeBox->currentIndex() == 0 ? texts.stations : texts.divisions) =
      text(controls_.stationEdit);
  texts.paneHeight = text(controls_.paneHeightEdit);
  texts.count = text(controls_.countEdit);

  // The station field stands for both Stations and Divisions, so a refusal of either marks it.
  const std::pair<TSheetInput, QLineEdit*> fields[] = {
      {TSheetInput::Glass, controls_.buildUpEdit},
      {TSheetInput::Legs, controls_.legsEdit},
      {TSheetInput::Stations, controls_.stationEdit},
      {TSheetInput::Divisions, controls_.stationEdit},
      {TSheetInput::PaneHeight, controls_.paneHeightEdit},
      {TSheetInput::Count, controls_.countEdit}};
  std::optional<TPaneSheet> sheet;
  try {
    // The inputs are read in the unit box's unit; the window's records and the
    // sheet are millimetres.
    const TSheetOptions options = BoxedOptions(texts, Units(), controls_.faceBox->currentData(),
                                               controls_.ordinateFaceBox->currentData());
    // The arc's sheet is computed here. The profile and ellipse sheets are computed and kept
    // inside the editor.
    if (Mode() == TCurveMode::Arc) {
      sheet = ComputePaneSheet(SolvedCurve(*records_), options);
    } else if (!controls_.profile->Compute(options, Units())) {
      // The last sheet stays, greyed, until the arcs are fitted.
      SetCurrent(false, true);
      SetStatus(U("正在拟合圆弧… / fitting the arcs…"), false);
      ShowCancel();
      return;
    }
  } catch (const EProfileEntry& e) {
    if (e.Thickness()) MarkBad(controls_.buildUpEdit);
    Fail(Q(e.Message()), true);
    return;
  } catch (const ESheetInput& e) {
    // Marks each field whose input matches the refused one.
    for (const auto& [input, field] : fields)
      if (e.Input() == input) MarkBad(field);
    Fail(RefusalText(e, Units()), true);
    return;
  } catch (const ESheetGeometry& e) {
    // With an angle the sheet takes, the build-up is what gives no pane.
    if (records_->solved.jd > 0 && records_->solved.jd <= 360) MarkBad(controls_.buildUpEdit);
    // Reported in the dialog's unit.
    Fail(Q(e.MessageIn(Units())), true);
    return;
  }
  // Not current until the tables and the preview show the new sheet: a
  // failure on the way leaves them marked as stale.
  current_ = false;
  // Only the arc's sheet lives here. A profile or ellipse result leaves the last arc sheet in
  // place for when the arc mode comes back.
  if (Mode() == TCurveMode::Arc) sheet_ = std::move(sheet);
  ShowSheet();
  SetCurrent(true);
  // The note appears only for an arc sheet whose scanned angle could not be refined. Otherwise the
  // status line is cleared.
  SetStatus(Mode() != TCurveMode::Arc || sheet_->angleRefined
                ? QString()
                : U("注：圆心角取扫描所得，未能精化 / the scanned angle, not refined"),
            false);
}

void TSheetDialog::ShowSheet() {
  // Records which mode's sheet is on screen, so that ShowMode can tell whether the view must
  // change.
  shownMode_ = Mode();
  if (shownMode_ == TCurveMode::Arc) {
    FillSheetTables(Tables(), *sheet_, Units());
    controls_.inspection->SetSheet(&*sheet_, Units());
    controls_.furnace->Show(*sheet_, Units());
  } else {
    FillProfileTables(Tables(), *controls_.profile->Sheet(), Units());
    controls_.inspection->SetProfileSheet(*controls_.profile->Sheet(), Units());
    controls_.furnace->Show(*controls_.profile->Sheet(), Units());
  }
  // The DXF underlay is set before the drawing it lies under. Underlay returns nothing unless the
  // rows still match the drawing.
  controls_.preview->SetUnderlay(Underlay());
  controls_.preview->SetDrawing(Drawing());
}

// After a recomputation that did not show the mode's sheet: its last one,
// stale, or none.
void TSheetDialog::ShowMode() {
  // After a successful Recompute the shown mode already matches, so this returns at once. Past
  // this point the new mode's sheet was not computed.
  if (shownMode_ == Mode()) return;
  if (HasSheet()) {
    ShowSheet();
  } else {
    shownMode_ = Mode();
    ClearSheetTables(Tables());
    controls_.preview->SetUnderlay({});
    controls_.preview->SetDrawing(std::nullopt);
    controls_.inspection->SetSheet(nullptr, Units());
    controls_.furnace->Clear();
  }
  // Whatever is shown now is not what the inputs give, so it is not current.
  SetCurrent(false);
}

TCurveMode TSheetDialog::Mode() const {
  return controls_.profile->Mode();
}

bool TSheetDialog::HasSheet() const {
  // Each mode keeps its own last sheet: the arc's in sheet_, the others in the editor.
  return Mode() == TCurveMode::Arc ? sheet_.has_value() : controls_.profile->Sheet().has_value();
}

TSheetTables TSheetDialog::Tables() const {
  return {controls_.facesTable, controls_.pliesTable,  controls_.ordinatesTable,
          ordinatesModel_,      controls_.totalsTable, controls_.ordinatesNote};
}

// The identifier and order number typed in the inspection panel go onto both the paper and the
// template.
TTemplateInfo TSheetDialog::PaperInfo() const {
  const TInspectionControls& inspection = controls_.inspection->Controls();
  return {platform_.Today(), ProgramName(), Units(), inspection.idEdit->text().toStdString(),
          inspection.orderEdit->text().toStdString()};
}

TSheetPaper TSheetDialog::Paper() const {
  // Reached only with a sheet: the callers run after Refused() passes, and current_ implies
  // HasSheet.
  if (Mode() != TCurveMode::Arc) return BuildSheetPaper(*controls_.profile->Sheet(), PaperInfo());
  return BuildSheetPaper(*sheet_, PaperInfo());
}

// Called from ShowSheet, Export and Print, each of which runs only when the mode has a sheet.
TTemplateDrawing TSheetDialog::Drawing() const {
  const TTemplateInfo info = PaperInfo();
  if (Mode() != TCurveMode::Arc) return BuildProfileSheetDrawing(*controls_.profile->Sheet(), info);
  return BuildTemplateDrawing(*sheet_, info);
}

void TSheetDialog::Export(TTemplateFormat format) {
  if (Refused()) return;
  struct TKind {
    const char* title;
    const char* filter;
    const char* suffix;
  };
  const TKind kind =
      format == TTemplateFormat::Pdf   ? TKind{"导出 PDF 样板", "PDF 文件 (*.pdf)", "pdf"}
      : format == TTemplateFormat::Svg ? TKind{"导出 SVG 样板", "SVG 文件 (*.svg)", "svg"}
                                       : TKind{"导出 DXF 样板", "DXF 文件 (*.dxf)", "dxf"};
  QString path = platform_.SaveFileName(
      this, U(kind.title), U(kind.filter),
      SuggestedFileName(U("弯弧样板"), controls_.inspection->Controls().idEdit->text(),
                        QString::fromLatin1(kind.suffix)));
  // An empty path means the operator cancelled the save dialog.
  if (path.isEmpty()) return;
  // The button's suffix is added only when the name has none. For example, "template" becomes
  // "template.pdf", while "a.txt" stays as it is.
  if (QFileInfo(path).suffix().isEmpty()) path += '.' + QString::fromLatin1(kind.suffix);
  const TPaper paper =
      SheetPapers().at(static_cast<std::size_t>(controls_.paperBox->currentIndex()));
  // The button's format, whatever extension the name was given.
  WriteTemplateFile(path.toStdString(), format, Drawing(), paper, TOrientation::Auto, TemplatePdf);
  SetStatus(U("已写入 / written: ") + path, false);
}

void TSheetDialog::Print() {
  if (Refused()) return;
  // Null when the operator cancels the print dialog.
  const std::unique_ptr<QPagedPaintDevice> printer = platform_.ChoosePrinter(this, tr("打印样板"));
  if (!printer) return;
  // The printer's paper as the operator chose it, tiled as a PDF on it is.
  const QPageLayout layout = printer->pageLayout();
  const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
  TPaper paper;
  paper.name = layout.pageSize().name().toStdString();
  // The shorter side is the width and the longer side the height, and the orientation is passed
  // separately. A4 landscape at 297 x 210 gives width 210, height 297 and Landscape.
  paper.width = std::min(size.width(), size.height());
  paper.height = std::max(size.width(), size.height());
  const TOrientation orientation = layout.orientation() == QPageLayout::Landscape
                                       ? TOrientation::Landscape
                                       : TOrientation::Portrait;
  const TTemplateDrawing drawing = Drawing();
  const TPagePlan plan = PlanPages(drawing, paper, orientation);
  // False when the printer cannot paint the pages. Nothing is reported as printed.
  if (!PaintTemplatePages(*printer, drawing, plan)) {
    SetStatus(U("打印机无法打印 / the printer cannot print"), true);
    return;
  }
  // Reports the number of tiled pages and the plan's paper name.
  SetStatus(U("已打印 ") + QString::number(plan.pages.size()) + U(" 页，") + Q(plan.paper) +
                U("，100 % / printed ") + QString::number(plan.pages.size()) + U(" pages at 100 %"),
            false);
}

QString TSheetDialog::TablesText() const {
  // A profile or ellipse sheet writes its own text. Otherwise the text is read back from the
  // tables as they are filled.
  if (Mode() != TCurveMode::Arc && HasSheet())
    return ProfileTablesText(Tables(), *controls_.profile->Sheet(), Units());
  return SheetTablesText(Tables());
}

void TSheetDialog::Copy() {
  if (Refused()) return;
  platform_.SetClipboardText(TablesText());
  SetStatus(U("表格已复制 / tables copied"), false);
}

// ---- 打开 DXF… ----

namespace {

// The rows as the profile read from a drawing, to the precision the rows
// are written in (in either unit).
bool SameProfile(const TProfile& rows, const TProfile& read) {
  // Tolerances are 1e-3 mm on lengths and radii and 1e-7 rad on angles. For example, a typed
  // 50.0004 mm still matches a read 50 mm.
  if (rows.segments.size() != read.segments.size()) return false;
  for (std::size_t i = 0; i < rows.segments.size(); ++i) {
    const TSegment &a = rows.segments[i], &b = read.segments[i];
    if (a.kind != b.kind || std::fabs(a.length - b.length) > 1e-3L ||
        std::fabs(a.radius - b.radius) > 1e-3L || std::fabs(a.radians - b.radians) > 1e-7L)
      return false;
  }
  return true;
}

}  // namespace

void TSheetDialog::SetDxfBusy(bool busy) {
  controls_.profile->Controls().openDxfButton->setEnabled(!busy);
  ShowCancel();
}

void TSheetDialog::ShowCancel() {
  // Visible while a drawing is being read or fitted, or while the ellipse is fitting in ellipse
  // mode.
  controls_.cancelJobButton->setVisible(
      importer_->Busy() || (Mode() == TCurveMode::Ellipse && controls_.profile->Fitting()));
}

void TSheetDialog::CancelJob() {
  // A running drawing job and an ellipse fit are each cancelled if present; both can be running at
  // once.
  if (importer_->Busy()) {
    importer_->Cancel();
    SetDxfBusy(false);
    SetStatus(U("已取消打开 DXF / the drawing's read was cancelled"), false);
  }
  // The fit's end is the editor's Changed: the dialog computes again.
  if (controls_.profile->Fitting()) controls_.profile->CancelFit();
  ShowCancel();
}

void TSheetDialog::OpenDxf() {
  // Only one drawing job runs at a time. Pressing the button again during a read does nothing.
  if (importer_->Busy()) return;
  const QString path =
      platform_.OpenFileName(this, U("打开 DXF 图纸"), U("DXF 图纸 (*.dxf *.DXF);;所有文件 (*)"));
  if (path.isEmpty()) return;
  // The status before the read is kept, so that backing out of the chain choice restores it.
  statusBefore_ = controls_.statusLabel->text();
  errorBefore_ = controls_.statusLabel->property("error").toBool();
  // The read runs in the importer. Its Finished signal brings DxfJobDone.
  importer_->Read(path);
  SetDxfBusy(true);
  SetStatus(U("正在读取 DXF… / reading the drawing…"), false);
}

// Runs after each of the importer's two steps. An outcome without chosen is a finished read; one
// with chosen is a finished fit.
void TSheetDialog::DxfJobDone() {
  SetDxfBusy(false);
  TDxfOutcome outcome = importer_->TakeOutcome();
  // An error from either step is shown, and the rows are left as they were.
  if (!outcome.error.isEmpty()) {
    SetStatus(outcome.error, true);
    return;
  }
  if (!outcome.chosen) {
    // Read: the one chain, or the one chosen of several.
    TChosenChain chosen = *outcome.preselected;
    if (outcome.drawing->chains.size() > 1) {
      const TDxfChainList list = ChainList(*outcome.drawing, outcome.path, Units());
      SetStatus(U("请选择曲线链… / choose the chain…"), false);
      const std::optional<int> row = platform_.ChooseDxfChain(this, list);
      // A cancelled choice, or a row outside the list, restores the earlier status and fits
      // nothing.
      if (!row || *row < 0 || static_cast<std::size_t>(*row) >= list.rows.size()) {
        SetStatus(statusBefore_, errorBefore_);
        return;
      }
      // Rows count from 0 and chain numbers from 1. Row 0 is chain 1, list.chains[0]. Picking the
      // preselected chain's number records it as the longest.
      const auto number = static_cast<std::size_t>(*row) + 1;
      chosen = {list.chains[number - 1], number,
                number == chosen.number ? TDxfChosenBy::Longest : TDxfChosenBy::Number};
    }
    // Starts the second step. Its Finished brings this method back, now with chosen set.
    importer_->Fit(outcome, chosen, Units());
    SetDxfBusy(true);
    SetStatus(U("正在拟合… / fitting the chain…"), false);
    return;
  }
  // Fitted: its segments are the profile's rows, its chain under them. The
  // drawing itself is let go: a large one holds much memory.
  const QString opened = OpenedText(outcome, Units());
  // Only what the fit produced is kept in dxf_. The drawing itself is dropped first.
  outcome.drawing.reset();
  dxf_ = std::move(outcome);
  if (Mode() != TCurveMode::Profile)
    controls_.profile->Controls().modeBox->setCurrentIndex(static_cast<int>(TCurveMode::Profile));
  // Throws EProfileEntry when the fit has more segments than the table takes. The error reaches
  // the status line through Guarded.
  controls_.profile->SetProfile(dxf_->profile->profile, Units());
  // Shown only when the new rows gave a current sheet, so that a refusal message from the
  // recompute is not overwritten.
  if (current_) SetStatus(opened, false);
}

std::vector<std::vector<TPoint>> TSheetDialog::Underlay() const {
  const TProfileEditor& editor = *controls_.profile;
  // An underlay is drawn only in profile mode, with a drawing read and a sheet computed.
  if (!dxf_ || Mode() != TCurveMode::Profile || !editor.Sheet()) return {};
  const TDxfProfile& read = *dxf_->profile;
  // If the operator has edited the rows since the read, the drawing no longer fits them and is
  // left out.
  if (!SameProfile(editor.SheetRows(), read.profile)) return {};
  // The rows start after the leg before them.
  const TProfileSheet& sheet = *editor.Sheet();
  TChainPoint start = ProfileSheetStart(sheet);
  // The leading leg is the sheet's first segment. The start point moves to its end, where the rows
  // begin.
  if (editor.SheetLeadingLeg() > 0) {
    const TSegment& leg = sheet.profile.segments.front();
    start = PointAlong(leg, start, SegmentLength(leg));
  }
  // Each outline point is rotated by the start heading and moved to the start point: x = x0 + c·px
  // − s·py, y = y0 + s·px + c·py.
  const long double c = std::cos(start.heading), s = std::sin(start.heading);
  std::vector<TPoint> line;
  line.reserve(dxf_->outline.size());
  for (const TExtPoint& drawn : dxf_->outline) {
    // ProfilePoint takes the drawn point into the read profile's own frame before it is placed.
    const TExtPoint p = ProfilePoint(read, drawn);
    line.push_back({static_cast<double>(start.point.x + c * p.x - s * p.y),
                    static_cast<double>(start.point.y + s * p.x + c * p.y)});
  }
  // The outline is returned as a single polyline.
  return {std::move(line)};
}
