// The sheet dialog's 检验 part: heights typed beside the ordinates give the
// deviations, checks and verdict `bentcalc-cli check` gives for them, as they
// are typed; bad entries name themselves; the inspection sheet is exported
// and printed through the dialog's platform. Offscreen.
#include "app/inspection_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <sstream>

#include "app/profile_editor.h"
#include "cli/check_command.h"
#include "inspect/circle_fit.h"
#include "inspect/inspection.h"
#include "tests/app/sheet_dialog_fixture.h"
#include "tests/drawing/drawing_test_files.h"

namespace {

using drawing_test::ReadFile;
using namespace sheet_dialog_test;

// The docs' example: chord 1000 at 60°, a laminated pane, nine stations.
#ifdef BENTCALC_HAVE_INSPECTION_PDF
constexpr bool kHasSheet = true;
#else
// kHasSheet follows BENTCALC_HAVE_INSPECTION_PDF at compile time. Every export or print test skips
// when it is false, and TypingTheHeightsGivesChecksResult expects both sheet buttons to be enabled
// exactly when it is true.
constexpr bool kHasSheet = false;
#endif
constexpr const char* kNoSheet = "this build writes no inspection sheet (no libqrencode)";

// The same design RunCheck passes by default, chord 1000 at 60°. The thickness 13.52 is the sum of
// 6+1.52+6, the build-up OpenedOnTheDesign types and RunCheck passes as --glass.
constexpr TWindowCurve kDesign{.chord = "1000", .degrees = "60", .thickness = "13.52"};
// One height per station at 8 divisions of the 1000 mm chord, from -500 to 500 in steps of 125, so
// index 4 is the midpoint. Both ends are 0.
const QStringList kHeights = {"0",     "62.1",  "103.0", "127.2", "135.1",
                              "127.9", "103.1", "61.0",  "0"};

// What `check` writes as CSV for the design and the heights (mm): the
// checks, the verdict, then the stations.
struct TCheckCsv {
  // -1 until RunCheckCommand returns, so a run that never happened cannot pass for a real status.
  int status = -1;
  std::vector<QStringList> checks;  // check, measured, design, deviation, tolerance, pass
  QString verdict;
  QString coverage;                 // the share, four decimals
  std::vector<QString> deviations;  // a station's, "" where not measured
};

// Runs check in-process. The arguments are the design flags, then the glass, divisions and CSV
// format that match the dialog, then the heights as one space-joined --ordinates value, then
// `more`. Passing `design` replaces chord and degrees, for example with --profile.
TCheckCsv RunCheck(const QStringList& heights, std::vector<std::string> more = {},
                   std::vector<std::string> design = {"--chord", "1000", "--degrees", "60"}) {
  std::vector<std::string> args = design;
  // These must match what OpenedOnTheDesign types, or the dialog and the command would inspect
  // different stations.
  for (const char* arg : {"--glass", "6+1.52+6", "--divisions", "8", "--format", "csv"})
    args.push_back(arg);
  args.push_back("--ordinates");
  // One argument, for example "0 62.1 103.0 …", as a shell would pass a quoted list.
  args.push_back(heights.join(' ').toStdString());
  // Extra flags go after the ordinates, so tape figures, tolerances or legs add to the same run.
  args.insert(args.end(), more.begin(), more.end());
  std::istringstream in;
  std::ostringstream out, err;
  TCheckCsv csv;
  // stdin stays empty; the inputs all come from the arguments.
  csv.status = RunCheckCommand(args, in, out, err);
  // Any text on stderr fails the test and is printed with it.
  EXPECT_TRUE(err.str().empty()) << err.str();
  const QStringList lines = QString::fromStdString(out.str()).split('\n');
  bool stations = false;
  // mid(1) drops the header line. Rows before the "station" row are checks, the verdict or the
  // coverage. Each non-empty row after it is a station.
  for (const QString& line : lines.mid(1)) {
    const QStringList cells = line.split(',');
    // The output ends with a newline, so splitting gives an empty last line; without this skip it
    // would be stored as a check or a station.
    if (line.isEmpty()) continue;
    if (cells[0] == QStringLiteral("station")) {
      stations = true;
    } else if (stations) {
      // The fifth cell is the station's deviation, kept as text so it can be compared with the
      // table's cell character for character.
      csv.deviations.push_back(cells[4]);
    } else if (cells[0] == QStringLiteral("verdict")) {
      // The verdict sits in the sixth cell, the place a check row keeps its pass column.
      csv.verdict = cells[5];
    } else if (cells[0] == QStringLiteral("coverage")) {
      csv.coverage = cells[1];
    } else {
      // Any other row before the stations is a check, kept whole in check's column order.
      csv.checks.push_back(cells);
    }
  }
  return csv;
}

// Each test opens the dialog through the fixture and compares the 检验 panel with what RunCheck gets
// from the same inputs.
class InspectionTest : public TSheetDialogFixture {
 protected:
  // The dialog on the design with its nine stations, the 检验 tab shown.
  TSheetDialog* OpenedOnTheDesign() {
    // A null dialog is passed on, so the caller's ASSERT_NE stops the test.
    TSheetDialog* dialog = OpenedDialog(kDesign);
    if (dialog == nullptr) return nullptr;
    dialog->Controls().buildUpEdit->setText("6+1.52+6");
    // Station mode 1 reads stationEdit as a division count: n gives n + 1 rows, so 8 gives the
    // nine rows of --divisions 8, and 4 later gives five.
    dialog->Controls().stationModeBox->setCurrentIndex(1);
    dialog->Controls().stationEdit->setText("8");
    dialog->Controls().previewTabs->setCurrentIndex(1);
    return dialog;
  }
  static TInspectionPanel& Panel(TSheetDialog& dialog) { return *dialog.Controls().inspection; }
  static const TInspectionControls& Of(TSheetDialog& dialog) { return Panel(dialog).Controls(); }
  // Types heights[i] into row i only; a shorter list leaves the later rows as they were. For
  // example, kHeights.mid(0, 2) fills rows 0 and 1.
  static void TypeHeights(TSheetDialog& dialog, const QStringList& heights) {
    for (int i = 0; i < heights.size(); ++i)
      TypeInCell(Of(dialog).stationsTable, i, kMeasuredColumn, heights[i]);
  }
  // The deviation column, "" where there is none.
  static std::vector<QString> Deviations(TSheetDialog& dialog) {
    std::vector<QString> cells;
    // One cell per row of the stations table, so the length matches check's station count.
    for (int row = 0; row < Rows(Of(dialog).stationsTable); ++row)
      cells.push_back(Cell(Of(dialog).stationsTable, row, kDeviationColumn));
    return cells;
  }
  // The checks table as check's CSV has it: name, measured, design, deviation, tolerance, pass.
  static std::vector<QStringList> Checks(TSheetDialog& dialog) {
    // Rebuilds each row of the checks table into check's CSV columns, so the two can be compared
    // as lists.
    std::vector<QStringList> rows;
    const QTableWidget* table = Of(dialog).checksTable;
    for (int row = 0; row < table->rowCount(); ++row) {
      // The last word: the girth's caption names its face first.
      const QString name = table->item(row, 0)->text().section(' ', -1);
      QStringList cells = {name};
      for (int col = 1; col < 4; ++col) cells << table->item(row, col)->text();
      cells << table->item(row, 4)->text().mid(1);  // without its ±
      // Drops the cell's first word and keeps the rest, the part that corresponds to check's pass
      // column.
      cells << table->item(row, 5)->text().section(' ', 1);
      rows.push_back(cells);
    }
    return rows;
  }
  // Compares all three outputs with check's: the deviation column, the checks table and the
  // verdict label.
  static void ExpectTheCheck(TSheetDialog& dialog, const TCheckCsv& csv) {
    EXPECT_EQ(Deviations(dialog), csv.deviations);
    // A copy, so the caller's csv keeps check's own figures after the shape row is dashed.
    std::vector<QStringList> expected = csv.checks;
    // The shape has no measured or design figure of its own: a dash, as on the sheet.
    for (QStringList& row : expected)
      if (row[0] == QStringLiteral("shape")) row[1] = row[2] = QStringLiteral("-");
    EXPECT_EQ(Checks(dialog), expected);
    // "pass" maps to 合格 PASS and "fail" to 不合格 FAIL. Any other verdict, such as an incomplete one,
    // must show 不完整 INCOMPLETE.
    EXPECT_EQ(Of(dialog).verdictLabel->text(),
              csv.verdict == QStringLiteral("pass")   ? QStringLiteral("合格 PASS")
              : csv.verdict == QStringLiteral("fail") ? QStringLiteral("不合格 FAIL")
                                                      : QStringLiteral("不完整 INCOMPLETE"));
  }
};

TEST_F(InspectionTest, TheStationsAreTheOrdinateTables) {
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  // The stations table reads columns 2 and 3 of the ordinates table, so a change of design reaches
  // the inspection without copying.
  const QTableView* stations = Of(*dialog).stationsTable;
  ASSERT_EQ(Rows(stations), 9);
  for (int row = 0; row < 9; ++row) {
    EXPECT_EQ(Cell(stations, row, kFromMidColumn), Cell(dialog->Controls().ordinatesTable, row, 2));
    EXPECT_EQ(Cell(stations, row, kDesignColumn), Cell(dialog->Controls().ordinatesTable, row, 3));
  }
  // With no height typed there is no verdict, only the dash.
  EXPECT_EQ(Of(*dialog).verdictLabel->text(), QStringLiteral("—"));
  // With nothing inspected there is no sheet to export.
  EXPECT_FALSE(Of(*dialog).pdfButton->isEnabled());
  // The built-in tolerances to start with.
  EXPECT_EQ(Of(*dialog).toleranceEdits[static_cast<std::size_t>(TToleranceName::Shape)]->text(),
            QStringLiteral("3"));
  // The shape starts at 3 mm; the radius tolerance starts empty.
  EXPECT_EQ(Of(*dialog).toleranceEdits[static_cast<std::size_t>(TToleranceName::Radius)]->text(),
            QString());
}

TEST_F(InspectionTest, TypingTheHeightsGivesChecksResult) {
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  // Two heights are too few to fit the shape, so the panel gives no verdict and names the minimum
  // of three.
  TypeHeights(*dialog, kHeights.mid(0, 2));
  EXPECT_EQ(Of(*dialog).verdictLabel->text(), QStringLiteral("—"));
  EXPECT_EQ(Of(*dialog).messageLabel->text(),
            QStringLiteral("至少测 3 点才有吻合度 / the shape takes at least 3 stations"));
  // Retypes all nine, the first two included, which leaves those two unchanged.
  TypeHeights(*dialog, kHeights);
  ExpectTheCheck(*dialog, RunCheck(kHeights));
  // A build without the sheet's PDF writer inspects the same and offers no sheet.
  EXPECT_EQ(Of(*dialog).pdfButton->isEnabled(), kHasSheet);
  EXPECT_EQ(Of(*dialog).printButton->isEnabled(), kHasSheet);
  // The three-point message clears once the shape can be fitted.
  EXPECT_EQ(Of(*dialog).messageLabel->text(), QString());
}

// Each keystroke is inspected, the editor still open.
TEST_F(InspectionTest, TheVerdictFollowsEachKeystroke) {
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  TypeHeights(*dialog, kHeights);
  ASSERT_EQ(Of(*dialog).verdictLabel->text(), QStringLiteral("合格 PASS"));
  // Opens row 5's editor and leaves it open with "12" in it. Row 5 is the 127.9 of kHeights, so
  // the panel must already have inspected the unfinished entry, which fails.
  QLineEdit* editor = StartTyping(Of(*dialog).stationsTable, 5, kMeasuredColumn, "12");
  ASSERT_NE(editor, nullptr);
  QStringList heights = kHeights;
  heights[5] = "12";
  ExpectTheCheck(*dialog, RunCheck(heights));
  EXPECT_EQ(Of(*dialog).verdictLabel->text(), QStringLiteral("不合格 FAIL"));
  // "12" becomes "127", near the design again, and the verdict returns to pass.
  QTest::keyClicks(editor, "7");
  heights[5] = "127";
  const TCheckCsv back = RunCheck(heights);
  EXPECT_EQ(back.verdict, QStringLiteral("pass"));
  ExpectTheCheck(*dialog, back);
  // Return commits the edit, so no editor is left open when the dialog goes.
  QTest::keyClick(editor, Qt::Key_Return);
}

TEST_F(InspectionTest, TapeFiguresAndOwnTolerancesAreChecked) {
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  // A tape chord alone gives figures to check but no shape, so the verdict is incomplete rather
  // than pass.
  Of(*dialog).tapeChordEdit->setText("1001.5");
  // The tape alone checks its figures, and the shape is not measured: no pass.
  EXPECT_EQ(Of(*dialog).verdictLabel->text(), QStringLiteral("不完整 INCOMPLETE"));
  EXPECT_EQ(
      Of(*dialog).messageLabel->text(),
      QStringLiteral("未测形状 / the shape was not measured: no points, the tape's figures only"));
  Of(*dialog).tapeGirthEdit->setText("1049");
  // The dialog's own tolerances correspond to the --shape-tolerance and --radius-tolerance flags
  // below.
  Of(*dialog).toleranceEdits[static_cast<std::size_t>(TToleranceName::Shape)]->setText("0.8");
  Of(*dialog).toleranceEdits[static_cast<std::size_t>(TToleranceName::Radius)]->setText("5");
  TypeHeights(*dialog, kHeights);
  const TCheckCsv csv =
      RunCheck(kHeights, {"--measured-chord", "1001.5", "--measured-girth", "1049",
                          "--shape-tolerance", "0.8", "--radius-tolerance", "5"});
  // The status check returns for these figures; the dialog's verdict must agree with it through
  // ExpectTheCheck.
  EXPECT_EQ(csv.status, 7);
  ExpectTheCheck(*dialog, csv);
  EXPECT_EQ(Of(*dialog).checksTable->rowCount(), 4);
}

// A tape laid on a pane with legs runs over them: the girth checked is the
// face's whole, as check --legs has it (1047.198 and two of 100).
TEST_F(InspectionTest, TapeGirthRunsOverTheLegs) {
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  dialog->Controls().legsEdit->setText("100");
  // The legs add 2 × 100 to the 1047.198 of the arc, so the design girth is 1247.198; 1249
  // deviates by 1.802, within 3.000.
  Of(*dialog).tapeGirthEdit->setText("1249");
  TypeHeights(*dialog, kHeights);
  const TCheckCsv csv = RunCheck(kHeights, {"--legs", "100", "--measured-girth", "1249"});
  ASSERT_FALSE(csv.checks.empty());
  EXPECT_EQ(csv.checks.back(),
            (QStringList{"girth", "1249.000", "1247.198", "1.802", "3.000", "pass"}));
  ExpectTheCheck(*dialog, csv);
  const QTableWidget* checks = Of(*dialog).checksTable;
  // The caption names the face first; Checks keeps only its last word, "girth", to match the CSV.
  EXPECT_EQ(checks->item(checks->rowCount() - 1, 0)->text(),
            QStringLiteral("凸面弧长 convex girth"));
}

// A pasted height longer than a cell takes is cut at a character's start: a
// character of two UTF-16 units (an emoji) is never split in half.
TEST(InspectionStationsModel, CutsALongEntryAtACharactersStart) {
  // Two stations are enough; only the measured cells' length bound is exercised.
  TInspectionStationsModel model;
  model.SetStations({{0, -10, 0}, {20, 10, 0}}, TUnits::Mm);
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600, a surrogate pair
  // 31 ones and the two-unit emoji are 33 units. The result of 31 ones shows the bound is 32
  // units: cutting at 32 would split the pair, so the cut falls back to before the emoji.
  ASSERT_TRUE(
      model.setData(model.index(0, kMeasuredColumn), QString(31, '1') + emoji + "2", Qt::EditRole));
  EXPECT_EQ(model.Measured()[0], QString(31, '1'));
  // 30 ones and the emoji are exactly 32 units and fit; only the "2" after them is cut.
  ASSERT_TRUE(
      model.setData(model.index(1, kMeasuredColumn), QString(30, '1') + emoji + "2", Qt::EditRole));
  EXPECT_EQ(model.Measured()[1], QString(30, '1') + emoji);
}

TEST_F(InspectionTest, InchesShowTheSameInspection) {
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  TypeHeights(*dialog, kHeights);
  const TCheckCsv csv = RunCheck(kHeights);
  dialog->Controls().unitsBox->setCurrentIndex(1);
  // 62.1 mm ÷ 25.4 gives 2.44488 in, shown to five decimals.
  EXPECT_EQ(Cell(Of(*dialog).stationsTable, 1, kMeasuredColumn), QStringLiteral("2.44488"));
  // The shape tolerance's 3 mm ÷ 25.4 gives 0.11811 in.
  EXPECT_EQ(Of(*dialog).toleranceEdits[0]->text(), QStringLiteral("0.11811"));
  EXPECT_EQ(Of(*dialog).verdictLabel->text(), QStringLiteral("合格 PASS"));
  // The heights rounded to 1e-5 in move a deviation by far less than 0.001 in.
  const std::vector<QString> inches = Deviations(*dialog);
  ASSERT_EQ(inches.size(), csv.deviations.size());
  for (std::size_t i = 0; i < inches.size(); ++i)
    EXPECT_NEAR(inches[i].toDouble(), csv.deviations[i].toDouble() / 25.4, 0.0011) << i;
}

// ---- Bad entries ----

struct TBadEntry {
  const char* name;
  // Types the bad entry into the open dialog; it may assert on the panel's flags as well.
  std::function<void(TSheetDialog&)> type;
  // A function rather than a string, so an expected text such as the fit's own error is computed
  // when the test runs.
  std::function<std::string()> message;
};
// Lets googletest print a parameter by its name rather than as raw bytes.
void PrintTo(const TBadEntry& row, std::ostream* os) {
  *os << row.name;
}

class BadEntry : public InspectionTest, public testing::WithParamInterface<TBadEntry> {};

TEST_P(BadEntry, NamesItselfAndGivesNoVerdict) {
  const TBadEntry& bad = GetParam();
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  TypeHeights(*dialog, kHeights);
  // A full record exists first, so the checks below show that the bad entry removed it.
  ASSERT_TRUE(Panel(*dialog).Record());
  bad.type(*dialog);
  EXPECT_EQ(Of(*dialog).messageLabel->text().toStdString(), bad.message());
  EXPECT_EQ(Of(*dialog).verdictLabel->text(), QStringLiteral("—"));
  EXPECT_FALSE(Panel(*dialog).Record());
  EXPECT_FALSE(Of(*dialog).pdfButton->isEnabled());
  EXPECT_FALSE(Of(*dialog).printButton->isEnabled());
  // Nine empty deviations: no station keeps a figure from before the bad entry.
  EXPECT_EQ(Deviations(*dialog), std::vector<QString>(9));
}

// The heights of the stations as points, as check makes them.
std::string CollinearMessage() {
  // FitCircle gives the expected text for nine points on a line at the eight-division stations, so
  // the test follows the fit's wording. If the fit accepts them, "no error" cannot match the
  // panel's message.
  try {
    (void)FitCircle(std::vector<TFitPoint>{{-500, 0},
                                           {-375, 0},
                                           {-250, 0},
                                           {-125, 0},
                                           {0, 0},
                                           {125, 0},
                                           {250, 0},
                                           {375, 0},
                                           {500, 0}});
  } catch (const EFitInput& e) {
    return e.Message();
  }
  return "no error";
}

INSTANTIATE_TEST_SUITE_P(
    Inspection, BadEntry,
    testing::Values(
        TBadEntry{"HeightNotANumber",
                  [](TSheetDialog& d) {
                    // A letter O inside the digits. Row 2 is named 第 3 点, counting from one, and
                    // the cell is flagged with kBadHeightRole.
                    TypeInCell(d.Controls().inspection->Controls().stationsTable, 2,
                               kMeasuredColumn, "1O3");
                    EXPECT_TRUE(d.Controls()
                                    .inspection->Controls()
                                    .stationsModel->index(2, kMeasuredColumn)
                                    .data(kBadHeightRole)
                                    .toBool());
                  },
                  [] { return std::string("实测矢高 第 3 点：'1O3' is not a number"); }},
        TBadEntry{"HeightsOnALine",
                  [](TSheetDialog& d) {
                    // Nine zeros lie on one line, which has no circle to fit.
                    for (int row = 0; row < 9; ++row)
                      TypeInCell(d.Controls().inspection->Controls().stationsTable, row,
                                 kMeasuredColumn, "0");
                  },
                  [] { return "实测矢高：" + CollinearMessage(); }},
        TBadEntry{
            "ToleranceNotANumber",
            [](TSheetDialog& d) {
              // Edit 0 is the shape tolerance, the one shown as 0.11811 in inches.
              d.Controls().inspection->Controls().toleranceEdits[0]->setText("x");
              EXPECT_TRUE(
                  d.Controls().inspection->Controls().toleranceEdits[0]->property("bad").toBool());
            },
            [] { return std::string("公差 吻合度：'x' is not a length above 0"); }},
        TBadEntry{"ToleranceZero",
                  [](TSheetDialog& d) {
                    d.Controls().inspection->Controls().toleranceEdits[3]->setText("0");
                  },
                  [] { return std::string("公差 拱高：'0' is not a length above 0"); }},
        TBadEntry{"PaneMarkBeyondItsBound",
                  [](TSheetDialog& d) {
                    // 22 characters of 3 bytes each are 66 bytes, over the bound of 64.
                    d.Controls().inspection->Controls().idEdit->setText(
                        QString(22, QChar(0x5E55)));  // 22 × 3 bytes of UTF-8
                  },
                  [] { return std::string("编号 / pane mark：longer than 64 bytes (UTF-8)"); }},
        TBadEntry{"HeightBeyondTheBound",
                  [](TSheetDialog& d) {
                    // Row 3 is named 第 4 点; 1e308 is a number but beyond the bound.
                    TypeInCell(d.Controls().inspection->Controls().stationsTable, 3,
                               kMeasuredColumn, "1e308");
                  },
                  [] { return std::string("实测矢高 第 4 点：'1e308' is beyond 10¹² mm"); }},
        TBadEntry{"TapeChordWithAComma",
                  [](TSheetDialog& d) {
                    // A comma is not taken as a decimal point.
                    d.Controls().inspection->Controls().tapeChordEdit->setText("1001,5");
                  },
                  [] { return std::string("实测弦长：'1001,5' is not a length above 0"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A profile is inspected as `check --profile` inspects it; heights typed stay
// at their places along the chord, those whose stations are gone kept aside.
TEST_F(InspectionTest, AProfileIsInspectedAndTheHeightsKeepTheirPlaces) {
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  TypeHeights(*dialog, kHeights);
  TProfileEditor& editor = *dialog->Controls().profile;
  // The segments start as the window's arc: the same stations, the same heights.
  editor.Controls().modeBox->setCurrentIndex(1);
  EXPECT_TRUE(Panel(*dialog).isEnabled());
  ASSERT_TRUE(Panel(*dialog).Record());
  // The record's design is no longer an arc, even though its shape is the same.
  EXPECT_FALSE(Panel(*dialog).Record()->design.IsArc());
  const TCheckCsv asProfile =
      RunCheck(kHeights, {}, {"--profile", editor.Controls().profileEdit->text().toStdString()});
  EXPECT_EQ(asProfile.verdict, QStringLiteral("pass"));
  ExpectTheCheck(*dialog, asProfile);

  editor.Controls().profileEdit->setText(QStringLiteral("L40 A250/30 A-400/20 L60"));
  // Return commits the typed profile, so its stations replace the arc's.
  QTest::keyClick(editor.Controls().profileEdit, Qt::Key_Return);
  // Only the midpoint is a station of both: the other eight heights wait.
  EXPECT_EQ(Cell(Of(*dialog).stationsTable, 4, kMeasuredColumn), QStringLiteral("135.1"));
  EXPECT_TRUE(Of(*dialog).messageLabel->text().contains(
      QStringLiteral("8 个实测矢高的测点已不在表中，暂存不计")))
      << Of(*dialog).messageLabel->text().toStdString();
  // The button to drop the set-aside heights shows while there are any.
  EXPECT_TRUE(Of(*dialog).clearAsideButton->isVisibleTo(&Panel(*dialog)));
  const QStringList onProfile = {"0",      "11.693", "17.717", "15.268", "4.903",
                                 "-3.167", "-5.871", "-3.568", "0"};
  // Typing over row 4 replaces its 135.1 with the profile's 4.903.
  TypeHeights(*dialog, onProfile);
  const TCheckCsv csv = RunCheck(onProfile, {}, {"--profile", "L40 A250/30 A-400/20 L60"});
  EXPECT_EQ(csv.verdict, QStringLiteral("pass"));
  ExpectTheCheck(*dialog, csv);

  // The arc again: its heights are back at its stations but the midpoint's,
  // typed over on the profile.
  editor.Controls().modeBox->setCurrentIndex(0);
  QStringList back = kHeights;
  back[4] = "4.903";
  for (int row = 0; row < 9; ++row)
    EXPECT_EQ(Cell(Of(*dialog).stationsTable, row, kMeasuredColumn), back[row]) << row;
  // Clearing drops whatever heights are still set aside and hides the button.
  Of(*dialog).clearAsideButton->click();
  EXPECT_FALSE(Of(*dialog).clearAsideButton->isVisibleTo(&Panel(*dialog)));
}

// The heights stay at their places along the chord when the divisions
// change; at 10000 divisions the nine lie at their own stations, not at the
// first nine.
TEST_F(InspectionTest, HeightsStayAtTheirStationsWhenTheDivisionsChange) {
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  TypeHeights(*dialog, kHeights);
  const TCheckCsv eight = RunCheck(kHeights);
  // Four divisions leave the stations -500, -250, 0, 250 and 500, the even indices of kHeights.
  // The four odd ones are set aside, for example -375 with 62.1.
  dialog->Controls().stationEdit->setText("4");
  ASSERT_EQ(Rows(Of(*dialog).stationsTable), 5);
  const QStringList four = {"0", "103.0", "135.1", "103.1", "0"};
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(Cell(Of(*dialog).stationsTable, row, kMeasuredColumn), four[row]) << row;
  EXPECT_TRUE(Of(*dialog).messageLabel->text().contains(
      QStringLiteral("4 个实测矢高的测点已不在表中，暂存不计")));
  EXPECT_TRUE(Of(*dialog).messageLabel->text().contains(QStringLiteral("-375.000（62.1）")))
      << Of(*dialog).messageLabel->text().toStdString();

  // At 10000 divisions the stations are 0.1 apart, so -375 lands on row (−375 + 500) ÷ 0.1 = 1250,
  // and row 1, at -499.9, stays empty.
  dialog->Controls().stationEdit->setText("10000");
  ASSERT_EQ(Rows(Of(*dialog).stationsTable), 10001);
  EXPECT_EQ(Cell(Of(*dialog).stationsTable, 1250, kMeasuredColumn), QStringLiteral("62.1"));
  EXPECT_EQ(Cell(Of(*dialog).stationsTable, 1, kMeasuredColumn), QString());
  // All nine heights have a station again, so nothing is set aside and no message is shown.
  EXPECT_EQ(Of(*dialog).messageLabel->text(), QString());
  ASSERT_TRUE(Panel(*dialog).Record());
  EXPECT_EQ(Of(*dialog).verdictLabel->text(), QStringLiteral("合格 PASS"));
  EXPECT_EQ(Panel(*dialog).Record()->result.deviation->max, [&] {
    // The lambda sets the divisions back to 8 and reads the largest deviation there.
    dialog->Controls().stationEdit->setText("8");
    return Panel(*dialog).Record()->result.deviation->max;
  }());
  ExpectTheCheck(*dialog, eight);
}

// Enter goes on to the next station, as the Down key does: a column typed
// with either keeps every height.
class ColumnTyped : public InspectionTest, public testing::WithParamInterface<Qt::Key> {};

TEST_P(ColumnTyped, KeepsEveryHeightAtItsStation) {
  const Qt::Key key = GetParam();
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  QTableView* table = Of(*dialog).stationsTable;
  // The first cell opened, then each height typed into the editor that is open.
  QLineEdit* editor = StartTyping(table, 0, kMeasuredColumn, kHeights[0]);
  for (int row = 0; row < 9; ++row) {
    ASSERT_NE(editor, nullptr) << row;
    if (row > 0) QTest::keyClicks(editor, kHeights[row]);
    QTest::keyClick(editor, key);
    QApplication::processEvents();
    // At the last row the key has nowhere to go, so the current row stays at 8.
    EXPECT_EQ(table->currentIndex().row(), std::min(row + 1, 8));
    QList<QLineEdit*> open = table->viewport()->findChildren<QLineEdit*>();
    // A closed editor may remain hidden in the viewport, so only visible ones count.
    open.removeIf([](const QLineEdit* e) { return e->isHidden(); });
    // Exactly one visible editor is the next cell's. None or several gives null, which the ASSERT
    // on the next pass reports.
    editor = open.size() == 1 ? open.front() : nullptr;
    // After the ninth row no editor is expected, so the search result is not checked.
    if (row == 8) break;
  }
  for (int row = 0; row < 9; ++row)
    EXPECT_EQ(Cell(table, row, kMeasuredColumn), kHeights[row]) << row;
  ExpectTheCheck(*dialog, RunCheck(kHeights));
}

INSTANTIATE_TEST_SUITE_P(Keys, ColumnTyped,
                         testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Down),
                         [](const auto& info) {
                           return std::string(info.param == Qt::Key_Return  ? "Return"
                                              : info.param == Qt::Key_Enter ? "Enter"
                                                                            : "Down");
                         });

// ---- The inspection sheet ----

// A mark with separators names a file in the chosen folder, never outside it.
TEST_F(InspectionTest, ExportOffersANameInTheChosenFolder) {
  if (!kHasSheet) GTEST_SKIP() << kNoSheet;
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  // Dots and slashes in the mark must not survive into the suggested file name.
  Of(*dialog).idEdit->setText("../../W1/017");
  TypeHeights(*dialog, kHeights);
  // With no answer set, nothing is written; only the request is read.
  sheetPlatform_->saveAs.clear();
  Of(*dialog).pdfButton->click();
  ASSERT_EQ(sheetPlatform_->saveRequests.size(), 1u);
  EXPECT_EQ(sheetPlatform_->saveRequests[0].suggested, QStringLiteral("检验单 ____W1_017.pdf"));
}

TEST_F(InspectionTest, ExportsWhatCheckReportWrites) {
  if (!kHasSheet) GTEST_SKIP() << kNoSheet;
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  Of(*dialog).idEdit->setText("W1-017");
  Of(*dialog).orderEdit->setText("SO-2026-118");
  Of(*dialog).inspectorEdit->setText(QStringLiteral("王工"));
  Of(*dialog).tapeChordEdit->setText("1001.5");
  Of(*dialog).tapeGirthEdit->setText("1049");
  TypeHeights(*dialog, kHeights);
  // Given without an extension, the name is written with ".pdf" added.
  sheetPlatform_->saveAs = scratch_.filePath(QStringLiteral("检验单"));
  Of(*dialog).pdfButton->click();
  ASSERT_EQ(sheetPlatform_->saveRequests.size(), 1u);
  EXPECT_EQ(sheetPlatform_->saveRequests[0].title, QStringLiteral("导出检验单"));
  EXPECT_EQ(sheetPlatform_->saveRequests[0].filter, QStringLiteral("PDF 文件 (*.pdf)"));
  EXPECT_EQ(sheetPlatform_->saveRequests[0].suggested, QStringLiteral("检验单 W1-017.pdf"));
  const QString written = sheetPlatform_->saveAs + QStringLiteral(".pdf");
  EXPECT_EQ(Of(*dialog).messageLabel->text(), QStringLiteral("检验单已写入 / written: ") + written);

  std::istringstream in;
  std::ostringstream out, err;
  // The same inputs through check's --report must give the same bytes, apart from dates.
  ASSERT_EQ(RunCheckCommand({"--chord",
                             "1000",
                             "--degrees",
                             "60",
                             "--glass",
                             "6+1.52+6",
                             "--divisions",
                             "8",
                             "--ordinates",
                             kHeights.join(' ').toStdString(),
                             "--measured-chord",
                             "1001.5",
                             "--measured-girth",
                             "1049",
                             "--id",
                             "W1-017",
                             "--order",
                             "SO-2026-118",
                             "--inspector",
                             "王工",
                             "--report",
                             Path("cli.pdf")},
                            in, out, err),
            0)
      << err.str();
  const std::string bytes = ReadFile(written.toStdString());
  ASSERT_FALSE(bytes.empty());
  // Both files carry the time they were made, so the dates are removed before the files are
  // compared.
  EXPECT_EQ(WithoutDates(bytes), WithoutDates(ReadFile(Path("cli.pdf"))));
}

TEST_F(InspectionTest, PrintsTheSheetOnOneA4Page) {
#ifdef _WIN32
  // Reading the printed PDF relies on pdfinfo and pdftotext being on the build machine.
  GTEST_SKIP() << "the printed PDF is read with the build machine's pdfinfo and pdftotext";
#endif
  if (!kHasSheet) GTEST_SKIP() << kNoSheet;
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  Of(*dialog).idEdit->setText("W1-018");
  TypeHeights(*dialog, kHeights);
  sheetPlatform_->printTo = scratch_.filePath("printed.pdf");
  sheetPlatform_->printerPaper = QPageSize::A3;  // the sheet is A4 whatever the printer's paper
  // A3 landscape on the printer must still give one A4 portrait page, 595 × 842 points.
  sheetPlatform_->printerOrientation = QPageLayout::Landscape;
  Of(*dialog).printButton->click();
  EXPECT_EQ(sheetPlatform_->printRequests, 1);
  EXPECT_EQ(sheetPlatform_->printTitles.back(), QStringLiteral("打印检验单"));
  QString size;
  EXPECT_EQ(PdfPages(sheetPlatform_->printTo, &size), 1);
  EXPECT_EQ(size, QStringLiteral("595 x 842"));
  const QString text = PdfText(sheetPlatform_->printTo);
  EXPECT_TRUE(text.contains(QStringLiteral("W1-018"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("合格"))) << text.toStdString();
}

TEST_F(InspectionTest, CancelledExportAndPrintWriteNothing) {
  if (!kHasSheet) GTEST_SKIP() << kNoSheet;
  TSheetDialog* dialog = OpenedOnTheDesign();
  ASSERT_NE(dialog, nullptr);
  TypeHeights(*dialog, kHeights);
  // With saveAs and printTo unset, the fake platform's dialogs are cancelled. Each button still
  // asks once, but nothing reaches the scratch folder and no message is shown.
  Of(*dialog).pdfButton->click();
  Of(*dialog).printButton->click();
  EXPECT_EQ(sheetPlatform_->saveRequests.size(), 1u);
  EXPECT_EQ(sheetPlatform_->printRequests, 1);
  EXPECT_TRUE(QDir(scratch_.path()).isEmpty());
  EXPECT_EQ(Of(*dialog).messageLabel->text(), QString());
}

}  // namespace
