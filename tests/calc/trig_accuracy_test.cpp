// The fast scan's error bound assumes Sin and Cos are accurate to well below
// 2^-60 absolute over the half angles the scans use (up to 3.145). Checked
// against quadruple precision on scanned angles and around the places where
// extended sines are hardest: near pi and near zero.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <cstdint>

#include "calc/angle_scan_detail.h"
#include "calc/arc_math.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
using TQuad = __float128;
#pragma GCC diagnostic pop

long double SinError(long double x) {
  return std::fabs(Sin(x) - static_cast<long double>(sinq(static_cast<TQuad>(x))));
}
long double CosError(long double x) {
  return std::fabs(Cos(x) - static_cast<long double>(cosq(static_cast<TQuad>(x))));
}

constexpr long double kAllowed = 0x1p-62L;

TEST(TrigAccuracy, ScannedHalfAnglesChord) {
  long double worst = 0;
  const std::int64_t n = ScanAngleCount(TScanKind::Chord);
  for (std::int64_t i = 0; i < n; i += 97) {
    const long double x = ScanAngle(TScanKind::Chord, i) / 2.0L;
    worst = std::max(worst, SinError(x));
  }
  EXPECT_LE(worst, kAllowed);
}

TEST(TrigAccuracy, ScannedHalfAnglesHeight) {
  long double worst = 0;
  const std::int64_t n = ScanAngleCount(TScanKind::Height);
  for (std::int64_t i = 0; i < n; i += 7) {
    const long double x = ScanAngle(TScanKind::Height, i) / 2.0L;
    worst = std::max(worst, CosError(x));
  }
  EXPECT_LE(worst, kAllowed);
}

TEST(TrigAccuracy, NearPiAndNearZero) {
  long double worst = 0;
  for (int k = 1; k <= 20000; ++k) {
    const long double d = std::ldexp(1.0L, -(k % 60) - 3) * (1 + k / 20000.0L);
    for (const long double x : {kPi - d, kPi + d, kPi / 2 - d, kPi / 2 + d, d}) {
      if (x > 3.15L) continue;
      worst = std::max({worst, SinError(x), CosError(x)});
    }
  }
  EXPECT_LE(worst, kAllowed);
}

}  // namespace
