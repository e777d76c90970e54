// The template's geometry, tiling and writers against figures worked out
// apart from the code: the textbook circle (R, h = R (1 - cos θ/2), ordinate
// √(R² − x²) − (R − h)), and independent readers for the SVG (Python's XML
// parser) and the DXF (ezdxf).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "drawing/page_furniture.h"
#include "drawing/page_plan.h"
#include "drawing/template_file.h"
#include "drawing/template_writers.h"
#include "tests/drawing/drawing_test_support.h"
#include "tests/support/named_rows.h"

using namespace drawing_test;

namespace {

// Builds sheet options for a row; legs of {0, 0}, the default, give no leg lines, as the geometry
// test's leg count shows.
TSheetOptions Options(TFace ordinateFace, std::vector<double> buildUp, int divisions,
                      std::array<double, 2> legs = {0, 0}) {
  TSheetOptions options;
  options.buildUp = std::move(buildUp);
  options.divisions = divisions;
  options.ordinateFace = ordinateFace;
  options.legs = legs;
  return options;
}

// The arc's point with the y of the textbook ordinate, x from the midpoint.
double Ordinate(double radius, double degrees, double x) {
  const double h = radius * (1 - std::cos(degrees / 2 * kDeg));
  return std::sqrt(radius * radius - x * x) - (radius - h);
}

// The first arc on the layer within 1e-6 mm of the radius, or null when none matches.
const TArcItem* FindArc(const TDisplayList& list, TLayer layer, double radius) {
  for (const TArcItem& arc : list.arcs) {
    if (arc.layer == layer && std::fabs(arc.radius - radius) < 1e-6) return &arc;
  }
  return nullptr;
}

// --- geometry -----------------------------------------------------------------

// Whether the drawing marks the curve's centre (only when it falls on it).
enum class TCentreMark { None, Shown };

struct TGeometryRow {
  const char* name;
  double radius;  // given on the convex face
  double degrees;
  std::vector<double> buildUp;
  TFace ordinateFace;
  std::array<double, 2> legs;
  // In the rows, R 500 on the convex face with a 10 mm build-up gives 490 on the concave face and
  // 495 at the mid face.
  double faceRadius;               // of the ordinate face
  // Radii of the other faces, each drawn on the Face2 layer; empty when there is no build-up.
  std::vector<double> otherRadii;  // the thin faces
  TCentreMark centre;
};

class Geometry : public testing::TestWithParam<TGeometryRow> {};

TEST_P(Geometry, FacesChordOrdinatesAndLegsAtTrueSize) {
  const TGeometryRow& row = GetParam();
  const TPaneSheet sheet = SheetOf({.bj = row.radius, .jd = row.degrees},
                                   Options(row.ordinateFace, row.buildUp, 8, row.legs));
  const TTemplateDrawing d = BuildTemplateDrawing(sheet, kInfo);
  const double R = row.faceRadius;
  const double h = R * (1 - std::cos(row.degrees / 2 * kDeg));
  // Textbook rise and chord: for R 707.107 at 90°, h = R (1 − cos 45°) = 207.107 and c = 2 R sin
  // 45° = 1000, the figures the title block prints.
  const double c = 2 * R * std::sin(row.degrees / 2 * kDeg);

  const TArcItem* face = FindArc(d.curve, TLayer::Arc, R);
  ASSERT_NE(face, nullptr);
  EXPECT_NEAR(face->centre.x, 0, 1e-9);
  // The centre lies R − h below the chord's midpoint, and the arc spans 90° ± θ/2, symmetric about
  // the y axis.
  EXPECT_NEAR(face->centre.y, h - R, 1e-9);
  EXPECT_NEAR(face->startDegrees, 90 - row.degrees / 2, 1e-9);
  EXPECT_NEAR(face->endDegrees, 90 + row.degrees / 2, 1e-9);
  std::size_t thin = 0;
  // The count and the lookups together require each Face2 arc to be one of the listed thin faces,
  // with none extra.
  for (const TArcItem& arc : d.curve.arcs) thin += arc.layer == TLayer::Face2 ? 1 : 0;
  EXPECT_EQ(thin, row.otherRadii.size());
  for (double r : row.otherRadii) EXPECT_NE(FindArc(d.curve, TLayer::Face2, r), nullptr) << r;

  // The chord on the x axis, its midpoint at the origin; every ordinate from
  // the chord up to the textbook arc.
  std::size_t chords = 0, ordinates = 0;
  for (const TLineItem& line : d.curve.lines) {
    // Lines on y = 0 longer than 20 mm count as the chord; exactly one must run from −c/2 to c/2.
    if (line.layer == TLayer::Chord && line.from.y == 0 && line.to.y == 0 &&
        line.to.x - line.from.x > 20) {  // not the centre mark's arm
      ++chords;
      EXPECT_NEAR(line.from.x, -c / 2, 1e-9);
      EXPECT_NEAR(line.to.x, c / 2, 1e-9);
    }
    if (line.layer == TLayer::Ordinates) {
      ++ordinates;
      // Ordinates start exactly on the chord and stand vertical, so these compare without
      // tolerance.
      EXPECT_EQ(line.from.y, 0);
      EXPECT_EQ(line.from.x, line.to.x);
      EXPECT_NEAR(line.to.y, Ordinate(R, row.degrees, line.from.x), 1e-9) << line.from.x;
    }
  }
  EXPECT_EQ(chords, 1u);
  // 9 stations less both ends and the midpoint, which the rise stands for;
  // none past half a circle.
  EXPECT_EQ(ordinates, row.degrees <= 180 ? 6u : 0u);

  // The legs: tangent at the arc's ends, as long as asked, going outwards.
  for (const TLineItem& leg : d.legs) {
    const double length = std::hypot(leg.to.x - leg.from.x, leg.to.y - leg.from.y);
    const bool left = leg.from.x < 0;
    EXPECT_NEAR(length, row.legs[left ? 0 : 1], 1e-9);
    // A zero dot product of the radius to the leg's start with the leg's direction means the leg
    // leaves the arc at a right angle to the radius, that is, along the tangent.
    const double radial = (leg.from.x - face->centre.x) * (leg.to.x - leg.from.x) +
                          (leg.from.y - face->centre.y) * (leg.to.y - leg.from.y);
    EXPECT_NEAR(radial, 0, 1e-6);
    // Outwards: the left leg runs to smaller x and the right one to larger x.
    EXPECT_EQ(leg.to.x < leg.from.x, left);
  }
  // Each side with a positive length gets one leg per face: the quarter-circle row with legs 50
  // and 50 and one thin face expects 2 × (1 + 1) = 4, and the J-bend row expects 1.
  EXPECT_EQ(d.legs.size(), (row.legs[0] > 0 ? 1u : 0u) * (1 + row.otherRadii.size()) +
                               (row.legs[1] > 0 ? 1u : 0u) * (1 + row.otherRadii.size()));
  // The centre mark appears only in the rows marked Shown, the 180° and 270° curves.
  EXPECT_EQ(d.centre.has_value(), row.centre == TCentreMark::Shown);
}

// The first row's thin face is 707.1067811865476 − 13.52, the sum of 6 + 1.52 + 6; the ordinate
// face may be any of the three, and the remaining faces are then the thin ones.
INSTANTIATE_TEST_SUITE_P(
    Template, Geometry,
    testing::Values(
        TGeometryRow{"QuarterCircleLaminatedWithLegs",
                     707.1067811865476,
                     90,
                     {6, 1.52, 6},
                     TFace::Convex,
                     {50, 50},
                     707.1067811865476,
                     {693.5867811865476},
                     TCentreMark::None},
        TGeometryRow{"ConcaveFaceDrawnWithTheConvexThin",
                     500,
                     60,
                     {10},
                     TFace::Concave,
                     {0, 0},
                     490,
                     {500},
                     TCentreMark::None},
        TGeometryRow{"MidFaceBetweenBothThinFaces",
                     500,
                     60,
                     {10},
                     TFace::Mid,
                     {0, 0},
                     495,
                     {490, 500},
                     TCentreMark::None},
        TGeometryRow{
            "JBendOneLeg", 300, 120, {}, TFace::Convex, {80, 0}, 300, {}, TCentreMark::None},
        TGeometryRow{"HalfCircleShowsItsCentre",
                     200,
                     180,
                     {8},
                     TFace::Convex,
                     {0, 0},
                     200,
                     {192},
                     TCentreMark::Shown},
        TGeometryRow{"ThreeQuartersCircleHasNoOrdinates",
                     200,
                     270,
                     {},
                     TFace::Convex,
                     {0, 0},
                     200,
                     {},
                     TCentreMark::Shown}),
    TRowName());

// The rows come in this fixed order; with no mark or order given that row reads "- / -", and legs
// of 50 and 30 print as 50.000 + 30.000 mm.
TEST(TemplateTitle, RowsSayTheCurveBuildUpLegsDateAndProgram) {
  const TPaneSheet sheet = SheetOf({.bj = 707.1067811865476, .jd = 90},
                                   Options(TFace::Convex, {6, 1.52, 6}, 4, {50, 30}));
  const TTemplateDrawing d = BuildTemplateDrawing(sheet, kInfo);
  std::vector<std::string> lines;
  for (const TTitleRow& row : d.title) lines.push_back(row.label + " " + row.value);
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          "半径 / radius 707.107 mm", "弦长 / chord 1000.000 mm", "拱高 / height 207.107 mm",
          "圆心角 / angle 90.000°", "样板面 / face 凸面 convex",
          "玻璃结构 / build-up 6.000 + 1.520 + 6.000 = 13.520 mm", "直边 / legs 50.000 + 30.000 mm",
          "比例 / scale 1:1, mm", "编号 / 订单 mark / order - / -", "日期 / date 2026-12-16",
          "程序 / program bentcalc 1.0.0"}));
}

// The pane's mark and order as typed, a control character in them escaped so
// that the title block's row stays one line.
TEST(TemplateTitle, CarriesThePaneMarkAndOrder) {
  TTemplateInfo info = kInfo;
  info.mark = "W1-017";
  info.order = "SO-118 幕墙\t第3批";
  // MarkAndOrderRow joins mark and order with " / ", and the tab comes out as the four characters
  // \x09.
  EXPECT_EQ(MarkAndOrderRow(info).value, "W1-017 / SO-118 幕墙\\x09第3批");
  const auto hasRow = [&](const TTemplateDrawing& d) {
    return std::any_of(d.title.begin(), d.title.end(), [&](const TTitleRow& r) {
      return r.label == "编号 / 订单 mark / order" && r.value == MarkAndOrderRow(info).value;
    });
  };
  // The drawing's title carries the same row that MarkAndOrderRow builds, so the two stay in step.
  EXPECT_TRUE(hasRow(
      BuildTemplateDrawing(SheetOf({.bj = 1000, .jd = 60}, Options(TFace::Convex, {}, 4)), info)));
  // The title block of a tiled page holds its rows above the footer's line.
  EXPECT_LE(TitleBlockHeight(
                BuildTemplateDrawing(
                    SheetOf({.bj = 1000, .jd = 60}, Options(TFace::Convex, {6}, 4, {50, 30})), info)
                    .title),
            kFooterHeight);
}

// The title block writes the sheet's texts: the build-up and the legs as the
// sheet writes them, "-" for none, lengths rounded as the sheet rounds them.
TEST(TemplateTitle, BuildUpAndLegsAsTheSheetWritesThem) {
  // Looks a row up by its label; "(no row)" makes a missing row fail the comparison instead of
  // matching an empty value.
  auto row = [](const TTemplateDrawing& d, const std::string& label) {
    for (const TTitleRow& r : d.title) {
      if (r.label == label) return r.value;
    }
    return std::string("(no row)");
  };
  const TTemplateDrawing bare =
      BuildTemplateDrawing(SheetOf({.bj = 1000, .jd = 60}, Options(TFace::Convex, {}, 4)), kInfo);
  // With no build-up and no legs, both rows read "-".
  EXPECT_EQ(row(bare, "玻璃结构 / build-up"), "-");
  EXPECT_EQ(row(bare, "直边 / legs"), "-");

  TTemplateInfo inches = kInfo;
  inches.units = TUnits::In;
  const TTemplateDrawing d = BuildTemplateDrawing(
      SheetOf({.bj = 1000, .jd = 60}, Options(TFace::Convex, {6.35, 1.524, 6.35}, 4, {1.5875, 0})),
      inches);
  // Millimetres divided by 25.4: 6.35 gives 0.250, 1.524 gives 0.060, and the 14.224 mm total
  // gives 0.560 in.
  EXPECT_EQ(row(d, "玻璃结构 / build-up"), "0.250 + 0.060 + 0.250 = 0.560 in");
  // 1/16 in is 0.0625 in: half away from zero, as the sheet has it.
  EXPECT_EQ(row(d, "直边 / legs"), "0.063 + 0.000 in");
}

TEST(TemplateCheckBar, IsAHundredMillimetresOrFourInches) {
  // The bar must span 100 mm in millimetres, and four inches (4 × 25.4 = 101.6 mm) in inches,
  // starting at the given x of 10.
  for (auto [units, length] : {std::pair{TUnits::Mm, 100.0}, std::pair{TUnits::In, 101.6}}) {
    const TDisplayList bar = CheckBar({10, 20}, units);
    double left = 1e9, right = -1e9;
    // The bar's length is read as the span of all its rectangles, from the leftmost left edge to
    // the rightmost right edge.
    for (const TRectItem& r : bar.rects) {
      left = std::min(left, r.box.left);
      right = std::max(right, r.box.right);
    }
    EXPECT_DOUBLE_EQ(left, 10);
    EXPECT_NEAR(right - left, length, 1e-12);
    bool caption = false;
    for (const TTextItem& t : bar.texts) {
      caption =
          caption || t.text.find("打印后请量此尺寸 / measure after printing") != std::string::npos;
    }
    EXPECT_TRUE(caption);
  }
}

// --- paper and tiling ---------------------------------------------------------

struct TPaperRow {
  const char* name;
  std::string text;
  TUnits units;
  // Empty for a paper that must be read; otherwise, the full message ParsePaper must throw.
  std::string error = {};  // empty: the paper below
  // Always in millimetres, whatever the units: roll:36 in inches reads as 914.4 mm; a roll row
  // leaves the height at 0.
  double width = 0, height = 0;
  bool roll = false;
};

class Paper : public testing::TestWithParam<TPaperRow> {};

// A refused paper must throw ETemplateInput naming the Paper input, the text exactly as given, and
// the message; returning from the call at all fails the test.
TEST_P(Paper, ReadOrRefusedNamingTheValue) {
  const TPaperRow& row = GetParam();
  if (!row.error.empty()) {
    try {
      ParsePaper(row.text, row.units);
      ADD_FAILURE() << "no exception";
    } catch (const ETemplateInput& e) {
      EXPECT_EQ(e.Input(), TTemplateInput::Paper);
      EXPECT_EQ(e.Value(), row.text);
      EXPECT_EQ(e.Message(), row.error);
    }
    return;
  }
  const TPaper paper = ParsePaper(row.text, row.units);
  // Width gets a tolerance because of the inch conversion; height is compared exactly.
  EXPECT_NEAR(paper.width, row.width, 1e-9);
  EXPECT_EQ(paper.height, row.height);
  EXPECT_EQ(paper.roll, row.roll);
}

const std::string kNoSheet = "' is not A4, A3, A2, A1, A0 or roll:WIDTH";
// The limits in the message follow the units: 200 mm and 5080 mm read as 7.874 in and 200.000 in
// in the last row.
const std::string kNoRoll = "' is no roll width: from 200.000 mm to 5080.000 mm";

// Case is ignored in sheet names; an empty text, a roll with no number and a negative width are
// all refused, and each message quotes the text.
INSTANTIATE_TEST_SUITE_P(
    Template, Paper,
    testing::Values(
        TPaperRow{.name = "A4", .text = "A4", .units = TUnits::Mm, .width = 210, .height = 297},
        TPaperRow{
            .name = "LowerCaseA0", .text = "a0", .units = TUnits::Mm, .width = 841, .height = 1189},
        TPaperRow{
            .name = "Roll914", .text = "roll:914", .units = TUnits::Mm, .width = 914, .roll = true},
        TPaperRow{.name = "RollInInches",
                  .text = "roll:36",
                  .units = TUnits::In,
                  .width = 914.4,
                  .roll = true},
        TPaperRow{"B5", "B5", TUnits::Mm, "'B5" + kNoSheet},
        TPaperRow{"Empty", "", TUnits::Mm, "'" + kNoSheet},
        TPaperRow{"RollWithoutWidth", "roll:", TUnits::Mm, "'roll:" + kNoRoll},
        TPaperRow{"RollNoNumber", "roll:wide", TUnits::Mm, "'roll:wide" + kNoRoll},
        TPaperRow{"RollTooNarrow", "roll:150", TUnits::Mm, "'roll:150" + kNoRoll},
        TPaperRow{"RollBeyondThePdfLimit", "roll:6000", TUnits::Mm, "'roll:6000" + kNoRoll},
        TPaperRow{"RollNegative", "roll:-914", TUnits::Mm, "'roll:-914" + kNoRoll},
        TPaperRow{"RollTooNarrowInInches", "roll:5", TUnits::In,
                  "'roll:5' is no roll width: from 7.874 in to 200.000 in"}),
    TRowName());

// Only the three words are read; any other throws ETemplateInput naming Orientation and quoting
// the word.
TEST(TemplateOrientation, WordsOrAMessage) {
  EXPECT_EQ(ParseOrientation("portrait"), TOrientation::Portrait);
  EXPECT_EQ(ParseOrientation("landscape"), TOrientation::Landscape);
  EXPECT_EQ(ParseOrientation("auto"), TOrientation::Auto);
  try {
    ParseOrientation("sideways");
    ADD_FAILURE() << "no exception";
  } catch (const ETemplateInput& e) {
    EXPECT_EQ(e.Input(), TTemplateInput::Orientation);
    EXPECT_EQ(e.Message(), "'sideways' is not portrait, landscape or auto");
  }
}

// A convex-face drawing with four divisions, no legs, and the shared title info.
TTemplateDrawing Drawing(double radius, double degrees, std::vector<double> buildUp = {}) {
  return BuildTemplateDrawing(
      SheetOf({.bj = radius, .jd = degrees}, Options(TFace::Convex, std::move(buildUp), 4)), kInfo);
}

// Whether the convex arc (sampled every 0.05 mm) passes through the box.
bool ArcSampleIn(const TTemplateDrawing& d, const TBox& box) {
  for (const TArcItem& arc : d.faces) {
    // Degrees per 0.05 mm of arc: 0.05 / R radians divided by kDeg; for R 3000 that is about
    // 0.00095°.
    const double step = 0.05 / arc.radius / kDeg;
    for (double a = arc.startDegrees; a <= arc.endDegrees; a += step) {
      const TPoint p{arc.centre.x + arc.radius * std::cos(a * kDeg),
                     arc.centre.y + arc.radius * std::sin(a * kDeg)};
      if (box.Contains(p)) return true;
    }
  }
  return false;
}

// Whether the chord (sampled every 0.05 mm) passes through the box.
bool ChordSampleIn(const TTemplateDrawing& d, const TBox& box) {
  // Half the chord is taken as the x of the first face's start end; the samples run along y = 0
  // from −half to half.
  const double half = d.faces.front().ends->start.x;
  for (double x = -half; x <= half; x += 0.05) {
    if (box.Contains({x, 0})) return true;
  }
  return false;
}

TEST(TemplateTiles, OverlapByTenMillimetresAndLeaveOutOnlyPagesWithoutCurve) {
  // An arc 2.5 m long: on A4 the tiles above its ends hold nothing.
  const TTemplateDrawing d = Drawing(3000, 50, {10});
  // With R 3000 and 50°, the arc is 3000 × 50π/180 ≈ 2618 mm long, far wider than one A4 portrait
  // page.
  const TPagePlan plan = PlanPages(d, ParsePaper("A4", TUnits::Mm), TOrientation::Portrait);
  EXPECT_EQ(plan.paper, "A4 portrait");
  EXPECT_EQ(plan.pageWidth, 210);
  EXPECT_EQ(plan.pageHeight, 297);
  ASSERT_GT(plan.cols, 5);
  ASSERT_GT(plan.rows, 1);
  // The tiles form the whole grid, row by row; pages lists only the kept ones, so some tiles must
  // have been dropped.
  ASSERT_EQ(plan.tiles.size(), static_cast<std::size_t>(plan.rows * plan.cols));
  EXPECT_LT(plan.pages.size(), plan.tiles.size());
  for (std::size_t i = 0; i < plan.tiles.size(); ++i) {
    const TTile& t = plan.tiles[i];
    // A page with the arc, or only the chord and its labels under the arc's
    // middle, is printed.
    if (ArcSampleIn(d, t.window) || ChordSampleIn(d, t.window)) {
      // Only one direction is checked here: a tile that touches the arc or the chord must be kept.
      EXPECT_TRUE(t.kept) << "row " << t.row << " col " << t.col;
    }
    EXPECT_NEAR(t.window.Width(), plan.content.Width(), 1e-9);
    EXPECT_NEAR(t.window.Height(), plan.content.Height(), 1e-9);
    // Tiles are row-major, so the right neighbour is i + 1 and the one below is i + cols;
    // neighbours share kTileOverlap.
    if (t.col + 1 < plan.cols) {
      EXPECT_NEAR(t.window.right - plan.tiles[i + 1].window.left, kTileOverlap, 1e-9);
    }
    if (t.row + 1 < plan.rows) {
      // Windows use y up: the tile below has its top above this tile's bottom by the overlap.
      EXPECT_NEAR(plan.tiles[i + plan.cols].window.top - t.window.bottom, kTileOverlap, 1e-9);
    }
  }
  // The tiles cover the drawing's extent.
  EXPECT_LE(plan.tiles.front().window.left, d.extent.left);
  // The first tile is the top-left one and the last is the bottom-right one, so these two bound
  // the grid.
  EXPECT_GE(plan.tiles.back().window.right, d.extent.right);
  EXPECT_GE(plan.tiles.front().window.top, d.extent.top);
  EXPECT_LE(plan.tiles.back().window.bottom, d.extent.bottom);
}

TEST(TemplateTiles, AutoTakesTheOrientationWithFewerPages) {
  const TTemplateDrawing d = Drawing(4000, 30, {10});
  const TPaper a4 = ParsePaper("A4", TUnits::Mm);
  const std::size_t portrait = PlanPages(d, a4, TOrientation::Portrait).pages.size();
  const TPagePlan landscape = PlanPages(d, a4, TOrientation::Landscape);
  const TPagePlan chosen = PlanPages(d, a4, TOrientation::Auto);
  // Auto must match whichever fixed orientation needs fewer pages; landscape A4 is 297 mm wide.
  EXPECT_EQ(chosen.pages.size(), std::min(portrait, landscape.pages.size()));
  EXPECT_EQ(landscape.pageWidth, 297);
}

TEST(TemplateTiles, SmallCurveIsOnePageWithTitleAndNoJoins) {
  const TTemplateDrawing d = Drawing(150, 60, {6});
  const TPagePlan plan = PlanPages(d, ParsePaper("A4", TUnits::Mm), TOrientation::Auto);
  ASSERT_EQ(plan.pages.size(), 1u);
  const TPage page = LayOutPage(d, plan, 0);
  for (const TLineItem& line : page.drawing.lines) EXPECT_FALSE(line.dashed);
  bool title = false, label = false;
  for (const TTextItem& t : page.furniture.texts) {
    title = title || t.text == "弯玻璃 1:1 样板 / bent pane 1:1 template";
    // The page label counts rows, columns and pages; on a single page, each of them is 1.
    label = label || t.text.starts_with("第 1 行 第 1 列 / 共 1 页, row 1 col 1 of 1");
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(label);
}

TEST(TemplateTiles, RollPageRunsAlongTheRollUpToThePdfLimit) {
  const TTemplateDrawing d = Drawing(4000, 30, {10});
  const TPagePlan plan = PlanPages(d, ParsePaper("roll:914", TUnits::Mm), TOrientation::Auto);
  // The roll's width becomes the page height, and the page runs as long as the drawing plus a
  // margin on each side, in one column.
  EXPECT_EQ(plan.pageHeight, 914);
  EXPECT_NEAR(plan.pageWidth, d.extent.Width() + 2 * kPageMargin, 1e-9);
  EXPECT_EQ(plan.cols, 1);
  EXPECT_EQ(plan.pages.size(), 1u);

  const TTemplateDrawing wide = Drawing(4000, 90);
  char length[32];
  std::snprintf(length, sizeof length, "%.1f mm", wide.extent.Width() + 2 * kPageMargin);
  // R 4000 at 90° has a chord of 2 × 4000 × sin 45° ≈ 5656.85 mm, past the 5080 mm PDF limit, so
  // planning must throw, giving the length to one decimal.
  EXPECT_GT(wide.extent.Width(), 5656.85);  // the chord
  try {
    PlanPages(wide, ParsePaper("roll:914", TUnits::Mm), TOrientation::Auto);
    ADD_FAILURE() << "no exception";
  } catch (const ETemplateSize& e) {
    EXPECT_EQ(e.Message(), "the drawing needs a page " + std::string(length) +
                               " long on roll:914; a PDF page is at most 5080.0 mm");
  }
}

TEST(TemplateTiles, TooManyPagesAreRefused) {
  // An 80 m half circle crosses about 800 tiles; a 2 km one would need a grid
  // too large to be made at all.
  for (auto [radius, message] :
       {std::pair{40000.0, std::string("the drawing needs ")},
        std::pair{1e6, std::string("the drawing needs more than 500 pages of A4 portrait (choose "
                                   "a larger paper or a roll)")}}) {
    // At R 40000 the message names a page count; at R 1e6 the grid itself is refused with a
    // message that has no count, so the ends_with check is waived above 1e5.
    const TTemplateDrawing d = Drawing(radius, 180);
    try {
      PlanPages(d, ParsePaper("A4", TUnits::Mm), TOrientation::Portrait);
      ADD_FAILURE() << "no exception for R " << radius;
    } catch (const ETemplateSize& e) {
      EXPECT_TRUE(e.Message().starts_with(message)) << e.Message();
      EXPECT_TRUE(e.Message().ends_with("pages of A4 portrait; at most 500 (choose a larger paper "
                                        "or a roll)") ||
                  radius > 1e5)
          << e.Message();
    }
  }
}

}  // namespace
