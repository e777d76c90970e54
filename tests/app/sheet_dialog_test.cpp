// The pane sheet dialog reached from the window: how it opens, that its
// tables are the library's sheet, bad inputs, export, printing and copying,
// all offscreen with the file and print dialogs and the clipboard replaced.
#include "app/inspection_panel.h"
#include "app/sheet_dialog.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/sheet_preview.h"
#include "calc/field_number.h"
#include "calc/solved_curve.h"
#include "cli/pane_calculation.h"
#include "cli/sheet_command.h"
#include "drawing/page_plan.h"
#include "drawing/pdf/template_paint.h"
#include "sheet/pane_sheet.h"
#include "sheet/sheet_text.h"
#include "tests/app/sheet_dialog_fixture.h"
#include "tests/drawing/drawing_test_files.h"

namespace {

using drawing_test::ReadFile;
using namespace sheet_dialog_test;

// The tables as the dialog marks them: all stale or all not, else "mixed".
std::string TablesMarked(const TSheetDialog& dialog) {
  // Each of the four tables carries a "stale" dynamic property; a table that never had it set
  // reads as false through toBool, so it counts as not stale.
  int stale = 0;
  const TSheetDialogControls& c = dialog.Controls();
  for (const QWidget* table : std::initializer_list<const QWidget*>{
           c.facesTable, c.pliesTable, c.ordinatesTable, c.totalsTable})
    stale += table->property("stale").toBool() ? 1 : 0;
  // Four stale tables give "stale" and none give "current"; any count from one to three, such as
  // two of four, gives "mixed", which no test expects and which so shows tables marked out of
  // step.
  return stale == 0 ? "current" : stale == 4 ? "stale" : "mixed";
}

// The buttons that act on the sheet, as "pdf svg dxf print sheetpdf sheetprint copy" with the
// disabled ones left out.
std::string EnabledActions(const TSheetDialog& dialog) {
  const TSheetDialogControls& c = dialog.Controls();
  // The names are in the same order as kAllActions, so when every button is enabled the joined
  // result equals kAllActions exactly.
  const std::pair<const char*, QPushButton*> buttons[] = {
      {"pdf", c.pdfButton},     {"svg", c.svgButton},           {"dxf", c.dxfButton},
      {"print", c.printButton}, {"sheetpdf", c.sheetPdfButton}, {"sheetprint", c.sheetPrintButton},
      {"copy", c.copyButton}};
  std::string enabled;
  // A space goes only before the second and later names: with just pdf and copy enabled the result
  // is "pdf copy", and with none enabled it is the empty string that the refusal tests expect.
  for (const auto& [name, button] : buttons) {
    if (!button->isEnabled()) continue;
    if (!enabled.empty()) enabled += ' ';
    enabled += name;
  }
  return enabled;
}

// What EnabledActions returns when the sheet is current and every action is offered.
constexpr const char kAllActions[] = "pdf svg dxf print sheetpdf sheetprint copy";

// A build-up of the given number of plies: 6+0.76+6+...
std::string BuildUpOf(std::size_t plies) {
  // The loop adds an interlayer and a pane for each odd index below `plies`: 3 gives one step and
  // "6+0.76+6", 1 gives "6", and 5001 gives 2500 steps, so 5001 plies. An even count gets one ply
  // more, since each step adds two.
  std::string text = "6";
  for (std::size_t i = 1; i < plies; i += 2) text += "+0.76+6";
  return text;
}

// The curve the tests calculate in the window, and the library's sheet of the
// same texts as the command line computes it.
constexpr TWindowCurve kCurve{.arc = "1500", .chord = "1400", .thickness = "6"};

// Only arc and chord reach the calculation; thickness, the build-up and the other sheet options
// come through `texts` alone, as the command line's options would give them.
TPaneSheet LibrarySheet(const TWindowCurve& curve, const TSheetOptionTexts& texts) {
  TPaneTexts given;
  At(given, TField::Arc) = curve.arc;
  At(given, TField::Chord) = curve.chord;
  // EXPECT rather than ASSERT, since this is not a void function; a refused option text leaves as
  // an Exception from the parsing or the sheet computation, and BadInput relies on that.
  const TPaneResult result = CalculatePane(given);
  EXPECT_EQ(result.status, TPaneStatus::Solved);
  return ComputePaneSheet(SolvedCurve(result.records), ParseSheetOptions(texts));
}

class SheetDialogTest : public TSheetDialogFixture {
 protected:
  using TSheetDialogFixture::OpenedDialog;
  // The key goes to whatever widget has the focus, as a keyboard would send it, so the window's
  // own F2 handling has to reach it from there.
  void PressF2() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2); }
  // The using declaration above keeps the base overload that takes a curve visible; without it
  // this overload would hide that one.
  TSheetDialog* OpenedDialog() { return OpenedDialog(kCurve); }
  // The same file as a path, made from the QString as the dialog makes its own
  // (a std::string would be read in the ANSI code page on Windows).
  std::filesystem::path FsPath(const QString& name) const {
    // Going through UTF-16 keeps a Chinese file name intact, as the dialog's own QString path
    // does.
    return std::filesystem::path(scratch_.filePath(name).toStdU16String());
  }
};

// ---- Reaching it ----

TEST_F(SheetDialogTest, F2OpensTheDialogOnceAndRaisesIt) {
  // The window has to hold a successful calculation before F2 opens anything; the CalculateFirst
  // rows cover the other cases.
  CalculateInWindow(kCurve);
  PressF2();
  TSheetDialog* dialog = form_->SheetDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // Non-modal and parented to the window: the window stays usable while the dialog is open, and
  // the dialog goes with the window.
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->parent(), form_.get());
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("加工单与样板"));
  // Opening after a good calculation shows no information box, unlike the refusals in
  // CalculateFirst.
  EXPECT_TRUE(platform_->information.empty());

  // Focus goes back to the window so that the second F2 is handled by the window and not by the
  // dialog.
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  PressF2();
  // A second F2 raises the same dialog instead of building another, so exactly one TSheetDialog
  // child exists.
  EXPECT_EQ(form_->SheetDialog(), dialog);
  EXPECT_EQ(form_->findChildren<TSheetDialog*>().size(), 1);
}

TEST_F(SheetDialogTest, ContextMenuOnTheFreeAreaHasTheOneEntry) {
  CalculateInWindow(kCurve);
  // A caption is free area: its event goes on to the window.
  QContextMenuEvent event(QContextMenuEvent::Mouse, {5, 5},
                          form_->Label7->mapToGlobal(QPoint(5, 5)));
  // sendEvent delivers at once, so the popup is already up when the next line looks for it.
  QApplication::sendEvent(form_->Label7, &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("SheetMenu"));
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("加工单与样板… (F2)"));
  // Closing the menu after the trigger keeps an open popup from taking the input that later steps
  // send.
  menu->actions()[0]->trigger();
  menu->close();
  ASSERT_NE(form_->SheetDialog(), nullptr);
  EXPECT_TRUE(form_->SheetDialog()->isVisible());
}

// A line edit's standard context menu has to win over the window's sheet menu.
TEST_F(SheetDialogTest, AFieldKeepsItsOwnContextMenu) {
  CalculateInWindow(kCurve);
  QContextMenuEvent event(QContextMenuEvent::Mouse, {5, 5},
                          form_->hcedit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(form_->hcedit, &event);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  EXPECT_NE(popup->objectName(), QStringLiteral("SheetMenu"));
  popup->close();
  // Nothing in that menu opens the sheet dialog.
  EXPECT_EQ(form_->SheetDialog(), nullptr);
}

// `before` puts the window in a state in which F2 has to refuse, receiving the fixture and the
// window.
struct TFirstRow {
  const char* name;
  std::function<void(SheetDialogTest&, TForm1&)> before;
};
// Gives gtest a readable name for the row in its output instead of the raw bytes of the struct.
void PrintTo(const TFirstRow& row, std::ostream* os) {
  *os << row.name;
}

// Calculated is public so that the row lambdas, given only a SheetDialogTest&, can reach the
// protected CalculateInWindow after a static_cast to this class.
class CalculateFirst : public SheetDialogTest, public testing::WithParamInterface<TFirstRow> {
  friend struct TFirstRow;

 public:
  void Calculated() { CalculateInWindow(kCurve); }
};

TEST_P(CalculateFirst, SaysSoAndOpensNothing) {
  GetParam().before(*this, *form_);
  // Any box the `before` step raised in the window is cleared, so only what F2 itself shows is
  // compared.
  platform_->information.clear();  // the window's own boxes before
  // Snapshot of the window's fields, to prove the refusal changes none of them.
  const std::vector<std::string> fields = FieldTexts();
  PressF2();
  // Exactly one information box with this text and caption: a second box, or none, fails.
  EXPECT_EQ(platform_->information,
            (std::vector<TBoxCall>{{QStringLiteral("请先计算弯弧。"), QStringLiteral("提示")}}));
  EXPECT_EQ(form_->SheetDialog(), nullptr);
  EXPECT_EQ(FieldTexts(), fields);
}

INSTANTIATE_TEST_SUITE_P(
    SheetDialog, CalculateFirst,
    testing::Values(TFirstRow{"NoCalculationYet", [](SheetDialogTest&, TForm1&) {}},
                    TFirstRow{"CalculationFailed",
                              [](SheetDialogTest&, TForm1& form) {
                                // Only the arc is given, one quantity, so the calculation fails
                                // and there is nothing for the dialog to show.
                                form.hcedit->setText("1500");
                                form.Button1->click();  // one quantity: not enough given
                              }},
                    TFirstRow{"ArcTypedSince",
                              [](SheetDialogTest& test, TForm1& form) {
                                // A key typed into the arc field after a good calculation has to
                                // make that calculation count as no longer current.
                                static_cast<CalculateFirst&>(test).Calculated();
                                QTest::keyClicks(form.hcedit, "1");
                              }},
                    TFirstRow{"ClearedSince",
                              [](SheetDialogTest& test, TForm1& form) {
                                // Button2 is the same click CalculateInWindow starts with to empty
                                // the fields, so the earlier result no longer stands.
                                static_cast<CalculateFirst&>(test).Calculated();
                                form.Button2->click();
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetDialogTest, FollowsANewCalculation) {
  TSheetDialog* dialog = OpenedDialog();
  ASSERT_TRUE(dialog->Sheet());
  // With nothing typed in the dialog, its build-up starts as the window's thickness.
  EXPECT_EQ(dialog->Controls().buildUpEdit->text(), QStringLiteral("6"));
  CalculateInWindow({.arc = "2000", .chord = "1800", .thickness = "8"});
  ASSERT_TRUE(dialog->Sheet());
  // The dialog's sheet follows the window's newer curve without being reopened; its convex face
  // arc is the arc typed in the window.
  EXPECT_EQ(dialog->Sheet()->Face(TFace::Convex).arc, 2000);
  // The build-up still follows the thickness, 6 becoming 8, since the operator has not typed one.
  EXPECT_EQ(dialog->Controls().buildUpEdit->text(), QStringLiteral("8"));
  // A build-up the operator typed stays.
  dialog->Controls().buildUpEdit->setText("6+1.52+6");
  CalculateInWindow(kCurve);
  EXPECT_EQ(dialog->Controls().buildUpEdit->text(), QStringLiteral("6+1.52+6"));
  EXPECT_EQ(dialog->Sheet()->plies.size(), 3u);
}

// ---- The tables ----

struct TTablesRow {
  const char* name;
  // Index 0 is the concave face and 2 the convex one, as the rows below use them.
  int face;  // index in the face box: 凹面, 中面, 凸面
  const char* buildUp;
  const char* legs;
  const char* paneHeight;
  const char* count;
  const char* stations;
  // The library is given these texts and must compute the same sheet as the dialog's fields give.
  TSheetOptionTexts texts;  // the same inputs as the command line's options
};
void PrintTo(const TTablesRow& row, std::ostream* os) {
  *os << row.name;
}

class Tables : public SheetDialogTest, public testing::WithParamInterface<TTablesRow> {};

TEST_P(Tables, AreTheLibrarysSheet) {
  const TTablesRow& row = GetParam();
  TSheetDialog* dialog = OpenedDialog();
  ASSERT_NE(dialog, nullptr);
  // Each field is set in turn; the dialog recomputes from the values it holds, so the status must
  // be empty after the last one.
  dialog->Controls().faceBox->setCurrentIndex(row.face);
  dialog->Controls().buildUpEdit->setText(row.buildUp);
  dialog->Controls().legsEdit->setText(row.legs);
  dialog->Controls().paneHeightEdit->setText(row.paneHeight);
  dialog->Controls().countEdit->setText(row.count);
  dialog->Controls().stationEdit->setText(row.stations);
  EXPECT_EQ(dialog->Controls().statusLabel->text(), QString());

  const TPaneSheet expected = LibrarySheet(kCurve, row.texts);
  ASSERT_TRUE(dialog->Sheet());
  const TPaneSheet& sheet = *dialog->Sheet();
  // Exact equality, not a tolerance: the dialog and the library must reach these numbers through
  // the same computation.
  EXPECT_EQ(sheet.degrees, expected.degrees);
  for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex}) {
    EXPECT_EQ(sheet.Face(face).radius, expected.Face(face).radius);
    EXPECT_EQ(sheet.Face(face).arc, expected.Face(face).arc);
  }
  ASSERT_EQ(sheet.plies.size(), expected.plies.size());
  // The plies table has one row per ply of the library's sheet; the same row count is checked in
  // the sheet itself above.
  ASSERT_EQ(dialog->Controls().pliesTable->rowCount(), static_cast<int>(expected.plies.size()));
  for (std::size_t i = 0; i < expected.plies.size(); ++i) {
    const int r = static_cast<int>(i);
    EXPECT_EQ(sheet.plies[i].cut, expected.plies[i].cut) << "ply " << i;
    // Column 4 shows each ply's cut to three decimals, as FormatFieldNumber writes it with
    // "0.000".
    EXPECT_EQ(Cell(dialog->Controls().pliesTable, r, 4), Fixed3(expected.plies[i].cut))
        << "ply " << i;
    // Column 6 is checked only where the library gives the ply a weight; the row without pane
    // height or count skips it.
    if (expected.plies[i].weightKg) {
      EXPECT_EQ(Cell(dialog->Controls().pliesTable, r, 6),
                QString::fromStdString(FormatFieldNumber(*expected.plies[i].weightKg, "0.000")));
    }
  }
  // The faces table has its three rows in the order of the library's faces array.
  for (int r = 0; r < 3; ++r) {
    const TFaceFigures& f = expected.faces[static_cast<std::size_t>(r)];
    EXPECT_EQ(Cell(dialog->Controls().facesTable, r, 1), Fixed3(f.radius));
    EXPECT_EQ(Cell(dialog->Controls().facesTable, r, 2), Fixed3(f.arc));
    EXPECT_EQ(Cell(dialog->Controls().facesTable, r, 3), Fixed3(f.chord));
    EXPECT_EQ(Cell(dialog->Controls().facesTable, r, 4), Fixed3(f.height));
  }
  // The ordinates table has one row per station, its column 1 the distance from the end and column
  // 3 the ordinate.
  ASSERT_EQ(Rows(dialog->Controls().ordinatesTable), static_cast<int>(expected.stations.size()));
  for (std::size_t i = 0; i < expected.stations.size(); ++i) {
    EXPECT_EQ(Cell(dialog->Controls().ordinatesTable, static_cast<int>(i), 1),
              Fixed3(expected.stations[i].fromEnd));
    EXPECT_EQ(Cell(dialog->Controls().ordinatesTable, static_cast<int>(i), 3),
              Fixed3(expected.stations[i].y));
  }
  // The total weight line is only in the copied tables' text, tab-separated, when the library
  // computes one.
  if (expected.totalWeightKg) {
    EXPECT_TRUE(dialog->TablesText().contains(
        QStringLiteral("\t合计重量 kg\t") +
        QString::fromStdString(FormatFieldNumber(*expected.totalWeightKg, "0.000"))));
  }
}

// The rows go from the window's plain thickness on the convex face, through a laminated build-up
// with legs and weights, to given ordinates on the concave face.
INSTANTIATE_TEST_SUITE_P(
    SheetDialog, Tables,
    testing::Values(TTablesRow{"WindowThicknessConvex", 2, "6", "", "", "", "", {.glass = "6"}},
                    TTablesRow{"LaminatedWithLegsAndWeight",
                               2,
                               "6+1.52+6",
                               "100,50",
                               "800",
                               "3",
                               "100",
                               {.glass = "6+1.52+6",
                                .legs = "100,50",
                                .stations = "100",
                                .paneHeight = "800",
                                .count = "3"}},
                    TTablesRow{"ConcaveGivenOrdinatesEveryFiftyMm",
                               0,
                               "10",
                               "",
                               "",
                               "",
                               "50",
                               {.face = "concave", .glass = "10", .stations = "50"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetDialogTest, InchesShowSixteenthsAndConvertTheInputs) {
  TSheetDialog* dialog = OpenedDialog();
  const TPaneSheet mm = *dialog->Sheet();
  // Index 1 of the unit box is inches.
  dialog->Controls().unitsBox->setCurrentIndex(1);
  // The build-up typed in millimetres is rewritten in inches: 6 / 25.4 = 0.2362204…, shown as
  // 0.23622.
  EXPECT_EQ(dialog->Controls().buildUpEdit->text(), QStringLiteral("0.23622"));
  ASSERT_TRUE(dialog->Sheet());
  EXPECT_EQ(dialog->Units(), TUnits::In);
  const double arc = mm.Face(TFace::Convex).arc;
  // Each length cell in inches shows the decimal value to three places, then the value in
  // sixteenths of an inch in parentheses.
  EXPECT_EQ(Cell(dialog->Controls().facesTable, 2, 2),
            Fixed3(arc / 25.4) + QStringLiteral(" (") +
                QString::fromStdString(SixteenthsOfAnInch(arc)) + ')');
  EXPECT_EQ(dialog->Controls().statusLabel->text(), QString());
}

// The unit box changes what the tables say, not the sheet: in inches every
// figure is the millimetre sheet's divided by 25.4.
TEST_F(SheetDialogTest, InchesAreTheMillimetreFiguresOver25Point4) {
  // Unlike the test before, this one compares every figure of the two sheets and their cells.
  TSheetDialog* dialog = OpenedDialog();
  // Lengths that are whole sixteenths of an inch, so that the inputs the unit
  // box rewrites in inches read back as the same millimetres.
  dialog->Controls().buildUpEdit->setText("6.35+1.5875+6.35");
  // Legs of 2 and 1 inches, and a step of 4 inches below.
  dialog->Controls().legsEdit->setText("50.8,25.4");
  dialog->Controls().stationEdit->setText("101.6");
  ASSERT_TRUE(dialog->Sheet());
  const TPaneSheet mm = *dialog->Sheet();
  dialog->Controls().unitsBox->setCurrentIndex(1);
  EXPECT_EQ(dialog->Controls().buildUpEdit->text(), QStringLiteral("0.25+0.0625+0.25"));
  ASSERT_TRUE(dialog->Sheet());
  const TPaneSheet& in = *dialog->Sheet();
  EXPECT_EQ(dialog->Controls().statusLabel->text(), QString());
  // The format a length cell has in inches, from a millimetre value: three decimals of inches,
  // then sixteenths in parentheses.
  auto inches = [](double mm) {
    return Fixed3(mm / 25.4) + QStringLiteral(" (") +
           QString::fromStdString(SixteenthsOfAnInch(mm)) + ')';
  };
  for (int r = 0; r < 3; ++r) {
    const TFaceFigures& f = mm.faces[static_cast<std::size_t>(r)];
    // Switching units must not change the sheet, only how the tables write it.
    EXPECT_EQ(in.faces[static_cast<std::size_t>(r)].radius, f.radius);
    EXPECT_EQ(Cell(dialog->Controls().facesTable, r, 1), inches(f.radius));
    EXPECT_EQ(Cell(dialog->Controls().facesTable, r, 2), inches(f.arc));
    EXPECT_EQ(Cell(dialog->Controls().facesTable, r, 3), inches(f.chord));
    EXPECT_EQ(Cell(dialog->Controls().facesTable, r, 4), inches(f.height));
  }
  ASSERT_EQ(in.plies.size(), mm.plies.size());
  for (std::size_t i = 0; i < mm.plies.size(); ++i) {
    // Cuts are compared exactly, since the inputs convert back to the very same millimetres.
    EXPECT_EQ(in.plies[i].cut, mm.plies[i].cut) << i;
    EXPECT_EQ(Cell(dialog->Controls().pliesTable, static_cast<int>(i), 4), inches(mm.plies[i].cut))
        << i;
  }
  // Width and depth, which no table cell shows, must stay the same too.
  EXPECT_EQ(in.width, mm.width);
  EXPECT_EQ(in.depth, mm.depth);
  // The step typed in mm, converted to inches, gives the same stations.
  ASSERT_EQ(in.stations.size(), mm.stations.size());
  // Same station count and the same ordinates, so the step converted to 4 inches and back gives
  // the same stations.
  for (std::size_t i = 0; i < mm.stations.size(); ++i) {
    EXPECT_EQ(Cell(dialog->Controls().ordinatesTable, static_cast<int>(i), 3),
              inches(mm.stations[i].y))
        << i;
  }
}

// ---- Bad input ----

struct TBadRow {
  const char* name;
  // Picks the dialog's field to type into, from the opened dialog.
  std::function<QLineEdit*(TSheetDialog&)> field;
  const char* text;
  TSheetOptionTexts texts;  // the library's reading of the same value
  // The caption with a full-width colon prefixes the library's message; with none, the status line
  // is the library's message alone.
  const char* caption;      // the field as the status line names it; none for no pane
};
void PrintTo(const TBadRow& row, std::ostream* os) {
  *os << row.name;
}

class BadInput : public SheetDialogTest, public testing::WithParamInterface<TBadRow> {};

TEST_P(BadInput, MarksTheFieldAndKeepsTheLastSheet) {
  const TBadRow& row = GetParam();
  TSheetDialog* dialog = OpenedDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->Sheet());
  // The first ply's cut and the whole tables text of the good sheet, to show they are kept once
  // the input is refused.
  const double cut = dialog->Sheet()->plies.at(0).cut;
  const QString tables = dialog->TablesText();
  QLineEdit* field = row.field(*dialog);

  // Setting the text is enough for the dialog to validate it, with no key or button needed.
  field->setText(QString::fromUtf8(row.text));
  EXPECT_TRUE(field->property("bad").toBool());
  std::string message;
  // The library must refuse the same value with an Exception; its message is what the dialog has
  // to show.
  try {
    (void)LibrarySheet(kCurve, row.texts);
    ADD_FAILURE() << "the library took " << row.text;
  } catch (const Exception& e) {
    message = e.Message();
  }
  // The dialog names its own field, never a command-line option.
  if (row.caption != nullptr) message = std::string(row.caption) + "：" + message;
  EXPECT_EQ(dialog->Controls().statusLabel->text().toStdString(), message);
  // No "--" of a command-line option may reach the operator.
  EXPECT_FALSE(dialog->Controls().statusLabel->text().contains(QStringLiteral("--")));
  // The last good sheet is kept as it was, to the cut and to the text.
  EXPECT_EQ(dialog->Sheet()->plies.at(0).cut, cut);
  EXPECT_EQ(dialog->TablesText(), tables);
  // Kept, but marked as the last good sheet, with nothing to act on it.
  EXPECT_FALSE(dialog->SheetCurrent());
  EXPECT_EQ(TablesMarked(*dialog), "stale");
  EXPECT_TRUE(dialog->Controls().preview->Stale());
  EXPECT_TRUE(dialog->Controls().staleNote->isVisible());
  EXPECT_EQ(EnabledActions(*dialog), "");

  // The build-up goes back to the window's thickness, the other fields back to empty, which the
  // Tables rows show to be accepted.
  field->setText(field == dialog->Controls().buildUpEdit ? "6" : "");
  EXPECT_FALSE(field->property("bad").toBool());
  EXPECT_EQ(dialog->Controls().statusLabel->text(), QString());
  EXPECT_TRUE(dialog->SheetCurrent());
  EXPECT_EQ(TablesMarked(*dialog), "current");
  EXPECT_FALSE(dialog->Controls().preview->Stale());
  EXPECT_FALSE(dialog->Controls().staleNote->isVisible());
  // With the input good again everything returns: current tables, preview and note cleared, every
  // action enabled.
  EXPECT_EQ(EnabledActions(*dialog), kAllActions);
}

// BuildUpTooThick has no caption, its status being the library's message alone;
// OnePlyMoreThanAllowed gives 26 plies, one more than the 25 named in the message of the pasted
// build-up test.
INSTANTIATE_TEST_SUITE_P(
    SheetDialog, BadInput,
    testing::Values(TBadRow{"BuildUpEvenCount",
                            [](TSheetDialog& d) { return d.Controls().buildUpEdit; },
                            "6+1.52",
                            {.glass = "6+1.52"},
                            "玻璃结构"},
                    TBadRow{"BuildUpNoNumber",
                            [](TSheetDialog& d) { return d.Controls().buildUpEdit; },
                            "6+x+6",
                            {.glass = "6+x+6"},
                            "玻璃结构"},
                    TBadRow{"BuildUpTooThick",
                            [](TSheetDialog& d) { return d.Controls().buildUpEdit; },
                            "2000",
                            {.glass = "2000"},
                            nullptr},
                    TBadRow{"NegativeLeg",
                            [](TSheetDialog& d) { return d.Controls().legsEdit; },
                            "-5",
                            {.legs = "-5"},
                            "直边"},
                    TBadRow{"PaneHeightZero",
                            [](TSheetDialog& d) { return d.Controls().paneHeightEdit; },
                            "0",
                            {.paneHeight = "0"},
                            "玻璃高度"},
                    TBadRow{"StepLongerThanTheChord",
                            [](TSheetDialog& d) { return d.Controls().stationEdit; },
                            "5000",
                            {.glass = "6", .stations = "5000"},
                            "矢高点（间距）"},
                    TBadRow{"CountZero",
                            [](TSheetDialog& d) { return d.Controls().countEdit; },
                            "0",
                            {.count = "0"},
                            "数量"},
                    // The bounds of the command line: refused before any
                    // work, however much the value would ask for.
                    TBadRow{"StepOfMoreStationsThanAllowed",
                            [](TSheetDialog& d) { return d.Controls().stationEdit; },
                            "0.0001",
                            {.glass = "6", .stations = "0.0001"},
                            "矢高点（间距）"},
                    TBadRow{"StepOfAlmostNothing",
                            [](TSheetDialog& d) { return d.Controls().stationEdit; },
                            "1e-300",
                            {.glass = "6", .stations = "1e-300"},
                            "矢高点（间距）"},
                    TBadRow{"OnePlyMoreThanAllowed",
                            [](TSheetDialog& d) { return d.Controls().buildUpEdit; },
                            "6+0.76+6+0.76+6+0.76+6+0.76+6+0.76+6+0.76+6+0.76+6+0.76+6+0.76+6+"
                            "0.76+6+0.76+6+0.76+6+0.76",
                            {.glass = "6+0.76+6+0.76+6+0.76+6+0.76+6+0.76+6+0.76+6+0.76+6+0.76+6+"
                                      "0.76+6+0.76+6+0.76+6+0.76+6+0.76"},
                            "玻璃结构"},
                    TBadRow{"PlyThinnerThanTheLeast",
                            [](TSheetDialog& d) { return d.Controls().buildUpEdit; },
                            "6+0.05+6",
                            {.glass = "6+0.05+6"},
                            "玻璃结构"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- While an input is refused ----

struct TActionRow {
  const char* name;
  // A pointer to member, so that each row names one of the dialog's buttons without an opened
  // dialog.
  QPushButton* TSheetDialogControls::*button;
};
void PrintTo(const TActionRow& row, std::ostream* os) {
  *os << row.name;
}

class RefusedInput : public SheetDialogTest, public testing::WithParamInterface<TActionRow> {
 protected:
  // Whether any of what the buttons do reached the desktop.
  bool Acted() const {
    // Any save dialog, print dialog or clipboard write counts as an action having run.
    return !sheetPlatform_->saveRequests.empty() || sheetPlatform_->printRequests > 0 ||
           !sheetPlatform_->clipboard.empty();
  }
};

// The build-up typed on from 6 to 6+1.52+: the tables still show the sheet of
// 6, and no button exports, prints or copies it as if it were the inputs'.
TEST_P(RefusedInput, ExportsPrintsAndCopiesNothing) {
  TSheetDialog* dialog = OpenedDialog();
  const TSheetDialogControls& c = dialog->Controls();
  QPushButton* button = c.*GetParam().button;
  // A file name and a printer are answered beforehand, so an action that wrongly ran would leave a
  // file or a request to see.
  sheetPlatform_->saveAs = scratch_.filePath("t.svg");
  sheetPlatform_->printTo = scratch_.filePath("printed.pdf");
  ASSERT_EQ(c.buildUpEdit->text(), QStringLiteral("6"));
  // Moves the cursor to the end without selecting, so the keys typed next append to "6" rather
  // than replace it.
  c.buildUpEdit->end(false);
  // "6+1.52+" ends on a plus: the input is refused while the last good sheet, that of "6", is
  // kept.
  QTest::keyClicks(c.buildUpEdit, "+1.52+");
  const QString refusal = c.statusLabel->text();
  ASSERT_TRUE(refusal.startsWith(QStringLiteral("玻璃结构：'6+1.52+'"))) << refusal.toStdString();

  // The button is disabled, and each of the three calls below has to do nothing even so.
  EXPECT_FALSE(button->isEnabled());
  button->click();
  QTest::mouseClick(button, Qt::LeftButton);
  // Any other way to the action (a signal, a shortcut) is refused with the
  // field's message.
  emit button->clicked();
  EXPECT_FALSE(Acted());
  // Nothing written into the scratch folder either.
  EXPECT_TRUE(QDir(scratch_.path()).isEmpty());
  EXPECT_EQ(c.statusLabel->text(), refusal);

  // Good again: the button acts on the sheet the inputs now give.
  QTest::keyClicks(c.buildUpEdit, "6");
  ASSERT_TRUE(button->isEnabled());
  button->click();
  EXPECT_TRUE(Acted());
  EXPECT_EQ(dialog->Sheet()->plies.size(), 3u);
  EXPECT_FALSE(c.statusLabel->text().contains(QStringLiteral("玻璃结构")))
      << c.statusLabel->text().toStdString();
}

// One row per button that acts on the sheet, the seven that EnabledActions lists.
INSTANTIATE_TEST_SUITE_P(
    SheetDialog, RefusedInput,
    testing::Values(TActionRow{"Pdf", &TSheetDialogControls::pdfButton},
                    TActionRow{"Svg", &TSheetDialogControls::svgButton},
                    TActionRow{"Dxf", &TSheetDialogControls::dxfButton},
                    TActionRow{"Print", &TSheetDialogControls::printButton},
                    TActionRow{"SheetPdf", &TSheetDialogControls::sheetPdfButton},
                    TActionRow{"SheetPrint", &TSheetDialogControls::sheetPrintButton},
                    TActionRow{"Copy", &TSheetDialogControls::copyButton}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's next curve does not make a refused input's sheet current: the
// sheet kept is of the curve before.
TEST_F(SheetDialogTest, ANewCurveLeavesARefusedInputsSheetStale) {
  TSheetDialog* dialog = OpenedDialog();
  // Refused input first, then the window's new curve with arc 2000.
  dialog->Controls().buildUpEdit->setText("6+1.52+");
  CalculateInWindow({.arc = "2000", .chord = "1800", .thickness = "8"});
  EXPECT_FALSE(dialog->SheetCurrent());
  EXPECT_EQ(EnabledActions(*dialog), "");
  EXPECT_EQ(TablesMarked(*dialog), "stale");
  ASSERT_TRUE(dialog->Sheet());
  // The kept sheet is still that of the earlier curve, arc 1500.
  EXPECT_EQ(dialog->Sheet()->Face(TFace::Convex).arc, 1500);

  // Fixing the input makes a new sheet from the newest curve, arc 2000, not from the one kept.
  dialog->Controls().buildUpEdit->setText("6+1.52+6");
  EXPECT_TRUE(dialog->SheetCurrent());
  EXPECT_EQ(EnabledActions(*dialog), kAllActions);
  EXPECT_EQ(dialog->Sheet()->Face(TFace::Convex).arc, 2000);
}

// With no good sheet yet there is nothing to mark as the last good one, and
// nothing to act on.
TEST_F(SheetDialogTest, NoSheetYetLeavesTheButtonsOffAndNothingMarked) {
  // A thickness of 2000 in the window makes the dialog's first build-up too thick, so it opens
  // with no sheet at all.
  CalculateInWindow({.arc = "1500", .chord = "1400", .thickness = "2000"});
  PressF2();
  TSheetDialog* dialog = form_->SheetDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->Sheet());
  // The library's message alone, with no field caption, as the BuildUpTooThick row of BadInput
  // expects.
  EXPECT_TRUE(dialog->Controls().statusLabel->text().startsWith(
      QStringLiteral("build-up too thick for the curve")))
      << dialog->Controls().statusLabel->text().toStdString();
  EXPECT_EQ(EnabledActions(*dialog), "");
  // No table is marked stale, since there is no last good sheet to mark.
  EXPECT_EQ(TablesMarked(*dialog), "current");
  EXPECT_FALSE(dialog->Controls().staleNote->isVisible());

  // A thickness of 6 gives the first sheet and turns every action on.
  dialog->Controls().buildUpEdit->setText("6");
  EXPECT_TRUE(dialog->SheetCurrent());
  EXPECT_EQ(EnabledActions(*dialog), kAllActions);
}

// Memory that runs out in an action is said with the message made before,
// and the dialog goes on: nothing leaves the handler.
TEST_F(SheetDialogTest, OutOfMemoryInAnActionIsSaidAndTheDialogGoesOn) {
  TSheetDialog* dialog = OpenedDialog();
  // The fake clipboard throws std::bad_alloc on the next copy.
  sheetPlatform_->clipboardOutOfMemory = true;
  dialog->Controls().copyButton->click();
  // The handler catches it and shows its message, and the test goes on, so nothing escaped the
  // click.
  EXPECT_EQ(dialog->Controls().statusLabel->text(), QStringLiteral("内存不足 / out of memory"));
  // An action that failed leaves the sheet as current as it was.
  EXPECT_TRUE(dialog->SheetCurrent());
  EXPECT_EQ(EnabledActions(*dialog), kAllActions);

  // The same button works again once memory is back.
  sheetPlatform_->clipboardOutOfMemory = false;
  dialog->Controls().copyButton->click();
  EXPECT_EQ(sheetPlatform_->clipboard.size(), 1u);
  EXPECT_EQ(dialog->Controls().statusLabel->text(), QStringLiteral("表格已复制 / tables copied"));
}

// ---- Export, print, copy ----

struct TExportRow {
  const char* name;
  QPushButton* TSheetDialogControls::*button;
  const char* file;
  // True runs the dialog's export under a locale that writes a decimal comma; the command line's
  // run is under the C locale.
  bool commaLocale = false;  // the window runs under de_DE.UTF-8, the command line under C
};
void PrintTo(const TExportRow& row, std::ostream* os) {
  *os << row.name;
}

class Export : public SheetDialogTest, public testing::WithParamInterface<TExportRow> {};

TEST_P(Export, WritesWhatTheCommandLineWrites) {
  const TExportRow& row = GetParam();
  // Skipped, not failed, where the German locale cannot be set up.
  if (row.commaLocale && !drawing_test::SetGermanLocale(Path("locales"))) {
    GTEST_SKIP() << drawing_test::kNoGermanLocale;
  }
  TSheetDialog* dialog = OpenedDialog();
  dialog->Controls().stationEdit->setText("100");
  sheetPlatform_->saveAs = scratch_.filePath(row.file);
  (dialog->Controls().*row.button)->click();
  // The locale goes back to C before the command line runs, so only the dialog's export ran under
  // the comma locale.
  std::setlocale(LC_ALL, "C");
  ASSERT_EQ(sheetPlatform_->saveRequests.size(), 1u);

  std::ostringstream out, err;
  // The command line writes beside the dialog's file: Path("cli") + "t.pdf" is a file named
  // clit.pdf in the scratch folder.
  ASSERT_EQ(
      RunSheetCommand({"--arc", kCurve.arc, "--chord", kCurve.chord, "--glass", kCurve.thickness,
                       "--stations", "100", "--template", Path("cli") + std::string(row.file)},
                      out, err),
      0)
      << err.str();
  const std::string written = ReadFile(sheetPlatform_->saveAs.toStdString());
  ASSERT_FALSE(written.empty()) << dialog->Controls().statusLabel->text().toStdString();
  // Compared byte for byte, with the PDF creation dates removed, since they differ between two
  // writes.
  EXPECT_EQ(WithoutDates(written), WithoutDates(ReadFile(Path("cli") + std::string(row.file))));
  // The status line names the path written.
  EXPECT_EQ(dialog->Controls().statusLabel->text(),
            QStringLiteral("已写入 / written: ") + sheetPlatform_->saveAs);
}

// Each format under the C locale and under the comma locale.
INSTANTIATE_TEST_SUITE_P(
    SheetDialog, Export,
    testing::Values(
        TExportRow{"Pdf", &TSheetDialogControls::pdfButton, "t.pdf"},
        TExportRow{"Svg", &TSheetDialogControls::svgButton, "t.svg"},
        TExportRow{"Dxf", &TSheetDialogControls::dxfButton, "t.dxf"},
        TExportRow{"PdfUnderACommaLocale", &TSheetDialogControls::pdfButton, "t.pdf", true},
        TExportRow{"SvgUnderACommaLocale", &TSheetDialogControls::svgButton, "t.svg", true},
        TExportRow{"DxfUnderACommaLocale", &TSheetDialogControls::dxfButton, "t.dxf", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetDialogTest, DivisionsAreNamedAsTheDialogNamesThem) {
  TSheetDialog* dialog = OpenedDialog();
  // Index 1 of the station mode box counts divisions rather than a step; 20000 is over the bound
  // of 10000 that the message names.
  dialog->Controls().stationModeBox->setCurrentIndex(1);
  dialog->Controls().stationEdit->setText("20000");
  EXPECT_TRUE(dialog->Controls().stationEdit->property("bad").toBool());
  EXPECT_EQ(dialog->Controls().statusLabel->text(),
            QStringLiteral("矢高点（等分）：'20000' is not a whole number from 1 to 10000"));
}

TEST_F(SheetDialogTest, ExportWritesTheButtonsFormatWhateverTheName) {
  TSheetDialog* dialog = OpenedDialog();
  sheetPlatform_->saveAs = scratch_.filePath("a.svg");
  // The PDF button writes PDF even to a name ending in .svg: the file begins with the "%PDF-"
  // magic.
  dialog->Controls().pdfButton->click();
  EXPECT_TRUE(ReadFile(Path("a.svg")).starts_with("%PDF-"))
      << ReadFile(Path("a.svg")).substr(0, 40);
  sheetPlatform_->saveAs = scratch_.filePath("b.pdf");
  // The DXF button writes DXF into b.pdf; the file starts with group code 999, DXF's comment.
  dialog->Controls().dxfButton->click();
  EXPECT_TRUE(ReadFile(Path("b.pdf")).starts_with("999\n"));
}

TEST_F(SheetDialogTest, ExportAsksInChineseAndAddsTheExtension) {
  TSheetDialog* dialog = OpenedDialog();
  // The answered name has no extension; the dialog adds ".dxf".
  sheetPlatform_->saveAs = scratch_.filePath("样板");
  dialog->Controls().dxfButton->click();
  ASSERT_EQ(sheetPlatform_->saveRequests.size(), 1u);
  EXPECT_EQ(sheetPlatform_->saveRequests[0].title, QStringLiteral("导出 DXF 样板"));
  EXPECT_EQ(sheetPlatform_->saveRequests[0].filter, QStringLiteral("DXF 文件 (*.dxf)"));
  EXPECT_TRUE(std::filesystem::exists(FsPath(QStringLiteral("样板.dxf"))));
  // The suggested name is the dialog's own, ending in the format's extension.
  EXPECT_EQ(sheetPlatform_->saveRequests[0].suggested, QStringLiteral("弯弧样板.dxf"));
}

// The suggested name, a folder with a Chinese name and a blank: written under
// the names the operator sees.
TEST_F(SheetDialogTest, ExportsUnderChineseNames) {
  TSheetDialog* dialog = OpenedDialog();
  // A folder name with Chinese characters and a space, to check both survive into the path.
  ASSERT_TRUE(QDir(scratch_.path()).mkdir(QStringLiteral("弯钢 样板")));
  sheetPlatform_->saveAs = scratch_.filePath(QStringLiteral("弯钢 样板/弯弧样板.pdf"));
  dialog->Controls().pdfButton->click();
  ASSERT_EQ(sheetPlatform_->saveRequests.size(), 1u);
  EXPECT_EQ(sheetPlatform_->saveRequests[0].suggested, QStringLiteral("弯弧样板.pdf"));
  // Opened through a UTF-16 path, so the name is the one the operator sees and not one read in
  // another code page.
  std::ifstream pdf(FsPath(QStringLiteral("弯钢 样板/弯弧样板.pdf")), std::ios::binary);
  std::string magic(5, '\0');
  pdf.read(magic.data(), 5);
  EXPECT_EQ(magic, "%PDF-") << dialog->Controls().statusLabel->text().toStdString();
  // The only file in the folder, so no second file was written under a mangled name.
  EXPECT_EQ(QDir(scratch_.filePath(QStringLiteral("弯钢 样板"))).entryList(QDir::Files),
            QStringList{QStringLiteral("弯弧样板.pdf")});
}

TEST_F(SheetDialogTest, ExportCancelledOrUnwritableLeavesNoFile) {
  TSheetDialog* dialog = OpenedDialog();
  // No name was answered, so the fake platform returns the empty name that means cancelled.
  dialog->Controls().svgButton->click();  // cancelled: no name
  EXPECT_TRUE(QDir(scratch_.path()).isEmpty());
  // A cancelled export says nothing in the status line.
  EXPECT_EQ(dialog->Controls().statusLabel->text(), QString());

  // A folder that does not exist, so the write fails.
  const std::string missing = Path("no such folder") + "/t.svg";
  sheetPlatform_->saveAs = QString::fromStdString(missing);
  dialog->Controls().svgButton->click();
  // The status begins with "cannot write" and the quoted path; the reason after it is left
  // unchecked.
  EXPECT_TRUE(dialog->Controls().statusLabel->text().startsWith(
      QString::fromStdString("cannot write '" + missing + "': ")))
      << dialog->Controls().statusLabel->text().toStdString();
  // The failed write leaves nothing, not even the folder.
  EXPECT_TRUE(QDir(scratch_.path()).isEmpty());
}

// The page labels of a PDF, page by page, as pdftotext reads them.
std::vector<std::string> PageLabels(const QString& pdf, int pages) {
  // One pdftotext run per page, -f and -l both set to that page, so each label is matched on its
  // own page.
  std::vector<std::string> labels;
  static const QRegularExpression label(QStringLiteral("row \\d+ col \\d+ of \\d+"));
  for (int page = 1; page <= pages; ++page) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    const QRegularExpressionMatch m = label.match(QString::fromUtf8(text.readAllStandardOutput()));
    // An empty string where a page has no label keeps the list one entry per page, so a missing
    // label fails the comparison.
    labels.push_back(m.hasMatch() ? m.captured().toStdString() : "");
  }
  return labels;
}

struct TPrintRow {
  const char* name;
  TWindowCurve curve;
  QPageSize::PageSizeId paper;
  QPageLayout::Orientation orientation;
  // The same paper and orientation as the library's page planner takes them, beside Qt's for the
  // fake printer.
  TPaper libraryPaper;
  TOrientation libraryOrientation;
};
void PrintTo(const TPrintRow& row, std::ostream* os) {
  *os << row.name;
}

class Print : public SheetDialogTest, public testing::WithParamInterface<TPrintRow> {};

TEST_P(Print, TilesAtFullSizeAsThePagePlanDoes) {
#ifdef _WIN32
  // pdfinfo and pdftotext are started as processes of the build machine.
  GTEST_SKIP() << "the printed PDF is read with the build machine's pdfinfo and pdftotext, "
                  "which a Windows program cannot start";
#endif
  const TPrintRow& row = GetParam();
  CalculateInWindow(row.curve);
  PressF2();
  TSheetDialog* dialog = form_->SheetDialog();
  ASSERT_NE(dialog, nullptr);
  sheetPlatform_->printTo = scratch_.filePath("printed.pdf");
  sheetPlatform_->printerPaper = row.paper;
  sheetPlatform_->printerOrientation = row.orientation;
  dialog->Controls().printButton->click();

  // The expected plan is the library's, built from the sheet the dialog printed.
  const TTemplateDrawing drawing = BuildTemplateDrawing(*dialog->Sheet(), {"", ""});
  const TPagePlan plan = PlanPages(drawing, row.libraryPaper, row.libraryOrientation);
  QString size;
  // The printed PDF has exactly as many pages as the plan has pages.
  ASSERT_EQ(PdfPages(sheetPlatform_->printTo, &size), static_cast<int>(plan.pages.size()))
      << dialog->Controls().statusLabel->text().toStdString();
  // A printer's PDF has whole points for its page: within half a point.
  const QStringList points = size.split(QStringLiteral(" x "));
  ASSERT_EQ(points.size(), 2) << size.toStdString();
  // Millimetres to points, times 72 over 25.4: an A4 width of 210 mm gives 595.28, which the
  // printer's whole points write as 595.
  EXPECT_NEAR(points[0].toDouble(), plan.pageWidth * 72 / 25.4, 0.5) << size.toStdString();
  EXPECT_NEAR(points[1].toDouble(), plan.pageHeight * 72 / 25.4, 0.5) << size.toStdString();
  std::vector<std::string> expected;
  // Each planned page is an index into the tiles; its label counts rows and columns from 1, over
  // the total page count.
  for (std::size_t page : plan.pages) {
    const TTile& tile = plan.tiles[page];
    expected.push_back("row " + std::to_string(tile.row + 1) + " col " +
                       std::to_string(tile.col + 1) + " of " + std::to_string(plan.pages.size()));
  }
  EXPECT_EQ(PageLabels(sheetPlatform_->printTo, static_cast<int>(plan.pages.size())), expected);
}

// A short curve of 500 on A3 landscape takes one page; the 1500 curve on A4 portrait is tiled over
// several.
INSTANTIATE_TEST_SUITE_P(SheetDialog, Print,
                         testing::Values(TPrintRow{"OnePageA3Landscape",
                                                   {.arc = "500", .chord = "480", .thickness = "6"},
                                                   QPageSize::A3,
                                                   QPageLayout::Landscape,
                                                   {"A3", 297, 420, false},
                                                   TOrientation::Landscape},
                                         TPrintRow{"TiledA4Portrait",
                                                   kCurve,
                                                   QPageSize::A4,
                                                   QPageLayout::Portrait,
                                                   {"A4", 210, 297, false},
                                                   TOrientation::Portrait}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The pane sheet on paper ----

// 导出加工单… writes what sheet --report writes for the same inputs, mark and
// order (the mark in the name it suggests); the template's suggested name
// carries the mark too.
TEST_F(SheetDialogTest, PaneSheetExportWritesWhatTheCommandLineReports) {
  TSheetDialog* dialog = OpenedDialog();
  const TSheetDialogControls& c = dialog->Controls();
  c.stationEdit->setText("100");
  c.countEdit->setText("3");
  // The mark and order are typed in the inspection panel; the command line gets them as --id and
  // --order.
  c.inspection->Controls().idEdit->setText("W1-017");
  c.inspection->Controls().orderEdit->setText("SO-118");
  sheetPlatform_->saveAs = scratch_.filePath("dialog.pdf");
  c.sheetPdfButton->click();
  ASSERT_EQ(sheetPlatform_->saveRequests.size(), 1u);
  EXPECT_EQ(sheetPlatform_->saveRequests[0].title, QStringLiteral("导出加工单"));
  // The suggested name carries the mark after a space.
  EXPECT_EQ(sheetPlatform_->saveRequests[0].suggested, QStringLiteral("加工单 W1-017.pdf"));
  EXPECT_EQ(c.statusLabel->text(),
            QStringLiteral("加工单已写入 / pane sheet written: ") + sheetPlatform_->saveAs);

  std::ostringstream out, err;
  // The same curve, stations, count, mark and order as the dialog's, written as a report.
  ASSERT_EQ(RunSheetCommand({"--arc", kCurve.arc, "--chord", kCurve.chord, "--glass",
                             kCurve.thickness, "--stations", "100", "--count", "3", "--id",
                             "W1-017", "--order", "SO-118", "--report", Path("cli.pdf")},
                            out, err),
            0)
      << err.str();
  const std::string written = ReadFile(sheetPlatform_->saveAs.toStdString());
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(WithoutDates(written), WithoutDates(ReadFile(Path("cli.pdf"))));

  // Cancelled: only the suggested name of the template export is checked, not its file.
  sheetPlatform_->saveAs.clear();
  c.pdfButton->click();
  ASSERT_EQ(sheetPlatform_->saveRequests.size(), 2u);
  EXPECT_EQ(sheetPlatform_->saveRequests[1].suggested, QStringLiteral("弯弧样板 W1-017.pdf"));
}

// 打印加工单… asks a print dialog of its own name and prints every ply's cut
// and every ordinate, dated by the platform's clock, on A4.
TEST_F(SheetDialogTest, PaneSheetPrintsItsTablesOnA4) {
#ifdef _WIN32
  GTEST_SKIP() << "the printed PDF is read with the build machine's pdfinfo and pdftotext";
#endif
  TSheetDialog* dialog = OpenedDialog();
  const TSheetDialogControls& c = dialog->Controls();
  c.buildUpEdit->setText("6+1.52+6");
  c.stationEdit->setText("100");
  // A fixed date from the fake platform, so the printed sheet's date can be found in its text.
  sheetPlatform_->today = "2031-01-02";
  sheetPlatform_->printTo = scratch_.filePath("printed.pdf");
  // The printer is given A3, yet the sheet prints on A4.
  sheetPlatform_->printerPaper = QPageSize::A3;  // the sheet is A4 whatever the printer's paper
  c.sheetPrintButton->click();
  // A single print dialog, under the sheet's own title.
  ASSERT_EQ(sheetPlatform_->printTitles, std::vector<QString>{QStringLiteral("打印加工单")});
  QString size;
  EXPECT_EQ(PdfPages(sheetPlatform_->printTo, &size), 1);
  // A4 in whole points: 210 mm and 297 mm times 72 / 25.4 give 595 x 842.
  EXPECT_EQ(size, QStringLiteral("595 x 842"));
  const QString text = PdfText(sheetPlatform_->printTo);
  // Split on any whitespace, so each printed figure is compared as a whole word.
  const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
  EXPECT_TRUE(words.contains(QStringLiteral("2031-01-02"))) << text.toStdString();
  ASSERT_EQ(dialog->Sheet()->plies.size(), 3u);
  // Every ply's cut and every ordinate appear to three decimals in the printed text.
  for (const TPly& ply : dialog->Sheet()->plies) {
    EXPECT_TRUE(words.contains(Fixed3(ply.cut))) << ply.cut;
  }
  for (const TStation& st : dialog->Sheet()->stations) {
    EXPECT_TRUE(words.contains(Fixed3(st.y))) << st.y;
  }
  EXPECT_EQ(c.statusLabel->text(), QStringLiteral("加工单已打印，A4 / pane sheet printed on A4"));

  // The template's print dialog keeps its own name.
  c.printButton->click();
  EXPECT_EQ(sheetPlatform_->printTitles.back(), QStringLiteral("打印样板"));
}

TEST_F(SheetDialogTest, PrintCancelledPrintsNothing) {
  TSheetDialog* dialog = OpenedDialog();
  // printTo is empty, so the fake returns no printer and nothing is printed.
  dialog->Controls().printButton->click();
  EXPECT_EQ(sheetPlatform_->printRequests, 1);
  EXPECT_TRUE(QDir(scratch_.path()).isEmpty());
}

TEST_F(SheetDialogTest, CopyPutsTheTablesOnTheClipboard) {
  TSheetDialog* dialog = OpenedDialog();
  // A step of 700 on the 1400 chord gives stations at both ends and at the middle.
  dialog->Controls().stationEdit->setText("700");  // the chord's ends and its midpoint
  dialog->Controls().copyButton->click();
  ASSERT_EQ(sheetPlatform_->clipboard.size(), 1u);
  const TPaneSheet expected = LibrarySheet(kCurve, {.glass = "6", .stations = "700"});
  const TFaceFigures& convex = expected.Face(TFace::Convex);
  const QStringList lines = sheetPlatform_->clipboard[0].split('\n');
  auto has = [&lines](const QString& line) { return lines.contains(line); };
  EXPECT_TRUE(has(QStringLiteral("三个面")));
  EXPECT_TRUE(has(QStringLiteral("面\t半径\t弧长\t弦长\t拱高")));
  EXPECT_TRUE(has(QStringLiteral("凸面\t") + Fixed3(convex.radius) + '\t' + Fixed3(convex.arc) +
                  '\t' + Fixed3(convex.chord) + '\t' + Fixed3(convex.height)));
  // The first ply's row: number, kind, thickness, radius and cut, with a dash in the last two
  // columns here, where neither pane height nor count is given.
  EXPECT_TRUE(has(QStringLiteral("1\t玻璃\t6.000\t") + Fixed3(expected.plies[0].radius) + '\t' +
                  Fixed3(expected.plies[0].cut) + QStringLiteral("\t-\t-")));
  EXPECT_TRUE(has(QStringLiteral("点\t距左端\t距中点\t矢高")));
  // Station 2 is the middle, 700 from the left end and 0 from the middle point; its ordinate
  // equals the convex face's height.
  EXPECT_TRUE(has(QStringLiteral("2\t700.000\t0.000\t") + Fixed3(convex.height)));
  // The clipboard holds exactly the dialog's tables text.
  EXPECT_EQ(sheetPlatform_->clipboard[0], dialog->TablesText());
}

// ---- The window ----

TEST_F(SheetDialogTest, LeavesTheWindowAsItWas) {
  // A notice is set up so that the window's notice label has a text to keep.
  platform_->noticeBody = "<b>notice</b>";
  CalculateInWindow(kCurve);
  form_->hdedit->setFocus();
  const std::vector<std::string> fields = FieldTexts();
  const QString notice = form_->Label11->text();
  // The window's fields, notice and focused widget are recorded before the dialog is used.
  QWidget* focus = form_->focusWidget();

  PressF2();
  TSheetDialog* dialog = form_->SheetDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->Controls().buildUpEdit->setText("6+1.52+6");
  dialog->Controls().unitsBox->setCurrentIndex(1);
  dialog->Controls().copyButton->click();
  sheetPlatform_->saveAs = scratch_.filePath("t.svg");
  dialog->Controls().svgButton->click();
  // Close hides the dialog; it is still there to check after.
  dialog->Controls().closeButton->click();

  EXPECT_FALSE(dialog->isVisible());
  // Nothing done in the dialog changed the window's fields, notice or focus, or raised a box in
  // it.
  EXPECT_EQ(FieldTexts(), fields);
  EXPECT_EQ(form_->Label11->text(), notice);
  EXPECT_EQ(form_->focusWidget(), focus);
  EXPECT_TRUE(platform_->information.empty());
  EXPECT_TRUE(platform_->errors.empty());
}

// ---- On a 1366 x 768 screen ----

// What a window manager adds around the dialog, and a task bar along the
// screen's bottom edge: the test's 1366 x 768 screen has neither.
constexpr QMargins kFrame(8, 32, 8, 8);
// The test screen is 768 high, so the dialog and its frame must fit in 728.
constexpr int kTaskBar = 40;

struct TScreenRow {
  const char* name;
  // Sets the dialog's inputs for the row; the plies and stations are the counts the sheet must
  // reach with them.
  std::function<void(const TSheetDialogControls&)> input;
  std::size_t plies;
  std::size_t stations;
};
void PrintTo(const TScreenRow& row, std::ostream* os) {
  *os << row.name;
}

class OnTheSmallScreen : public SheetDialogTest, public testing::WithParamInterface<TScreenRow> {};

TEST_P(OnTheSmallScreen, TheDialogFitsWithItsButtonsReachable) {
  const TScreenRow& row = GetParam();
  TSheetDialog* dialog = OpenedDialog();
  // Events are processed so that the layout has settled before the size is taken.
  QApplication::processEvents();
  const QSize opened = dialog->size();
  row.input(dialog->Controls());
  QApplication::processEvents();
  ASSERT_TRUE(dialog->SheetCurrent()) << dialog->Controls().statusLabel->text().toStdString();
  EXPECT_EQ(dialog->Sheet()->plies.size(), row.plies);
  EXPECT_EQ(dialog->Sheet()->stations.size(), row.stations);

  // The whole screen less a task bar along its bottom.
  const QRect screen = dialog->screen()->geometry().adjusted(0, 0, 0, -kTaskBar);
  const QRect frame = dialog->geometry().marginsAdded(kFrame);
  EXPECT_TRUE(screen.contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  // It did not grow, and could not be made taller than the screen.
  EXPECT_EQ(dialog->size(), opened);
  EXPECT_LE(dialog->minimumSizeHint().height() + kFrame.top() + kFrame.bottom(), screen.height());
  const TSheetDialogControls& c = dialog->Controls();
  for (QPushButton* button : {c.pdfButton, c.printButton, c.closeButton}) {
    EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
    // Each button lies fully within the dialog, not cut off at an edge.
    EXPECT_TRUE(dialog->rect().contains(QRect(button->mapTo(dialog, QPoint(0, 0)), button->size())))
        << button->objectName().toStdString();
  }
  // A long table scrolls inside the dialog.
  const int pliesShown =
      c.pliesTable->viewport()->height() / c.pliesTable->verticalHeader()->defaultSectionSize();
  EXPECT_LE(pliesShown, 5);
  // The scroll bar is there exactly when there are more than five plies.
  EXPECT_EQ(c.pliesTable->verticalScrollBar()->isVisible(), row.plies > 5);
}

INSTANTIATE_TEST_SUITE_P(
    SheetDialog, OnTheSmallScreen,
    testing::Values(TScreenRow{"AsOpened", [](const TSheetDialogControls&) {}, 1, 0},
                    TScreenRow{"MostPliesAndStations",
                               [](const TSheetDialogControls& c) {
                                 c.buildUpEdit->setText(
                                     QString::fromStdString(BuildUpOf(kMaxPlies)));
                                 c.legsEdit->setText("100");
                                 c.paneHeightEdit->setText("1200");
                                 c.countEdit->setText("20");
                                 c.stationModeBox->setCurrentIndex(1);
                                 c.stationEdit->setText(QString::number(kMaxDivisions));
                               },
                               kMaxPlies, kMaxStations}),
    [](const auto& info) { return std::string(info.param.name); });

// Thousands of plies pasted at once: refused by their count, the value quoted
// short enough for the one status line, the dialog as it was.
TEST_F(SheetDialogTest, APastedBuildUpOfThousandsOfPliesIsRefusedInItsLine) {
  TSheetDialog* dialog = OpenedDialog();
  QApplication::processEvents();
  const QSize opened = dialog->size();
  // 5001 plies, far over the limit.
  const std::string pasted = BuildUpOf(5001);
  dialog->Controls().buildUpEdit->setText(QString::fromStdString(pasted));
  QApplication::processEvents();
  EXPECT_TRUE(dialog->Controls().buildUpEdit->property("bad").toBool());
  // The value is quoted to its first 100 characters and an ellipsis, so the status stays on one
  // line.
  EXPECT_EQ(dialog->Controls().statusLabel->text().toStdString(),
            "玻璃结构：'" + pasted.substr(0, 100) + "…' has 5001 plies: at most 25");
  EXPECT_EQ(dialog->size(), opened);
  // The plies table still shows the single ply of "6".
  EXPECT_EQ(Rows(dialog->Controls().pliesTable), 1);
}

// A fitted preview of the most stations paints about one ordinate per pixel
// column, and what it paints looks as every line of the drawing painted: no
// bands, no gaps, at the fitted scale and zoomed in.
struct TPreviewRow {
  const char* name;
  // Multiplies the fitted scale: 1, 8 or 60.
  double zoom;  // of the fitted scale
};
void PrintTo(const TPreviewRow& row, std::ostream* os) {
  *os << row.name;
}

class PreviewOfTheMostStations : public SheetDialogTest,
                                 public testing::WithParamInterface<TPreviewRow> {};

TEST_P(PreviewOfTheMostStations, LooksAsEveryLinePainted) {
  TSheetDialog* dialog = OpenedDialog();
  // Index 1 of the mode box with the largest number of divisions gives the most stations.
  dialog->Controls().stationModeBox->setCurrentIndex(1);
  dialog->Controls().stationEdit->setText(QString::number(kMaxDivisions));
  ASSERT_TRUE(dialog->SheetCurrent());
  TDisplayList curve = BuildTemplateDrawing(*dialog->Sheet(), {"", ""}).curve;
  // The curve has about one line per station, so many thousands of lines.
  ASSERT_GT(curve.lines.size(), kMaxStations - 10);
  // The texts are left to their own tests: only the lines are compared.
  curve.texts.clear();

  const QSize size(560, 300);
  // Inverted at the start, so the first point sets every side.
  TBox extent{1e300, 1e300, -1e300, -1e300};
  for (const TLineItem& line : curve.lines) {
    for (TPoint p : {line.from, line.to}) {
      extent.left = std::min(extent.left, p.x);
      extent.right = std::max(extent.right, p.x);
      // Bottom is the smallest y and top the largest, so y grows upward in the drawing.
      extent.bottom = std::min(extent.bottom, p.y);
      extent.top = std::max(extent.top, p.y);
    }
  }
  // 92 per cent of the scale at which the extent just fills 560 x 300, the tighter of width and
  // height.
  const double fitted =
      0.92 * std::min(size.width() / extent.Width(), size.height() / extent.Height());
  const double scale = fitted * GetParam().zoom;
  // Centred on a point a third of the way along the chord, where the
  // ordinates are neither the shortest nor the longest.
  const TPoint centre{extent.left + extent.Width() / 3, (extent.bottom + extent.top) / 2};
  // The drawing's area that fits the image at this scale, half the image's size either side of the
  // centre.
  const TBox window{centre.x - size.width() / 2.0 / scale, centre.y - size.height() / 2.0 / scale,
                    centre.x + size.width() / 2.0 / scale, centre.y + size.height() / 2.0 / scale};
  TPaintMapping mapping;
  mapping.scale = scale;
  // x0 puts centre.x at the middle of the image's width; the plus in y0 matches a y that runs
  // upward in the drawing and downward in the image.
  mapping.x0 = size.width() / 2.0 - centre.x * scale;
  mapping.y0 = size.height() / 2.0 + centre.y * scale;
  mapping.minPen = 1;
  // The same white RGB32 image and mapping for both lists, so only the lines differ.
  auto picture = [&](const TDisplayList& list) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Paint(painter, list, mapping);
    return image;
  };

  // The preview's reduced lines for this scale and window; at most about one line per pixel
  // column, here 580.
  const TDisplayList shown = PreviewItems(curve, scale, window);
  EXPECT_LE(shown.lines.size(), static_cast<std::size_t>(size.width()) + 20);
  // The full drawing and the reduced one painted the same way, to compare pixel by pixel.
  const QImage all = picture(curve), painted = picture(shown);
  // A pixel of one picture matches the other when a pixel within one of its
  // place there is of nearly its colour: edges a pixel apart match, a band
  // or a gap in either does not. Where thousands of lines overlap, their
  // edges' antialiasing adds up to ink that one line's does not: the band's
  // rim (a few per cent of its pixels) may differ, its inside may not.
  auto near = [](QRgb a, QRgb b) {
    // Colours are near when no channel differs by more than 48 of 255.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))}) <= 48;
  };
  auto matched = [&](const QImage& from, const QImage& in, int x, int y) {
    // A 3 x 3 neighbourhood: a pixel of `from` matches when any pixel around its place in `in` is
    // near it in colour.
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const QPoint q(x + dx, y + dy);
        if (in.rect().contains(q) && near(from.pixel(x, y), in.pixel(q))) return true;
      }
    }
    return false;
  };
  int differing = 0, inked = 0;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      if (all.pixel(x, y) != qRgb(255, 255, 255)) ++inked;
      // Compared both ways, so a band only in one image and a gap only in the other are both
      // counted.
      if (!matched(all, painted, x, y) || !matched(painted, all, x, y)) ++differing;
    }
  }
  // At least a tenth of 560 x 300, 16800 pixels, must be inked, or the comparison proves nothing.
  ASSERT_GT(inked, size.width() * size.height() / 10) << "the ordinates are not in the picture";
  // Fewer than one in 25 of the inked pixels may differ, the rim of overlapping lines.
  EXPECT_LT(differing, inked / 25) << differing << " of " << inked << " inked pixels differ";
}

// Fitted, and two zooms at which far fewer lines are in the window.
INSTANTIATE_TEST_SUITE_P(SheetDialog, PreviewOfTheMostStations,
                         testing::Values(TPreviewRow{"Fitted", 1}, TPreviewRow{"ZoomedIn", 8},
                                         TPreviewRow{"ZoomedFarIn", 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetDialogTest, PreviewFitsAndShowsTrueSize) {
  TSheetDialog* dialog = OpenedDialog();
  TSheetPreview* preview = dialog->Controls().preview;
  // The scale the preview fits at, the one fitButton has to bring back.
  const double fitted = preview->Scale();
  EXPECT_GT(fitted, 0);
  // One wheel notch upward, 120 eighths of a degree at the preview's centre.
  QWheelEvent wheel(QPointF(preview->width() / 2.0, preview->height() / 2.0),
                    preview->mapToGlobal(QPointF(preview->width() / 2.0, preview->height() / 2.0)),
                    {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(preview, &wheel);
  // One notch multiplies the scale by 1.25.
  EXPECT_DOUBLE_EQ(preview->Scale(), fitted * 1.25);
  dialog->Controls().trueSizeButton->click();
  // True size is as many pixels per millimetre as the screen gives.
  EXPECT_DOUBLE_EQ(preview->Scale(), preview->ScreenPixelsPerMm());
  dialog->Controls().fitButton->click();
  EXPECT_DOUBLE_EQ(preview->Scale(), fitted);
}

}  // namespace

// ---- The desktop's dialogs ----

// The texts of the push buttons of the modal dialog that opens while
// A button's text with no English left in it, a mnemonic "(&R)" aside.
bool Chinese(QString text) {
  // A mnemonic such as "(&S)" is removed first, so "保存(&S)" becomes "保存" and counts as having no
  // English.
  text.remove(QRegularExpression(QStringLiteral("\\(&[A-Za-z]\\)")));
  // Any Latin letter left means English in the text.
  return !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

TEST(DesktopSheetPlatform, FileDialogSavesAndCancelsInChinese) {
  TDesktopSheetPlatform platform;
  // A text the call never returns, so an empty result shows the call returned after the dialog was
  // rejected.
  QString chosen = QStringLiteral("<not returned>");
  // The default answer rejects the dialog, so SaveFileName returns and the buttons' texts are
  // gathered meanwhile.
  const QStringList buttons = ButtonsOfModal([&] {
    chosen = platform.SaveFileName(nullptr, QStringLiteral("导出 SVG 样板"),
                                   QStringLiteral("SVG 文件 (*.svg)"), QStringLiteral("t.svg"));
  });
  EXPECT_TRUE(buttons.contains(QStringLiteral("保存"))) << buttons.join('|').toStdString();
  EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join('|').toStdString();
  EXPECT_EQ(chosen, QString());
  // Every visible button has Chinese text, not just the two checked above.
  for (const QString& text : buttons) EXPECT_TRUE(Chinese(text)) << text.toStdString();
}

TEST(DesktopSheetPlatform, PrintDialogPrintsAndCancelsInChinese) {
#ifdef _WIN32
  // Only Qt's own widgets can be found and answered in the modal dialog.
  GTEST_SKIP() << "on Windows the print dialog is the system's own, not Qt's widgets";
#endif
  TDesktopSheetPlatform platform;
  // `printer` starts true, so a false after the call shows it returned no printer.
  bool returned = false, printer = true;
  const QStringList buttons = ButtonsOfModal([&] {
    printer = platform.ChoosePrinter(nullptr, QStringLiteral("打印样板")) != nullptr;
    returned = true;
  });
  // Returned at all: the rejected dialog did not leave the call waiting.
  EXPECT_TRUE(returned);
  EXPECT_FALSE(printer);
  EXPECT_TRUE(buttons.contains(QStringLiteral("打印"))) << buttons.join('|').toStdString();
  EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join('|').toStdString();
  // Every visible button has Chinese text, a mnemonic aside.
  for (const QString& text : buttons) EXPECT_TRUE(Chinese(text)) << text.toStdString();
}
