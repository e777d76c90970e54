#include "arc_math.h"

#include <cmath>

namespace {
constexpr long double kTwoTo63 = 0x1p63L;
}

long double Sin(long double x) {
  if (std::fabs(x) >= kTwoTo63) return 0.0L;
  return sinl(x);
}

long double Cos(long double x) {
  if (std::fabs(x) >= kTwoTo63) return 0.0L;
  return cosl(x);
}

long double ArcSin(long double x) { return atan2l(x, sqrtl(1.0L - x * x)); }

long double ArcCos(long double x) { return atan2l(sqrtl(1.0L - x * x), x); }
