// The chain's geometry against the textbook formulas of its simplest cases:
// girths of arcs and lines, the simple arch's width and depth, the ordinates
// of one arc, the faces through the thickness. The general chains are checked
// against an independent walk in Python (check_profile.py).
#include "profile/chain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "profile/profile_text.h"
#include "tests/support/named_rows.h"

namespace {

using ::testing::ThrowsMessage;
using TExt = long double;

constexpr TExt kDegree = std::numbers::pi_v<TExt> / 180;
const std::vector<TExt> kLaminate = {6, 1.52L, 6};
constexpr TExt kLaminateThickness = 13.52L;

void ExpectNear(TExt actual, TExt expected, const std::string& what) {
  EXPECT_NEAR(static_cast<double>(actual), static_cast<double>(expected),
              1e-9 * std::max<double>(1, std::fabs(static_cast<double>(expected))))
      << what;
}

// --- girths ------------------------------------------------------------------

TEST(Girths, SymmetricSCurveHasEqualFaces) {
  // What one arc's face gains through the thickness the reverse arc loses.
  const TProfile s = ReadProfile("L100 A1000/30 A-1000/30 L100");
  for (TExt givenDepth : {TExt{0}, kLaminateThickness / 2, kLaminateThickness}) {
    const TGirths girths = BuildUpGirths(s, kLaminate, givenDepth);
    const TExt expected = 200 + 2000 * 30 * kDegree;
    for (std::size_t f = 0; f < 3; ++f) ExpectNear(girths.faces[f], expected, "face");
    for (TExt ply : girths.plies) ExpectNear(ply, expected, "ply");
  }
}

TEST(Girths, ThreeCentreArchIsTheSumOfItsArcs) {
  const TProfile arch = ReadProfile("A1500/20 A800/40 A1500/20");
  ExpectNear(Girth(arch), (1500 * 20 + 800 * 40 + 1500 * 20) * kDegree, "given");
  // On the convex face: every face's radius is the convex one less its depth.
  const TGirths girths = BuildUpGirths(arch, kLaminate, kLaminateThickness);
  auto face = [&](TExt depth) {
    return ((1500 - depth) * 20 + (800 - depth) * 40 + (1500 - depth) * 20) * kDegree;
  };
  ExpectNear(girths.faces[0], face(kLaminateThickness), "concave");
  ExpectNear(girths.faces[1], face(kLaminateThickness / 2), "mid");
  ExpectNear(girths.faces[2], face(0), "convex");
  ExpectNear(girths.plies[0], face(kLaminateThickness - 3), "ply 1");
  ExpectNear(girths.plies[1], face(kLaminateThickness / 2), "ply 2");
  ExpectNear(girths.plies[2], face(3), "ply 3");
}

TEST(Girths, OneArcProfileIsTheSimpleArch) {
  // Today's sheet: each ply's cut is its mid-surface radius times the angle
  // plus both legs; the profile of the arch with its legs gives the same.
  const TProfile profile = ReadProfile("L50 A700/90 L50");
  const TProfile arch = ArchProfile(700, 90 * kDegree, {50, 50});
  ASSERT_EQ(ProfileText(arch), ProfileText(profile));
  const TGirths girths = BuildUpGirths(profile, kLaminate, kLaminateThickness);
  const TExt concave = 700 - kLaminateThickness;
  const std::vector<TExt> plyRadii = {concave + 3, concave + 6 + 0.76L, concave + 7.52L + 3};
  for (std::size_t k = 0; k < 3; ++k) {
    ExpectNear(girths.plies[k], plyRadii[k] * 90 * kDegree + 100, "ply " + std::to_string(k));
  }
  ExpectNear(girths.faces[0], concave * 90 * kDegree + 100, "concave");
}

TEST(Girths, NoBuildUpLeavesOneFace) {
  const TGirths girths = BuildUpGirths(ReadProfile("A10/90"), {}, 0);
  for (TExt g : girths.faces) ExpectNear(g, 10 * 90 * kDegree, "face");
  EXPECT_TRUE(girths.plies.empty());
}

// --- a face through an arc's centre --------------------------------------------

struct TThroughRow {
  const char* name;
  const char* profile;
  TExt givenDepth;  // of the 13.52 mm laminate
  const char* message;
};

class FaceThroughCentre : public ::testing::TestWithParam<TThroughRow> {};

TEST_P(FaceThroughCentre, IsRefusedNamingTheSegment) {
  const TThroughRow& row = GetParam();
  EXPECT_THAT([&] { BuildUpGirths(ReadProfile(row.profile), kLaminate, row.givenDepth); },
              ThrowsMessage<EFaceThroughCentre>(row.message));
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, FaceThroughCentre,
    ::testing::Values(
        TThroughRow{"ConvexGivenTightArch", "L20 A10/90", kLaminateThickness,
                    "segment 2 'A10/90' (radius 10.000 mm) is too tight for a build-up of "
                    "13.520 mm: a face would pass through its centre"},
        TThroughRow{"ConcaveRadiusExactlyZero", "A13.52/90", kLaminateThickness,
                    "segment 1 'A13.52/90' (radius 13.520 mm) is too tight for a build-up of "
                    "13.520 mm: a face would pass through its centre"},
        TThroughRow{"ConcaveGivenTightReverseArc", "A100/90 A-10/30", 0,
                    "segment 2 'A-10/30' (radius -10.000 mm) is too tight for a build-up of "
                    "13.520 mm: a face would pass through its centre"},
        TThroughRow{"MidGivenReverseArc", "A-6/30", kLaminateThickness / 2,
                    "segment 1 'A-6/30' (radius -6.000 mm) is too tight for a build-up of "
                    "13.520 mm: a face would pass through its centre"}),
    TRowName());

TEST(FaceThroughCentreBoundary, TheFaceThatStaysOutsideIsTaken) {
  // Convex given: the reverse arc's faces lie outside it, any radius will do;
  // the positive arc's concave face just clears its centre.
  const TProfile profile = ReadProfile("A13.53/90 A-0.5/30");
  const TGirths girths = BuildUpGirths(profile, kLaminate, kLaminateThickness);
  ExpectNear(girths.faces[0], 0.01L * 90 * kDegree + 14.02L * 30 * kDegree, "concave");
}

// --- the chord, width and depth ------------------------------------------------

struct TFrameRow {
  const char* name;
  const char* profile;
  TExt chord, width, depth;
};

class Frame : public ::testing::TestWithParam<TFrameRow> {};

TEST_P(Frame, ChordWidthDepth) {
  const TFrameRow& row = GetParam();
  const TProfile profile = ReadProfile(row.profile);
  const TChordFrame frame = ChordFrame(profile);
  ExpectNear(frame.chord, row.chord, "chord");
  ExpectNear(frame.Width(), row.width, "width");
  ExpectNear(frame.Depth(), row.depth, "depth");
  // The ends lie on the chord, the first at its left end.
  const TChainPoint last = WalkChain(profile, frame.start).back();
  ExpectNear(frame.start.point.x, -row.chord / 2, "first x");
  ExpectNear(last.point.x, row.chord / 2, "last x");
  EXPECT_NEAR(static_cast<double>(last.point.y), 0, 1e-9);
}

const TExt kS45 = std::sin(45 * kDegree);
const TExt kS15 = std::sin(15 * kDegree), kC15 = std::cos(15 * kDegree);

INSTANTIATE_TEST_SUITE_P(
    Chains, Frame,
    ::testing::Values(
        // Today's LegShape: legs along the end tangents at 45 degrees.
        TFrameRow{"ArchWithLegs", "L50 A700/90 L50", 2 * 700 * kS45 + 100 * kS45,
                  2 * 700 * kS45 + 100 * kS45, 700 * (1 - kS45) + 50 * kS45},
        TFrameRow{"HalfCircle", "A500/180", 1000, 1000, 500},
        // Past the half circle the arc bulges beyond its chord.
        TFrameRow{"ThreeQuarterCircle", "A100/270", 200 * kS45, 200, 100 + 100 * kS45},
        // The ends meet: the chord is 0 and the first heading lies along x.
        TFrameRow{"FullCircle", "A100/360", 0, 200, 200},
        TFrameRow{"StraightLine", "L30 L70", 100, 100, 0},
        // Two equal arcs turning back: the chord through the inflection, the
        // depth from the crest of one to the trough of the other.
        TFrameRow{"SCurve", "A1000/30 A-1000/30", 4 * 1000 * kS15, 4 * 1000 * kS15,
                  2 * 1000 * (1 - kC15)}),
    TRowName());

// --- ordinates -----------------------------------------------------------------

TEST(StationPositionsTest, AsTheSheetPlacesThem) {
  using V = std::vector<TExt>;
  EXPECT_EQ(StationPositions(1000, 250, std::nullopt), (V{-500, -250, 0, 250, 500}));
  EXPECT_EQ(StationPositions(1000, 300, std::nullopt), (V{-500, -300, 0, 300, 500}));
  // A station a millionth of the chord from an end is the end.
  EXPECT_EQ(StationPositions(1000, 499.999L, std::nullopt), (V{-500, 0, 500}));
  EXPECT_EQ(StationPositions(1000, 499.99L, std::nullopt), (V{-500, -499.99L, 0, 499.99L, 500}));
  EXPECT_EQ(StationPositions(1000, std::nullopt, 4), (V{-500, -250, 0, 250, 500}));
  EXPECT_EQ(StationPositions(1000, std::nullopt, 1), (V{-500, 500}));
  EXPECT_TRUE(StationPositions(1000, std::nullopt, std::nullopt).empty());
}

TEST(OrdinatesTest, OneArcIsItsCircle) {
  const TExt r = 700;
  const TProfile arc = ReadProfile("A700/90");
  const TChordFrame frame = ChordFrame(arc);
  const auto ordinates = Ordinates(arc, StationPositions(frame.chord, std::nullopt, 8));
  ASSERT_TRUE(ordinates);
  ASSERT_EQ(ordinates->size(), 9u);
  for (const TOrdinate& o : *ordinates) {
    ExpectNear(o.y, std::sqrt(r * r - o.fromMid * o.fromMid) - r * kS45, "y");
    ExpectNear(o.fromEnd, o.fromMid + frame.chord / 2, "from end");
  }
  EXPECT_EQ(ordinates->front().y, 0);
  EXPECT_EQ(ordinates->back().y, 0);
}

TEST(OrdinatesTest, HalfCircleReachesItsRadius) {
  const auto ordinates = Ordinates(ReadProfile("A500/180"), {-500, -300, 0, 400, 500});
  ASSERT_TRUE(ordinates);
  const std::vector<TExt> y = {0, 400, 500, 300, 0};
  for (std::size_t i = 0; i < y.size(); ++i) ExpectNear((*ordinates)[i].y, y[i], "y");
}

TEST(OrdinatesTest, SCurveGoesBelowItsChord) {
  // The inflection lies on the chord; the reverse arc's trough mirrors the
  // first arc's crest.
  const TProfile s = ReadProfile("A1000/30 A-1000/30");
  const TExt quarter = 1000 * kS15;  // the crest's distance from the midpoint
  const auto ordinates = Ordinates(s, {-2 * quarter, -quarter, 0, quarter, 2 * quarter});
  ASSERT_TRUE(ordinates);
  const TExt crest = 1000 * (1 - kC15) * 1;
  EXPECT_NEAR(static_cast<double>((*ordinates)[1].y), static_cast<double>(crest), 1e-9);
  EXPECT_NEAR(static_cast<double>((*ordinates)[2].y), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>((*ordinates)[3].y), static_cast<double>(-crest), 1e-9);
}

struct TFunctionRow {
  const char* name;
  const char* profile;
  bool function;
};

class FunctionOfChord : public ::testing::TestWithParam<TFunctionRow> {};

TEST_P(FunctionOfChord, OrdinatesOnlyWhereTheFaceGoesForward) {
  const TFunctionRow& row = GetParam();
  const TProfile profile = ReadProfile(row.profile);
  EXPECT_EQ(IsFunctionOfChord(profile), row.function);
  EXPECT_EQ(Ordinates(profile, {0}).has_value(), row.function);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, FunctionOfChord,
    ::testing::Values(TFunctionRow{"QuarterArch", "L50 A700/90 L50", true},
                      TFunctionRow{"HalfCircleVerticalAtItsEnds", "A700/180", true},
                      TFunctionRow{"PastTheHalfCircle", "A700/180.01", false},
                      TFunctionRow{"VerticalLegs", "L50 A700/180 L50", false},
                      TFunctionRow{"UBendWithShortLeg", "L300 A100/180", false},
                      TFunctionRow{"JBend", "L300 A600/90", true},
                      TFunctionRow{"SCurve", "L100 A1000/30 A-1000/30 L100", true},
                      TFunctionRow{"FullCircle", "A100/360", false},
                      TFunctionRow{"StraightLine", "L100", true}),
    TRowName());

TEST(OffsetFaces, KeepTheirDistanceFromTheGivenFace) {
  // Every joint of a face offset by d lies d from the given face's joint,
  // along the common normal; its arcs keep their centres.
  const TProfile given = ReadProfile("L50 A300/60 A-200/45 L20");
  const TChainPoint start = ChordFrame(given).start;
  const std::vector<TChainPoint> a = WalkChain(given, start);
  const TExt d = -13.52L;
  const TProfile face = OffsetProfile(given, d);
  const std::vector<TChainPoint> b = WalkChain(face, OffsetStart(start, d));
  for (std::size_t i = 0; i < a.size(); ++i) {
    ExpectNear(std::hypot(b[i].point.x - a[i].point.x, b[i].point.y - a[i].point.y), -d, "apart");
    ExpectNear(b[i].heading, a[i].heading, "heading");
  }
  for (std::size_t i = 1; i < 3; ++i) {
    const TExtPoint c0 = CentreOf(given.segments[i], a[i]), c1 = CentreOf(face.segments[i], b[i]);
    ExpectNear(c1.x, c0.x, "centre x");
    ExpectNear(c1.y, c0.y, "centre y");
  }
}

}  // namespace
