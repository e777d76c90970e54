// The portable elementary functions against the C library's (accurate on
// the build machine), in ulps, over their ranges and at their edges.
#include "profile/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "calc/fpu.h"
#include "tests/support/named_rows.h"

namespace {

// The distance of x from the reference in units of the reference's last place.
template <class T>
double Ulps(T x, T reference) {
  if (x == reference) return 0;
  const T ulp = std::nextafter(std::fabs(reference), std::numeric_limits<T>::infinity()) -
                std::fabs(reference);
  return static_cast<double>(std::fabs(x - reference) / ulp);
}

struct TArgumentRow {
  const char* name;
  long double x;
  long double y;  // atan2's first argument
};

class PortableFunctions : public testing::TestWithParam<TArgumentRow> {
 protected:
  void SetUp() override { ResetFpu(); }
};

TEST_P(PortableFunctions, AgreeWithTheLibraryToAFewUlps) {
  const TArgumentRow& row = GetParam();
  const long double x = row.x;
  if (x > 0) {
    EXPECT_LE(Ulps(PortableLog(x), std::log(x)), 4) << "log";
    EXPECT_LE(Ulps(PortableCbrt(x), std::cbrt(x)), 2) << "cbrt";
    EXPECT_LE(Ulps(PortableCbrt(-x), std::cbrt(-x)), 2) << "cbrt of -x";
  }
  if (std::fabs(x) < 11000) {
    EXPECT_LE(Ulps(PortableExp(x), std::exp(x)), 4) << "expl";
    EXPECT_LE(Ulps(PortableExp(-x), std::exp(-x)), 4) << "expl of -x";
  }
  if (std::fabs(x) < 700) {
    const double d = static_cast<double>(x);
    EXPECT_LE(Ulps(PortableExp(d), std::exp(d)), 2) << "exp";
  }
  for (long double sx : {1.0L, -1.0L}) {
    for (long double sy : {1.0L, -1.0L}) {
      const long double ax = sx * x, ay = sy * row.y;
      EXPECT_LE(Ulps(PortableAtan2(ay, ax), std::atan2(ay, ax)), 4) << ay << ", " << ax;
      const double dx = static_cast<double>(ax), dy = static_cast<double>(ay);
      EXPECT_LE(Ulps(PortableAtan2(dy, dx), std::atan2(dy, dx)), 2) << dy << ", " << dx;
    }
  }
  if (std::fabs(x) <= 1e6) {
    const double d = static_cast<double>(x);
    const TSinCos sc = PortableSinCos(d);
    // Measured against the size of the value, as near a zero of either a
    // few ulps of the argument's reduction are all there is.
    EXPECT_NEAR(sc.sin, std::sin(d), 4e-16 * std::max(1.0, std::fabs(d) / 1e3)) << "sin";
    EXPECT_NEAR(sc.cos, std::cos(d), 4e-16 * std::max(1.0, std::fabs(d) / 1e3)) << "cos";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, PortableFunctions,
    testing::Values(TArgumentRow{"Tiny", 1e-30L, 3e-31L}, TArgumentRow{"Small", 0.001L, 0.4L},
                    TArgumentRow{"NearOne", 1.0000001L, 1.0L},
                    TArgumentRow{"BelowOne", 0.70710678L, 0.41421356L},
                    TArgumentRow{"Half", 0.5L, 0.5L},
                    TArgumentRow{"Ln2", 0.6931471805599453L, 2.0L},
                    TArgumentRow{"QuarterTurn", 1.5707963267948966L, 7.0L},
                    TArgumentRow{"Three", 3.0L, 1e-20L}, TArgumentRow{"Thirty", 30.0L, 29.999L},
                    TArgumentRow{"Hundreds", 617.25L, 1e5L}, TArgumentRow{"Large", 9876.5L, 1.0L},
                    TArgumentRow{"Huge", 1e300L, 1e-300L}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PortableFunctions, Edges) {
  ResetFpu();
  const long double inf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(PortableExp(0.0L), 1);
  EXPECT_EQ(PortableExp(12000.0L), inf);
  EXPECT_EQ(PortableExp(-12000.0L), 0);
  EXPECT_EQ(PortableLog(1.0L), 0);
  EXPECT_TRUE(std::isnan(PortableLog(0.0L)));
  EXPECT_TRUE(std::isnan(PortableLog(-1.0L)));
  EXPECT_EQ(PortableLog(inf), inf);
  EXPECT_EQ(PortableCbrt(0.0L), 0);
  EXPECT_EQ(PortableCbrt(27.0L), 3);
  // atan2 at the origin and on the axes, as the C library gives them.
  for (long double y : {0.0L, -0.0L, 1.0L, -1.0L}) {
    for (long double x : {0.0L, -0.0L, 2.0L, -2.0L}) {
      if (y != 0 && x != 0) continue;
      const long double got = PortableAtan2(y, x), want = std::atan2(y, x);
      EXPECT_EQ(got, want) << y << ", " << x;
      EXPECT_EQ(std::signbit(got), std::signbit(want)) << y << ", " << x;
    }
  }
  EXPECT_TRUE(std::isnan(PortableSinCos(2e6).sin));
}

}  // namespace
