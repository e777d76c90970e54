/*
 * Builds the profile editor group box. A combo box, laid out by the dialog, switches between a
 * page of segment rows kept in step with a text field and a page of ellipse fields with a
 * read-only table of fitted arcs. Edits on either page emit Changed. Compute then reads the rows
 * or fields in millimetres and keeps a TProfileSheet per mode for Sheet, returning false while an
 * ellipse fit waits for a typing pause or for TEllipseFitter. filling_ mutes row-change handling
 * while cells are written in code, and typed_ keeps each length as typed, in its own unit, across
 * unit changes.
 */
#include "app/profile_editor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/ellipse_fitter.h"
#include "app/input_length.h"
#include "app/live_cell_delegate.h"
#include "app/widget_kit.h"
#include "calc/arc_math.h"
#include "calc/field_number.h"
#include "inspect/inspection.h"
#include "profile/chain.h"
#include "profile/profile_text.h"
#include "sheet/sheet_text.h"

namespace {

// The wait after an ellipse field's last keystroke before its arcs are
// fitted: a typed prefix ("2" of "2000") would start a long hopeless fit.
constexpr int kTypingPauseMs = 400;

// Caps every field at the common entry length; profileEdit overrides this cap after it is made.
QLineEdit* Field(const char* name, const char* tooltip) {
  QLineEdit* edit = NamedEdit(name, tooltip);
  edit->setMaxLength(kMaxEntryLength);
  return edit;
}

// Fixed 24-pixel rows go with the minimum heights of 6 * 24 + 4 set on both tables; the columns
// share the width evenly.
QTableWidget* Table(const char* name, std::initializer_list<TColumnCaption> columns) {
  QTableWidget* table = HeadedTable(name, columns);
  table->verticalHeader()->setDefaultSectionSize(24);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  return table;
}

// A number typed in a cell or field; none for a text that is no finite number.
std::optional<double> Number(const QString& typed) {
  // Blank text, text that ParseFieldNumber rejects with Exception, and non-finite values all give
  // nullopt; " 12.5 " gives 12.5.
  const std::string text = typed.trimmed().toStdString();
  if (text.empty()) return std::nullopt;
  try {
    const double value = ParseFieldNumber(text);
    if (std::isfinite(value)) return value;
  } catch (const Exception&) {
  }
  return std::nullopt;
}

// Error messages quote what was typed, trimmed and in single quotes.
std::string Quoted(const QString& typed) {
  return "'" + typed.trimmed().toStdString() + "'";
}

// Messages count rows from 1: row 0 is 第 1 段.
std::string RowCaption(int row, const char* field) {
  return "第 " + std::to_string(row + 1) + " 段 " + field;
}

}  // namespace

TProfileEditor::TProfileEditor(QWidget* parent)
    : QGroupBox(U("截面"), parent), fitter_(new TEllipseFitter(this)), typing_(new QTimer(this)) {
  setObjectName(QStringLiteral("profileEditor"));
  setToolTip(U("Profile: a chain of tangent lines and arcs, or an elliptical arch"));
  controls_.modeBox = new QComboBox;
  controls_.modeBox->setObjectName(QStringLiteral("curveModeBox"));
  controls_.modeBox->setToolTip(
      U("The curve of the sheet: the window's arc, a profile, an ellipse"));
  // Mode() casts the item index straight to TCurveMode, so these items must stay in that enum's
  // order: index 0 is Arc, 1 Profile, 2 Ellipse.
  const std::pair<const char*, const char*> modes[] = {
      {"单弧（窗口）", "one arc: the window's calculation"},
      {"组合截面", "compound profile: lines and arcs, each tangent to the one before"},
      {"椭圆拱", "elliptical arch: a chain of tangent arcs within a tolerance of the ellipse"}};
  for (const auto& [caption, english] : modes) {
    controls_.modeBox->addItem(U(caption));
    controls_.modeBox->setItemData(controls_.modeBox->count() - 1, U(english), Qt::ToolTipRole);
  }
  // Owned by the dialog's layout once laid out there; until then by this.
  controls_.modeBox->setParent(this);
  controls_.modeBox->hide();

  controls_.pages = new QStackedWidget;
  CreateSegmentsPage();
  CreateEllipsePage();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(controls_.pages);
  // Hidden because the first item, the window's single arc, starts selected; the mode slot shows
  // the box for the other two modes.
  setVisible(false);

  typing_->setSingleShot(true);
  typing_->setInterval(kTypingPauseMs);
  // Changed goes out again when the pause ends and when a fit finishes, so a listener that got
  // false from Compute while a fit was pending can call it again.
  connect(typing_, &QTimer::timeout, this, &TProfileEditor::Changed);
  connect(fitter_, &TEllipseFitter::Finished, this, &TProfileEditor::Changed);
  connect(controls_.modeBox, &QComboBox::currentIndexChanged, this, [this] {
    const TCurveMode mode = Mode();
    // In Arc mode the last page stays in the stack, since the whole box is hidden.
    if (mode != TCurveMode::Arc)
      controls_.pages->setCurrentIndex(mode == TCurveMode::Profile ? 0 : 1);
    setVisible(mode != TCurveMode::Arc);
    emit Changed();
  });
}

TProfileEditor::~TProfileEditor() = default;

void TProfileEditor::CreateSegmentsPage() {
  controls_.segmentsTable =
      Table("segmentsTable", {{"种类", "kind: line or arc"},
                              {"长度/半径", "a line's length, an arc's radius"},
                              {"角度 °", "an arc's central angle, degrees"},
                              {"方向", "an arc's bend: as the arch, or reverse"},
                              {"展开长", "the segment's length on the given face"}});
  // Every edit trigger opens the delegate, which is capped at the entry length like the fields.
  controls_.segmentsTable->setItemDelegate(new TLiveCellDelegate(kMaxEntryLength, this));
  controls_.segmentsTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // Five rows in view, as many as most profiles have; more scroll.
  controls_.segmentsTable->setMinimumHeight(6 * 24 + 4);
  controls_.addLineButton =
      NamedButton("addLineButton", "加直线", "Insert a straight segment after the current row");
  controls_.addArcButton =
      NamedButton("addArcButton", "加圆弧", "Insert an arc after the current row");
  controls_.removeButton = NamedButton("removeButton", "删除段", "Remove the current row");
  controls_.profileEdit =
      Field("profileEdit",
            "The segments as text: L<length>, A<radius>/<degrees>, "
            "A-<radius>/<degrees> for a reverse arc; Enter reads it into the table");
  // Replaces the kMaxEntryLength cap that Field set.
  controls_.profileEdit->setMaxLength(kMaxProfileTextLength);
  controls_.profileEdit->setPlaceholderText(QStringLiteral("L50 A700/90 L50"));
  controls_.readButton = NamedButton("readButton", "读入", "Read the text into the table");
  controls_.openDxfButton =
      NamedButton("openDxfButton", "打开 DXF…",
                  "Open a customer's ASCII DXF drawing: one of its chains as the segments");

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(controls_.segmentsTable, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(controls_.addLineButton);
  row->addWidget(controls_.addArcButton);
  row->addWidget(controls_.removeButton);
  row->addStretch(1);
  row->addWidget(controls_.openDxfButton);
  column->addLayout(row);
  // The text on a row of its own, as wide as the table: a profile read from
  // a drawing is long.
  auto* textRow = new QHBoxLayout;
  auto* caption = new QLabel(U("文字"));
  caption->setToolTip(U("The profile as text"));
  caption->setBuddy(controls_.profileEdit);
  textRow->addWidget(caption);
  textRow->addWidget(controls_.profileEdit, 1);
  textRow->addWidget(controls_.readButton);
  column->addLayout(textRow);
  controls_.pages->addWidget(page);

  // Length cells are written by Compute, so their changes are ignored; filling_ mutes the item
  // changes made by AddRow, UpdateRow and the marks.
  connect(controls_.segmentsTable, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) {
            if (!filling_ && item->column() != kLengthColumn) RowsChanged();
          });
  connect(controls_.addLineButton, &QPushButton::clicked, this,
          [this] { InsertRow(TSegmentKind::Line); });
  connect(controls_.addArcButton, &QPushButton::clicked, this,
          [this] { InsertRow(TSegmentKind::Arc); });
  connect(controls_.removeButton, &QPushButton::clicked, this, &TProfileEditor::RemoveRow);
  // Both Enter and the button read the text into the table.
  connect(controls_.profileEdit, &QLineEdit::returnPressed, this, &TProfileEditor::ReadProfileEdit);
  connect(controls_.readButton, &QPushButton::clicked, this, &TProfileEditor::ReadProfileEdit);
}

void TProfileEditor::CreateEllipsePage() {
  controls_.spanEdit = Field("spanEdit", "The ellipse's span: the chord between its springings");
  controls_.riseEdit = Field("riseEdit", "The ellipse's rise: the crown's height above the span");
  controls_.toleranceEdit =
      Field("toleranceEdit", "The largest distance of the arcs from the ellipse (default 0.5 mm)");
  controls_.toleranceEdit->setPlaceholderText(QStringLiteral("0.5"));
  controls_.fitLabel = new QLabel;
  controls_.fitLabel->setObjectName(QStringLiteral("fitLabel"));
  controls_.fitLabel->setTextFormat(Qt::PlainText);
  controls_.arcsTable = Table("arcsTable", {{"半径", "radius"},
                                            {"角度 °", "central angle, degrees"},
                                            {"展开长", "the arc's length on the given face"}});
  controls_.arcsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  controls_.arcsTable->setMinimumHeight(6 * 24 + 4);

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  auto* fields = new QHBoxLayout;
  auto add = [fields](const char* chinese, const char* english, QLineEdit* edit) {
    auto* label = new QLabel(U(chinese));
    label->setToolTip(U(english));
    label->setBuddy(edit);
    fields->addWidget(label);
    fields->addWidget(edit, 1);
  };
  add("跨度", "Span", controls_.spanEdit);
  add("矢高", "Rise", controls_.riseEdit);
  add("拟合公差", "Fit tolerance", controls_.toleranceEdit);
  column->addLayout(fields);
  column->addWidget(controls_.fitLabel);
  column->addWidget(controls_.arcsTable, 1);
  controls_.pages->addWidget(page);

  // Each keystroke restarts the single-shot pause, so the fit waits for the last one. Changed
  // still goes out at once, so a bad value is reported straight away, while Compute returns false
  // until the pause has ended.
  for (QLineEdit* edit : {controls_.spanEdit, controls_.riseEdit, controls_.toleranceEdit}) {
    connect(edit, &QLineEdit::textChanged, this, [this] {
      typing_->start();
      emit Changed();
    });
  }
}

TCurveMode TProfileEditor::Mode() const {
  // max(0, …) turns the -1 of an empty combo box into the first mode.
  return static_cast<TCurveMode>(std::max(0, controls_.modeBox->currentIndex()));
}

const std::optional<TProfileSheet>& TProfileEditor::Sheet() const {
  // A static empty optional, so that a reference can be returned in Arc mode.
  static const std::optional<TProfileSheet> none;
  switch (Mode()) {
    case TCurveMode::Profile:
      // Each mode keeps the last sheet a successful Compute made for it: a failed or pending
      // Compute leaves it as it was.
      return profileSheet_;
    case TCurveMode::Ellipse:
      return ellipseSheet_;
    case TCurveMode::Arc:
      break;
  }
  return none;
}

bool TProfileEditor::Fitting() const {
  // Also true during a typing pause, before any fit has started.
  return typing_->isActive() || fitter_->Busy();
}

void TProfileEditor::CancelFit() {
  // A pause in the typing is left to end: the fit it starts is the one to
  // cancel then.
  fitter_->Cancel();
}

void TProfileEditor::Seed(double radius, double degrees, double chord, double height,
                          TUnits units) {
  // Seeds only an empty table, and only from a valid arc; degrees are rounded to six places, so
  // 89.99999999 becomes 90.
  if (controls_.segmentsTable->rowCount() == 0 && radius > 0 && degrees > 0) {
    AddRow(0, TSegmentKind::Arc, Q(InputLength(radius, units)),
           Q(ShortestText(std::round(degrees * 1e6) / 1e6)), false);
    // RowsChanged writes the new row into the text field and emits Changed.
    RowsChanged();
  }
  // Both fields must be empty, so an ellipse already typed is never overwritten.
  if (controls_.spanEdit->text().isEmpty() && controls_.riseEdit->text().isEmpty() && chord > 0 &&
      height > 0) {
    // Blocked so that seeding neither starts the typing pause nor emits Changed.
    const QSignalBlocker blockSpan(controls_.spanEdit), blockRise(controls_.riseEdit);
    controls_.spanEdit->setText(Q(InputLength(chord, units)));
    controls_.riseEdit->setText(Q(InputLength(height, units)));
  }
}

// ---- The rows ----

void TProfileEditor::AddRow(int at, TSegmentKind kind, const QString& value, const QString& angle,
                            bool reverse) {
  QTableWidget* table = controls_.segmentsTable;
  // filling_ stays set until the row is complete, so the itemChanged handler does not rebuild the
  // text from a half-made row.
  filling_ = true;
  table->insertRow(at);
  auto* kindBox = new QComboBox;
  kindBox->addItem(U("直线"));
  kindBox->setItemData(0, U("line"), Qt::ToolTipRole);
  kindBox->addItem(U("圆弧"));
  kindBox->setItemData(1, U("arc"), Qt::ToolTipRole);
  // Index 1 means an arc everywhere the kind box is read.
  kindBox->setCurrentIndex(kind == TSegmentKind::Arc ? 1 : 0);
  auto* directionBox = new QComboBox;
  directionBox->addItem(U("正弯"));
  directionBox->setItemData(0, U("bends as the arch: its centre on the concave side"),
                            Qt::ToolTipRole);
  directionBox->addItem(U("反弯"));
  directionBox->setItemData(1, U("reverse: bends the other way"), Qt::ToolTipRole);
  directionBox->setCurrentIndex(reverse ? 1 : 0);
  // Kind and direction are cell widgets, not items, so they raise no itemChanged; each box gets
  // its own slot below.
  table->setCellWidget(at, kKindColumn, kindBox);
  table->setCellWidget(at, kDirectionColumn, directionBox);
  auto* valueItem = new QTableWidgetItem(value);
  valueItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  table->setItem(at, kValueColumn, valueItem);
  auto* angleItem = new QTableWidgetItem(angle);
  angleItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  table->setItem(at, kAngleColumn, angleItem);
  auto* length = new QTableWidgetItem;
  length->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  length->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  table->setItem(at, kLengthColumn, length);
  for (QComboBox* box : {kindBox, directionBox}) {
    // The row is looked up when the box changes, because rows inserted or removed above it move
    // it.
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
      if (const int row = RowOf(box); row >= 0) UpdateRow(row);
      RowsChanged();
    });
  }
  UpdateRow(at);
  filling_ = false;
  // Both add buttons grey out at kMaxTableSegments rows; RemoveRow enables them again.
  const bool room = table->rowCount() < kMaxTableSegments;
  controls_.addLineButton->setEnabled(room);
  controls_.addArcButton->setEnabled(room);
}

int TProfileEditor::RowOf(const QWidget* cellWidget) const {
  // Searches both widget columns of every row; -1 when the widget is in no row.
  for (int row = 0; row < controls_.segmentsTable->rowCount(); ++row)
    for (int col : {kKindColumn, kDirectionColumn})
      if (controls_.segmentsTable->cellWidget(row, col) == cellWidget) return row;
  return -1;
}

// A line's angle and direction are not its own: greyed, kept for an arc again.
void TProfileEditor::UpdateRow(int row) {
  QTableWidget* table = controls_.segmentsTable;
  const bool arc =
      static_cast<QComboBox*>(table->cellWidget(row, kKindColumn))->currentIndex() == 1;
  // The flag is saved and restored, so a call from inside AddRow leaves it set for AddRow to
  // clear.
  const bool filling = filling_;
  filling_ = true;
  QTableWidgetItem* angle = table->item(row, kAngleColumn);
  // Only the flags change: the angle's text stays in the cell, and ReadRow and RowsText read it
  // only for arcs.
  angle->setFlags(arc ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                      : Qt::ItemIsSelectable);
  table->cellWidget(row, kDirectionColumn)->setEnabled(arc);
  table->item(row, kValueColumn)->setToolTip(U(arc ? "半径 radius" : "长度 length"));
  filling_ = filling;
}

void TProfileEditor::InsertRow(TSegmentKind kind) {
  if (controls_.segmentsTable->rowCount() >= kMaxTableSegments) return;
  const int current = controls_.segmentsTable->currentRow();
  // After the current row, or at the end when there is none: with rows 0 to 2 and row 1 current,
  // the new row becomes row 2.
  const int at = current >= 0 ? current + 1 : controls_.segmentsTable->rowCount();
  AddRow(at, kind, QString(), QString(), false);
  // Puts the cursor in the new row's value cell, ready for typing.
  controls_.segmentsTable->setCurrentCell(at, kValueColumn);
  RowsChanged();
}

void TProfileEditor::RemoveRow() {
  const int row = controls_.segmentsTable->currentRow();
  if (row < 0) return;
  controls_.segmentsTable->removeRow(row);
  // One row fewer always leaves room, so both add buttons come back.
  controls_.addLineButton->setEnabled(true);
  controls_.addArcButton->setEnabled(true);
  RowsChanged();
}

// Writes the rows in the profile text form without checking them: a line of 50 gives L50 and a
// reverse arc of 700 over 90 gives A-700/90, while an empty line cell gives a bare L.
QString TProfileEditor::RowsText() const {
  QStringList segments;
  const QTableWidget* table = controls_.segmentsTable;
  for (int row = 0; row < table->rowCount(); ++row) {
    const bool arc =
        static_cast<QComboBox*>(table->cellWidget(row, kKindColumn))->currentIndex() == 1;
    const QString value = table->item(row, kValueColumn)->text().trimmed();
    if (!arc) {
      segments << 'L' + value;
      continue;
    }
    const bool reverse =
        static_cast<QComboBox*>(table->cellWidget(row, kDirectionColumn))->currentIndex() == 1;
    segments << 'A' + QString(reverse ? "-" : "") + value + '/' +
                    table->item(row, kAngleColumn)->text().trimmed();
  }
  return segments.join(' ');
}

void TProfileEditor::RowsChanged() {
  // The field's signals are blocked while its text is replaced in code.
  const QSignalBlocker block(controls_.profileEdit);
  controls_.profileEdit->setText(RowsText());
  emit Changed();
}

void TProfileEditor::ReadProfileEdit() {
  try {
    // The unit is the one the rows are in: the dialog keeps the editor's.
    SetProfileText(controls_.profileEdit->text(), units_);
  } catch (const Exception& e) {
    // The table stays as it was: SetProfileText throws before it touches the rows.
    MarkField(controls_.profileEdit);
    emit Message(Q(e.Message()), true);
  } catch (...) {
    // Nothing may leave a slot into the event loop (out of memory).
    emit Message(U("内存不足 / out of memory"), true);
  }
}

void TProfileEditor::SetProfileText(const QString& typed, TUnits units) {
  units_ = units;
  typed_.Clear();
  const std::string text = typed.trimmed().toStdString();
  // The text is read only to validate it. The parsed numbers are dropped, and the rows take the
  // tokens' own spellings below.
  try {
    (void)ReadProfile(text, MmPerUnit(units));
  } catch (const EProfileText& e) {
    // An empty text or too many segments has no single segment to name; every other fault quotes
    // the segment and its number.
    if (e.Fault() == TSegmentFault::Empty || e.Fault() == TSegmentFault::TooManySegments)
      throw EProfileEntry("截面文字：" + std::string(e.Why()));
    throw EProfileEntry("截面文字：'" + ShortText(e.Segment()) + "'（第 " +
                        std::to_string(e.Index()) + " 段）" + std::string(e.Why()));
  }
  // The text's own spellings of its numbers, not the numbers written back.
  const QStringList tokens =
      typed.split(QRegularExpression(QStringLiteral("[ ,\t]+")), Qt::SkipEmptyParts);
  // The table holds at most kMaxTableSegments rows, whatever the text reader accepted; the check
  // comes before the table is cleared.
  if (tokens.size() > kMaxTableSegments) {
    throw EProfileEntry("截面文字：has " + std::to_string(tokens.size()) +
                        " segments, more than the table's " + std::to_string(kMaxTableSegments));
  }
  {
    // Blocked so that clearing and refilling emit no itemChanged; the RowsChanged after the block
    // rewrites the text once.
    const QSignalBlocker block(controls_.segmentsTable);
    controls_.segmentsTable->setRowCount(0);
    // Each token from the split on runs of spaces, commas and tabs becomes one row: "L50, A700/90"
    // gives "L50" and "A700/90".
    for (const QString& token : tokens) {
      const QString rest = token.mid(1);
      // Any token not starting with L or l is taken as an arc, since the whole text has already
      // passed ReadProfile.
      if (token.front().toUpper() == 'L') {
        AddRow(controls_.segmentsTable->rowCount(), TSegmentKind::Line, rest, QString(), false);
        continue;
      }
      // For "A-700/90", rest is "-700/90": the radius "-700" loses its minus and sets reverse, and
      // the angle is "90".
      const qsizetype slash = rest.indexOf('/');
      QString radius = rest.left(slash);
      const bool reverse = radius.startsWith('-');
      if (reverse) radius.remove(0, 1);
      AddRow(controls_.segmentsTable->rowCount(), TSegmentKind::Arc, radius, rest.mid(slash + 1),
             reverse);
    }
  }
  // The field is rewritten from the rows, so it shows the table's form: upper-case letters joined
  // by single spaces.
  RowsChanged();
}

void TProfileEditor::SetProfile(const TProfile& profile, TUnits units) {
  units_ = units;
  typed_.Clear();
  // Checked before the table is cleared, so a profile that is too long leaves the rows as they
  // were.
  if (profile.segments.size() > static_cast<std::size_t>(kMaxTableSegments)) {
    throw EProfileEntry("截面：has " + std::to_string(profile.segments.size()) +
                        " segments, more than the table's " + std::to_string(kMaxTableSegments));
  }
  {
    const QSignalBlocker block(controls_.segmentsTable);
    controls_.segmentsTable->setRowCount(0);
    for (const TSegment& s : profile.segments) {
      const int at = controls_.segmentsTable->rowCount();
      if (s.kind == TSegmentKind::Line) {
        AddRow(at, TSegmentKind::Line, Q(InputLength(static_cast<double>(s.length), units)),
               QString(), false);
        continue;
      }
      // As Seed writes the window's angle.
      const double degrees = std::round(static_cast<double>(SegmentDegrees(s)) * 1e6) / 1e6;
      // The direction comes from the radius's sign: a negative radius is shown as its magnitude
      // with 反弯.
      AddRow(at, TSegmentKind::Arc, Q(InputLength(static_cast<double>(std::fabs(s.radius)), units)),
             Q(ShortestText(degrees)), s.radius < 0);
    }
  }
  RowsChanged();
}

// Reads one row into a segment in millimetres, or marks the bad cell and throws EProfileEntry.
TSegment TProfileEditor::ReadRow(int row, TUnits units) {
  const QTableWidget* table = controls_.segmentsTable;
  const bool arc =
      static_cast<QComboBox*>(table->cellWidget(row, kKindColumn))->currentIndex() == 1;
  const QTableWidgetItem* valueItem = table->item(row, kValueColumn);
  const QString valueText = valueItem->text();
  // The length as typed, in the unit it was typed in.
  const auto [typedText, typedUnits] = typed_.Typed(valueItem, valueText.toStdString(), units);
  // typed_ may give back a different text and unit than the cell's, namely what was typed before a
  // unit change; the messages still quote the cell's text.
  const std::optional<double> value = Number(Q(typedText));
  const char* field = arc ? "半径" : "长度";
  // fail always throws, so no code after a failed check dereferences a missing value.
  auto fail = [&](int column, const char* what, const std::string& why) {
    MarkCell(row, column);
    throw EProfileEntry(RowCaption(row, what) + "：" + why);
  };
  if (!value) fail(kValueColumn, field, Quoted(valueText) + " is not a number");
  // Zero and negatives fail: a reverse arc takes its sign from the direction box, never from the
  // radius.
  if (!(*value > 0)) {
    fail(kValueColumn, field,
         Quoted(valueText) + (arc ? " is not a radius above 0 (a reverse arc is 反弯)"
                                  : " is not a length above 0"));
  }
  // As the profile's reader computes them, so that a row and its text agree.
  if (!arc)
    return {TSegmentKind::Line, static_cast<long double>(*value) * MmPerUnit(typedUnits), 0, 0};
  const QString angleText = table->item(row, kAngleColumn)->text();
  const std::optional<double> degrees = Number(angleText);
  if (!degrees) fail(kAngleColumn, "角度", Quoted(angleText) + " is not a number");
  // 360, a full circle, is allowed; 0 is not.
  if (!(*degrees > 0 && *degrees <= 360))
    fail(kAngleColumn, "角度", Quoted(angleText) + " is not an angle above 0° and at most 360°");
  const bool reverse =
      static_cast<QComboBox*>(table->cellWidget(row, kDirectionColumn))->currentIndex() == 1;
  const long double radius = reverse ? -static_cast<long double>(*value) : *value;
  // Degrees become radians, so 90 gives kPi / 2; the sign travels on the radius, negative for 反弯.
  return {TSegmentKind::Arc, 0, radius * MmPerUnit(typedUnits),
          static_cast<long double>(*degrees) * kPi / 180};
}

// ---- The sheet ----

namespace {

// The line for a build-up too thick for a segment, lengths in units.
std::string ThroughCentreText(const EFaceThroughCentre& e, const TSegment& segment, TUnits units,
                              TFace face) {
  const std::string unit(UnitsName(units));
  // e.Index() counts from 1; the callers subtract 1 to find the segment.
  return "玻璃结构：第 " + std::to_string(e.Index()) +
         " 段 R = " + LengthText(static_cast<double>(std::fabs(segment.radius)), units) + " " +
         unit + "（" + std::string(FaceChinese(face)) + "），总厚 " +
         LengthText(static_cast<double>(e.Thickness()), units) + " " + unit +
         "，有一面将穿过圆心 / too thick for segment " + std::to_string(e.Index()) +
         ": a face would pass through its centre";
}

}  // namespace

// Returns true with a new sheet and false only while an ellipse fit is pending; bad input throws
// EProfileEntry once the cell or field is marked.
bool TProfileEditor::Compute(const TSheetOptions& options, TUnits units) {
  units_ = units;
  if (Mode() == TCurveMode::Ellipse) return ComputeEllipse(options, units);
  QTableWidget* table = controls_.segmentsTable;
  // An empty table is an error here, not an empty sheet.
  if (table->rowCount() == 0) throw EProfileEntry("截面：没有段 / the profile has no segments");
  TProfile profile;
  // Rows are read in order and the first bad one throws, so only the topmost fault is marked.
  for (int row = 0; row < table->rowCount(); ++row) profile.segments.push_back(ReadRow(row, units));
  TProfileSheet sheet;
  try {
    sheet = ComputeProfileSheet(profile, options);
  } catch (const EFaceThroughCentre& e) {
    // The segment index counts from 1: segment 3 is row 2.
    MarkCell(static_cast<int>(e.Index()) - 1, kValueColumn);
    throw EProfileEntry(
        ThroughCentreText(e, profile.segments.at(e.Index() - 1), units, options.face), true);
  }
  sheet.units = units;
  profileSheet_ = std::move(sheet);
  // Filling the length column is not an edit: the block stops itemChanged, which the handler would
  // skip for this column anyway.
  const QSignalBlocker block(table);
  for (int row = 0; row < table->rowCount(); ++row) {
    const TSegment& s = profile.segments[static_cast<std::size_t>(row)];
    // An arc's length is |r|·θ: R 700 over 90° gives 700 × π/2 ≈ 1099.56.
    const long double length =
        s.kind == TSegmentKind::Line ? s.length : std::fabs(s.radius) * s.radians;
    table->item(row, kLengthColumn)->setText(Q(LengthText(static_cast<double>(length), units)));
  }
  // profileRows_ and profileLead_ are kept only after a successful compute; the lead is the first
  // of options.legs.
  profileRows_ = std::move(profile);
  profileLead_ = options.legs[0];
  return true;
}

bool TProfileEditor::ComputeEllipse(const TSheetOptions& options, TUnits units) {
  // A field's length as typed, in mm.
  auto typed = [&](QLineEdit* field) -> std::optional<long double> {
    const auto [text, in] = typed_.Typed(field, field->text().toStdString(), units);
    const std::optional<double> value = Number(Q(text));
    if (!value) return std::nullopt;
    return static_cast<long double>(*value) * MmPerUnit(in);
  };
  auto length = [&](QLineEdit* field, const char* caption) {
    const std::optional<long double> value = typed(field);
    if (!value || !(*value > 0)) {
      MarkField(field);
      throw EProfileEntry(std::string(caption) + "：" + Quoted(field->text()) +
                          " is not a length above 0");
    }
    return *value;
  };
  TEllipseRequest request;
  request.span = length(controls_.spanEdit, "跨度");
  request.rise = length(controls_.riseEdit, "矢高");
  // A blank tolerance leaves request.tolerance as TEllipseRequest sets it.
  if (!controls_.toleranceEdit->text().trimmed().isEmpty()) {
    const std::optional<long double> value = typed(controls_.toleranceEdit);
    // Values below kLeastFitTolerance are refused.
    if (!value || !(*value >= kLeastFitTolerance)) {
      MarkField(controls_.toleranceEdit);
      throw EProfileEntry("拟合公差：" + Quoted(controls_.toleranceEdit->text()) +
                          " is not a tolerance of at least 0.01 mm");
    }
    request.tolerance = *value;
  }
  // The fields are checked even during the pause, so a bad value shows at once, but the fit waits
  // for the pause to end.
  if (typing_->isActive()) return false;
  // Null while no outcome for this request is ready; the fitter's Finished signal emits Changed,
  // so Compute is called again.
  const TEllipseOutcome* outcome = fitter_->Outcome(request);
  if (outcome == nullptr) return false;
  // A failed fit clears the arcs shown and marks both span and rise.
  if (!outcome->arch) {
    controls_.fitLabel->clear();
    controls_.arcsTable->setRowCount(0);
    MarkField(controls_.spanEdit);
    MarkField(controls_.riseEdit);
    throw EProfileEntry("椭圆拱：" + outcome->error);
  }
  const TEllipseArch& arch = *outcome->arch;
  const TEllipseFigures figures{static_cast<double>(arch.span), static_cast<double>(arch.rise),
                                static_cast<double>(arch.tolerance),
                                static_cast<double>(arch.maxDeviation)};
  // The arcs are shown before the sheet is computed, so they stay in view with the row that is too
  // thick marked.
  ShowArcs(arch.profile, units);
  TProfileSheet sheet;
  try {
    sheet = ComputeProfileSheet(arch.profile, options, figures);
  } catch (const EFaceThroughCentre& e) {
    const int row = static_cast<int>(e.Index()) - 1;
    // Null when the arcs table has no such row, and then nothing is marked.
    if (QTableWidgetItem* item = controls_.arcsTable->item(row, 0)) {
      item->setBackground(kBadCellColour);
      item->setData(kBadCellRole, true);
    }
    throw EProfileEntry(
        ThroughCentreText(e, arch.profile.segments.at(e.Index() - 1), units, options.face), true);
  }
  sheet.units = units;
  // As the command line's sheet words the fit.
  controls_.fitLabel->setText(Q(std::to_string(arch.profile.segments.size()) +
                                " 段圆弧 / arcs, 最大偏差 / largest deviation " +
                                LengthText(figures.maxDeviation, units) + " ≤ " +
                                LengthText(figures.tolerance, units, TLengthForm::WithUnit)));
  // Reached only on success, so the fit label and the sheet change together.
  ellipseSheet_ = std::move(sheet);
  return true;
}

void TProfileEditor::ShowArcs(const TProfile& chain, TUnits units) {
  QTableWidget* table = controls_.arcsTable;
  // setRowCount keeps or drops rows; every cell of the remaining rows then gets a new item.
  table->setRowCount(static_cast<int>(chain.segments.size()));
  for (std::size_t i = 0; i < chain.segments.size(); ++i) {
    const TSegment& s = chain.segments[i];
    // The radius keeps its sign here, unlike the segments table, which shows a magnitude and a
    // direction.
    const std::vector<QString> cells = {
        Q(LengthText(static_cast<double>(s.radius), units)),
        Q(DecimalText(static_cast<double>(SegmentDegrees(s)), 3)),
        Q(LengthText(static_cast<double>(std::fabs(s.radius) * s.radians), units))};
    for (int col = 0; col < 3; ++col) {
      auto* item = new QTableWidgetItem(cells[static_cast<std::size_t>(col)]);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(static_cast<int>(i), col, item);
    }
  }
}

// ---- Marks and units ----

void TProfileEditor::MarkCell(int row, int column) {
  // Marks only the segments table; ComputeEllipse marks the arcs table itself.
  QTableWidgetItem* item = controls_.segmentsTable->item(row, column);
  if (item == nullptr) return;
  const bool filling = filling_;
  // filling_ keeps the itemChanged from setBackground away from RowsChanged.
  filling_ = true;
  item->setBackground(kBadCellColour);
  // kBadCellRole lets ClearMarks find marked cells without comparing colours.
  item->setData(kBadCellRole, true);
  filling_ = filling;
}

void TProfileEditor::MarkField(QLineEdit* field) {
  MarkBadField(field, true);
}

void TProfileEditor::ClearMarks() {
  const bool filling = filling_;
  filling_ = true;
  for (QTableWidget* table : {controls_.segmentsTable, controls_.arcsTable}) {
    for (int row = 0; row < table->rowCount(); ++row) {
      for (int col = 0; col < table->columnCount(); ++col) {
        QTableWidgetItem* item = table->item(row, col);
        // Only cells that carry kBadCellRole are reset, so other backgrounds stay as they are.
        if (item == nullptr || !item->data(kBadCellRole).toBool()) continue;
        item->setBackground(QBrush());
        // An empty QVariant removes the role, so the cell no longer counts as marked.
        item->setData(kBadCellRole, QVariant());
      }
    }
  }
  filling_ = filling;
  for (QLineEdit* field :
       {controls_.profileEdit, controls_.spanEdit, controls_.riseEdit, controls_.toleranceEdit})
    MarkBadField(field, false);
}

void TProfileEditor::ChangeUnits(TUnits from, TUnits to) {
  units_ = to;
  // units_ follows the switch even when nothing else changes.
  if (from == to) return;
  // Texts that do not read in the old unit are left for the operator; what
  // was typed comes back as typed in its own unit.
  const TTypedLengths::TConvert convert = [](const std::string& text, TUnits in, TUnits out) {
    const std::optional<double> value = Number(Q(text));
    return value ? std::optional(InputLength(ToMm(*value, in), out)) : std::nullopt;
  };
  // typed_ finds each length by its address, the table item or the line edit: the same keys
  // ReadRow and ComputeEllipse pass to Typed.
  auto switched = [&](const void* field, const QString& text) {
    return Q(typed_.Switched(field, text.toStdString(), from, to, convert));
  };
  {
    // Blocked so the converted texts do not count as edits; the angle column has no unit and is
    // left alone.
    const QSignalBlocker block(controls_.segmentsTable);
    for (int row = 0; row < controls_.segmentsTable->rowCount(); ++row) {
      QTableWidgetItem* item = controls_.segmentsTable->item(row, kValueColumn);
      item->setText(switched(item, item->text()));
    }
  }
  for (QLineEdit* field : {controls_.spanEdit, controls_.riseEdit, controls_.toleranceEdit}) {
    const QSignalBlocker block(field);
    // Blank fields stay blank, so the tolerance placeholder keeps showing.
    if (!field->text().trimmed().isEmpty()) field->setText(switched(field, field->text()));
  }
  // The placeholder shows the default tolerance in the new unit.
  controls_.toleranceEdit->setPlaceholderText(
      Q(InputLength(static_cast<double>(kDefaultFitTolerance), to)));
  const QSignalBlocker block(controls_.profileEdit);
  // The text field is rebuilt from the converted rows without calling RowsChanged, so no Changed
  // is emitted.
  controls_.profileEdit->setText(RowsText());
}
