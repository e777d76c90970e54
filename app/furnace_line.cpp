/*
 * Shows a furnace chooser and, under it, one line saying whether the current sheet meets the
 * chosen furnace's limits. List() fills the chooser from the folder's .txt files and the examples,
 * then restores the kept choice. Choose() reads the chosen furnace and turns read or parse errors
 * into fileError_. Show() and Clear() set or drop checkSheet_, the check for a pane or profile
 * sheet. Each of these ends in Update(), whose Recheck() writes the line's text, its tooltip and a
 * state property that the style sheet colours.
 */
#include "app/furnace_line.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/widget_kit.h"

namespace {

// The chooser's item data: a file's path, or an example's index; and the
// choice as the settings keep it, "file:<path>" or "example:<name>".
constexpr int kPathRole = Qt::UserRole;
constexpr int kExampleRole = Qt::UserRole + 1;
// The key is what keep_ stores and what List() compares with chosen_ to restore the choice after a
// refill.
constexpr int kKeyRole = Qt::UserRole + 2;

}  // namespace

TFurnaceLine::TFurnaceLine(QString folder, QString chosen, std::function<void(QString)> keep,
                           QWidget* parent)
    : QWidget(parent),
      folder_(std::move(folder)),
      chosen_(std::move(chosen)),
      keep_(std::move(keep)) {
  setObjectName(QStringLiteral("furnaceLine"));
  // SetLine's state property selects one of these colours; "none" matches no rule, so the line
  // keeps the default colour.
  setStyleSheet(
      QStringLiteral("QLabel#furnaceText[state=\"fail\"] { color: #c00000; }"
                     "QLabel#furnaceText[state=\"pass\"] { color: #006400; }"
                     "QLabel#furnaceText[state=\"stale\"] { color: #9a9a9a; }"));
  auto* caption = new QLabel(U("炉子"));
  caption->setToolTip(U("Furnace: the bending line whose limits the pane is checked against"));
  chooser_ = new QComboBox;
  chooser_->setObjectName(QStringLiteral("furnaceBox"));
  chooser_->setToolTip(U("Furnace files in the folder of the settings, then the examples"));
  // The box is sized to about 16 characters rather than to its longest file name.
  chooser_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  chooser_->setMinimumContentsLength(16);
  caption->setBuddy(chooser_);
  line_ = new QLabel;
  line_->setObjectName(QStringLiteral("furnaceText"));
  // A long message must not widen the dialog: the label is cut, its tooltip whole.
  line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line_->setTextFormat(Qt::PlainText);
  // The chooser, and under it the line as wide as the tables.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* row = new QHBoxLayout;
  row->addWidget(caption);
  row->addWidget(chooser_, 1);
  row->addStretch(1);
  column->addLayout(row);
  column->addWidget(line_);
  List();
  // Nothing may leave the handler into the event loop.
  connect(chooser_, &QComboBox::currentIndexChanged, this, [this]() noexcept {
    try {
      // Item 0 has no key, so choosing "no check" makes chosen_ empty and hands keep_ an empty
      // choice.
      chosen_ = chooser_->currentData(kKeyRole).toString();
      if (keep_) keep_(chosen_);
      Choose();
    } catch (...) {
    }
  });
}

void TFurnaceLine::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  try {
    // Each showing lists the folder again, so files added or removed since the last showing appear
    // or disappear.
    List();
  } catch (...) {
    // The list as it was: nothing may leave an event handler.
  }
}

void TFurnaceLine::List() {
  QStringList files;
  if (!folder_.isEmpty()) {
    QDirIterator entries(folder_, {QStringLiteral("*.txt")}, QDir::Files | QDir::Readable);
    // Only the first kMaxFolderEntries matches the iterator yields are kept; those are then sorted
    // by file name, ignoring case, and cut to kMaxFurnaceFiles.
    for (int seen = 0; seen < kMaxFolderEntries && entries.hasNext(); ++seen) {
      files << entries.next();
    }
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
      return QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive) < 0;
    });
    if (files.size() > kMaxFurnaceFiles) files.resize(kMaxFurnaceFiles);
  }
  // Clearing and refilling would fire currentIndexChanged and overwrite chosen_ with the key of a
  // passing index; Choose() is called explicitly at the end instead.
  const QSignalBlocker block(chooser_);
  chooser_->clear();
  chooser_->addItem(U("不检查"));
  chooser_->setItemData(0, U("no furnace: the pane is not checked"), Qt::ToolTipRole);
  for (const QString& file : files) {
    chooser_->addItem(QFileInfo(file).fileName());
    chooser_->setItemData(chooser_->count() - 1, file, kPathRole);
    chooser_->setItemData(chooser_->count() - 1, QStringLiteral("file:") + file, kKeyRole);
    chooser_->setItemData(chooser_->count() - 1, file, Qt::ToolTipRole);
  }
  const std::vector<TFurnaceExample>& examples = FurnaceExamples();
  for (std::size_t k = 0; k < examples.size(); ++k) {
    chooser_->addItem(U("示例 ") + Q(examples[k].fileName));
    chooser_->setItemData(chooser_->count() - 1, static_cast<int>(k), kExampleRole);
    chooser_->setItemData(chooser_->count() - 1,
                          QStringLiteral("example:") + Q(examples[k].fileName), kKeyRole);
    chooser_->setItemData(chooser_->count() - 1, U("an example to copy and edit"), Qt::ToolTipRole);
  }
  // The same choice as before, when it is still there.
  int index = 0;
  // Starts at 1 because item 0 has no key. If chosen_ is "example:a.txt" and that example is no
  // longer listed, index stays 0 and nothing is checked.
  for (int i = 1; i < chooser_->count(); ++i) {
    if (!chosen_.isEmpty() && chooser_->itemData(i, kKeyRole).toString() == chosen_) index = i;
  }
  chooser_->setCurrentIndex(index);
  // Read again: the file chosen before may have been edited or removed.
  Choose();
}

void TFurnaceLine::Choose() {
  furnace_.reset();
  fileError_.clear();
  try {
    const QString path = chooser_->currentData(kPathRole).toString();
    const QVariant example = chooser_->currentData(kExampleRole);
    if (!path.isEmpty()) {
      furnace_ = ReadFurnaceFile(path.toStdString());
    } else if (example.isValid()) {
      // at() throws on an index outside the list; the std::exception handler below turns that into
      // the read message.
      const TFurnaceExample& e = FurnaceExamples().at(static_cast<std::size_t>(example.toInt()));
      furnace_ = ParseFurnace(e.text, e.fileName);
    }
  } catch (const EFurnaceFile& e) {
    fileError_ = U("炉子文件有误 / furnace file: ") + Q(e.Message());
  } catch (const std::exception&) {
    fileError_ = U("炉子文件读不了 / the furnace file could not be read");
  }
  Update();
}

void TFurnaceLine::Show(const TPaneSheet& sheet, TUnits units) {
  // The lambda copies the sheet, so a later change of furnace rechecks it without the caller
  // keeping it alive.
  checkSheet_ = [sheet](const TFurnace& furnace) { return CheckFurnace(furnace, sheet); };
  units_ = units;
  Update();
}

void TFurnaceLine::Show(const TProfileSheet& sheet, TUnits units) {
  checkSheet_ = [sheet](const TFurnace& furnace) { return CheckFurnace(furnace, sheet); };
  units_ = units;
  Update();
}

void TFurnaceLine::Clear() {
  checkSheet_ = nullptr;
  Update();
}

// Staleness changes only the colour state; the check and its text are recomputed as usual.
void TFurnaceLine::SetStale(bool stale) {
  stale_ = stale;
  Update();
}

void TFurnaceLine::Update() {
  try {
    Recheck();
  } catch (...) {
    check_.reset();
    line_->setText(U("炉子：未能检查 / the pane could not be checked"));
  }
}

void TFurnaceLine::Recheck() {
  check_.reset();
  if (!fileError_.isEmpty()) {
    SetLine(fileError_, "fail", fileError_);
    return;
  }
  if (!furnace_ || !checkSheet_) {
    SetLine(QString(), "none");
    return;
  }
  check_ = checkSheet_(*furnace_);
  const QString name = Q(furnace_->name);
  // A stale sheet shows grey whether it passes or fails, while the text still carries ✓ or ✗.
  const char* state = stale_ ? "stale" : check_->Pass() ? "pass" : "fail";
  if (check_->Pass()) {
    SetLine(U("炉子 ✓ ") + name, state, U("every limit of the furnace holds"));
    return;
  }
  const std::vector<TFurnaceResult> failures = check_->Failures();
  QString tip;
  for (const TFurnaceResult& r : failures) {
    if (!tip.isEmpty()) tip += '\n';
    tip += Q(FurnaceResultText(r, units_));
  }
  // The line shows the first failure only; the tooltip lists every failure, one per line.
  SetLine(U("炉子 ✗ ") + name + U("：") + Q(FurnaceResultText(failures.front(), units_)), state,
          tip);
}

void TFurnaceLine::SetLine(const QString& text, const char* state, const QString& tip) {
  line_->setText(text);
  line_->setToolTip(tip);
  // Qt does not restyle a widget when a dynamic property changes, so unpolish and polish
  // re-evaluate the selectors, and only when the state actually differs.
  if (line_->property("state").toString() != QLatin1String(state)) {
    line_->setProperty("state", QLatin1String(state));
    line_->style()->unpolish(line_);
    line_->style()->polish(line_);
  }
}
