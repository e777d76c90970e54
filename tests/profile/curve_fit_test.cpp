// Tangent arcs fitted to smooth curves: a circle is its own arc, a line one
// line, an ellipse within the tolerance with fewer arcs as it grows; a cusp
// and a bound too small for the curve are refused.
#include "profile/curve_fit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

using TExt = long double;
constexpr TExt kPiExt = std::numbers::pi_v<TExt>;

TPlaneCurve Ellipse(TExt a, TExt b, TExt t0, TExt t1) {
  return {[=](TExt t) {
            return TExtPoint{a * std::cos(t), b * std::sin(t)};
          },
          [=](TExt t) {
            return TExtPoint{-a * std::sin(t), b * std::cos(t)};
          },
          t0,
          t1,
          {}};
}

// The largest distance from the ellipse of the chain's points, sampled.
TExt ChainDistanceFromEllipse(const TArcFit& fit, TExt a, TExt b) {
  TExt worst = 0;
  TChainPoint at = fit.start;
  for (const TSegment& s : fit.profile.segments) {
    for (int k = 0; k <= 200; ++k) {
      const TExtPoint p = PointAlong(s, at, SegmentLength(s) * k / 200).point;
      // To first order: |F| / |grad F| of F = x^2/a^2 + y^2/b^2 - 1.
      const TExt f = p.x * p.x / (a * a) + p.y * p.y / (b * b) - 1;
      worst = std::max(worst, std::fabs(f) / (2 * std::hypot(p.x / (a * a), p.y / (b * b))));
    }
    at = PointAlong(s, at, SegmentLength(s));
  }
  return worst;
}

TEST(CurveFit, CircleIsOneRadius) {
  // Anticlockwise: every arc bends the other way from the arch.
  const TArcFit fit = FitTangentArcs(Ellipse(500, 500, 0.2L, 2.9L), 0.01L, 1000);
  ASSERT_FALSE(fit.profile.segments.empty());
  for (const TSegment& s : fit.profile.segments) {
    EXPECT_EQ(s.kind, TSegmentKind::Arc);
    EXPECT_NEAR(static_cast<double>(s.radius), -500, 1e-9);
  }
  EXPECT_NEAR(static_cast<double>(Girth(fit.profile)), 500 * 2.7, 1e-9);
  EXPECT_LT(fit.maxDeviation, 1e-9L);
}

TEST(CurveFit, StraightCurveIsOneLine) {
  const TPlaneCurve line{[](TExt t) {
                           return TExtPoint{3 * t * t, 4 * t * t};
                         },
                         [](TExt t) {
                           return TExtPoint{6 * t, 8 * t};
                         },
                         0,
                         2,
                         {}};
  // The derivative vanishes at the start: the tangent is taken from inside.
  const TArcFit fit = FitTangentArcs(line, 0.1L, 1000);
  ASSERT_EQ(fit.profile.segments.size(), 1u);
  EXPECT_EQ(fit.profile.segments[0].kind, TSegmentKind::Line);
  EXPECT_NEAR(static_cast<double>(fit.profile.segments[0].length), 20, 1e-9);
  EXPECT_NEAR(static_cast<double>(fit.start.heading), std::atan2(4.0, 3.0), 1e-12);
}

TEST(CurveFit, EllipseWithinTheToleranceWithFewerArcsAsItGrows) {
  std::size_t before = 0;
  for (TExt tolerance : {0.01L, 0.1L, 1.0L}) {
    const TArcFit fit = FitTangentArcs(Ellipse(1000, 400, 0, kPiExt), tolerance, 1000);
    EXPECT_LE(fit.maxDeviation, tolerance);
    EXPECT_LE(ChainDistanceFromEllipse(fit, 1000, 400), tolerance * 1.001L) << tolerance;
    EXPECT_EQ(fit.arcs, fit.profile.segments.size());
    if (before > 0) {
      EXPECT_LT(fit.arcs, before) << tolerance;
    }
    before = fit.arcs;
    // It ends where the ellipse does, along its tangent.
    const TChainPoint end = WalkChain(fit.profile, fit.start).back();
    EXPECT_NEAR(static_cast<double>(end.point.x), -1000, 1e-6);
    EXPECT_NEAR(static_cast<double>(end.point.y), 0, 1e-6);
    EXPECT_NEAR(static_cast<double>(std::remainder(end.heading, 2 * kPiExt)),
                -static_cast<double>(kPiExt) / 2, 1e-9);
  }
}

TEST(CurveFit, RefusesACusp) {
  // (t^3, t^2) turns back on itself at t = 0.
  const TPlaneCurve cusp{[](TExt t) {
                           return TExtPoint{t * t * t, t * t};
                         },
                         [](TExt t) {
                           return TExtPoint{3 * t * t, 2 * t};
                         },
                         -1,
                         1,
                         {}};
  EXPECT_THAT([&] { FitTangentArcs(cusp, 0.01L, 1000); },
              testing::ThrowsMessage<ECurveFit>(
                  "the curve turns too sharply to be fitted by arcs (a cusp or a kink)"));
}

TEST(CurveFit, RefusesMoreSegmentsThanItsBound) {
  try {
    FitTangentArcs(Ellipse(1000, 100, 0, kPiExt), 0.01L, 6);
    FAIL() << "fitted within 6 segments";
  } catch (const ECurveFit& e) {
    EXPECT_TRUE(e.TooManySegments());
    EXPECT_EQ(e.Message(), "the curve needs more than 6 arcs to keep within the tolerance");
  }
}

// The poll is called before every biarc tried; what it throws stops the fit.
TEST(CurveFit, PollThatThrowsStopsTheFit) {
  int calls = 0;
  const auto poll = [&] {
    if (++calls == 5) throw std::runtime_error("stop");
  };
  EXPECT_THROW(FitTangentArcs(Ellipse(1000, 400, 0, kPiExt), 0.01L, 1000, poll),
               std::runtime_error);
  EXPECT_EQ(calls, 5);
}

}  // namespace
