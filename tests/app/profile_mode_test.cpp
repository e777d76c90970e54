// The sheet dialog's compound profiles and elliptical arches: the segments
// table edited as the operator edits it gives the command line's sheet of the
// same text, bad rows name themselves, and the tables, export, print and copy
// are the profile's. Offscreen, the desktop's dialogs replaced.
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <filesystem>
#include <sstream>

#include "app/ellipse_fitter.h"
#include "app/inspection_panel.h"
#include "app/profile_editor.h"
#include "calc/calculate.h"
#include "cli/profile_command.h"
#include "cli/sheet_command.h"
#include "drawing/page_plan.h"
#include "drawing/profile_drawing.h"
#include "sheet/sheet_text.h"
#include "tests/app/sheet_dialog_fixture.h"
#include "tests/drawing/drawing_test_files.h"

namespace {

using drawing_test::ReadFile;
using namespace sheet_dialog_test;

// Drives the sheet dialog through its profile and ellipse modes and holds each result to what the
// command-line path computes from the same text and options. ProfileModeTest opens the dialog on
// kArc, a window arc of 1500 over a chord of 1400 in 6 glass, switches the editor's mode, and
// fills the segments table through its own buttons and cells, as the operator would.
// CommandLineSheet gives the expected sheet, and ExpectSameSheet compares the two field by field
// with exact equality. Parameter tables list good rows, bad cells, bad texts, bad ellipse fields
// and export buttons. Ellipse fits run off the window's thread, so the tests that start one wait
// for it, and TearDown waits too before the fixture closes.
constexpr TWindowCurve kArc{.arc = "1500", .chord = "1400", .thickness = "6"};

// A row of the segments table as the operator fills it.
struct TRowEntry {
  // Line or arc: decides which add button EditRows presses and whether the angle and direction are
  // filled in.
  TSegmentKind kind;
  // Length for a line, radius for an arc, typed into the value column; a reverse arc's radius is
  // still typed positive with reverse set, and the SCurveWithLegs row shows it becoming A-1000/30
  // in the text.
  const char* value;
  // Typed only for arcs; EditRows leaves a line's angle cell alone.
  const char* angle = "";
  // Picks the second entry of the direction combo, which the text writes as a negative radius.
  bool reverse = false;
};

// The sheet `sheet --profile TEXT` (or --ellipse) computes for the options.
TProfileSheet CommandLineSheet(const TProfileTexts& profile, const TSheetOptionTexts& texts,
                               TUnits units = TUnits::Mm) {
  // Reads the text the way the command line does, in the given units; for an --ellipse text the
  // result also carries the ellipse, which goes on to the sheet so its deviation and tolerance can
  // be compared.
  const TProfileInput input = ReadProfileInput(profile, units, "");
  TProfileSheet sheet =
      ComputeProfileSheet(input.profile, ParseSheetOptions(texts, units), input.ellipse);
  // The units are stamped on the sheet after it is computed, not passed in with it.
  sheet.units = units;
  return sheet;
}

class ProfileModeTest : public TSheetDialogFixture {
 protected:
  // Opens on kArc, then sets the editor's mode box, whose index is the TCurveMode value. Returns
  // null if the fixture could not open the dialog, which callers catch with ASSERT_NE.
  TSheetDialog* OpenedInMode(TCurveMode mode) {
    TSheetDialog* dialog = OpenedDialog(kArc);
    if (dialog == nullptr) return nullptr;
    Editor(*dialog).Controls().modeBox->setCurrentIndex(static_cast<int>(mode));
    return dialog;
  }
  static TProfileEditor& Editor(TSheetDialog& dialog) { return *dialog.Controls().profile; }
  // Kind and direction cells are combo boxes set as cell widgets; null if the cell holds no combo.
  static QComboBox* Combo(TProfileEditor& editor, int row, int col) {
    return qobject_cast<QComboBox*>(editor.Controls().segmentsTable->cellWidget(row, col));
  }

  // Empties the table with its remove button, then adds and types each row.
  static void EditRows(TProfileEditor& editor, const std::vector<TRowEntry>& rows) {
    const TProfileEditorControls& c = editor.Controls();
    // Each removal first selects row 0 so the remove button has a current row; the loop ends once
    // the table is empty.
    while (c.segmentsTable->rowCount() > 0) {
      c.segmentsTable->setCurrentCell(0, kValueColumn);
      c.removeButton->click();
    }
    for (const TRowEntry& entry : rows) {
      (entry.kind == TSegmentKind::Arc ? c.addArcButton : c.addLineButton)->click();
      // The add button leaves the new row current, which is how the row to type into is found.
      const int row = c.segmentsTable->currentRow();
      TypeInCell(c.segmentsTable, row, kValueColumn, QString::fromUtf8(entry.value));
      if (entry.kind == TSegmentKind::Arc) {
        TypeInCell(c.segmentsTable, row, kAngleColumn, QString::fromUtf8(entry.angle));
        if (entry.reverse) Combo(editor, row, kDirectionColumn)->setCurrentIndex(1);
      }
    }
  }
  // The text into the text field, read with Return.
  static void ReadText(TProfileEditor& editor, const char* text) {
    editor.Controls().profileEdit->setText(QString::fromUtf8(text));
    // The Return key, not setText, is the step that makes the editor read the text.
    QTest::keyClick(editor.Controls().profileEdit, Qt::Key_Return);
  }
  // Polls, processing events so the fit's result can arrive, until the editor reports no fit
  // running; the test fails after five minutes.
  static void WaitForTheFit(TProfileEditor& editor) {
    // A fit under the sanitizers on a loaded machine takes its time.
    QTRY_VERIFY_WITH_TIMEOUT(!editor.Fitting(), 300000);
  }
  // No fit is left running into the next test.
  void TearDown() override {
    // Only when a sheet dialog is still open; a test that never opened one has no fit to wait for.
    if (TSheetDialog* dialog = form_->SheetDialog()) WaitForTheFit(Editor(*dialog));
    TSheetDialogFixture::TearDown();
  }
};

// Uses EXPECT_EQ with no tolerance, so the dialog must reach the command line's numbers exactly.
// Sizes are ASSERTed first so the indexed loops never run past the shorter list.
void ExpectSameSheet(const TProfileSheet& got, const TProfileSheet& expected) {
  for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex})
    EXPECT_EQ(got.Girth(face), expected.Girth(face)) << FaceName(face);
  ASSERT_EQ(got.plies.size(), expected.plies.size());
  for (std::size_t i = 0; i < expected.plies.size(); ++i)
    EXPECT_EQ(got.plies[i].cut, expected.plies[i].cut) << "ply " << i;
  EXPECT_EQ(got.chord, expected.chord);
  EXPECT_EQ(got.width, expected.width);
  EXPECT_EQ(got.depth, expected.depth);
  ASSERT_EQ(got.stations.size(), expected.stations.size());
  for (std::size_t i = 0; i < expected.stations.size(); ++i)
    EXPECT_EQ(got.stations[i].y, expected.stations[i].y) << "station " << i;
  EXPECT_EQ(got.ordinatesNote, expected.ordinatesNote);
}

// ---- The segments table ----

struct TTableRow {
  const char* name;
  std::vector<TRowEntry> rows;
  const char* text;  // the same profile as `sheet --profile` takes it
  int face;          // index in the face box: 凹面, 中面, 凸面
  const char* buildUp;
  const char* stations;
  // The command-line options that say the same as face, buildUp and stations; an empty stations
  // field is matched by leaving the option out, as in the J-bend row.
  TSheetOptionTexts texts;
};
// Names the parameter in gtest's output by the row's name rather than by its bytes.
void PrintTo(const TTableRow& row, std::ostream* os) {
  *os << row.name;
}

class SegmentsTable : public ProfileModeTest, public testing::WithParamInterface<TTableRow> {};

TEST_P(SegmentsTable, GivesTheCommandLinesSheetOfTheSameText) {
  const TTableRow& row = GetParam();
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Profile);
  ASSERT_NE(dialog, nullptr);
  // The options are set before the rows so each edit recomputes against them; at the end the
  // status must be empty and the sheet current.
  dialog->Controls().faceBox->setCurrentIndex(row.face);
  dialog->Controls().buildUpEdit->setText(QString::fromUtf8(row.buildUp));
  dialog->Controls().stationEdit->setText(QString::fromUtf8(row.stations));
  EditRows(Editor(*dialog), row.rows);
  EXPECT_EQ(dialog->Controls().statusLabel->text(), QString());
  EXPECT_TRUE(dialog->SheetCurrent());
  // The table writes its rows back as normalised text; a reversed arc of 1000 at 30° becomes
  // A-1000/30.
  EXPECT_EQ(Editor(*dialog).Controls().profileEdit->text(), QString::fromUtf8(row.text));

  // Computed from the row's own text, so this checks that the table and the command line agree,
  // not only that the table reads itself back.
  const TProfileSheet expected = CommandLineSheet({.profile = row.text}, row.texts);
  ASSERT_TRUE(Editor(*dialog).Sheet());
  ExpectSameSheet(*Editor(*dialog).Sheet(), expected);
  // Row r of the faces table shows girths[r] to three decimals.
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(Cell(dialog->Controls().facesTable, r, 1),
              Fixed3(expected.girths[static_cast<std::size_t>(r)]));
  // Each row's length on the given face.
  const QTableWidget* segments = Editor(*dialog).Controls().segmentsTable;
  // With no legs set, segments[i] is the profile segment typed in table row i.
  for (std::size_t i = 0; i < row.rows.size(); ++i) {
    const TSegment& s = expected.profile.segments[i];
    // A reverse arc has a negative radius, hence fabs; for 1000 at 30° this gives 1000 × π/6 =
    // 523.599.
    const double length = static_cast<double>(
        s.kind == TSegmentKind::Line ? s.length : std::fabs(s.radius) * s.radians);
    EXPECT_EQ(Cell(segments, static_cast<int>(i), kLengthColumn), Fixed3(length)) << i;
  }
}

// A symmetric S-curve's faces have one girth: what one arc gains through the
// thickness, the reverse arc loses.
TEST_F(ProfileModeTest, TheSCurvesFacesHaveOneGirth) {
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Profile);
  ASSERT_NE(dialog, nullptr);
  dialog->Controls().buildUpEdit->setText("6+1.52+6");
  EditRows(Editor(*dialog),
           {{TSegmentKind::Arc, "1000", "30"}, {TSegmentKind::Arc, "1000", "30", true}});
  // Each arc is 1000 × π/6 = 523.599, so the two make 1047.198 on every face.
  EXPECT_EQ(Cell(dialog->Controls().facesTable, 0, 1), QStringLiteral("1047.198"));
  EXPECT_EQ(Cell(dialog->Controls().facesTable, 1, 1), QStringLiteral("1047.198"));
  EXPECT_EQ(Cell(dialog->Controls().facesTable, 2, 1), QStringLiteral("1047.198"));
}

// The rows cover every index of the face box, from the concave J-bend to the fractional mid-face
// case, and pair each table with its text.
INSTANTIATE_TEST_SUITE_P(
    ProfileMode, SegmentsTable,
    testing::Values(TTableRow{"ThreeCentreArch",
                              {{TSegmentKind::Arc, "1500", "20"},
                               {TSegmentKind::Arc, "800", "40"},
                               {TSegmentKind::Arc, "1500", "20"}},
                              "A1500/20 A800/40 A1500/20",
                              2,
                              "6+1.52+6",
                              "100",
                              {.glass = "6+1.52+6", .stations = "100"}},
                    TTableRow{"SCurveWithLegs",
                              {{TSegmentKind::Line, "200"},
                               {TSegmentKind::Arc, "1000", "30"},
                               {TSegmentKind::Arc, "1000", "30", true},
                               {TSegmentKind::Line, "200"}},
                              "L200 A1000/30 A-1000/30 L200",
                              2,
                              "6+1.52+6",
                              "100",
                              {.glass = "6+1.52+6", .stations = "100"}},
                    TTableRow{"JBendOnTheConcaveFace",
                              {{TSegmentKind::Line, "300"}, {TSegmentKind::Arc, "600", "90"}},
                              "L300 A600/90",
                              0,
                              "8",
                              "",
                              {.face = "concave", .glass = "8"}},
                    TTableRow{"FractionalTexts",
                              {{TSegmentKind::Line, "12.5"}, {TSegmentKind::Arc, "333.3", "47.25"}},
                              "L12.5 A333.3/47.25",
                              1,
                              "10",
                              "50",
                              {.face = "mid", .glass = "10", .stations = "50"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileModeTest, TheTextFillsTheTableAsTyped) {
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Profile);
  ASSERT_NE(dialog, nullptr);
  TProfileEditor& editor = Editor(*dialog);
  // Lower case, a comma and a tab are all accepted; the editor writes the text back in upper case
  // with single spaces, as checked below.
  ReadText(editor, "l50, A700.25/90\tA-700.25/45 L50");
  const QTableWidget* table = editor.Controls().segmentsTable;
  ASSERT_EQ(table->rowCount(), 4);
  // Kind index 0 is a line and 1 an arc. Direction index 1 is the reverse that the minus sign
  // gave, and the value cell keeps 700.25 without the sign.
  EXPECT_EQ(Combo(editor, 0, kKindColumn)->currentIndex(), 0);
  EXPECT_EQ(Combo(editor, 2, kKindColumn)->currentIndex(), 1);
  EXPECT_EQ(Combo(editor, 1, kDirectionColumn)->currentIndex(), 0);
  EXPECT_EQ(Combo(editor, 2, kDirectionColumn)->currentIndex(), 1);
  EXPECT_EQ(Cell(table, 2, kValueColumn), QStringLiteral("700.25"));
  EXPECT_EQ(Cell(table, 2, kAngleColumn), QStringLiteral("45"));
  // A line has no angle or direction of its own.
  EXPECT_FALSE(table->item(0, kAngleColumn)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(Combo(editor, 0, kDirectionColumn)->isEnabled());
  EXPECT_EQ(editor.Controls().profileEdit->text(),
            QStringLiteral("L50 A700.25/90 A-700.25/45 L50"));
  ASSERT_TRUE(editor.Sheet());
  // No build-up is typed here, and the expected sheet takes glass 6, kArc's thickness.
  ExpectSameSheet(*editor.Sheet(),
                  CommandLineSheet({.profile = "L50 A700.25/90 A-700.25/45 L50"}, {.glass = "6"}));
}

// In inches the rows are read in inches, as `sheet --units in` reads them.
TEST_F(ProfileModeTest, InchesReadTheRowsInInches) {
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Profile);
  ASSERT_NE(dialog, nullptr);
  // Units box index 1 is inches; the build-up of 0.25 and the row values are then read as inches,
  // as TUnits::In reads them on the command line.
  dialog->Controls().unitsBox->setCurrentIndex(1);
  dialog->Controls().buildUpEdit->setText("0.25");
  ReadText(Editor(*dialog), "L2 A10/90 L2");
  ASSERT_TRUE(Editor(*dialog).Sheet());
  const TProfileSheet expected =
      CommandLineSheet({.profile = "L2 A10/90 L2"}, {.glass = "0.25"}, TUnits::In);
  ExpectSameSheet(*Editor(*dialog).Sheet(), expected);
  // The girth is held in mm: the cell shows it divided by 25.4 to three decimals, then the same
  // length in sixteenths in brackets.
  const double girth = expected.Girth(TFace::Convex);
  EXPECT_EQ(Cell(dialog->Controls().facesTable, 2, 1),
            Fixed3(girth / 25.4) + QStringLiteral(" (") +
                QString::fromStdString(SixteenthsOfAnInch(girth)) + ')');
}

// What was typed comes back as typed after any number of unit switches,
// and is computed as typed: the rows, the ellipse's fit tolerance, the
// inspection's measured chord, the dialog's own fields.
TEST_F(ProfileModeTest, TypedValuesSurviveUnitSwitches) {
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Profile);
  ASSERT_NE(dialog, nullptr);
  TProfileEditor& editor = Editor(*dialog);
  dialog->Controls().buildUpEdit->setText("6");
  dialog->Controls().legsEdit->setText("10.3");
  ReadText(editor, "L300 A600/90 L150");
  dialog->Controls().inspection->Controls().tapeChordEdit->setText("1001.5");
  // Three round trips: every switch to inches and back must land on the same texts, so no rounding
  // builds up from one round to the next.
  for (int round = 0; round < 3; ++round) {
    dialog->Controls().unitsBox->setCurrentIndex(1);
    // Shown in inches to five decimals: 300/25.4 = 11.81102, 600/25.4 = 23.62205, 150/25.4 =
    // 5.90551. The angle is unchanged.
    EXPECT_EQ(editor.Controls().profileEdit->text(),
              QStringLiteral("L11.81102 A23.62205/90 L5.90551"));
    // In inches the rows compute as typed in mm (the build-up and the legs
    // as shown, to their 1e-5 in).
    ASSERT_TRUE(editor.Sheet());
    EXPECT_NEAR(editor.Sheet()->Girth(TFace::Convex),
                CommandLineSheet({.profile = "L300 A600/90 L150"}, {.glass = "6", .legs = "10.3"})
                    .Girth(TFace::Convex),
                1e-3);
    dialog->Controls().unitsBox->setCurrentIndex(0);
  }
  // Back in mm, each field shows what was typed rather than a conversion of its inch text, and the
  // sheet is again exactly the command line's.
  EXPECT_EQ(editor.Controls().profileEdit->text(), QStringLiteral("L300 A600/90 L150"));
  EXPECT_EQ(dialog->Controls().legsEdit->text(), QStringLiteral("10.3"));
  EXPECT_EQ(dialog->Controls().inspection->Controls().tapeChordEdit->text(),
            QStringLiteral("1001.5"));
  ASSERT_TRUE(editor.Sheet());
  ExpectSameSheet(*editor.Sheet(), CommandLineSheet({.profile = "L300 A600/90 L150"},
                                                    {.glass = "6", .legs = "10.3"}));

  // The fit tolerance typed as 0.01 mm is 0.01 mm in inches too.
  editor.Controls().modeBox->setCurrentIndex(static_cast<int>(TCurveMode::Ellipse));
  editor.Controls().spanEdit->setText("360");
  editor.Controls().riseEdit->setText("130");
  editor.Controls().toleranceEdit->setText("0.01");
  // Setting span, rise and tolerance starts fits; waiting here keeps the unit switch from
  // overlapping one.
  WaitForTheFit(editor);
  dialog->Controls().unitsBox->setCurrentIndex(1);
  // 0.01/25.4 = 0.000394, shown as 0.00039. Read back as inches, that is 0.009906 mm, under the
  // 0.01 mm the tolerance field accepts, so the sheet stays current below only because the typed
  // value is the one computed.
  EXPECT_EQ(editor.Controls().toleranceEdit->text(), QStringLiteral("0.00039"));
  WaitForTheFit(editor);
  // The switch to inches starts another fit, and the sheet is current only once it has finished.
  QTRY_VERIFY_WITH_TIMEOUT(dialog->SheetCurrent(), 300000);
  dialog->Controls().unitsBox->setCurrentIndex(0);
  EXPECT_EQ(editor.Controls().toleranceEdit->text(), QStringLiteral("0.01"));
  EXPECT_EQ(editor.Controls().spanEdit->text(), QStringLiteral("360"));
}

// A long fit is cancelled from the dialog: nothing waits on it, the cancel
// button goes, and the ellipse says it was cancelled until it is changed.
TEST_F(ProfileModeTest, ALongFitIsCancelled) {
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Ellipse);
  ASSERT_NE(dialog, nullptr);
  TProfileEditor& editor = Editor(*dialog);
  // A span of 20000 over a rise of 50 at the finest allowed tolerance makes a fit long enough to
  // catch while it runs.
  editor.Controls().spanEdit->setText("20000");
  editor.Controls().riseEdit->setText("50");
  editor.Controls().toleranceEdit->setText("0.01");
  // A fit of the window's arc may still run: cancelled, the typed fields'
  // fit starts after it, and is cancelled in turn.
  for (int fit = 0; fit < 3 && editor.Fitting(); ++fit) {
    // The cancel button shows only while a fit runs; the status and the stale note both say that
    // arcs are being fitted.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->Controls().cancelJobButton->isVisibleTo(dialog), 60000);
    EXPECT_EQ(dialog->Controls().statusLabel->text(),
              QStringLiteral("正在拟合圆弧… / fitting the arcs…"));
    EXPECT_TRUE(dialog->Controls().staleNote->text().startsWith(QStringLiteral("正在拟合")));
    dialog->Controls().cancelJobButton->click();
    QTest::qWait(600);  // past the typing's pause
  }
  // After at most three cancels no fit is left, the button has gone, and the status keeps the
  // cancelled note.
  EXPECT_FALSE(editor.Fitting());
  EXPECT_FALSE(dialog->Controls().cancelJobButton->isVisibleTo(dialog));
  EXPECT_TRUE(dialog->Controls().statusLabel->text().contains(QStringLiteral("已取消拟合")))
      << dialog->Controls().statusLabel->text().toStdString();
}

TEST_F(ProfileModeTest, TheTableTakesAtMostFiftyRows) {
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Profile);
  ASSERT_NE(dialog, nullptr);
  const TProfileEditorControls& c = Editor(*dialog).Controls();
  while (c.segmentsTable->rowCount() < kMaxTableSegments) c.addLineButton->click();
  // kMaxTableSegments is 50: once the table is full both add buttons are disabled, and a single
  // removal enables them again.
  EXPECT_EQ(c.segmentsTable->rowCount(), 50);
  EXPECT_FALSE(c.addLineButton->isEnabled());
  EXPECT_FALSE(c.addArcButton->isEnabled());
  c.removeButton->click();
  EXPECT_TRUE(c.addArcButton->isEnabled());
}

// ---- Opening on the window's arc ----

TEST_F(ProfileModeTest, OpensOnTheWindowsArcAndComesBackToIt) {
  TSheetDialog* dialog = OpenedDialog(kArc);
  ASSERT_NE(dialog, nullptr);
  TProfileEditor& editor = Editor(*dialog);
  // The dialog opens in arc mode with the profile editor hidden.
  EXPECT_EQ(editor.Mode(), TCurveMode::Arc);
  EXPECT_FALSE(editor.isVisibleTo(dialog));
  ASSERT_TRUE(dialog->Sheet());
  // Copied out so the later checks compare against the arc sheet as it was before the mode switch.
  const TPaneSheet arc = *dialog->Sheet();
  const QString arcTables = dialog->TablesText();

  // Index 1 is profile mode.
  editor.Controls().modeBox->setCurrentIndex(1);
  EXPECT_TRUE(editor.isVisibleTo(dialog));
  // The table starts with the window's arc, to the 0.1 micrometre.
  ASSERT_EQ(editor.Controls().segmentsTable->rowCount(), 1);
  ASSERT_TRUE(editor.Sheet());
  // The single row is kArc's arc, so the profile's convex and concave girths must match the arc
  // sheet's face arcs within 1e-3.
  EXPECT_NEAR(editor.Sheet()->Girth(TFace::Convex), arc.Face(TFace::Convex).arc, 1e-3);
  EXPECT_NEAR(editor.Sheet()->Girth(TFace::Concave), arc.Face(TFace::Concave).arc, 1e-3);
  // The tables open with the profile heading and the arc as one segment: 1173.807 over 73.2179°,
  // that is 1173.807 × 1.27790 rad ≈ 1500, kArc's arc length.
  EXPECT_TRUE(dialog->TablesText().startsWith(QStringLiteral("截面\nA1173.807/73.2179\n")))
      << dialog->TablesText().left(60).toStdString();

  // The arc's tables again, its columns too.
  editor.Controls().modeBox->setCurrentIndex(0);
  EXPECT_FALSE(editor.isVisibleTo(dialog));
  // Returning to arc mode restores the arc's tables exactly, including the columns that profile
  // mode replaced.
  EXPECT_EQ(dialog->TablesText(), arcTables);
  EXPECT_TRUE(dialog->SheetCurrent());
}

// ---- Bad rows ----

struct TBadRow {
  const char* name;
  // Zero-based row and column of the cell; the messages number segments from 1, so row 1 is 第 2 段.
  int row;
  int column;
  // The text that ends up in the cell, typed key by key; it may be empty.
  const char* typed;
  const char* message;
};
void PrintTo(const TBadRow& row, std::ostream* os) {
  *os << row.name;
}

class BadRow : public ProfileModeTest, public testing::WithParamInterface<TBadRow> {};

TEST_P(BadRow, NamesItselfAndKeepsTheLastSheetStale) {
  const TBadRow& bad = GetParam();
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Profile);
  ASSERT_NE(dialog, nullptr);
  TProfileEditor& editor = Editor(*dialog);
  ReadText(editor, "L100 A500/60 L100");
  ASSERT_TRUE(dialog->SheetCurrent());
  const double girth = editor.Sheet()->Girth(TFace::Convex);
  QTableWidget* table = editor.Controls().segmentsTable;
  // The cell's good text, typed back at the end to show that the refusal clears.
  const QString good = table->item(bad.row, bad.column)->text();

  // Typed key by key, each prefix its own sheet or refusal: the refused last
  // keystroke leaves the sheet the keystrokes before it gave.
  const QString typed = QString::fromUtf8(bad.typed);
  // All but the last character. For '361' the prefix '36' is itself a good angle and gives a sheet
  // of its own, while '-50' and '1O' are already refused. An empty text leaves an empty prefix,
  // and then only Return is pressed.
  const QString prefix = typed.isEmpty() ? QString() : typed.chopped(1);
  QLineEdit* cellEditor = StartTyping(table, bad.row, bad.column, prefix);
  ASSERT_NE(cellEditor, nullptr);
  // With no prefix, the sheet is still the one from the text read above; otherwise it is whatever
  // the prefix left.
  const double before = prefix.isEmpty() ? girth : editor.Sheet()->Girth(TFace::Convex);
  QTest::keyClicks(cellEditor, typed.right(typed.isEmpty() ? 0 : 1));
  QTest::keyClick(cellEditor, Qt::Key_Return);
  EXPECT_EQ(dialog->Controls().statusLabel->text().toStdString(), bad.message);
  // kBadCellRole marks the offending cell; the sheet is kept but is stale, and copying is
  // disabled.
  EXPECT_TRUE(table->item(bad.row, bad.column)->data(kBadCellRole).toBool());
  EXPECT_FALSE(dialog->SheetCurrent());
  EXPECT_FALSE(dialog->Controls().copyButton->isEnabled());
  EXPECT_EQ(editor.Sheet()->Girth(TFace::Convex), before);

  TypeInCell(table, bad.row, bad.column, good);
  EXPECT_EQ(dialog->Controls().statusLabel->text(), QString());
  EXPECT_FALSE(table->item(bad.row, bad.column)->data(kBadCellRole).toBool());
  EXPECT_TRUE(dialog->SheetCurrent());
}

// 1e999 is beyond a double's range and is refused as not a number rather than as an angle out of
// range.
INSTANTIATE_TEST_SUITE_P(
    ProfileMode, BadRow,
    testing::Values(TBadRow{"ZeroRadius", 1, kValueColumn, "0",
                            "第 2 段 半径：'0' is not a radius above 0 (a reverse arc is 反弯)"},
                    TBadRow{"NegativeRadius", 1, kValueColumn, "-500",
                            "第 2 段 半径：'-500' is not a radius above 0 (a reverse arc is 反弯)"},
                    TBadRow{"NegativeLength", 0, kValueColumn, "-5",
                            "第 1 段 长度：'-5' is not a length above 0"},
                    TBadRow{"LengthNoNumber", 2, kValueColumn, "1O0",
                            "第 3 段 长度：'1O0' is not a number"},
                    TBadRow{"LengthEmpty", 2, kValueColumn, "", "第 3 段 长度：'' is not a number"},
                    TBadRow{"AngleAbove360", 1, kAngleColumn, "361",
                            "第 2 段 角度：'361' is not an angle above 0° and at most 360°"},
                    TBadRow{"AngleZero", 1, kAngleColumn, "0",
                            "第 2 段 角度：'0' is not an angle above 0° and at most 360°"},
                    TBadRow{"AngleNotFinite", 1, kAngleColumn, "1e999",
                            "第 2 段 角度：'1e999' is not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileModeTest, ABuildUpTooThickForAnArcNamesTheSegment) {
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Profile);
  ASSERT_NE(dialog, nullptr);
  ReadText(Editor(*dialog), "L100 A500/60 L100");
  // 600 mm of glass over the second segment's radius of 500 marks both the build-up field and that
  // row's value cell, and the sheet goes stale.
  dialog->Controls().buildUpEdit->setText("600");
  EXPECT_EQ(dialog->Controls().statusLabel->text(),
            QStringLiteral(
                "玻璃结构：第 2 段 R = 500.000 mm（凸面），总厚 600.000 mm，有一面将穿过圆心 / "
                "too thick for segment 2: a face would pass through its centre"));
  EXPECT_TRUE(dialog->Controls().buildUpEdit->property("bad").toBool());
  EXPECT_TRUE(
      Editor(*dialog).Controls().segmentsTable->item(1, kValueColumn)->data(kBadCellRole).toBool());
  EXPECT_FALSE(dialog->SheetCurrent());
}

struct TBadText {
  const char* name;
  // A std::string so that texts can be built, as Lines(51) builds one.
  std::string text;
  std::string message;
};
void PrintTo(const TBadText& row, std::ostream* os) {
  *os << row.name;
}

class BadText : public ProfileModeTest, public testing::WithParamInterface<TBadText> {};

// A text that cannot be read is refused whole: the table and its sheet stay.
TEST_P(BadText, LeavesTheTableAsItWas) {
  const TBadText& bad = GetParam();
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Profile);
  ASSERT_NE(dialog, nullptr);
  TProfileEditor& editor = Editor(*dialog);
  ReadText(editor, "L100 A500/60 L100");
  // The good text comes first, so a refused text has a three-row table and a current sheet to
  // leave alone.
  ReadText(editor, bad.text.c_str());
  EXPECT_EQ(dialog->Controls().statusLabel->text().toStdString(), bad.message);
  EXPECT_TRUE(editor.Controls().profileEdit->property("bad").toBool());
  EXPECT_EQ(editor.Controls().segmentsTable->rowCount(), 3);
  // Unlike a bad cell, a refused text keeps the sheet current, since the table it was computed
  // from is unchanged.
  EXPECT_TRUE(dialog->SheetCurrent());
}

// count segments of L10, each followed by a space.
std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "L10 ";
  return text;
}

// A text of only a space and a comma has no segments. An over-long segment is quoted by its first
// 40 characters, 'A' and 39 of the 100 nines, then an ellipsis. Fifty-one segments are one more
// than the table holds.
INSTANTIATE_TEST_SUITE_P(
    ProfileMode, BadText,
    testing::Values(TBadText{"ZeroRadius", "L100 A0/60",
                             "截面文字：'A0/60'（第 2 段）has a radius of 0"},
                    TBadText{"UnknownSegment", "L100 X5",
                             "截面文字：'X5'（第 2 段）is not a segment such as L50, A700/90 or "
                             "A-700/90"},
                    TBadText{"Empty", " , ", "截面文字：has no segments"},
                    TBadText{"LongSegmentQuotedShort", "L100 A" + std::string(100, '9'),
                             "截面文字：'A" + std::string(39, '9') +
                                 "…'（第 2 段）is not a segment such as L50, A700/90 or A-700/90"},
                    TBadText{"MoreRowsThanTheTable", Lines(51),
                             "截面文字：has 51 segments, more than the table's 50"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The ellipse ----

TEST_F(ProfileModeTest, TheEllipseIsTheCommandLinesFit) {
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Ellipse);
  ASSERT_NE(dialog, nullptr);
  TProfileEditor& editor = Editor(*dialog);
  dialog->Controls().buildUpEdit->setText("6+1.52+6");
  // Station mode index 1 with 8 matches --divisions 8, so the expected sheet takes divisions, not
  // stations.
  dialog->Controls().stationModeBox->setCurrentIndex(1);
  dialog->Controls().stationEdit->setText("8");
  // Typed key by key: fitted once the typing stops.
  editor.Controls().spanEdit->clear();
  QTest::keyClicks(editor.Controls().spanEdit, "360");
  editor.Controls().riseEdit->clear();
  QTest::keyClicks(editor.Controls().riseEdit, "130");
  EXPECT_TRUE(editor.Fitting());
  WaitForTheFit(editor);
  ASSERT_TRUE(editor.Sheet());
  EXPECT_EQ(dialog->Controls().statusLabel->text(), QString());
  EXPECT_TRUE(dialog->SheetCurrent());

  const TProfileSheet expected =
      CommandLineSheet({.ellipse = "360,130"}, {.glass = "6+1.52+6", .divisions = "8"});
  const TProfileSheet& sheet = *editor.Sheet();
  ExpectSameSheet(sheet, expected);
  ASSERT_TRUE(sheet.ellipse);
  // The deviation is also compared exactly, so the dialog's fit must be the same computation as
  // the command line's.
  EXPECT_EQ(sheet.ellipse->maxDeviation, expected.ellipse->maxDeviation);
  ASSERT_EQ(sheet.profile.segments.size(), expected.profile.segments.size());
  EXPECT_EQ(editor.Controls().arcsTable->rowCount(),
            static_cast<int>(expected.profile.segments.size()));
  // The fit label gives the arc count and the largest deviation against the default tolerance,
  // shown as 0.500 mm.
  EXPECT_EQ(editor.Controls().fitLabel->text(),
            QString::number(expected.profile.segments.size()) +
                QStringLiteral(" 段圆弧 / arcs, 最大偏差 / largest deviation ") +
                Fixed3(expected.ellipse->maxDeviation) + QStringLiteral(" ≤ 0.500 mm"));

  // A tolerance of its own is another fit.
  editor.Controls().toleranceEdit->setText("0.1");
  WaitForTheFit(editor);
  // The typed 0.1 is read as the double 0.1, so EXPECT_EQ holds; the new fit must then keep within
  // it.
  EXPECT_EQ(editor.Sheet()->ellipse->tolerance, 0.1);
  EXPECT_LE(editor.Sheet()->ellipse->maxDeviation, 0.1);
}

struct TBadEllipse {
  const char* name;
  // Pointer to the line-edit member to type into, so one test covers span, rise and tolerance.
  QLineEdit* TProfileEditorControls::*field;
  const char* typed;
  const char* message;
};
void PrintTo(const TBadEllipse& row, std::ostream* os) {
  *os << row.name;
}

class BadEllipse : public ProfileModeTest, public testing::WithParamInterface<TBadEllipse> {};

TEST_P(BadEllipse, NamesItsField) {
  const TBadEllipse& bad = GetParam();
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Arc);
  ASSERT_NE(dialog, nullptr);
  QLineEdit* field = Editor(*dialog).Controls().*bad.field;
  field->setText(QString::fromUtf8(bad.typed));
  // Refused before anything is fitted.
  Editor(*dialog).Controls().modeBox->setCurrentIndex(static_cast<int>(TCurveMode::Ellipse));
  EXPECT_EQ(dialog->Controls().statusLabel->text().toStdString(), bad.message);
  EXPECT_TRUE(field->property("bad").toBool());
  EXPECT_FALSE(Editor(*dialog).Sheet());
}

// The comma in '1,3' is not taken as a decimal point, and the field gives its length message
// rather than 'not a number'.
INSTANTIATE_TEST_SUITE_P(
    ProfileMode, BadEllipse,
    testing::Values(TBadEllipse{"SpanZero", &TProfileEditorControls::spanEdit, "0",
                                "跨度：'0' is not a length above 0"},
                    TBadEllipse{"RiseNoNumber", &TProfileEditorControls::riseEdit, "1,3",
                                "矢高：'1,3' is not a length above 0"},
                    TBadEllipse{"ToleranceTooFine", &TProfileEditorControls::toleranceEdit, "0.005",
                                "拟合公差：'0.005' is not a tolerance of at least 0.01 mm"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The fit off the window's thread ----

// One fit at a time, and of the requests made meanwhile only the latest: the
// ones typed past are never fitted.
TEST(EllipseFitter, FitsOnlyTheLatestWaitingRequest) {
  TEllipseFitter fitter;
  QSignalSpy finished(&fitter, &TEllipseFitter::Finished);
  const TEllipseRequest first{360, 130, 0.5}, passed{400, 130, 0.5}, latest{420, 130, 0.5};
  // Outcome gives null while a request has no result yet and queues it. The first request starts
  // fitting at once; the later two wait, with latest taking the place of passed.
  EXPECT_EQ(fitter.Outcome(first), nullptr);
  EXPECT_EQ(fitter.Outcome(passed), nullptr);
  EXPECT_EQ(fitter.Outcome(latest), nullptr);
  EXPECT_TRUE(fitter.Busy());
  // Two Finished signals, for first and for latest; passed was dropped without being fitted.
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 300000);
  EXPECT_FALSE(fitter.Busy());
  // The result for latest is now ready and is returned without a new fit.
  const TEllipseOutcome* outcome = fitter.Outcome(latest);
  ASSERT_NE(outcome, nullptr);
  ASSERT_TRUE(outcome->arch);
  // The same fit run on this thread gives the reference numbers.
  const TEllipseArch expected = FitEllipseArch(420, 130, 0.5);
  EXPECT_EQ(outcome->arch->maxDeviation, expected.maxDeviation);
  EXPECT_EQ(outcome->arch->profile.segments.size(), expected.profile.segments.size());
  // Not the one fitted last: asked for again, it is fitted anew.
  EXPECT_EQ(fitter.Outcome(passed), nullptr);
  // The third Finished is the fit of passed that the request just above started.
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 300000);
}

TEST(EllipseFitter, AFitOutlivingItsFitterIsDropped) {
  auto fitter = std::make_unique<TEllipseFitter>();
  EXPECT_EQ(fitter->Outcome({360, 130, 0.5}), nullptr);
  // The fit is still running when the fitter is destroyed.
  fitter.reset();
  // The same fit on this thread takes as long; then its outcome has come and gone.
  (void)FitEllipseArch(360, 130, 0.5);
  QTest::qWait(200);
  // The test has no expectations: it passes when the late result's events are processed with no
  // fitter left to receive them.
  QCoreApplication::processEvents();
}

// ---- Export, print, copy ----

struct TExportRow {
  const char* name;
  TCurveMode mode;
  std::vector<std::string> curve;  // the command line's options of the same curve
  // The dialog's button that writes this format.
  QPushButton* TSheetDialogControls::*button;
  // The dialog saves under this name in the scratch directory. The same name under Path("cli") is
  // passed to the command with --template and compared with the dialog's file.
  const char* file;
};
void PrintTo(const TExportRow& row, std::ostream* os) {
  *os << row.name;
}

class ProfileExport : public ProfileModeTest, public testing::WithParamInterface<TExportRow> {};

TEST_P(ProfileExport, WritesWhatTheCommandLineWrites) {
  const TExportRow& row = GetParam();
  TSheetDialog* dialog = OpenedInMode(row.mode);
  ASSERT_NE(dialog, nullptr);
  TProfileEditor& editor = Editor(*dialog);
  dialog->Controls().stationEdit->setText("50");
  if (row.mode == TCurveMode::Profile) {
    // curve[1] is the text that follows --profile.
    ReadText(editor, row.curve[1].c_str());
  } else {
    editor.Controls().spanEdit->setText("360");
    editor.Controls().riseEdit->setText("130");
    WaitForTheFit(editor);
  }
  ASSERT_TRUE(dialog->SheetCurrent()) << dialog->Controls().statusLabel->text().toStdString();
  // The replaced save dialog answers with this path.
  sheetPlatform_->saveAs = scratch_.filePath(row.file);
  (dialog->Controls().*row.button)->click();

  std::vector<std::string> args = row.curve;
  // The command gets the same glass 6 and stations 50 as the dialog.
  args.insert(args.end(), {"--glass", "6", "--stations", "50", "--template",
                           Path("cli") + std::string(row.file)});
  std::ostringstream out, err;
  ASSERT_EQ(RunSheetCommand(args, out, err), 0) << err.str();
  const std::string written = ReadFile(sheetPlatform_->saveAs.toStdString());
  ASSERT_FALSE(written.empty()) << dialog->Controls().statusLabel->text().toStdString();
  // Both files are compared with their dates stripped.
  EXPECT_EQ(WithoutDates(written), WithoutDates(ReadFile(Path("cli") + std::string(row.file))));
}

INSTANTIATE_TEST_SUITE_P(ProfileMode, ProfileExport,
                         testing::Values(TExportRow{"SCurvePdf",
                                                    TCurveMode::Profile,
                                                    {"--profile", "L40 A250/30 A-250/30 L40"},
                                                    &TSheetDialogControls::pdfButton,
                                                    "s.pdf"},
                                         TExportRow{"SCurveSvg",
                                                    TCurveMode::Profile,
                                                    {"--profile", "L40 A250/30 A-250/30 L40"},
                                                    &TSheetDialogControls::svgButton,
                                                    "s.svg"},
                                         TExportRow{"SCurveDxf",
                                                    TCurveMode::Profile,
                                                    {"--profile", "L40 A250/30 A-250/30 L40"},
                                                    &TSheetDialogControls::dxfButton,
                                                    "s.dxf"},
                                         TExportRow{"EllipseDxf",
                                                    TCurveMode::Ellipse,
                                                    {"--ellipse", "360,130"},
                                                    &TSheetDialogControls::dxfButton,
                                                    "e.dxf"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileModeTest, PrintsTheProfilesPagesAsThePagePlanDoes) {
#ifdef _WIN32
  GTEST_SKIP() << "the printed PDF is read with the build machine's pdfinfo";
#endif
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Profile);
  ASSERT_NE(dialog, nullptr);
  ReadText(Editor(*dialog), "L200 A1000/30 A-1000/30 L200");
  // The replaced print dialog prints to this PDF on A3 landscape.
  sheetPlatform_->printTo = scratch_.filePath("printed.pdf");
  sheetPlatform_->printerPaper = QPageSize::A3;
  sheetPlatform_->printerOrientation = QPageLayout::Landscape;
  dialog->Controls().printButton->click();
  const TTemplateDrawing drawing = BuildProfileSheetDrawing(*Editor(*dialog).Sheet(), {"", ""});
  // Planning the same sheet on A3, 297 by 420 mm, in landscape gives the page count the printed
  // PDF must have; this S-curve with legs needs more than one page.
  const TPagePlan plan = PlanPages(drawing, {"A3", 297, 420, false}, TOrientation::Landscape);
  QString size;
  EXPECT_EQ(PdfPages(sheetPlatform_->printTo, &size), static_cast<int>(plan.pages.size()))
      << dialog->Controls().statusLabel->text().toStdString();
  EXPECT_GT(plan.pages.size(), 1u);
}

TEST_F(ProfileModeTest, CopyPutsTheSegmentsBeforeTheTables) {
  TSheetDialog* dialog = OpenedInMode(TCurveMode::Profile);
  ASSERT_NE(dialog, nullptr);
  dialog->Controls().legsEdit->setText("25");
  ReadText(Editor(*dialog), "L200 A1000/30 A-1000/30 L200");
  dialog->Controls().copyButton->click();
  ASSERT_EQ(sheetPlatform_->clipboard.size(), 1u);
  const QStringList lines = sheetPlatform_->clipboard[0].split('\n');
  // Nine lines: the heading, the sheet's text, the column header and six segment rows.
  ASSERT_GE(lines.size(), 9);
  // The legs are the sheet's first and last segments.
  EXPECT_EQ(
      lines.mid(0, 9),
      (QStringList{
          QStringLiteral("截面"), QStringLiteral("L25 L200 A1000/30 A-1000/30 L200 L25"),
          QStringLiteral("段\t种类\t长度\t半径\t角度"), QStringLiteral("1\t直线\t25.000\t-\t-"),
          QStringLiteral("2\t直线\t200.000\t-\t-"),
          QStringLiteral("3\t圆弧\t523.599\t1000.000\t30.000°"),
          QStringLiteral("4\t反弧\t523.599\t-1000.000\t30.000°"),
          QStringLiteral("5\t直线\t200.000\t-\t-"), QStringLiteral("6\t直线\t25.000\t-\t-")}));
  EXPECT_TRUE(lines.contains(QStringLiteral("面\t展开长")));
  // Legs of 25 are added at both ends: 25 + 200 + 523.599 + 523.599 + 200 + 25 = 1497.198 on the
  // convex face.
  EXPECT_TRUE(lines.contains(QStringLiteral("凸面\t1497.198")));
  // The clipboard holds exactly the dialog's tables text.
  EXPECT_EQ(sheetPlatform_->clipboard[0], dialog->TablesText());
}

}  // namespace
