// The pane sheet against figures worked out apart from it: the literal numbers
// below come from plain double-precision formulas (and bisection for the two
// searched pairs) in Python, the rest from the textbook formulas written out
// here. The curve itself is the window's solver, run as the window runs it.
#include "sheet/pane_sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "calc/field_number.h"
#include "sheet/pane_sheet_detail.h"
#include "tests/sheet/solved_sheet.h"
#include "tests/support/named_rows.h"

namespace {

// Each helper fills just the two fields its name pairs, in that order, and leaves every other
// field of TArcValues at its default, so the sheet has to work out the rest of the curve from that
// pair alone.
TArcValues ArcRadius(double hc, double bj) {
  return {.hc = hc, .bj = bj};
}
TArcValues RadiusDegrees(double bj, double jd) {
  return {.bj = bj, .jd = jd};
}
TArcValues ChordHeight(double xc, double gg) {
  return {.xc = xc, .gg = gg};
}
TArcValues ArcChord(double hc, double xc) {
  return {.hc = hc, .xc = xc};
}
TArcValues ArcHeight(double hc, double gg) {
  return {.hc = hc, .gg = gg};
}

// Only the given face and build-up are set. Every other option keeps its TSheetOptions default,
// which is why tests add legs, divisions, steps or a pane height themselves.
TSheetOptions Options(TFace face, std::vector<double> buildUp) {
  TSheetOptions options;
  options.face = face;
  options.buildUp = std::move(buildUp);
  return options;
}

// The tolerance is relative above 1 and absolute below it. An expected 1570.796 allows about
// 1.57e-6 either way, while an expected 0.5 allows 1e-9.
void ExpectNear(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

// --- every face and every ply -------------------------------------------------

struct TFaceRow {
  const char* name;
  TArcValues given;
  TFace face;
  std::vector<double> buildUp;
  // The central angle the sheet must report, in radians; the degrees are checked against it rather
  // than listed.
  double radians;
  // concave, mid, convex: radius, arc, chord, height
  std::array<std::array<double, 4>, 3> faces;
  // One expected cutting length per build-up entry, in build-up order; the test first asserts the
  // sheet has exactly this many plies.
  std::vector<double> cuts;
};

class FacesAndPlies : public testing::TestWithParam<TFaceRow> {};

// Every figure of all three faces and of each ply is checked, not only the face the curve was
// given on.
TEST_P(FacesAndPlies, MatchTheIndependentFigures) {
  const TFaceRow& row = GetParam();
  const TPaneSheet sheet = SheetOf(row.given, Options(row.face, row.buildUp));
  ExpectNear(sheet.radians, row.radians, "radians");
  ExpectNear(sheet.degrees, row.radians * 180 / std::numbers::pi, "degrees");
  for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex}) {
    // The enum is cast to an index, so Concave, Mid and Convex must convert to 0, 1 and 2,
    // matching the row order of faces.
    const auto& want = row.faces[static_cast<std::size_t>(face)];
    const TFaceFigures& got = sheet.Face(face);
    // A failing figure is then reported with the face it belongs to.
    SCOPED_TRACE(std::string(FaceName(face)));
    ExpectNear(got.radius, want[0], "radius");
    ExpectNear(got.arc, want[1], "arc");
    ExpectNear(got.chord, want[2], "chord");
    ExpectNear(got.height, want[3], "height");
  }
  // Asserted rather than expected, so the loop below can never read past the sheet's plies.
  ASSERT_EQ(sheet.plies.size(), row.cuts.size());
  // The thickness of all plies already passed, counted outwards from the concave face.
  double before = 0;
  for (std::size_t k = 0; k < row.cuts.size(); ++k) {
    const TPly& ply = sheet.plies[k];
    // Plies alternate starting with glass: even indices are glass and odd indices are interlayer.
    EXPECT_EQ(ply.kind, k % 2 == 0 ? TPlyKind::Glass : TPlyKind::Interlayer) << k;
    EXPECT_EQ(ply.thickness, row.buildUp[k]) << k;
    // Each ply's radius is its mid-surface. In the first row the concave radius is 986.48, so ply
    // 1 sits at 986.48 + 6 + 1.52/2 = 993.24, the mid face's radius.
    ExpectNear(ply.radius, row.faces[0][0] + before + row.buildUp[k] / 2, "ply radius");
    // The cut is the ply radius times the angle. Ply 0 of the first row gives (986.48 + 3) × π/2 =
    // 1554.2715.
    ExpectNear(ply.cut, row.cuts[k], "cut");
    before += row.buildUp[k];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, FacesAndPlies,
    testing::Values(
        TFaceRow{"Laminated90ConvexGiven",
                 RadiusDegrees(1000, 90),
                 TFace::Convex,
                 {6, 1.52, 6},
                 1.5707963267948966,
                 {{{986.48, 1549.5591604566296, 1395.0933950098106, 288.93330249509455},
                   {993.24, 1560.177743625763, 1404.6534786914528, 290.9132606542735},
                   {1000.0, 1570.7963267948965, 1414.2135623730949, 292.89321881345245}}},
                 {1554.2715494370143, 1560.177743625763, 1566.083937814512}},
        TFaceRow{"Laminated90ConcaveGiven",
                 RadiusDegrees(1000, 90),
                 TFace::Concave,
                 {6, 1.52, 6},
                 1.5707963267948966,
                 {{{1000.0, 1570.7963267948965, 1414.2135623730949, 292.89321881345245},
                   {1006.76, 1581.4149099640301, 1423.7736460547371, 294.87317697263137},
                   {1013.52, 1592.0334931331636, 1433.3337297363792, 296.8531351318103}}},
                 {1575.5087157752812, 1581.4149099640301, 1587.3211041527788}},
        TFaceRow{"Laminated90MidGiven",
                 RadiusDegrees(1000, 90),
                 TFace::Mid,
                 {6, 1.52, 6},
                 1.5707963267948966,
                 {{{993.24, 1560.177743625763, 1404.6534786914528, 290.9132606542735},
                   {1000.0, 1570.7963267948965, 1414.2135623730949, 292.89321881345245},
                   {1006.76, 1581.4149099640301, 1423.7736460547371, 294.87317697263137}}},
                 {1564.8901326061477, 1570.7963267948965, 1576.7025209836454}},
        TFaceRow{"SinglePlyChordHeight",
                 ChordHeight(800, 100),
                 TFace::Convex,
                 {8},
                 0.9799146525074566,
                 {{{842.0, 825.0881374112785, 792.4705882352941, 99.05882352941178},
                   {846.0, 829.0077960213083, 796.2352941176471, 99.5294117647059},
                   {850.0, 832.927454631338, 800.0, 100.00000000000003}}},
                 {829.0077960213083}},
        TFaceRow{"SearchedArcChordConcaveGiven",
                 ArcChord(1000, 900),
                 TFace::Concave,
                 {10},
                 1.573366144098424,
                 {{{635.579965763801, 1000, 900, 186.7349002007334},
                   {640.579965763801, 1007.8668307204921, 907.0801476484428, 188.20391205022054},
                   {645.579965763801, 1015.7336614409842, 914.1602952968857, 189.6729238997077}}},
                 {1007.8668307204921}},
        TFaceRow{"SearchedArcHeightMidGiven",
                 ArcHeight(1000, 200),
                 TFace::Mid,
                 {4, 0.76, 4},
                 1.6999040374897554,
                 {{{583.8885010129735, 992.5544203157948, 877.2909984019195, 198.51088406315898},
                   {588.2685010129735, 1000, 883.8719373420324, 200.0},
                   {592.6485010129735, 1007.4455796842051, 890.4528762821453, 201.48911593684105}}},
                 {995.9542283907743, 1000, 1004.0457716092255}},
        TFaceRow{"NoBuildUpAllFacesOne",
                 RadiusDegrees(1000, 90),
                 TFace::Convex,
                 {},
                 1.5707963267948966,
                 {{{1000.0, 1570.7963267948965, 1414.2135623730949, 292.89321881345245},
                   {1000.0, 1570.7963267948965, 1414.2135623730949, 292.89321881345245},
                   {1000.0, 1570.7963267948965, 1414.2135623730949, 292.89321881345245}}},
                 {}}),
    TRowName());

// The three plies' cuts share one angle, so their difference is the radius gap times π/2: 7.52 ×
// 1.5708 = 11.8124.
TEST(Sheet, LaminatedOuterPlyIsLongerByTheOffsetTimesTheAngle) {
  const TPaneSheet sheet = SheetOf(RadiusDegrees(1000, 90), Options(TFace::Convex, {6, 1.52, 6}));
  // Mid-surfaces 6 + 1.52 apart on a quarter turn.
  EXPECT_NEAR(sheet.plies[2].cut - sheet.plies[0].cut, 11.812388377497655, 1e-9);
}

// --- the window's cutting length ----------------------------------------------

struct TWindowCutRow {
  const char* name;
  TArcValues given;  // with blhd, the single ply
};

class WindowCuttingLength : public testing::TestWithParam<TWindowCutRow> {};

// The window solves the curve with blhd and reports xll; the sheet gets the same curve without
// blhd and that thickness as a single convex-given ply. The two must print the same to three
// decimals.
TEST_P(WindowCuttingLength, OnePlyConvexGivenPrintsTheSame) {
  const TArcValues& given = GetParam().given;
  const TArcValues window = Solved(given);
  TArcValues curve = given;
  // The thickness is taken off the curve here and handed to the sheet as its one-ply build-up
  // instead.
  curve.blhd = 0;
  const TPaneSheet sheet = SheetOf(curve, Options(TFace::Convex, {given.blhd}));
  ASSERT_EQ(sheet.plies.size(), 1u);
  // Compared as printed text, so a difference smaller than the last printed decimal still passes.
  EXPECT_EQ(FormatFieldNumber(sheet.plies[0].cut, "0.000"), FormatFieldNumber(window.xll, "0.000"));
}

// Five different given pairs, each with its own single-ply thickness, so the match does not hang
// on one way of giving the curve.
INSTANTIATE_TEST_SUITE_P(
    Sheet, WindowCuttingLength,
    testing::Values(TWindowCutRow{"ArcRadius", {.hc = 500, .bj = 1000, .blhd = 10}},
                    TWindowCutRow{"ChordHeight", {.xc = 800, .gg = 100, .blhd = 8}},
                    TWindowCutRow{"RadiusDegrees", {.bj = 500, .jd = 60, .blhd = 6}},
                    TWindowCutRow{"ChordDegrees", {.xc = 800, .jd = 90, .blhd = 12}},
                    TWindowCutRow{"HeightRadians", {.gg = 100, .hd = 1.5, .blhd = 19}}),
    TRowName());

// --- legs ---------------------------------------------------------------------

struct TLegRow {
  const char* name;
  // Leg lengths are added to each end of the bent arc.
  double radius, degrees, leg1, leg2;
  double width, depth;  // by brute force over the shape's points
};

class Legs : public testing::TestWithParam<TLegRow> {};

TEST_P(Legs, WidthAndDepthOfTheBentShape) {
  const TLegRow& row = GetParam();
  TSheetOptions options = Options(TFace::Convex, {6});
  options.legs = {row.leg1, row.leg2};
  const TPaneSheet sheet = SheetOf(RadiusDegrees(row.radius, row.degrees), options);
  // A looser tolerance than elsewhere, because the expected width and depth come from a
  // brute-force search over points.
  EXPECT_NEAR(sheet.width, row.width, 1e-6);
  EXPECT_NEAR(sheet.depth, row.depth, 1e-6);
  // Every ply carries both legs.
  const double arc = sheet.plies[0].radius * sheet.radians;
  EXPECT_NEAR(sheet.plies[0].cut, arc + row.leg1 + row.leg2, 1e-9);
}

// With no legs, the width and depth fall back to the convex chord 1414.21 and height 292.89. Past
// 180° the legs lean inwards: EqualPastHalf is 2·500·sin 120° + 2·50·cos 120° = 866.03 − 50 =
// 816.03 wide.
INSTANTIATE_TEST_SUITE_P(
    Sheet, Legs,
    testing::Values(TLegRow{"EqualU", 1000, 90, 100, 100, 1555.6349186104044, 363.60389693210726},
                    TLegRow{"JBend", 1000, 90, 100, 0, 1486.6068747318504, 327.32720600365775},
                    TLegRow{"Unequal", 1000, 90, 100, 300, 1702.9386365926403, 430.3963870702198},
                    TLegRow{"EqualPastHalf", 500, 240, 50, 50, 816.0254037844388,
                            793.3012701892218},
                    TLegRow{"OnePastHalf", 500, 240, 0, 200, 785.3629219941012, 839.3416514594838},
                    TLegRow{"None", 1000, 90, 0, 0, 1414.2135623730949, 292.89321881345245}),
    TRowName());

// With an empty build-up all faces share the radius r. The angles run past 180°, where cos of the
// half-angle turns negative and equal legs make the width smaller.
TEST(Sheet, EqualLegsFollowTheClosedForm) {
  for (double degrees : {30.0, 90.0, 150.0, 180.0, 200.0}) {
    // The half of the central angle in radians: degrees × π / 360, so 90° gives π/4.
    const double r = 750, leg = 120, half = degrees * std::numbers::pi / 360;
    TSheetOptions options = Options(TFace::Concave, {});
    options.legs = {leg, leg};
    const TPaneSheet sheet = SheetOf(RadiusDegrees(r, degrees), options);
    EXPECT_NEAR(sheet.width, 2 * r * std::sin(half) + 2 * leg * std::cos(half), 1e-9) << degrees;
    EXPECT_NEAR(sheet.depth, r * (1 - std::cos(half)) + leg * std::sin(half), 1e-9) << degrees;
  }
}

// --- ordinates ----------------------------------------------------------------

TEST(Ordinates, DivisionsRunFromEndToEndThroughTheHeight) {
  TSheetOptions options = Options(TFace::Convex, {6, 1.52, 6});
  // Four divisions give five stations: both ends, the middle, and the two quarters.
  options.divisions = 4;
  // Ordinates are asked for on the concave face although the curve is given on the convex face, so
  // every figure below is the concave face's.
  options.ordinateFace = TFace::Concave;
  const TPaneSheet sheet = SheetOf(RadiusDegrees(1000, 90), options);
  ASSERT_EQ(sheet.ordinatesNote, TOrdinatesNote::None);
  EXPECT_EQ(sheet.ordinateFace, TFace::Concave);
  const TFaceFigures& face = sheet.Face(TFace::Concave);
  ASSERT_EQ(sheet.stations.size(), 5u);
  // The end stations lie exactly on the chord, so their ordinate is compared for equality, not
  // nearness.
  EXPECT_EQ(sheet.stations.front().y, 0);
  EXPECT_EQ(sheet.stations.back().y, 0);
  EXPECT_EQ(sheet.stations.front().fromEnd, 0);
  EXPECT_NEAR(sheet.stations.back().fromEnd, face.chord, 1e-9);
  // The middle station of an even division count sits at fromMid 0, and its ordinate is the face's
  // full height.
  EXPECT_EQ(sheet.stations[2].fromMid, 0);
  EXPECT_NEAR(sheet.stations[2].y, face.height, 1e-9);
  // The quarter station by the textbook formula, R = 986.48.
  const double r = 986.48, x = face.chord / 4;
  EXPECT_NEAR(sheet.stations[1].fromMid, -x, 1e-9);
  // The circle's height above the chord at x from the middle: sqrt(R² − x²) minus the centre's
  // distance to the chord, R·cos 45°.
  EXPECT_NEAR(sheet.stations[1].y, std::sqrt(r * r - x * x) - r * std::cos(std::numbers::pi / 4),
              1e-9);
  // The ordinates are symmetric about the middle station.
  EXPECT_NEAR(sheet.stations[3].y, sheet.stations[1].y, 1e-9);
}

TEST(Ordinates, StepsGoOutwardsFromTheMidpointAndEndAtTheChordEnds) {
  TSheetOptions options = Options(TFace::Convex, {});
  // A fixed step between stations, measured from the midpoint, instead of a division count.
  options.stationStep = 300;
  // chord 1414.214: stations at 0, +-300, +-600 and the ends +-707.107.
  const TPaneSheet sheet = SheetOf(RadiusDegrees(1000, 90), options);
  ASSERT_EQ(sheet.stations.size(), 7u);
  // Half the convex chord, 707.107. The end stations fall there, beyond the last whole step of
  // 600.
  const double half = 1000 * std::sin(std::numbers::pi / 4);
  const std::vector<double> fromMid = {-half, -600, -300, 0, 300, 600, half};
  for (std::size_t i = 0; i < fromMid.size(); ++i) {
    EXPECT_NEAR(sheet.stations[i].fromMid, fromMid[i], 1e-9) << i;
    EXPECT_NEAR(sheet.stations[i].fromEnd, fromMid[i] + half, 1e-9) << i;
    const double x = fromMid[i];
    // y is the height above the chord of the circle of radius 1000 whose centre lies 707.107 below
    // it, since cos 45° = sin 45°.
    EXPECT_NEAR(sheet.stations[i].y, std::sqrt(1000 * 1000 - x * x) - half, 1e-9) << i;
  }
  EXPECT_EQ(sheet.stations[0].y, 0);
  EXPECT_EQ(sheet.stations[6].y, 0);
}

// Here the half chord is 500 and the step is 250, so 2 × 250 lands exactly on each end. The end is
// not added a second time: −500, −250, 0, 250, 500 make five stations.
TEST(Ordinates, AStepFittingTheHalfChordGivesNoStationBesideTheEnd) {
  TSheetOptions options = Options(TFace::Convex, {});
  options.stationStep = 250;  // chord 1000 of radius 500 at 180 degrees
  const TPaneSheet sheet = SheetOf(ChordHeight(1000, 500), options);
  ASSERT_EQ(sheet.stations.size(), 5u);
  // At 180° the crown of the middle station is the radius itself.
  EXPECT_NEAR(sheet.stations[2].y, 500, 1e-9);
  EXPECT_EQ(sheet.stations[0].y, 0);
  EXPECT_EQ(sheet.stations[4].y, 0);
}

// At 270° the face passes half a circle, so no ordinate table is made even though ten divisions
// were asked for.
TEST(Ordinates, PastHalfACircleTheSheetSaysSoInstead) {
  TSheetOptions options = Options(TFace::Convex, {6});
  options.divisions = 10;
  const TPaneSheet sheet = SheetOf(RadiusDegrees(500, 270), options);
  EXPECT_EQ(sheet.ordinatesNote, TOrdinatesNote::OverHalfCircle);
  EXPECT_TRUE(sheet.stations.empty());
  // The rest of the sheet is there: the faces past half a circle.
  EXPECT_NEAR(sheet.Face(TFace::Convex).height, 500 * (1 - std::cos(0.75 * std::numbers::pi)),
              1e-9);
  EXPECT_NEAR(sheet.Face(TFace::Convex).arc, 500 * 1.5 * std::numbers::pi, 1e-9);
}

// With neither divisions nor a step set, the note is NotAsked rather than None.
TEST(Ordinates, NotAskedForGivesNoTable) {
  const TPaneSheet sheet = SheetOf(RadiusDegrees(500, 60), Options(TFace::Convex, {6}));
  EXPECT_EQ(sheet.ordinatesNote, TOrdinatesNote::NotAsked);
  EXPECT_TRUE(sheet.stations.empty());
}

// --- area and weight ----------------------------------------------------------

TEST(Weight, PliesAreasAndTotals) {
  TSheetOptions options = Options(TFace::Convex, {6, 1.52, 6});
  // A pane height of 1200 mm gives each ply an area and a weight; the count then multiplies the
  // totals.
  options.paneHeight = 1200;
  options.count = 10;
  const TPaneSheet sheet = SheetOf(RadiusDegrees(1000, 90), options);
  // The cuts of the laminated, convex-given row at 90° above.
  const std::vector<double> cuts = {1554.2715494370143, 1560.177743625763, 1566.083937814512};
  // The weight per square metre the test expects: 2.5 per mm of glass and 1.07 per mm of
  // interlayer.
  const std::vector<double> density = {2.5 * 6, 1.07 * 1.52, 2.5 * 6};
  double weight = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    // Cut in mm times height in metres, over 1000, gives square metres. Ply 0: 1554.27 × 1.2 /
    // 1000 = 1.8651 m².
    const double area = cuts[k] * 1.2 / 1000;
    EXPECT_NEAR(*sheet.plies[k].areaM2, area, 1e-12) << k;
    EXPECT_NEAR(*sheet.plies[k].weightKg, area * density[k], 1e-12) << k;
    weight += area * density[k];
  }
  // The sheet's area counts the two glass plies only, leaving out the interlayer, while its weight
  // below sums all three plies.
  EXPECT_NEAR(*sheet.areaM2, (cuts[0] + cuts[2]) * 1.2 / 1000, 1e-12);
  EXPECT_NEAR(*sheet.weightKg, weight, 1e-12);
  EXPECT_NEAR(*sheet.totalWeightKg, 10 * weight, 1e-11);
  EXPECT_NEAR(*sheet.totalAreaM2, 10 * *sheet.areaM2, 1e-11);
}

TEST(Weight, WithoutAPaneHeightThereIsNone) {
  const TPaneSheet sheet = SheetOf(RadiusDegrees(1000, 90), Options(TFace::Convex, {6}));
  // With no pane height, the ply area and the sheet's weights stay empty optionals rather than
  // zero.
  EXPECT_FALSE(sheet.plies[0].areaM2);
  EXPECT_FALSE(sheet.weightKg);
  EXPECT_FALSE(sheet.totalWeightKg);
}

// --- units --------------------------------------------------------------------

TEST(Units, InchesAreReadAndKeptInMillimetres) {
  // 10 in radius, 90 degrees, a 0.25 in single ply, legs of 1 in.
  TSheetOptionTexts texts;
  texts.glass = "0.25";
  texts.legs = "1";
  // Reading in inches turns each length into millimetres: 0.25 in becomes 6.35 and 1 in becomes
  // 25.4.
  const TSheetOptions options = ParseSheetOptions(texts, ParseUnits("in"));
  EXPECT_EQ(options.buildUp, std::vector<double>{6.35});
  EXPECT_EQ(options.legs[0], 25.4);
  // The curve is still given in inches, so the scale kMmPerInch is passed alongside it; the
  // options are already in mm.
  const TPaneSheet sheet = SheetOf(RadiusDegrees(10, 90), options, kMmPerInch);
  EXPECT_NEAR(sheet.Face(TFace::Convex).radius, 254, 1e-12);
  // A single leg text sets both legs: the cut adds 2 × 25.4 = 50.8 to the mid-ply arc (254 −
  // 3.175) × π/2.
  EXPECT_NEAR(sheet.plies[0].cut, (254 - 3.175) * std::numbers::pi / 2 + 50.8, 1e-9);
  // FromMm turns the mm result back into inches: the arc (10 − 0.125) × π/2 plus two 1 in legs.
  EXPECT_NEAR(FromMm(sheet.plies[0].cut, TUnits::In), (10 - 0.125) * std::numbers::pi / 2 + 2,
              1e-12);
}

// --- curves that give no pane -------------------------------------------------

struct TGeometryRow {
  const char* name;
  TArcValues given;
  TSheetOptions options;
  const char* message;
  TUnits units = TUnits::Mm;  // of given and of the message
};

class NoPane : public testing::TestWithParam<TGeometryRow> {};

// Each row must throw ESheetGeometry, and the message must state the figures in the row's unit.
TEST_P(NoPane, ThrowsWithTheFigures) {
  const TGeometryRow& row = GetParam();
  try {
    // The row's curve is in its own unit; ToMm(1, units) is the scale that turns it into
    // millimetres, 1 for mm and 25.4 for inches.
    SheetOf(row.given, row.options, ToMm(1, row.units));
    FAIL() << "no exception";
  } catch (const ESheetGeometry& e) {
    EXPECT_EQ(e.MessageIn(row.units), row.message);
    // The unit-free Message() is compared only on millimetre rows.
    if (row.units == TUnits::Mm) {
      EXPECT_EQ(e.Message(), row.message);
    }
  }
}

// SheetOf scales the curve but not the options, so a build-up written in inches is turned into mm
// here first.
TSheetOptions InInches(TSheetOptions options) {
  for (double& t : options.buildUp) t *= kMmPerInch;
  return options;
}

// The concave radius is the convex one less the thickness: 10 − 13.52 = −3.52. A concave radius of
// exactly 0 is refused too, and a mid-given 5 leaves 5 − 6 = −1. A negative radius is refused even
// with no build-up. The angle must be above 0° and at most 360°.
INSTANTIATE_TEST_SUITE_P(
    Sheet, NoPane,
    testing::Values(
        TGeometryRow{"ThickerThanTheRadius", RadiusDegrees(10, 90),
                     Options(TFace::Convex, {6, 1.52, 6}),
                     "build-up too thick for the curve: R = 10.000 mm (convex face), "
                     "T = 13.520 mm, concave radius -3.520 mm"},
        TGeometryRow{"AsThickAsTheRadius", RadiusDegrees(12, 90), Options(TFace::Convex, {12}),
                     "build-up too thick for the curve: R = 12.000 mm (convex face), "
                     "T = 12.000 mm, concave radius 0.000 mm"},
        TGeometryRow{"MidGiven", RadiusDegrees(5, 90), Options(TFace::Mid, {12}),
                     "build-up too thick for the curve: R = 5.000 mm (mid face), "
                     "T = 12.000 mm, concave radius -1.000 mm"},
        TGeometryRow{"NegativeRadius", ArcRadius(-500, -1000), Options(TFace::Concave, {}),
                     "build-up too thick for the curve: R = -1000.000 mm (concave face), "
                     "T = 0.000 mm, concave radius -1000.000 mm"},
        TGeometryRow{"Inches", RadiusDegrees(0.5, 90), InInches(Options(TFace::Convex, {0.75})),
                     "build-up too thick for the curve: R = 0.500 in (convex face), "
                     "T = 0.750 in, concave radius -0.250 in",
                     TUnits::In},
        TGeometryRow{"MoreThanAFullTurn", RadiusDegrees(500, 400), Options(TFace::Convex, {6}),
                     "central angle 400.000° gives no pane: it must be above 0° and at most "
                     "360°"},
        TGeometryRow{"NegativeAngle", RadiusDegrees(500, -60), Options(TFace::Convex, {6}),
                     "central angle -60.000° gives no pane: it must be above 0° and at most "
                     "360°"}),
    TRowName());

TEST(Ordinates, StepLongerThanTheOrdinateFacesChordIsAnOptionError) {
  TSheetOptionTexts texts;
  texts.glass = "6+1.52+6";
  // 1400 is shorter than the convex chord 1414.214 but longer than the concave one. The step is
  // checked against the ordinate face's chord, not the given face's.
  texts.stations = "1400";
  texts.ordinateFace = "concave";
  const TSheetOptions options = ParseSheetOptions(texts);
  try {
    SheetOf(RadiusDegrees(1000, 90), options);  // concave chord 1395.093
    FAIL() << "no exception";
  } catch (const ESheetInput& e) {
    EXPECT_EQ(e.Message(), "'1400' is more than the chord of the concave face (1395.093 mm)");
    // The error names which input was refused and keeps the text exactly as it was typed.
    EXPECT_EQ(e.Input(), TSheetInput::Stations);
    EXPECT_EQ(e.Value(), "1400");
    // The chord in the unit the front end writes in.
    EXPECT_EQ(e.Reason(TUnits::In, {}),
              "'1400' is more than the chord of the concave face (54.925 in)");
  }
}

// The number of stations is bounded as --divisions bounds it, before a station
// is made: a step of 1e-300 must not try to make 1e303 of them.
struct TStationBoundRow {
  const char* name;
  double step;
  std::string text;
  std::size_t stations;  // 0: refused
};

class StationBound : public testing::TestWithParam<TStationBoundRow> {};

TEST_P(StationBound, AtMostAsManyStationsAsTheMostDivisionsGive) {
  TSheetOptions options = Options(TFace::Convex, {});
  options.stationStep = GetParam().step;
  options.stationStepText = GetParam().text;
  // The half circle's convex chord is 1000, so a step of 0.1 splits it into 10000 parts, which
  // gives 10001 stations.
  const TArcValues halfCircle = ChordHeight(1000, 500);
  if (GetParam().stations > 0) {
    EXPECT_EQ(SheetOf(halfCircle, options).stations.size(), GetParam().stations);
    return;
  }
  try {
    SheetOf(halfCircle, options);
    FAIL() << "no exception";
  } catch (const ESheetInput& e) {
    EXPECT_EQ(e.Input(), TSheetInput::Stations);
    EXPECT_EQ(e.Message(), "'" + GetParam().text +
                               "' gives more than 10001 stations on the chord of the convex face "
                               "(1000.000 mm)");
  }
}

// 0.1 reaches the bound exactly, while 0.0999 goes just past it and is refused. Tiny and subnormal
// steps must be refused without any station being made.
INSTANTIATE_TEST_SUITE_P(Ordinates, StationBound,
                         testing::Values(TStationBoundRow{"TheChordInTheMostParts", 0.1, "0.1",
                                                          kMaxStations},
                                         TStationBoundRow{"JustShorter", 0.0999, "0.0999", 0},
                                         TStationBoundRow{"AThousandth", 0.001, "0.001", 0},
                                         TStationBoundRow{"Tiny", 1e-300, "1e-300", 0},
                                         TStationBoundRow{"Subnormal", 4.9e-324, "4.9e-324", 0}),
                         TRowName());

TEST(Ordinates, TheBoundCountsTheStationsAsTheyAreMade) {
  // Steps around the chord's ten-thousandth, where rounding decides whether
  // the last multiple falls short of the end: refused exactly when making the
  // stations would give more than the bound.
  const long double radius = 500, radians = std::numbers::pi_v<long double>;
  for (int k = -40; k <= 40; ++k) {
    // The step moves within ±4e-6 of 0.1 in relative terms, so the count lands on either side of
    // the bound.
    const double step = 0.1 * (1 + k * 1e-7);
    TSheetOptions options = Options(TFace::Convex, {});
    options.stationStep = step;
    // The stations actually made, counted, to set against the check below.
    const std::size_t made = detail::Stations(radius, radians, step, std::nullopt).size();
    bool refused = false;
    try {
      // The check is given the convex chord 1000 and must refuse exactly the steps for which
      // making the stations gives more than kMaxStations.
      detail::CheckOrdinateOptions(options, radius, TFace::Convex, 1000);
    } catch (const ESheetInput&) {
      refused = true;
    }
    EXPECT_EQ(refused, made > kMaxStations) << "step " << step << ", " << made << " stations";
  }
}

TEST(Ordinates, DivisionsSetWithoutTheReaderAreBoundedToo) {
  TSheetOptions options = Options(TFace::Convex, {});
  // Divisions set straight in the options, without ParseSheetOptions, are still checked when the
  // sheet is made, with the reader's message.
  options.divisions = 20000;
  try {
    SheetOf(ChordHeight(1000, 500), options);
    FAIL() << "no exception";
  } catch (const ESheetInput& e) {
    EXPECT_EQ(e.Input(), TSheetInput::Divisions);
    EXPECT_EQ(e.Message(), "'20000' is not a whole number from 1 to 10000");
  }
  options.divisions = kMaxDivisions;
  // At the most divisions allowed, the station count lands exactly on the bound, one station more
  // than divisions.
  EXPECT_EQ(SheetOf(ChordHeight(1000, 500), options).stations.size(), kMaxStations);
}

// --- option texts -------------------------------------------------------------

struct TBadOptionRow {
  const char* name;
  TSheetOptionTexts texts;
  TSheetInput input;
  std::string message;
};

class BadOption : public testing::TestWithParam<TBadOptionRow> {};

// How a front end might name the inputs, for the one reason that names another.
std::string Named(TSheetInput input) {
  // Only the Stations input gets a name here, so the expected text shows which input the reason
  // refers to.
  return input == TSheetInput::Stations ? "<stations>" : "<other>";
}

TEST_P(BadOption, ThrowsNamingTheInputAndTheValue) {
  try {
    ParseSheetOptions(GetParam().texts);
    FAIL() << "no exception";
  } catch (const ESheetInput& e) {
    EXPECT_EQ(e.Input(), GetParam().input);
    // Reason fills in other inputs' names through Named, as in "'4' cannot go with <stations>".
    EXPECT_EQ(e.Reason(TUnits::Mm, Named), GetParam().message);
  }
}

TEST(Options, UnitsAreMillimetresOrInches) {
  EXPECT_EQ(ParseUnits("mm"), TUnits::Mm);
  EXPECT_EQ(ParseUnits("in"), TUnits::In);
  try {
    ParseUnits("cm");
    FAIL() << "no exception";
  } catch (const ESheetInput& e) {
    EXPECT_EQ(e.Input(), TSheetInput::Units);
    EXPECT_EQ(e.Message(), "'cm' is not mm or in");
  }
}

constexpr const char* kNotBuildUp =
    "' is not a build-up such as 6 or 6+1.52+6 (an odd count of thicknesses, each above 0)";
constexpr const char* kNotLegs = "' is not one or two lengths such as 50 or 50,80 (each 0 or more)";

std::string GlassMessage(const char* text) {
  return std::string("'") + text + kNotBuildUp;
}
std::string LegsMessage(const char* text) {
  return std::string("'") + text + kNotLegs;
}
// A build-up of count 1 mm plies.
std::string Plies(int count) {
  // Plies joined by "+", each 1 mm: Plies(3) is "1+1+1".
  std::string text = "1";
  for (int k = 1; k < count; ++k) text += "+1";
  return text;
}

TEST(Options, TheMostPliesAndTheThinnestPlyAreTaken) {
  // Exactly kMaxPlies plies are still taken, and a 0.1 mm ply is not too thin.
  EXPECT_EQ(ParseBuildUp(Plies(25), TUnits::Mm).size(), kMaxPlies);
  EXPECT_EQ(ParseBuildUp("6+0.1+6", TUnits::Mm), (std::vector<double>{6, 0.1, 6}));
  // The least thickness is in mm whatever the unit, and said in the unit.
  EXPECT_EQ(ParseBuildUp("0.004", TUnits::In).size(), 1u);
  try {
    ParseBuildUp("0.25+0.003+0.25", TUnits::In);
    FAIL() << "no exception";
  } catch (const ESheetInput& e) {
    EXPECT_EQ(e.Reason(TUnits::In, {}),
              "'0.25+0.003+0.25' has ply 2 below the least ply thickness (0.004 in)");
  }
}

// Face names are case-sensitive, so "Convex" is refused. A comma is not read as a decimal point.
// Thousands of plies are counted and named, not merely refused. A count with a plus sign is
// refused. Stations and divisions together are refused on the divisions input.
INSTANTIATE_TEST_SUITE_P(
    Sheet, BadOption,
    testing::Values(
        TBadOptionRow{
            "Face", {.face = "outer"}, TSheetInput::Face, "'outer' is not convex, concave or mid"},
        TBadOptionRow{"OrdinateFace",
                      {.ordinateFace = "Convex"},
                      TSheetInput::OrdinateFace,
                      "'Convex' is not convex, concave or mid"},
        TBadOptionRow{
            "GlassEvenCount", {.glass = "6+1.52"}, TSheetInput::Glass, GlassMessage("6+1.52")},
        TBadOptionRow{"GlassZero", {.glass = "6+0+6"}, TSheetInput::Glass, GlassMessage("6+0+6")},
        TBadOptionRow{"GlassNegative", {.glass = "-6"}, TSheetInput::Glass, GlassMessage("-6")},
        TBadOptionRow{
            "GlassNoNumber", {.glass = "6+pvb+6"}, TSheetInput::Glass, GlassMessage("6+pvb+6")},
        TBadOptionRow{"GlassEmptyPly", {.glass = "6++6"}, TSheetInput::Glass, GlassMessage("6++6")},
        TBadOptionRow{"GlassEmpty", {.glass = ""}, TSheetInput::Glass, GlassMessage("")},
        TBadOptionRow{"GlassComma", {.glass = "6,38"}, TSheetInput::Glass, GlassMessage("6,38")},
        TBadOptionRow{"GlassMorePliesThanTheBound",
                      {.glass = Plies(27)},
                      TSheetInput::Glass,
                      "'" + Plies(27) + "' has 27 plies: at most 25"},
        TBadOptionRow{"GlassThousandsOfPlies",
                      {.glass = Plies(5001)},
                      TSheetInput::Glass,
                      "'" + Plies(5001) + "' has 5001 plies: at most 25"},
        TBadOptionRow{"GlassPlyThinnerThanTheLeast",
                      {.glass = "6+0.0001+6"},
                      TSheetInput::Glass,
                      "'6+0.0001+6' has ply 2 below the least ply thickness (0.100 mm)"},
        TBadOptionRow{"GlassFirstPlyThin",
                      {.glass = "0.09+1.52+6"},
                      TSheetInput::Glass,
                      "'0.09+1.52+6' has ply 1 below the least ply thickness (0.100 mm)"},
        TBadOptionRow{"LegsNegative", {.legs = "-5"}, TSheetInput::Legs, LegsMessage("-5")},
        TBadOptionRow{"LegsThree", {.legs = "5,5,5"}, TSheetInput::Legs, LegsMessage("5,5,5")},
        TBadOptionRow{"LegsEmptySecond", {.legs = "5,"}, TSheetInput::Legs, LegsMessage("5,")},
        TBadOptionRow{"LegsNoNumber", {.legs = "x"}, TSheetInput::Legs, LegsMessage("x")},
        TBadOptionRow{
            "StationsZero", {.stations = "0"}, TSheetInput::Stations, "'0' is not above 0"},
        TBadOptionRow{"StationsNegative",
                      {.stations = "-100"},
                      TSheetInput::Stations,
                      "'-100' is not above 0"},
        TBadOptionRow{"StationsNoNumber",
                      {.stations = "1,5"},
                      TSheetInput::Stations,
                      "'1,5' is not a number"},
        TBadOptionRow{"DivisionsZero",
                      {.divisions = "0"},
                      TSheetInput::Divisions,
                      "'0' is not a whole number from 1 to 10000"},
        TBadOptionRow{"DivisionsTooMany",
                      {.divisions = "10001"},
                      TSheetInput::Divisions,
                      "'10001' is not a whole number from 1 to 10000"},
        TBadOptionRow{"DivisionsFraction",
                      {.divisions = "2.5"},
                      TSheetInput::Divisions,
                      "'2.5' is not a whole number from 1 to 10000"},
        TBadOptionRow{"StationsAndDivisions",
                      {.stations = "100", .divisions = "4"},
                      TSheetInput::Divisions,
                      "'4' cannot go with <stations>"},
        TBadOptionRow{
            "PaneHeightZero", {.paneHeight = "0"}, TSheetInput::PaneHeight, "'0' is not above 0"},
        TBadOptionRow{
            "PaneHeightEmpty", {.paneHeight = ""}, TSheetInput::PaneHeight, "'' is not a number"},
        TBadOptionRow{"CountZero",
                      {.count = "0"},
                      TSheetInput::Count,
                      "'0' is not a whole number of 1 or more"},
        TBadOptionRow{"CountNegative",
                      {.count = "-2"},
                      TSheetInput::Count,
                      "'-2' is not a whole number of 1 or more"},
        TBadOptionRow{"CountPlus",
                      {.count = "+2"},
                      TSheetInput::Count,
                      "'+2' is not a whole number of 1 or more"}),
    TRowName());

TEST(Options, GoodTextsInMillimetres) {
  TSheetOptionTexts texts;
  texts.face = "mid";
  // Spaces around "+" are accepted. "50,0" gives a second leg of 0, and divisions alone leave
  // stationStep unset.
  texts.glass = "6 + 1.52 + 6";
  texts.legs = "50,0";
  texts.divisions = "8";
  texts.ordinateFace = "concave";
  texts.paneHeight = "1200";
  texts.count = "12";
  const TSheetOptions options = ParseSheetOptions(texts);
  EXPECT_EQ(options.face, TFace::Mid);
  EXPECT_EQ(options.buildUp, (std::vector<double>{6, 1.52, 6}));
  EXPECT_EQ(options.legs, (std::array<double, 2>{50, 0}));
  EXPECT_EQ(options.divisions, 8);
  EXPECT_EQ(options.ordinateFace, TFace::Concave);
  EXPECT_EQ(options.paneHeight, 1200);
  EXPECT_EQ(options.count, 12);
  EXPECT_FALSE(options.stationStep);
}

}  // namespace
