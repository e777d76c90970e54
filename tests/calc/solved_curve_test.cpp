// The solved curve of a calculation's records: the scanned angle of the two
// searched pairs refined to the pair's root, the other pairs as solved.
#include "calc/solved_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "calc/fpu.h"
#include "calc/solve_arc.h"
#include "tests/support/named_rows.h"

namespace {

class TSilentDialogs final : public IArcDialogs {
 public:
  void ShowInformation(const std::string&, const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
};

// given and given after SolveArc in the calculation's FP state.
TCalcRecords Records(const TArcValues& given) {
  ResetFpu();
  TCalcRecords records{given, given};
  TSilentDialogs dialogs;
  EXPECT_EQ(SolveArc(records.solved, dialogs), TSolveResult::Solved);
  return records;
}

TArcValues ArcChord(double hc, double xc) {
  return {.hc = hc, .xc = xc};
}
TArcValues ArcHeight(double hc, double gg) {
  return {.hc = hc, .gg = gg};
}

struct TSearchedRow {
  const char* name;
  TArcValues given;
};

class SearchedPair : public testing::TestWithParam<TSearchedRow> {};

TEST_P(SearchedPair, CurveReproducesTheGivenPair) {
  const TArcValues& given = GetParam().given;
  const TCalcRecords records = Records(given);
  const TSolvedCurve curve = SolvedCurve(records);
  ASSERT_TRUE(curve.angleRefined);
  const double arc = static_cast<double>(curve.radius * curve.radians);
  EXPECT_NEAR(arc / given.hc, 1, 1e-9);
  const long double s = std::sin(curve.radians / 4);
  const double x = static_cast<double>(
      given.xc != 0 ? 2 * curve.radius * std::sin(curve.radians / 2) : 2 * curve.radius * s * s);
  EXPECT_NEAR(x / (given.xc != 0 ? given.xc : given.gg), 1, 1e-9);
  // A refinement, not another root: near the window's angle. Shallow arcs and
  // near-tangencies are accepted many steps before their root (2 % of the
  // angle for VeryShallowChord).
  EXPECT_NEAR(static_cast<double>(curve.radians) / records.solved.hd, 1, 0.05);
  EXPECT_NEAR(static_cast<double>(curve.degrees / curve.radians), 180 / std::numbers::pi, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Curve, SearchedPair,
    testing::Values(TSearchedRow{"Chord900", ArcChord(1000, 900)},
                    TSearchedRow{"Chord800", ArcChord(1000, 800)},
                    TSearchedRow{"Chord700", ArcChord(1000, 700)},
                    TSearchedRow{"ShallowChord", ArcChord(1000, 975)},
                    TSearchedRow{"ShallowerChord", ArcChord(1000, 990)},
                    // The scan's radius is 20851.144 here, the pair's 20412.108.
                    TSearchedRow{"VeryShallowChord", ArcChord(1000, 999.9)},
                    TSearchedRow{"Height200", ArcHeight(1000, 200)},
                    TSearchedRow{"Height150", ArcHeight(1000, 150)},
                    TSearchedRow{"ShallowHeight", ArcHeight(1000, 100.01)},
                    TSearchedRow{"NearTheGreatestHeight", ArcHeight(1000, 362.3)},
                    TSearchedRow{"Inches", ArcChord(39.37, 35.5)}),
    TRowName());

TEST(Curve, AngleWithoutARootNearbyIsKeptAsScanned) {
  // Just above the greatest height an arc of 1000 can have (362.30568): the
  // scan accepts the near-tangency, but the pair has no root.
  const TCalcRecords records = Records(ArcHeight(1000, 362.3058));
  const TSolvedCurve curve = SolvedCurve(records);
  EXPECT_FALSE(curve.angleRefined);
  EXPECT_EQ(curve.radians, records.solved.hd);
  EXPECT_EQ(curve.degrees, records.solved.jd);
  EXPECT_EQ(curve.radius, records.solved.bj);
}

TEST(Curve, ClosedFormPairsAreTheSolvedRecord) {
  const TCalcRecords records = Records({.bj = 1000, .jd = 90});
  const TSolvedCurve curve = SolvedCurve(records);
  EXPECT_TRUE(curve.angleRefined);
  EXPECT_EQ(curve.radius, records.solved.bj);
  EXPECT_EQ(curve.radians, records.solved.hd);
  EXPECT_EQ(curve.degrees, records.solved.jd);
}

// Records in inches give the curve in mm: the radius scaled, the angle the same.
TEST(Curve, RecordsInAnotherUnitGiveMillimetres) {
  for (const TArcValues& given : {TArcValues{.bj = 10, .jd = 90}, ArcChord(39.37, 35.5)}) {
    const TCalcRecords records = Records(given);
    const TSolvedCurve inMm = SolvedCurve(records);
    const TSolvedCurve inInches = SolvedCurve(records, 25.4);
    // The double 25.4, as the front ends pass it.
    EXPECT_EQ(inInches.radius, static_cast<long double>(25.4) * inMm.radius);
    EXPECT_EQ(inInches.radians, inMm.radians);
    EXPECT_EQ(inInches.degrees, inMm.degrees);
    EXPECT_EQ(inInches.angleRefined, inMm.angleRefined);
  }
}

// Every chord of a full circle is 0: a chord given with 360° describes no
// circle, whatever radius the formulas leave; other pairs at 360° do.
struct TFullCircleRow {
  const char* name;
  TArcValues given;
  bool fullCircleChord;
};

class FullCircle : public testing::TestWithParam<TFullCircleRow> {};

TEST_P(FullCircle, OnlyAChordWithAFullCircleIsMarked) {
  EXPECT_EQ(SolvedCurve(Records(GetParam().given)).fullCircleChord, GetParam().fullCircleChord);
}

INSTANTIATE_TEST_SUITE_P(
    Curve, FullCircle,
    testing::Values(TFullCircleRow{"ChordDegrees", {.xc = 1000, .jd = 360}, true},
                    TFullCircleRow{"ChordRadians", {.xc = 1000, .hd = 2 * std::numbers::pi}, true},
                    TFullCircleRow{
                        "ChordJustShortOfAFullCircle", {.xc = 1000, .jd = 359.99}, false},
                    TFullCircleRow{"RadiusDegrees", {.bj = 500, .jd = 360}, false},
                    TFullCircleRow{"ArcDegrees", {.hc = 1000, .jd = 360}, false},
                    TFullCircleRow{"HeightDegrees", {.gg = 1000, .jd = 360}, false}),
    TRowName());

}  // namespace
