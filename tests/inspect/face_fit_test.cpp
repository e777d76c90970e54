// A compound design face placed on measured points by a rigid motion, against
// the test's own geometry of an S-curve with straight legs (written here from
// the segments, not by the chain's walk): points of the face under a known
// motion lie on it, a bump is found where it was pushed, and the inspection's
// coverage, arc fits and verdict follow.
#include "inspect/face_fit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "inspect/inspection.h"
#include "profile/profile_text.h"
#include "tests/support/named_rows.h"

namespace {

using testing::ThrowsMessage;
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// L40 A250/30 A-400/20 L60 walked from the origin along +x (no half turn maps
// it onto itself, so its ends are known): the point at distance s along the
// girth, its outward (convex side) unit normal.
struct TOnFace {
  double x, y, nx, ny;
};
constexpr double kLeg1 = 40, kR1 = 250, kTurn1 = 30 * kDeg, kR2 = 400, kTurn2 = 20 * kDeg,
                 kLeg2 = 60;
const double kArc1 = kR1 * kTurn1, kArc2 = kR2 * kTurn2, kGirth = kLeg1 + kArc1 + kArc2 + kLeg2;

TOnFace SCurveAt(double s) {
  if (s <= kLeg1) return {s, 0, 0, 1};  // the first leg: convex side as the first arc's, up
  s -= kLeg1;
  const double c1x = kLeg1, c1y = -kR1;  // the clockwise arc's centre, below
  if (s <= kArc1) {
    const double phi = s / kR1;
    return {c1x + kR1 * std::sin(phi), c1y + kR1 * std::cos(phi), std::sin(phi), std::cos(phi)};
  }
  s -= kArc1;
  const double e1x = c1x + kR1 * std::sin(kTurn1), e1y = c1y + kR1 * std::cos(kTurn1);
  // The anticlockwise arc's centre lies on the left of the heading -30°.
  const double c2x = e1x + kR2 * std::sin(kTurn1), c2y = e1y + kR2 * std::cos(kTurn1);
  const double a0 = -kPi / 2 - kTurn1;  // the start's direction from that centre
  if (s <= kArc2) {
    const double a = a0 + s / kR2;
    // Its convex side faces away from its centre, downwards.
    return {c2x + kR2 * std::cos(a), c2y + kR2 * std::sin(a), std::cos(a), std::sin(a)};
  }
  s -= kArc2;
  const double a = a0 + kTurn2, h = a + kPi / 2;  // the last leg's heading
  return {c2x + kR2 * std::cos(a) + s * std::cos(h), c2y + kR2 * std::sin(a) + s * std::sin(h),
          std::cos(a), std::sin(a)};
}

TProfile SCurve() {
  return ReadProfile("L40 A250/30 A-400/20 L60");
}

// A rigid motion of the test's frame into a measuring arm's.
struct TMotion {
  double radians, dx, dy;
  TFitPoint operator()(double x, double y) const {
    return {std::cos(radians) * x - std::sin(radians) * y + dx,
            std::sin(radians) * x + std::cos(radians) * y + dy};
  }
};

std::vector<TFitPoint> Measured(const TMotion& motion, int count, double from, double to,
                                std::vector<double>* along = nullptr) {
  std::vector<TFitPoint> points;
  for (int i = 0; i < count; ++i) {
    const double s = from + (to - from) * i / (count - 1);
    const TOnFace f = SCurveAt(s);
    points.push_back(motion(f.x, f.y));
    if (along) along->push_back(s);
  }
  return points;
}

struct TMotionRow {
  const char* name;
  TMotion motion;
};

class OnTheFace : public testing::TestWithParam<TMotionRow> {};

TEST_P(OnTheFace, UnderAnyMotionLieOnItAtTheirPlaces) {
  const TMotion motion = GetParam().motion;
  std::vector<double> along;
  const std::vector<TFitPoint> points = Measured(motion, 61, 0, kGirth, &along);
  const TFaceFit fit = PlaceFace(points, SCurve(), false);
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(fit.d[i], 0, 1e-9) << i;
    EXPECT_NEAR(fit.along[i], along[i], 1e-9) << i;
  }
  // The placed face's ends are where the motion took the test's ends.
  const double chord = std::hypot(SCurveAt(kGirth).x, SCurveAt(kGirth).y);
  const TFacePlacement& p = fit.placement;
  for (const auto& [end, at] :
       {std::pair{-chord / 2, SCurveAt(0)}, {chord / 2, SCurveAt(kGirth)}}) {
    const TFitPoint want = motion(at.x, at.y);
    EXPECT_NEAR(std::cos(p.radians) * end + p.dx, want.x, 1e-9);
    EXPECT_NEAR(std::sin(p.radians) * end + p.dy, want.y, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Motions, OnTheFace,
                         testing::Values(TMotionRow{"None", {0, 0, 0}},
                                         TMotionRow{"Turned", {0.7, 300, -120}},
                                         TMotionRow{"UpsideDown", {3.0, -50, 2000}},
                                         TMotionRow{"Steep", {-1.9, 12000, 5}}),
                         TRowName{});

TEST(Bump, IsFoundWhereAndAsItWasPushed) {
  const TMotion motion{0.4, 150, -80};
  std::vector<TFitPoint> points;
  const int count = 201;
  const int bumped = 50;  // on the first arc
  for (int i = 0; i < count; ++i) {
    const double s = kGirth * i / (count - 1);
    TOnFace f = SCurveAt(s);
    const double push = i == bumped ? 2 : i == 140 ? -1.5 : 0;  // 140: on the second arc
    points.push_back(motion(f.x + push * f.nx, f.y + push * f.ny));
  }
  const TFaceFit fit = PlaceFace(points, SCurve(), false);
  // The rigid fit takes a little of two bumps among 201 points.
  EXPECT_NEAR(fit.d[bumped], 2, 0.03);
  EXPECT_NEAR(fit.d[140], -1.5, 0.03);
  EXPECT_EQ(fit.segment[bumped], 1u);
  EXPECT_EQ(fit.segment[140], 2u);
  for (int i = 0; i < count; ++i) {
    if (i != bumped && i != 140) {
      EXPECT_LT(std::fabs(fit.d[i]), 0.03) << i;
    }
  }
}

TEST(PlaceFace, RefusesTooFewAndNotFinite) {
  const std::vector<TFitPoint> two = {{0, 0}, {1, 1}};
  EXPECT_THAT([&] { PlaceFace(two, SCurve(), false); },
              ThrowsMessage<EFitInput>("2 points: the face's placement needs at least 3"));
  const std::vector<TFitPoint> bad = {{0, 0}, {1, 1}, {2, std::nan("")}};
  EXPECT_THAT([&] { PlaceFace(bad, SCurve(), false); },
              ThrowsMessage<EFitInput>("point 3: y is not a finite number"));
}

TDesignFace SCurveDesign() {
  TDesignFace design;
  design.profile = SCurve();
  design.arc = kGirth;
  design.girth = kGirth;
  design.chord = std::hypot(SCurveAt(kGirth).x, SCurveAt(kGirth).y);
  return design;
}

TTolerances ShapeAndRadius() {
  TTolerances t;
  t[TToleranceName::Shape] = 1;
  t[TToleranceName::Radius] = 5;
  return t;
}

TEST(CompoundInspection, OfTheWholeFacePassesWithEachArcsRadius) {
  const TInspection result =
      Inspect({SCurveDesign(), Measured({0.2, 10, 20}, 41, 0, kGirth), {}, ShapeAndRadius()});
  EXPECT_FALSE(result.fit);  // no best-fit circle of an S-curve
  ASSERT_EQ(result.arcFits.size(), 2u);
  for (const TSegmentFit& arc : result.arcFits) {
    const double r = arc.segment == 1 ? kR1 : kR2;
    EXPECT_NEAR(arc.fit.circle.radius, r, 1e-6);
    EXPECT_EQ(arc.designRadius, r);
  }
  ASSERT_TRUE(result.coverage);
  EXPECT_NEAR(result.coverage->share, 1, 1e-9);
  EXPECT_TRUE(result.coverage->complete);
  ASSERT_EQ(result.checks.size(), 2u);
  EXPECT_EQ(result.checks[1].name, TToleranceName::Radius);
  EXPECT_NEAR(result.checks[1].value, 0, 1e-6);
  EXPECT_EQ(result.verdict, TVerdict::Pass);
}

struct TCoverageRow {
  const char* name;
  double from, to;  // the measured stretch along the girth, as shares
  double required;
  TVerdict verdict;
};

class CompoundCoverage : public testing::TestWithParam<TCoverageRow> {};

TEST_P(CompoundCoverage, OnlyAMeasurementReachingBothEndsPasses) {
  const TCoverageRow& row = GetParam();
  TTolerances t = ShapeAndRadius();
  t.coverage = row.required;
  const TInspection result = Inspect(
      {SCurveDesign(), Measured({1.1, 0, 0}, 41, row.from * kGirth, row.to * kGirth), {}, t});
  EXPECT_NEAR(result.coverage->share, row.to - row.from, 1e-9);
  EXPECT_EQ(result.verdict, row.verdict);
  if (row.verdict == TVerdict::Incomplete) {
    EXPECT_EQ(result.shortfalls.back(), TShortfall::Coverage);
    EXPECT_LT(std::fabs(result.deviation->max), 1e-9);  // what was measured is on the face
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stretches, CompoundCoverage,
    testing::Values(TCoverageRow{"Whole", 0, 1, 0.8, TVerdict::Pass},
                    TCoverageRow{"TenPercentShortOfEachEnd", 0.1, 0.9, 0.8, TVerdict::Pass},
                    TCoverageRow{"OneEndShort", 0, 0.85, 0.8, TVerdict::Incomplete},
                    TCoverageRow{"TheMiddleHalf", 0.25, 0.75, 0.8, TVerdict::Incomplete},
                    TCoverageRow{"HalfEnoughForAHalfRule", 0.25, 0.75, 0.5, TVerdict::Pass}),
    TRowName{});

TEST(CompoundInspection, AnArcWithoutThreePointsLeavesTheRadiusUnmeasured) {
  // The points lie on the legs and the first arc only: the second arc has none.
  const std::vector<TFitPoint> points = Measured({0, 0, 0}, 9, 0, kLeg1 + kArc1);
  std::vector<TFitPoint> more = Measured({0, 0, 0}, 3, kGirth - kLeg2 + 1, kGirth);
  std::vector<TFitPoint> all = points;
  all.insert(all.end(), more.begin(), more.end());
  const TInspection result = Inspect({SCurveDesign(), all, {}, ShapeAndRadius()});
  ASSERT_EQ(result.arcFits.size(), 1u);
  EXPECT_EQ(result.arcFits[0].segment, 1u);
  // The radius is checked on the arc that has points; the coverage is whole.
  EXPECT_EQ(result.checks[1].segment, 2u);
  EXPECT_EQ(result.verdict, TVerdict::Pass);
}

}  // namespace
