// 打开 DXF… in the sheet dialog's profile mode: a customer's drawing (as
// ezdxf writes it) read off the window's thread into the segments table as
// `sheet --dxf` reads it, a chooser for a drawing of several chains, the
// refusals worded in the dialog, and the drawing's chain under the template.
// Offscreen, the file dialog and the chooser answered by the fake platform.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <regex>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/dxf_chain_chooser.h"
#include "app/dxf_importer.h"
#include "app/profile_editor.h"
#include "app/sheet_dialog_platform.h"
#include "app/sheet_preview.h"
#include "cli/dxf_command.h"
#include "drawing/profile_drawing.h"
#include "tests/app/sheet_dialog_fixture.h"
#include "tests/dxf/dxf_drawings.h"

namespace {

using dxf_test::Drawing;
using namespace sheet_dialog_test;

constexpr TWindowCurve kArc{.arc = "1500", .chord = "1400", .thickness = "6"};
constexpr const char kJBend[] = "L300 A600/90 L150";

class DxfImportDialogTest : public TSheetDialogFixture {
 protected:
  TSheetDialog* OpenedInProfileMode() {
    TSheetDialog* dialog = OpenedDialog(kArc);
    if (dialog != nullptr)
      Editor(*dialog).Controls().modeBox->setCurrentIndex(static_cast<int>(TCurveMode::Profile));
    return dialog;
  }
  static TProfileEditor& Editor(TSheetDialog& dialog) { return *dialog.Controls().profile; }
  static QString Rows(TSheetDialog& dialog) {
    return Editor(dialog).Controls().profileEdit->text();
  }
  static QString Status(TSheetDialog& dialog) { return dialog.Controls().statusLabel->text(); }
  static bool StatusIsError(TSheetDialog& dialog) {
    return dialog.Controls().statusLabel->property("error").toBool();
  }
  static void ReadText(TSheetDialog& dialog, const char* text) {
    Editor(dialog).Controls().profileEdit->setText(QString::fromUtf8(text));
    QTest::keyClick(Editor(dialog).Controls().profileEdit, Qt::Key_Return);
  }
  static void WaitForTheDrawing(TSheetDialog& dialog) {
    // A long fit under the sanitizers on a loaded machine takes its time.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.OpeningDxf(), 300000);
  }
  // 打开 DXF… with the file dialog answering path, to the end of its jobs.
  void OpenDxf(TSheetDialog& dialog, const std::string& path) {
    sheetPlatform_->openPath = QString::fromStdString(path);
    Editor(dialog).Controls().openDxfButton->click();
    WaitForTheDrawing(dialog);
  }
  void TearDown() override {
    if (TSheetDialog* dialog = form_->SheetDialog()) WaitForTheDrawing(*dialog);
    TSheetDialogFixture::TearDown();
  }
};

// The profile `sheet --dxf FILE` reads.
TProfile CommandLineProfile(const std::string& file) {
  TDxfTexts dxf;
  dxf.file = file;
  return ReadDxfInput(dxf, TUnits::Mm).profile;
}

void ExpectNearSheet(const TProfileSheet& got, const TProfileSheet& expected, double tolerance) {
  for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex})
    EXPECT_NEAR(got.Girth(face), expected.Girth(face), tolerance) << FaceName(face);
  EXPECT_NEAR(got.chord, expected.chord, tolerance);
  EXPECT_NEAR(got.width, expected.width, tolerance);
  EXPECT_NEAR(got.depth, expected.depth, tolerance);
  ASSERT_EQ(got.plies.size(), expected.plies.size());
  for (std::size_t i = 0; i < got.plies.size(); ++i)
    EXPECT_NEAR(got.plies[i].cut, expected.plies[i].cut, tolerance) << "ply " << i;
}

// How far p lies from the arcs and lines of one layer of a template.
double DistanceToLayer(const TTemplateDrawing& drawing, TLayer layer, TPoint p) {
  double best = INFINITY;
  for (const TArcItem& arc : drawing.faces) {
    if (arc.layer != layer) continue;
    double degrees = std::atan2(p.y - arc.centre.y, p.x - arc.centre.x) * 180 / std::numbers::pi;
    while (degrees < arc.startDegrees - 1e-9) degrees += 360;
    if (degrees <= arc.endDegrees + 1e-9)
      best = std::min(best,
                      std::fabs(std::hypot(p.x - arc.centre.x, p.y - arc.centre.y) - arc.radius));
  }
  for (const TLineItem& line : drawing.legs) {
    if (line.layer != layer) continue;
    const double dx = line.to.x - line.from.x, dy = line.to.y - line.from.y;
    const double t = std::clamp(
        ((p.x - line.from.x) * dx + (p.y - line.from.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(p.x - line.from.x - t * dx, p.y - line.from.y - t * dy));
  }
  return best;
}

double PolylineLength(const std::vector<TPoint>& line) {
  double length = 0;
  for (std::size_t i = 1; i < line.size(); ++i)
    length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  return length;
}

// The chains `bentcalc-cli dxf FILE` lists: its table's header and rows.
std::vector<QStringList> CommandLineChains(const std::string& file, const char* units) {
  std::ostringstream out, err;
  EXPECT_EQ(RunDxfCommand({file, "--units", units}, out, err), 0) << err.str();
  std::istringstream lines(out.str());
  std::vector<QStringList> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (line.starts_with("链 / chain")) inTable = true;
    if (!inTable) continue;
    if (line.empty()) break;
    static const std::regex gap("  +");
    QStringList cells;
    std::sregex_token_iterator cell(line.begin(), line.end(), gap, -1), end;
    for (; cell != end; ++cell) cells << QString::fromStdString(*cell);
    rows.push_back(cells);
  }
  return rows;
}

// ---- One chain: the segments as typed ----

struct TJBendRow {
  const char* file;
  const char* rows;  // as the command line reads the drawing
  int face;          // in the face box: 凹面, 中面, 凸面
  int ordinateFace;  // 同基准面, 凹面, 中面, 凸面
  const char* legs;
  const char* statusTail;  // after "跳过 / skipped: "
};

TEST_F(DxfImportDialogTest, OneChainOpensAsTheSegmentsTypedByHand) {
  // The J-bend drawn moved, turned, upside down, from its other end, in a
  // mirrored block, in nested scaled blocks, in inches and in no unit.
  const TJBendRow rows[] = {
      {"jbend_plain", kJBend, 2, 0, "", "-"},
      {"jbend_turned", kJBend, 0, 3, "50", "-"},
      {"jbend_upside_down", kJBend, 1, 1, "40,20", "-"},
      {"jbend_reversed", kJBend, 2, 1, "0,30", "-"},
      // Mirrored, its arc bends like the arch walked from the other end.
      {"jbend_mirrored_block", "L150 A600/90 L300", 2, 0, "25", "-"},
      {"jbend_nested_blocks", kJBend, 0, 0, "", "-"},
      {"jbend_inches", kJBend, 2, 2, "", "-"},
      {"jbend_no_units", kJBend, 2, 0, "",
       "-；图纸单位未注明，按毫米读 / drawing units not stated: read as millimetres"},
      // Bending both ways, read from the left end; upside down its arcs are
      // turned over to bend like the arch first.
      {"s_curve", "L200 A1000/30 A-1000/30 L200", 2, 0, "", "-"},
      {"s_curve_upside_down", "L200 A1000/30 A-1000/30 L200", 0, 2, "30", "-"},
  };
  TSheetDialog* dialog = OpenedInProfileMode();
  ASSERT_NE(dialog, nullptr);
  const TSheetDialogControls& c = dialog->Controls();
  for (const TJBendRow& row : rows) {
    SCOPED_TRACE(row.file);
    c.faceBox->setCurrentIndex(row.face);
    c.ordinateFaceBox->setCurrentIndex(row.ordinateFace);
    c.legsEdit->setText(QString::fromUtf8(row.legs));
    const std::string file = std::string(row.file) + ".dxf";
    OpenDxf(*dialog, Drawing(file));
    EXPECT_EQ(Rows(*dialog).toStdString(), row.rows);
    EXPECT_EQ(Status(*dialog).toStdString(),
              "已打开 DXF '" + file + "'：链 1 / chain 1，图层 / layer CURVE，" +
                  std::to_string(QString::fromUtf8(row.rows).count(' ') + 1) +
                  " 段 / pieces；跳过 / skipped: " + row.statusTail);
    EXPECT_FALSE(StatusIsError(*dialog));
    ASSERT_TRUE(dialog->SheetCurrent());
    const TProfileSheet imported = *Editor(*dialog).Sheet();

    // The command line's sheet of the drawing, with the face as the box says.
    TSheetOptionTexts texts;
    texts.face = std::string(FaceName(imported.face));
    texts.glass = "6";
    if (*row.legs != '\0') texts.legs = row.legs;
    if (row.ordinateFace > 0) texts.ordinateFace = std::string(FaceName(imported.ordinateFace));
    const TProfile read = CommandLineProfile(Drawing(file));
    ExpectNearSheet(imported, ComputeProfileSheet(read, ParseSheetOptions(texts)), 1e-9);

    // The drawing under the template: on its given face (its offset from the
    // template's face), all of the chain.
    const std::vector<std::vector<TPoint>>& underlay = c.preview->Underlay();
    ASSERT_EQ(underlay.size(), 1u);
    const TTemplateDrawing drawing =
        BuildProfileSheetDrawing(imported, {"2026-01-01", "bentcalc", TUnits::Mm});
    const double offset = static_cast<double>(
        std::fabs(FaceOffset(imported.face, imported.ordinateFace, imported.thickness)));
    double farthest = 0;
    for (const TPoint& p : underlay.front())
      farthest = std::max(farthest, std::fabs(DistanceToLayer(drawing, TLayer::Arc, p) - offset));
    EXPECT_LT(farthest, 1e-6);
    EXPECT_NEAR(PolylineLength(underlay.front()), static_cast<double>(Girth(read)), 1e-3);

    // Typed by hand, the same rows give the same sheet to the last bit.
    ReadText(*dialog, row.rows);
    const TProfileSheet typed = *Editor(*dialog).Sheet();
    for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex})
      EXPECT_EQ(typed.Girth(face), imported.Girth(face));
    EXPECT_EQ(typed.chord, imported.chord);
  }
  // Rows no longer the drawing's have nothing under them.
  ReadText(*dialog, "L300 A600/90 L160");
  EXPECT_TRUE(c.preview->Underlay().empty());
}

// ---- Several chains: the chooser ----

TEST_F(DxfImportDialogTest, SeveralChainsAreChosenFromTheirList) {
  TSheetDialog* dialog = OpenedInProfileMode();
  ASSERT_NE(dialog, nullptr);
  // The customer's sheet: a frame, a title block's rules, the J-bend on
  // layer CURVE (chain 5 of 6).
  const std::string file = Drawing("title_block.dxf");
  sheetPlatform_->chainChoice = 4;
  OpenDxf(*dialog, file);
  ASSERT_EQ(sheetPlatform_->chainLists.size(), 1u);
  const TDxfChainList& list = sheetPlatform_->chainLists.front();
  EXPECT_EQ(list.file, QStringLiteral("title_block.dxf"));
  // As the command line lists them, the longest open chain (3) chosen.
  std::vector<QStringList> expected = CommandLineChains(file, "mm");
  ASSERT_EQ(expected.size(), 7u);
  EXPECT_EQ(list.columns, expected.front());
  expected.erase(expected.begin());
  EXPECT_EQ(list.rows, expected);
  EXPECT_EQ(list.preselected, 2);
  EXPECT_EQ(Rows(*dialog).toStdString(), kJBend);
  EXPECT_EQ(Status(*dialog).toStdString(),
            "已打开 DXF 'title_block.dxf'：链 5 / chain 5，图层 / layer CURVE，3 段 / pieces；"
            "跳过 / skipped: other chains 5, TEXT 3, DIMENSION 2, HATCH 1, MTEXT 1, POINT 1");

  // The chooser's own table, unshown: the rows, the default, the choice.
  TDxfChainChooser chooser(list);
  ASSERT_EQ(chooser.Table()->rowCount(), 6);
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < chooser.Table()->columnCount(); ++col)
      EXPECT_EQ(chooser.Table()->item(row, col)->text(), list.rows[row][col]);
  EXPECT_EQ(chooser.Chosen(), 2);
  chooser.Table()->selectRow(4);
  chooser.OkButton()->click();
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
  EXPECT_EQ(chooser.Chosen(), 4);

  // The default taken is the command line's.
  sheetPlatform_->chainChoice = list.preselected;
  OpenDxf(*dialog, file);
  EXPECT_EQ(Rows(*dialog), QStringLiteral("L1800"));

  // In inches, the list's lengths are.
  dialog->Controls().unitsBox->setCurrentIndex(1);
  sheetPlatform_->chainChoice = 4;
  OpenDxf(*dialog, file);
  std::vector<QStringList> inches = CommandLineChains(file, "in");
  inches.erase(inches.begin());
  EXPECT_EQ(sheetPlatform_->chainLists.back().rows, inches);
  EXPECT_EQ(Rows(*dialog), QStringLiteral("L11.81102 A23.62205/90 L5.90551"));

  // A closed chain chosen gives no pane, and the rows stay.
  sheetPlatform_->chainChoice = 0;
  OpenDxf(*dialog, file);
  EXPECT_EQ(Status(*dialog).toStdString(),
            "打开 DXF 'title_block.dxf'：链 1 是闭合的（图层 FRAME），玻璃须有两端 / chain 1 is "
            "closed (layer 'FRAME'): a pane has two ends");
  EXPECT_TRUE(StatusIsError(*dialog));
  EXPECT_EQ(Rows(*dialog), QStringLiteral("L11.81102 A23.62205/90 L5.90551"));
}

// ---- Refusals ----

struct TRefusalRow {
  const char* name;
  std::string path;
  const char* message;
};

TEST_F(DxfImportDialogTest, RefusalsAreWordedAndKeepTheProfile) {
  const TRefusalRow rows[] = {
      {"Binary", Drawing("binary.dxf"),
       "打开 DXF 'binary.dxf'：是二进制 DXF，请另存为 ASCII DXF / is a binary DXF: save the "
       "drawing as ASCII DXF and read that"},
      {"Dwg", Drawing("drawing.dwg"),
       "打开 DXF 'drawing.dwg'：是 DWG 图纸，请另存为 ASCII DXF / is a DWG drawing, not a DXF: "
       "save the drawing as ASCII DXF and read that"},
      {"Corner", Drawing("corner.dxf"),
       "打开 DXF 'corner.dxf'：链 1 在 (100.000, 0.000) mm 处有 90.000° 的尖角，弯玻璃不能有尖角 / "
       "chain 1 has a corner of 90.000° at (100.000, 0.000) mm: bent glass has no corners"},
      {"WholeCircle", Drawing("circle.dxf"),
       "打开 DXF 'circle.dxf'：链 1 是整圆（半径 500.000 mm），玻璃须有两端，请只画玻璃所随的一段"
       "圆弧 / chain 1 is a whole circle (radius 500.000 mm): a pane has two ends; draw the part "
       "the pane follows as an ARC"},
      {"Empty", Drawing("empty.dxf"), "打开 DXF 'empty.dxf'：是空文件 / is empty"},
      {"Missing", Drawing("missing.dxf"),
       "打开 DXF 'missing.dxf'：无法打开 / cannot open it: No such file or directory"},
      {"Folder", dxf_test::DrawingsFolder(),
       "打开 DXF 'drawings'：无法打开 / cannot open it: Is a directory"},
  };
  TSheetDialog* dialog = OpenedInProfileMode();
  ASSERT_NE(dialog, nullptr);
  ReadText(*dialog, "L100 A500/45");
  ASSERT_TRUE(dialog->SheetCurrent());
  for (const TRefusalRow& row : rows) {
    SCOPED_TRACE(row.name);
    OpenDxf(*dialog, row.path);
    EXPECT_EQ(Status(*dialog).toStdString(), row.message);
    EXPECT_TRUE(StatusIsError(*dialog));
    EXPECT_EQ(Rows(*dialog), QStringLiteral("L100 A500/45"));
    EXPECT_TRUE(dialog->SheetCurrent());
    EXPECT_TRUE(Editor(*dialog).Controls().openDxfButton->isEnabled());
  }
  EXPECT_TRUE(sheetPlatform_->chainLists.empty());
}

// ---- Cancelled ----

TEST_F(DxfImportDialogTest, CancelledNothingChanges) {
  TSheetDialog* dialog = OpenedInProfileMode();
  ASSERT_NE(dialog, nullptr);
  ReadText(*dialog, "L100 A500/45");
  const QString status = Status(*dialog);
  const std::size_t shown = dialog->Controls().preview->PaintedLines();

  // The file dialog cancelled.
  OpenDxf(*dialog, "");
  ASSERT_EQ(sheetPlatform_->openRequests.size(), 1u);
  EXPECT_EQ(sheetPlatform_->openRequests.front().title, QStringLiteral("打开 DXF 图纸"));
  EXPECT_EQ(sheetPlatform_->openRequests.front().filter,
            QStringLiteral("DXF 图纸 (*.dxf *.DXF);;所有文件 (*)"));
  // The chooser cancelled.
  sheetPlatform_->chainChoice.reset();
  OpenDxf(*dialog, Drawing("title_block.dxf"));
  EXPECT_EQ(sheetPlatform_->chainLists.size(), 1u);

  EXPECT_EQ(Rows(*dialog), QStringLiteral("L100 A500/45"));
  EXPECT_EQ(Status(*dialog), status);
  EXPECT_TRUE(dialog->SheetCurrent());
  EXPECT_TRUE(dialog->Controls().preview->Underlay().empty());
  EXPECT_EQ(dialog->Controls().preview->PaintedLines(), shown);
  EXPECT_TRUE(sheetPlatform_->saveRequests.empty());
  EXPECT_TRUE(Editor(*dialog).Controls().openDxfButton->isEnabled());
}

// A FIFO is refused before it is opened: the dialog never waits on one.
#ifndef _WIN32
TEST_F(DxfImportDialogTest, AFifoIsRefused) {
  TSheetDialog* dialog = OpenedInProfileMode();
  ASSERT_NE(dialog, nullptr);
  ReadText(*dialog, "L100 A500/45");
  const std::filesystem::path fifo = std::filesystem::path(testing::TempDir()) / "drawing.fifo";
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  OpenDxf(*dialog, fifo.string());
  EXPECT_EQ(Status(*dialog).toStdString(),
            "打开 DXF 'drawing.fifo'：无法打开 / cannot open it: is not a regular file (a FIFO, "
            "device or socket)");
  EXPECT_TRUE(Editor(*dialog).Controls().openDxfButton->isEnabled());
  EXPECT_FALSE(dialog->Controls().cancelJobButton->isVisibleTo(dialog));
  std::filesystem::remove(fifo);
}
#endif

// The read cancelled while it runs: every control free again at once, the
// rows as they were, the late outcome let go.
TEST_F(DxfImportDialogTest, AReadCancelledLeavesEverythingAsItWas) {
  TSheetDialog* dialog = OpenedInProfileMode();
  ASSERT_NE(dialog, nullptr);
  ReadText(*dialog, "L100 A500/45");
  sheetPlatform_->openPath = QString::fromStdString(Drawing("spline_fit_points.dxf"));
  Editor(*dialog).Controls().openDxfButton->click();
  ASSERT_TRUE(dialog->OpeningDxf());
  EXPECT_TRUE(dialog->Controls().cancelJobButton->isVisibleTo(dialog));
  dialog->Controls().cancelJobButton->click();
  EXPECT_FALSE(dialog->OpeningDxf());
  EXPECT_TRUE(Editor(*dialog).Controls().openDxfButton->isEnabled());
  EXPECT_FALSE(dialog->Controls().cancelJobButton->isVisibleTo(dialog));
  EXPECT_EQ(Status(*dialog), QStringLiteral("已取消打开 DXF / the drawing's read was cancelled"));
  // The job's own end, dropped.
  QTest::qWait(2000);
  EXPECT_EQ(Rows(*dialog), QStringLiteral("L100 A500/45"));
  EXPECT_TRUE(sheetPlatform_->chainLists.empty());
  EXPECT_TRUE(dialog->SheetCurrent());
}

// ---- A fitted spline ----

TEST_F(DxfImportDialogTest, AFittedSplineSaysItsArcsAndDistance) {
  TSheetDialog* dialog = OpenedInProfileMode();
  ASSERT_NE(dialog, nullptr);
  const std::string file = Drawing("spline_fit_points.dxf");
  sheetPlatform_->openPath = QString::fromStdString(file);
  Editor(*dialog).Controls().openDxfButton->click();
  // Read off the window's thread: the window goes on meanwhile.
  EXPECT_TRUE(dialog->OpeningDxf());
  EXPECT_FALSE(Editor(*dialog).Controls().openDxfButton->isEnabled());
  EXPECT_EQ(Status(*dialog), QStringLiteral("正在读取 DXF… / reading the drawing…"));
  WaitForTheDrawing(*dialog);

  // The fit as the command line's sheet words it.
  TDxfTexts texts;
  texts.file = file;
  const TDxfSheetInput input = ReadDxfInput(texts, TUnits::Mm);
  std::string fit;
  for (const std::vector<std::string>& row : input.source.rows)
    if (row.front() == "拟合 / fit") fit = row.back();
  ASSERT_FALSE(fit.empty());
  const std::string status = Status(*dialog).toStdString();
  EXPECT_TRUE(status.ends_with("；拟合 / fit: " + fit)) << status << "\n" << fit;
  EXPECT_EQ(Editor(*dialog).Controls().segmentsTable->rowCount(),
            static_cast<int>(input.profile.segments.size()));
  ASSERT_TRUE(dialog->SheetCurrent());
  TSheetOptionTexts options;
  options.glass = "6";
  // The rows' angles to a millionth of a degree.
  ExpectNearSheet(*Editor(*dialog).Sheet(),
                  ComputeProfileSheet(input.profile, ParseSheetOptions(options)), 1e-3);
  ASSERT_EQ(dialog->Controls().preview->Underlay().size(), 1u);
  EXPECT_NEAR(PolylineLength(dialog->Controls().preview->Underlay().front()),
              static_cast<double>(dxf_test::Expected("spline_fit_points", "length")), 0.01);
}

// ---- The desktop's dialogs ----

TEST(DesktopDrawingDialogs, OpenAndChooseInChinese) {
  TDesktopSheetPlatform platform;
  QString path = QStringLiteral("<not returned>");
  QStringList buttons = ButtonsOfModal(
      [&] {
        path = platform.OpenFileName(nullptr, QStringLiteral("打开 DXF 图纸"),
                                     QStringLiteral("DXF 图纸 (*.dxf)"));
      },
      [](QDialog* dialog) { dialog->reject(); });
  EXPECT_TRUE(buttons.contains(QStringLiteral("打开"))) << buttons.join('|').toStdString();
  EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join('|').toStdString();
  EXPECT_EQ(path, QString());

  TDxfChainList list;
  list.file = QStringLiteral("two.dxf");
  list.columns = QStringList{QStringLiteral("链 / chain"), QStringLiteral("图层 / layer")};
  list.rows = {{QStringLiteral("1"), QStringLiteral("A")},
               {QStringLiteral("2"), QStringLiteral("B")}};
  list.chains = {0, 1};
  list.preselected = 1;
  std::optional<int> row = 0;
  buttons = ButtonsOfModal([&] { row = platform.ChooseDxfChain(nullptr, list); },
                           [](QDialog* dialog) { dialog->accept(); });
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("打开"), QStringLiteral("取消")}));
  EXPECT_EQ(row, 1);
  ButtonsOfModal([&] { row = platform.ChooseDxfChain(nullptr, list); },
                 [](QDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(row, std::nullopt);
}

}  // namespace
