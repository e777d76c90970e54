/*
 * Guards the extended sine and cosine against huge arguments, and derives both inverse functions
 * from atan2l and one square root.
 */
#include "calc/arc_math.h"

#include <cmath>

#include "calc/trig.h"

namespace {
constexpr long double kTwoTo63 = 0x1p63L;
}

long double Sin(long double x) {
  if (std::fabs(x) >= kTwoTo63) return 0.0L;
  return ExtendedSin(x);
}

long double Cos(long double x) {
  if (std::fabs(x) >= kTwoTo63) return 0.0L;
  return ExtendedCos(x);
}

long double ArcSin(long double x) {
  return atan2l(x, sqrtl(1.0L - x * x));
}

long double ArcCos(long double x) {
  return atan2l(sqrtl(1.0L - x * x), x);
}
