#include "profile/portable_math.h"

#include <cmath>
#include <limits>

#include "calc/arc_math.h"

namespace {

using TExt = long double;

// ln 2 in two parts: the first its leading 32 bits, so that k * it is exact
// for the exponents k of the range reduction, the second the next 64.
constexpr TExt kLn2High = 0xB.17217F7p-4L;
constexpr TExt kLn2Low = 0xD.1CF79ABC9E3B398p-36L;
constexpr TExt kInvLn2 = 0xB.8AA3B295C17F0BCp-3L;

// 1 / n for the series.
template <int N>
struct TReciprocals {
  long double value[N + 1] = {};
  constexpr TReciprocals() {
    for (int n = 1; n <= N; ++n) value[n] = 1.0L / n;
  }
};
constexpr TReciprocals<40> kInverse;

struct TReciprocalsDouble {
  double value[41] = {};
  constexpr TReciprocalsDouble() {
    for (int n = 1; n <= 40; ++n) value[n] = 1.0 / n;
  }
};
constexpr TReciprocalsDouble kInverseDouble;

struct TFactors {
  double value[18] = {};
  constexpr TFactors() {
    for (int n = 2; n < 18; ++n) value[n] = 1.0 / (n * (n - 1));
  }
};
constexpr TFactors kFactors;

// pi / 2 in three parts of 33, 33 and 53 bits: k times the first two are
// exact for |k| below 2^20.
constexpr double kHalfPi1 = 0x1.921FB544p0;
constexpr double kHalfPi2 = 0x1.0B4611A6p-34;
constexpr double kHalfPi3 = 0x1.3198A2E037073p-69;
constexpr double kTwoOverPi = 0x1.45F306DC9C883p-1;

}  // namespace

TExt PortableExp(TExt x) {
  if (std::isnan(x)) return x;
  if (x > 11356) return std::numeric_limits<TExt>::infinity();
  if (x < -11400) return 0;
  const TExt k = std::floor(x * kInvLn2 + 0.5L);
  const TExt r = (x - k * kLn2High) - k * kLn2Low;  // |r| <= 0.35
  // Taylor's series to the term r^21 / 21!, below 2^-64 of the sum.
  TExt sum = 1;
  for (int n = 21; n >= 1; --n) sum = 1 + sum * r * kInverse.value[n];
  return std::ldexp(sum, static_cast<int>(k));
}

TExt PortableLog(TExt x) {
  if (!(x > 0)) return std::numeric_limits<TExt>::quiet_NaN();
  if (std::isinf(x)) return x;
  int e = 0;
  TExt m = std::frexp(x, &e);          // [0.5, 1)
  if (m < 0x1.6A09E667F3BCC908p-1L) {  // sqrt(1/2)
    m *= 2;
    --e;
  }
  // log m = 2 atanh s, s = (m - 1) / (m + 1), |s| <= 0.172.
  const TExt s = (m - 1) / (m + 1), s2 = s * s;
  TExt sum = 0;
  for (int k = 14; k >= 0; --k) sum = kInverse.value[2 * k + 1] + s2 * sum;
  return 2 * s * sum + e * kLn2High + e * kLn2Low;
}

TExt PortableAtan2(TExt y, TExt x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const TExt ax = std::fabs(x), ay = std::fabs(y);
  if (ax == 0 && ay == 0) return std::signbit(x) ? std::copysign(kPi, y) : std::copysign(0.0L, y);
  const bool steep = ay > ax;
  TExt t = steep ? ax / ay : ay / ax;  // [0, 1]
  // atan t = pi/4 + atan((t - 1) / (t + 1)) above tan(pi/8), then half the
  // angle once: |v| <= 0.2, where the series' terms fall by 25 each.
  TExt base = 0;
  if (t > 0x1.A827999FCEF32422p-2L) {
    base = kPi / 4;
    t = (t - 1) / (t + 1);
  }
  const TExt v = t / (1 + std::sqrt(1 + t * t));
  const TExt v2 = v * v;
  TExt sum = 0;
  for (int k = 15; k >= 0; --k) {
    sum = (k % 2 ? -kInverse.value[2 * k + 1] : kInverse.value[2 * k + 1]) + v2 * sum;
  }
  TExt angle = base + 2 * v * sum;  // [0, pi/4]
  if (steep) angle = kPi / 2 - angle;
  if (std::signbit(x)) angle = kPi - angle;
  return std::copysign(angle, y);
}

TExt PortableCbrt(TExt x) {
  if (x == 0 || !std::isfinite(x)) return x;
  const TExt a = std::fabs(x);
  TExt r = PortableExp(PortableLog(a) / 3);
  // One Newton step on r^3 = a takes the last bits.
  r -= (r * r * r - a) / (3 * r * r);
  return std::copysign(r, x);
}

TSinCos PortableSinCos(double x) {
  if (!(std::fabs(x) <= 1e6)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan};
  }
  const double k = std::nearbyint(x * kTwoOverPi);
  const double r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;  // |r| <= pi/4 + a little
  const double r2 = r * r;
  // Taylor's series to r^17 / 17! and r^16 / 16!, the next terms below
  // 2^-58 of the value; kFactors[n] = 1 / (n (n - 1)).
  double sin = 1, cos = 1;
  for (int n = 17; n >= 3; n -= 2) sin = 1 - sin * r2 * kFactors.value[n];
  for (int n = 16; n >= 2; n -= 2) cos = 1 - cos * r2 * kFactors.value[n];
  const double s = sin * r, c = cos;
  const long quarter = static_cast<long>(k) & 3;
  switch (quarter) {
    case 0:
      return {s, c};
    case 1:
      return {c, -s};
    case 2:
      return {-s, -c};
    default:
      return {-c, s};
  }
}

double PortableExp(double x) {
  if (std::isnan(x)) return x;
  if (x > 709) return std::numeric_limits<double>::infinity();
  if (x < -745) return 0;
  const double k = std::nearbyint(x * static_cast<double>(kInvLn2));
  const double r = (x - k * static_cast<double>(kLn2High)) - k * static_cast<double>(kLn2Low);
  // Taylor's series to r^15 / 15!, below 2^-55 of the sum.
  double sum = 1;
  for (int n = 15; n >= 1; --n) sum = 1 + sum * r * kInverseDouble.value[n];
  return std::ldexp(sum, static_cast<int>(k));
}

double PortableAtan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const double ax = std::fabs(x), ay = std::fabs(y);
  constexpr double kPiDouble = 0x1.921FB54442D18p1;
  if (ax == 0 && ay == 0) {
    return std::signbit(x) ? std::copysign(kPiDouble, y) : std::copysign(0.0, y);
  }
  const bool steep = ay > ax;
  double t = steep ? ax / ay : ay / ax;
  double base = 0;
  if (t > 0x1.A827999FCEF32p-2) {
    base = kPiDouble / 4;
    t = (t - 1) / (t + 1);
  }
  const double v = t / (1 + std::sqrt(1 + t * t)), v2 = v * v;
  // The series to v^23 / 23, below 2^-55 of the sum for |v| <= 0.2.
  double sum = 0;
  for (int k = 11; k >= 0; --k) {
    sum = (k % 2 ? -kInverseDouble.value[2 * k + 1] : kInverseDouble.value[2 * k + 1]) + v2 * sum;
  }
  double angle = base + 2 * v * sum;
  if (steep) angle = kPiDouble / 2 - angle;
  if (std::signbit(x)) angle = kPiDouble - angle;
  return std::copysign(angle, y);
}
