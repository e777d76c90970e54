// The project's own sine and cosine, against quadruple precision: rounded to
// nearest as the exact values would be, on seeded arguments of every range the
// reduction handles; on Linux also against glibc's sinl and cosl, which they
// replace there too.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "calc/fpu.h"
#include "calc/trig.h"
#include "tests/support/named_rows.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
using TQuad = __float128;
#pragma GCC diagnostic pop

std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t x = (state += 0x9e3779b97f4a7c15ULL);
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// A uniform extended value in [0, 1) with all 64 bits random.
long double Unit(std::uint64_t& state) {
  return std::ldexp(static_cast<long double>(SplitMix(state)), -64);
}

struct TRange {
  const char* name;
  long double low;
  long double high;
  bool logarithmic;  // uniform in the exponent rather than in the value
};

long double Draw(const TRange& r, std::uint64_t& state) {
  if (!r.logarithmic) return r.low + (r.high - r.low) * Unit(state);
  const long double e = std::log2(r.low) + (std::log2(r.high) - std::log2(r.low)) * Unit(state);
  return std::exp2(e);
}

// Whether q lies within 2^-13 ulp of the midpoint between two extended values:
// there the own functions' error (below 2^-14 ulp) may round either way.
bool NearTie(TQuad q) {
  const long double rounded = static_cast<long double>(q);
  const long double other =
      std::nextafter(rounded, q > static_cast<TQuad>(rounded) ? INFINITY : -INFINITY);
  const TQuad mid = (static_cast<TQuad>(rounded) + static_cast<TQuad>(other)) / 2;
  const TQuad distance = q > mid ? q - mid : mid - q;
  const TQuad ulp = std::fabs(other - rounded);
  return distance < ulp * static_cast<TQuad>(0x1p-13L);
}

class ExtendedTrigRounding : public testing::TestWithParam<TRange> {
 protected:
  void SetUp() override { ResetFpu(); }
};

TEST_P(ExtendedTrigRounding, IsTheExactValueRoundedToNearest) {
  std::uint64_t state = 0x7219ULL ^ std::hash<std::string>{}(GetParam().name);
  for (int i = 0; i < 200000; ++i) {
    const long double x = Draw(GetParam(), state);
    const TQuad qs = sinq(static_cast<TQuad>(x)), qc = cosq(static_cast<TQuad>(x));
    if (!NearTie(qs)) {
      ASSERT_EQ(ExtendedSin(x), static_cast<long double>(qs)) << "sin of " << std::hexfloat << x;
    }
    if (!NearTie(qc)) {
      ASSERT_EQ(ExtendedCos(x), static_cast<long double>(qc)) << "cos of " << std::hexfloat << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, ExtendedTrigRounding,
                         testing::Values(TRange{"HalfAngles", 0, 3.15L, false},
                                         TRange{"QuarterCircle", 0, 0.79L, false},
                                         TRange{"Negative", -3.15L, 0, false},
                                         TRange{"Tiny", 0x1p-40L, 0.5L, true},
                                         TRange{"UpTo2To62", 0.5L, 0x1p62L, true}),
                         TRowName());

TEST(ExtendedTrig, EdgeArguments) {
  ResetFpu();
  EXPECT_EQ(ExtendedSin(0.0L), 0.0L);
  EXPECT_TRUE(std::signbit(ExtendedSin(-0.0L)));
  EXPECT_EQ(ExtendedCos(-0.0L), 1.0L);
  EXPECT_EQ(ExtendedSin(0x1p-16445L), 0x1p-16445L);  // the smallest denormal
  ClearFpFaults();
  EXPECT_TRUE(std::isnan(ExtendedSin(INFINITY)));
  EXPECT_TRUE(std::isnan(ExtendedCos(-0x1p63L)));
  EXPECT_TRUE(std::isnan(ExtendedSin(NAN)));
  EXPECT_NO_THROW(RaiseFpFaults());  // none of the faults the solver checks
}

#if !defined(_WIN32)
// Extended ulps between two values of the same sign and binade or neighbours.
std::int64_t UlpsApart(long double a, long double b) {
  std::int64_t n = 0;
  while (a != b && n < 1000000) {
    a = std::nextafter(a, b);
    ++n;
  }
  return n;
}

// glibc's sinl and cosl are faithful, not correctly rounded: the two agree
// except where glibc's result is not the rounded exact value.
TEST(ExtendedTrig, AgreesWithGlibcWhereItRoundsCorrectly) {
  ResetFpu();
  std::uint64_t state = 0x61bcULL;
  constexpr int kAngles = 1000000;
  int differ[2] = {}, nearTies = 0;
  std::int64_t widest = 0;
  for (int i = 0; i < kAngles; ++i) {
    // A half angle of the scans: a scanned angle up to 6.29, halved.
    const double hd = 0.00001 + 6.29 * static_cast<double>(Unit(state));
    const long double x = hd / 2.0L;
    for (const int cosine : {0, 1}) {
      const long double own = cosine ? ExtendedCos(x) : ExtendedSin(x);
      const long double glibc = cosine ? cosl(x) : sinl(x);
      if (own == glibc) continue;
      ++differ[cosine];
      const TQuad exact = cosine ? cosq(static_cast<TQuad>(x)) : sinq(static_cast<TQuad>(x));
      if (NearTie(exact)) {
        ++nearTies;
        continue;
      }
      ASSERT_EQ(own, static_cast<long double>(exact)) << std::hexfloat << x;
      widest = std::max(widest, UlpsApart(own, glibc));
    }
  }
  EXPECT_LE(widest, 2);
  std::printf(
      "glibc differs on %d sines and %d cosines of %d half angles, by at most %lld ulp "
      "(%d of them within 2^-13 ulp of a tie)\n",
      differ[0], differ[1], kAngles, static_cast<long long>(widest), nearTies);
}
#endif

}  // namespace
