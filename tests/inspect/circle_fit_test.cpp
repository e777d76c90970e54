// The circle fits: exact circles in any frame, three points, the measured
// span, the points refused with their messages.
#include "inspect/circle_fit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/named_rows.h"

namespace {

using testing::ThrowsMessage;

constexpr double kPi = std::numbers::pi;

// count points of the circle (cx, cy, r) from angle `from` to `to` (radians,
// measured from the +x axis).
std::vector<TFitPoint> Arc(double cx, double cy, double r, double from, double to, int count) {
  std::vector<TFitPoint> points;
  for (int i = 0; i < count; ++i) {
    const double t = from + (to - from) * i / (count - 1);
    points.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  return points;
}

struct TExactRow {
  const char* name;
  double cx, cy, r, from, to;
  int count;
};

class ExactCircle : public testing::TestWithParam<TExactRow> {};

TEST_P(ExactCircle, FitsToRounding) {
  const TExactRow& row = GetParam();
  const TCircleFit fit = FitCircle(Arc(row.cx, row.cy, row.r, row.from, row.to, row.count));
  // The points' coordinates are rounded to double: the circle comes back to
  // a few thousand ulps of the frame's size (a flat arc amplifies them most).
  const double scale = std::max({std::fabs(row.cx), std::fabs(row.cy), row.r});
  const double tol = 1e-12 * scale;
  EXPECT_NEAR(fit.circle.radius, row.r, tol);
  EXPECT_NEAR(fit.circle.cx, row.cx, tol);
  EXPECT_NEAR(fit.circle.cy, row.cy, tol);
  EXPECT_LT(fit.rms, 1e-14 * scale);
  EXPECT_LT(fit.maxResidual, 1e-14 * scale);
  EXPECT_NEAR(fit.radians, row.to - row.from, 1e-9);
  EXPECT_LE(fit.iterations, kMaxFitIterations);
}

INSTANTIATE_TEST_SUITE_P(AnyFrame, ExactCircle,
                         testing::Values(TExactRow{"OriginQuarter", 0, 0, 1000, kPi / 4,
                                                   3 * kPi / 4, 9},
                                         TExactRow{"MovedFar", 25000, -18000, 700, 0.3, 1.5, 15},
                                         TExactRow{"TurnedAcrossPi", -40, 12, 1500, 2.8, 3.6, 11},
                                         TExactRow{"HalfCircle", 3, 4, 250, -kPi / 2, kPi / 2, 30},
                                         TExactRow{"OverHalf", 0, 0, 500, 0, 4.5, 40},
                                         TExactRow{"FlatArc", 100, 200, 20000, 1.55, 1.59, 25},
                                         TExactRow{"SmallRadius", 0.5, 0.5, 2, 0, 1, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThreePoints, GiveTheirCircumcircle) {
  // (0,0), (4,0), (0,3): the circumcircle has its centre at the hypotenuse's
  // midpoint (2, 1.5) and radius 2.5.
  const std::vector<TFitPoint> points = {{0, 0}, {4, 0}, {0, 3}};
  const TCircleFit fit = FitCircle(points);
  EXPECT_NEAR(fit.circle.cx, 2, 1e-14);
  EXPECT_NEAR(fit.circle.cy, 1.5, 1e-14);
  EXPECT_NEAR(fit.circle.radius, 2.5, 1e-14);
  for (double d : fit.residuals) EXPECT_NEAR(d, 0, 1e-14);
}

TEST(MeasuredSpan, IsTheArcHoldingThePoints) {
  // 60 degrees of a 1000 mm circle, the points given out of order.
  std::vector<TFitPoint> points = Arc(0, 0, 1000, kPi / 3, 2 * kPi / 3, 7);
  std::swap(points[0], points[5]);
  const TCircleFit fit = FitCircle(points);
  EXPECT_NEAR(fit.radians, kPi / 3, 1e-12);
  EXPECT_NEAR(fit.chord, 1000, 1e-9);
  EXPECT_NEAR(fit.height, 1000 * (1 - std::cos(kPi / 6)), 1e-9);
}

// Points in pieces of one circle (radius 1000 about the origin), and the arc
// that holds them: its central angle and its middle's direction.
struct TSpanRow {
  const char* name;
  std::vector<std::array<double, 2>> pieces;  // from, to (radians), points 0.05 apart
  double radians, middle;
};

class SpanOfPieces : public testing::TestWithParam<TSpanRow> {};

TEST_P(SpanOfPieces, IsTheShortestArcHoldingThem) {
  const TSpanRow& row = GetParam();
  std::vector<TFitPoint> points;
  for (const auto& piece : row.pieces) {
    const int count = 1 + static_cast<int>(std::ceil((piece[1] - piece[0]) / 0.05));
    const std::vector<TFitPoint> arc = Arc(0, 0, 1000, piece[0], piece[1], count);
    points.insert(points.end(), arc.begin(), arc.end());
  }
  const TCircleFit fit = FitCircle(points);
  EXPECT_NEAR(fit.radians, row.radians, 1e-9);
  EXPECT_NEAR(std::remainder(fit.middle - row.middle, 2 * kPi), 0, 1e-9);
}

// The largest gap between the points' directions ends the arc, wherever the
// points' centroid lies: beyond a gap of half a turn or more, or between
// clusters, the gap the centroid faces is not always the largest.
INSTANTIATE_TEST_SUITE_P(
    MeasuredSpan, SpanOfPieces,
    testing::Values(
        TSpanRow{"OneThirdOfATurn", {{0.5, 2.5}}, 2.0, 1.5},
        TSpanRow{"AcrossTheNegativeXAxis", {{2.8, 3.6}}, 0.8, 3.2},
        TSpanRow{"TwoClustersTheCentroidBetween", {{0.2, 0.4}, {1.9, 2.1}}, 1.9, 1.15},
        TSpanRow{"CentroidFacingTheLargestGap",
                 {{1.2, 1.4}, {-1.4, -1.2}, {kPi - 0.02, kPi + 0.02}},
                 2 * kPi - 2.4,
                 kPi},
        TSpanRow{"AlmostAWholeTurn", {{0, 5.8}}, 5.8, 2.9},
        TSpanRow{"OutOfOrderAroundTheTurn", {{3.0, 3.2}, {-1.0, 1.0}, {1.2, 2.5}}, 4.2, 1.1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Residuals, ArePositiveOutsideInThePointsOrder) {
  // Four points of radius 100 and one pushed 1 mm out: the fit's residual of
  // that point is the largest and positive.
  std::vector<TFitPoint> points = Arc(0, 0, 100, 0, kPi / 2, 5);
  points[2] = {101 * std::cos(kPi / 4), 101 * std::sin(kPi / 4)};
  const TCircleFit fit = FitCircle(points);
  ASSERT_EQ(fit.residuals.size(), 5u);
  EXPECT_GT(fit.residuals[2], 0);
  EXPECT_DOUBLE_EQ(fit.maxResidual, std::fabs(fit.residuals[2]));
  double sum = 0;
  for (double d : fit.residuals) sum += d * d;
  EXPECT_DOUBLE_EQ(fit.rms, std::sqrt(sum / 5));
}

TEST(PlacedCircle, OfTheFitsRadiusIsTheFit) {
  const std::vector<TFitPoint> points = Arc(10, -5, 800, 1.0, 2.0, 12);
  const TCircleFit fit = FitCircle(points);
  // Started a long way off, on the right side.
  const TCircleFit placed = PlaceCircle(points, 800, {200, 300, 700});
  EXPECT_NEAR(placed.circle.cx, 10, 1e-8);
  EXPECT_NEAR(placed.circle.cy, -5, 1e-8);
  EXPECT_EQ(placed.circle.radius, 800);
  EXPECT_LT(placed.maxResidual, 1e-9);
  EXPECT_NEAR(fit.circle.radius, 800, 1e-9);
}

struct TRefusedRow {
  const char* name;
  std::vector<TFitPoint> points;
  std::string message;
};

class RefusedPoints : public testing::TestWithParam<TRefusedRow> {};

TEST_P(RefusedPoints, WithWhatAndWhy) {
  const TRefusedRow& row = GetParam();
  EXPECT_THAT([&] { FitCircle(row.points); }, ThrowsMessage<EFitInput>(row.message));
  EXPECT_THAT(
      [&] {
        PlaceCircle(row.points, 100, {0, 0, 100});
      },
      ThrowsMessage<EFitInput>(row.message));
}

const double kNan = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Points, RefusedPoints,
    testing::Values(
        TRefusedRow{"None", {}, "0 points: a circle needs at least 3"},
        TRefusedRow{"One", {{1, 2}}, "1 point: a circle needs at least 3"},
        TRefusedRow{"Two", {{1, 2}, {3, 4}}, "2 points: a circle needs at least 3"},
        TRefusedRow{"ThreeOnALine",
                    {{0, 0}, {1, 1}, {5, 5}},
                    "the 3 points lie on a straight line (or all at one place): no circle fits "
                    "them"},
        TRefusedRow{"NearlyOnALine",
                    {{0, 0}, {500, 1e-4}, {1000, 0}, {700, 0}},
                    "the 4 points lie on a straight line (or all at one place): no circle fits "
                    "them"},
        TRefusedRow{"AllAtOnePlace",
                    {{7, 7}, {7, 7}, {7, 7}},
                    "the 3 points lie on a straight line (or all at one place): no circle fits "
                    "them"},
        TRefusedRow{"TwoPlaces",
                    {{0, 0}, {3, 3}, {0, 0}, {3, 3}},
                    "the 4 points lie on a straight line (or all at one place): no circle fits "
                    "them"},
        TRefusedRow{
            "not_finite_y", {{0, 0}, {1, 1}, {2, kNan}}, "point 3: y is not a finite number"},
        TRefusedRow{
            "infinite_x", {{0, 0}, {HUGE_VAL, 1}, {2, 0}}, "point 2: x is not a finite number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedPoints, BeyondTheBound) {
  std::vector<TFitPoint> points = Arc(0, 0, 1000, 0, 1, kMaxFitPoints + 1);
  EXPECT_THAT([&] { FitCircle(points); },
              ThrowsMessage<EFitInput>("100001 points: at most 100000"));
  points.pop_back();
  EXPECT_NEAR(FitCircle(points).circle.radius, 1000, 1e-9);
}

TEST(NearlyFlat, AboveTheCollinearBoundStillFits) {
  // A 1 m span with 2 mm rise: far from the bound (1 um per m).
  const double r = (500.0 * 500 + 2.0 * 2) / (2 * 2);
  const double half = std::asin(500 / r);
  const TCircleFit fit = FitCircle(Arc(0, -r, r, kPi / 2 - half, kPi / 2 + half, 11));
  EXPECT_NEAR(fit.circle.radius, r, 1e-6 * r);
  EXPECT_NEAR(fit.chord, 1000, 1e-6);
  EXPECT_NEAR(fit.height, 2, 1e-9);
}

}  // namespace
