// The scanned angles and the stop rules of the scan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "calc/angle_scan_detail.h"
#include "calc/arc_math.h"
#include "tests/support/named_rows.h"

namespace {

// The plain scan's own way of stepping: add in extended, store as a double.
std::vector<double> SteppedAngles(long double step) {
  std::vector<double> angles;
  double hd = 0.00001;
  while (hd < 6.29L) {
    angles.push_back(hd);
    hd = static_cast<double>(hd + step);
  }
  angles.push_back(hd);  // the first one past the bound
  return angles;
}

struct TSequenceRow {
  const char* name;
  TScanKind kind;
  long double step;
  std::int64_t count;
};

class ScanAngles : public testing::TestWithParam<TSequenceRow> {};

TEST_P(ScanAngles, DirectFormMatchesEveryStoredStep) {
  const TSequenceRow& row = GetParam();
  const std::vector<double> stepped = SteppedAngles(row.step);
  ASSERT_EQ(ScanAngleCount(row.kind), row.count);
  ASSERT_EQ(static_cast<std::int64_t>(stepped.size()), row.count + 1);
  std::int64_t differing = 0, first = -1;
  for (std::int64_t i = 0; i <= row.count; ++i) {
    if (ScanAngle(row.kind, i) != stepped[static_cast<std::size_t>(i)]) {
      if (first < 0) first = i;
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "first differing index " << first;
  EXPECT_EQ(ScanAngle(row.kind, 0), 0.00001);
  EXPECT_GE(ScanAngle(row.kind, row.count), 6.29L);
  EXPECT_LT(ScanAngle(row.kind, row.count - 1), 6.29L);
  EXPECT_THROW(ScanAngle(row.kind, row.count + 1), std::out_of_range);
  EXPECT_THROW(ScanAngle(row.kind, -1), std::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(
    Scan, ScanAngles,
    testing::Values(TSequenceRow{"Chord", TScanKind::Chord, 0.000001L, 6289990},
                    TSequenceRow{"Height", TScanKind::Height, 0.00001L, 629000}),
    [](const auto& info) { return info.param.name; });

// The stop rules on scripted residuals: with hc = 0.5 and chord 0 the chord
// residual is exactly the trigonometric term handed in, so each row lists the
// signed residuals of the first scanned angles. The chord tolerance is
// 0.0000001.
constexpr long double kTol = 0.0000001L;
constexpr long double kAbove = 3e-7L;
constexpr long double kBelow = 5e-8L;

struct TRuleRow {
  const char* name;
  std::vector<long double> residuals;
  std::int64_t stopIndex;
  std::int64_t evaluated;
};

class StopRules : public testing::TestWithParam<TRuleRow> {};

TEST_P(StopRules, StopAtTheExpectedAngle) {
  const TRuleRow& row = GetParam();
  ASSERT_EQ(ChordResidualWith(row.residuals[0], 0.5, 0, 0.00001), row.residuals[0]);
  const TScanOutcome outcome = PlainScanWithTrig(TScanKind::Chord, 0.5, 0, row.residuals);
  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.index, row.stopIndex);
  EXPECT_EQ(outcome.hd, ScanAngle(TScanKind::Chord, row.stopIndex));
  EXPECT_EQ(outcome.evaluated, row.evaluated);
}

INSTANTIATE_TEST_SUITE_P(
    Scan, StopRules,
    testing::Values(
        TRuleRow{"ZeroAtTheStart", {0.0L}, 0, 1}, TRuleRow{"ZeroLater", {kAbove, 0.0L}, 1, 2},
        TRuleRow{"NegativeZero", {-kAbove, -0.0L}, 1, 2},
        // The trivial root at zero: below the tolerance from the start, not taken
        // until the residual has been at or above it.
        TRuleRow{"BelowAtTheStartIsNotTaken", {kBelow, kBelow, kAbove, kBelow}, 3, 4},
        TRuleRow{"BelowAfterAboveIsTaken", {kAbove, kAbove, kBelow}, 2, 3},
        TRuleRow{"EqualToTheToleranceCountsAsAbove", {kBelow, kTol, kBelow}, 2, 3},
        TRuleRow{"EqualToTheToleranceDoesNotPass", {kAbove, kTol, kTol, kBelow}, 3, 4},
        TRuleRow{"JustBelowTheTolerancePasses", {kAbove, std::nextafter(kTol, 0.0L)}, 1, 2},
        // A stepped-over root: the sign changes between two residuals that are
        // both at or above the tolerance.
        TRuleRow{"SignChangeTakesTheLaterWhenSmaller", {kAbove, 4e-7L, -2e-7L}, 2, 3},
        TRuleRow{"SignChangeTakesTheEarlierWhenSmaller", {kAbove, 2e-7L, -4e-7L}, 1, 3},
        TRuleRow{"SignChangeWithEqualResidualsTakesTheEarlier", {kAbove, -kAbove}, 0, 2},
        TRuleRow{"SignChangeUpward", {-kAbove, -4e-7L, 2e-7L}, 2, 3},
        // A root met while still below the tolerance from the start.
        TRuleRow{"SignChangeBeforeAnythingWasAbove", {kBelow, 4e-8L, -6e-8L}, 1, 3},
        TRuleRow{"SignChangeAtTheSecondAngle", {kBelow, -kBelow}, 0, 2}),
    [](const auto& info) { return info.param.name; });

TEST(StopRules, NoAngleBelowTheBound) {
  // Height scan, hc 1 and height 0: the residual is 1 minus the cosine term.
  std::vector<long double> trig(static_cast<std::size_t>(ScanAngleCount(TScanKind::Height)), 0.5L);
  const TScanOutcome outcome = PlainScanWithTrig(TScanKind::Height, 1, 0, trig);
  EXPECT_FALSE(outcome.found);
  EXPECT_EQ(outcome.index, 629000);
  EXPECT_EQ(outcome.evaluated, 629000);
  EXPECT_EQ(outcome.hd, ScanAngle(TScanKind::Height, 629000));
}

TEST(StopRules, TrigTableTooShortThrows) {
  const std::vector<long double> trig = {kAbove, kAbove};
  EXPECT_THROW(PlainScanWithTrig(TScanKind::Chord, 0.5, 0, trig), std::out_of_range);
}

TEST(Residuals, ComputedTermsMatchTheTrigForms) {
  for (const double hd : {0.00001, 0.5, 1.5733659999607492, 3.14, 6.2899}) {
    EXPECT_EQ(ChordResidual(1000, 900, hd), ChordResidualWith(Sin(hd / 2.0L), 1000, 900, hd));
    EXPECT_EQ(HeightResidual(1000, 200, hd), HeightResidualWith(Cos(hd / 2.0L), 1000, 200, hd));
  }
  // The grouping: (xc * hd) / (2 * hc) and (1 - (gg * hd) / hc) - cos.
  const double hd = 0.3;
  EXPECT_EQ(ChordResidual(3, 7, hd), Sin(hd / 2.0L) - (7.0L * hd) / (2.0L * 3));
  EXPECT_EQ(HeightResidual(3, 7, hd), (1.0L - (7.0L * hd) / 3) - Cos(hd / 2.0L));
}

}  // namespace
