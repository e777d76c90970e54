// A SPLINE's curve: the rational quadratic that is a circle, against the
// circle; the cubic through fit points, through them and along the tangents
// given. (ezdxf's own curves are compared in dxf_import_test.)
#include "dxf/dxf_spline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TExt = long double;

TEST(Nurbs, RationalQuadraticIsTheCircle) {
  // A half circle of radius 2 in two quarters, each weight of its middle
  // point cos 45°, the middle knot doubled.
  const TExt w = std::sqrt(0.5L);
  const TNurbs half{2,
                    {0, 0, 0, 0.5L, 0.5L, 1, 1, 1},
                    {{2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}},
                    {1, w, 1, w, 1}};
  for (int k = 0; k <= 64; ++k) {
    const TExt t = k / 64.0L;
    const TCurvePoint c = NurbsAt(half, t);
    EXPECT_NEAR(static_cast<double>(std::hypot(c.point.x, c.point.y)), 2, 1e-15) << t;
    // The derivative is the tangent: across the radius, anticlockwise.
    const TExt across = c.point.x * c.derivative.x + c.point.y * c.derivative.y;
    EXPECT_NEAR(static_cast<double>(across), 0, 1e-13) << t;
    EXPECT_GT(c.point.x * c.derivative.y - c.point.y * c.derivative.x, 0) << t;
  }
  EXPECT_NEAR(static_cast<double>(NurbsAt(half, 0.5L).point.y), 2, 1e-15);
  // Beyond the knots: clamped to the ends.
  EXPECT_NEAR(static_cast<double>(NurbsAt(half, 2).point.x), -2, 1e-15);
}

TEST(Nurbs, DerivativeMatchesDifferences) {
  const TNurbs cubic{3, {0, 0, 0, 0, 1, 3, 3, 3, 3}, {{0, 0}, {1, 4}, {5, -2}, {7, 3}, {9, 0}}, {}};
  for (TExt t : {0.1L, 0.9L, 1.0L, 1.7L, 2.95L}) {
    const TExt h = 1e-7L;
    const TCurvePoint c = NurbsAt(cubic, t);
    const TExtPoint a = NurbsAt(cubic, t - h).point, b = NurbsAt(cubic, t + h).point;
    EXPECT_NEAR(static_cast<double>(c.derivative.x), static_cast<double>((b.x - a.x) / (2 * h)),
                1e-6)
        << t;
    EXPECT_NEAR(static_cast<double>(c.derivative.y), static_cast<double>((b.y - a.y) / (2 * h)),
                1e-6)
        << t;
  }
}

struct TFitRow {
  const char* name;
  std::vector<TExtPoint> fit;
  std::optional<TExtPoint> start, end;
};

class FitPoints : public testing::TestWithParam<TFitRow> {};

TEST_P(FitPoints, CubicThroughThemAlongTheTangents) {
  const TFitRow& row = GetParam();
  const TNurbs curve = InterpolateFitPoints(row.fit, row.start, row.end);
  ASSERT_EQ(curve.degree, 3);
  ASSERT_EQ(curve.control.size(), row.fit.size() + 2);
  ASSERT_EQ(curve.knots.size(), curve.control.size() + 4);
  // The k-th fit point at the k-th parameter, which is the knot 3 + k.
  for (std::size_t k = 0; k < row.fit.size(); ++k) {
    const TExtPoint p = NurbsAt(curve, curve.knots[3 + k]).point;
    EXPECT_NEAR(static_cast<double>(p.x), static_cast<double>(row.fit[k].x), 1e-9) << k;
    EXPECT_NEAR(static_cast<double>(p.y), static_cast<double>(row.fit[k].y), 1e-9) << k;
  }
  auto direction = [](TExtPoint d) { return std::atan2(d.y, d.x); };
  if (row.start) {
    EXPECT_NEAR(static_cast<double>(direction(NurbsAt(curve, 0).derivative)),
                static_cast<double>(direction(*row.start)), 1e-12);
  }
  if (row.end) {
    EXPECT_NEAR(static_cast<double>(direction(NurbsAt(curve, 1).derivative)),
                static_cast<double>(direction(*row.end)), 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, FitPoints,
    testing::Values(TFitRow{"TwoPoints", {{0, 0}, {10, 5}}, std::nullopt, std::nullopt},
                    TFitRow{"ThreeWithTangents",
                            {{0, 0}, {50, 40}, {100, 0}},
                            TExtPoint{0, 1},
                            TExtPoint{0, -1}},
                    TFitRow{"UnevenSpacing",
                            {{0, 0}, {1, 2}, {30, 25}, {31, 24}, {80, -10}, {200, 0}},
                            std::nullopt,
                            TExtPoint{1, 1}}),
    [](const testing::TestParamInfo<TFitRow>& info) { return std::string(info.param.name); });

TEST(FitPoints, OnALineStayOnIt) {
  const TNurbs line = InterpolateFitPoints({{0, 0}, {1, 1}, {4, 4}, {10, 10}}, {}, {});
  for (const TExtPoint& p : line.control) EXPECT_NEAR(static_cast<double>(p.x - p.y), 0, 1e-12);
}

TEST(FitPoints, RepeatedOnesAreLeftOut) {
  const TNurbs curve = InterpolateFitPoints({{0, 0}, {0, 0}, {5, 5}, {10, 0}, {10, 0}}, {}, {});
  EXPECT_EQ(curve.control.size(), 5u);
}

}  // namespace
