// The elliptical arch: the chain meets the ellipse's springings and crown,
// keeps within the tolerance, and uses no more arcs than it must.
#include "profile/ellipse_arch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "profile/chain.h"
#include "tests/support/named_rows.h"

namespace {

using ::testing::ThrowsMessage;
using TExt = long double;

constexpr TExt kPiExt = std::numbers::pi_v<TExt>;

struct TArchRow {
  const char* name;
  TExt span, rise, tolerance;
  std::size_t arcs;
};

class EllipseArch : public ::testing::TestWithParam<TArchRow> {};

TEST_P(EllipseArch, MeetsEndsAndCrownWithinTolerance) {
  const TArchRow& row = GetParam();
  const TEllipseArch arch = FitEllipseArch(row.span, row.rise, row.tolerance);
  const std::vector<TSegment>& arcs = arch.profile.segments;
  ASSERT_EQ(arcs.size(), row.arcs);
  // Symmetric, all bending one way, half a turn in all.
  TExt turn = 0;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    EXPECT_EQ(arcs[i].kind, TSegmentKind::Arc);
    EXPECT_GT(arcs[i].radius, 0);
    EXPECT_EQ(arcs[i].radius, arcs[arcs.size() - 1 - i].radius);
    EXPECT_EQ(arcs[i].radians, arcs[arcs.size() - 1 - i].radians);
    turn += arcs[i].radians;
  }
  EXPECT_NEAR(static_cast<double>(turn), static_cast<double>(kPiExt), 1e-15);
  // From the left springing, rising: the right springing, falling; the crown
  // level at the middle of the crown's arc.
  const TExt a = row.span / 2;
  const TChainPoint start{{-a, 0}, kPiExt / 2};
  const std::vector<TChainPoint> joints = WalkChain(arch.profile, start);
  EXPECT_NEAR(static_cast<double>(joints.back().point.x), static_cast<double>(a), 1e-9);
  EXPECT_NEAR(static_cast<double>(joints.back().point.y), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(joints.back().heading), -static_cast<double>(kPiExt) / 2, 1e-15);
  const std::size_t crown = arcs.size() / 2;
  const TChainPoint top = PointAlong(arcs[crown], joints[crown], SegmentLength(arcs[crown]) / 2);
  EXPECT_NEAR(static_cast<double>(top.point.x), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(top.point.y), static_cast<double>(row.rise), 1e-9);
  EXPECT_NEAR(static_cast<double>(top.heading), 0, 1e-15);
  // Within the tolerance, and the deviation reported is the one measured
  // with twice as many samples.
  EXPECT_LE(arch.maxDeviation, row.tolerance);
  EXPECT_NEAR(static_cast<double>(EllipseDeviation(arch.profile, row.span, row.rise, 8000)),
              static_cast<double>(arch.maxDeviation), 1e-6);
  // Its chord frame is the span and rise.
  const TChordFrame frame = ChordFrame(arch.profile);
  EXPECT_NEAR(static_cast<double>(frame.chord), static_cast<double>(row.span), 1e-9);
  EXPECT_NEAR(static_cast<double>(frame.Depth()), static_cast<double>(row.rise), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Arches, EllipseArch,
    ::testing::Values(TArchRow{"Flat2000x600", 2000, 600, 0.5L, 9},
                      TArchRow{"Flat2000x600Fine", 2000, 600, 0.1L, 13},
                      TArchRow{"HalfCircleIsOneArc", 2000, 1000, 0.5L, 1},
                      TArchRow{"NearlyACircleTakesThree", 2000, 999.8L, 0.5L, 3},
                      TArchRow{"Coarse", 2000, 600, 10, 3}, TArchRow{"Tall", 1000, 1500, 0.5L, 11}),
    TRowName());

TEST(EllipseArchFewest, OneArcFewerIsOutsideTheTolerance) {
  // The seven-arc chain the fit finds for 1 mm is not within 0.5 mm.
  const TEllipseArch seven = FitEllipseArch(2000, 600, 1);
  ASSERT_EQ(seven.profile.segments.size(), 7u);
  EXPECT_GT(seven.maxDeviation, 0.5L);
}

struct TInputRow {
  const char* name;
  TExt span, rise, tolerance;
  const char* message;
};

class EllipseInput : public ::testing::TestWithParam<TInputRow> {};

TEST_P(EllipseInput, IsRefused) {
  const TInputRow& row = GetParam();
  EXPECT_THAT([&] { FitEllipseArch(row.span, row.rise, row.tolerance); },
              ThrowsMessage<EEllipseInput>(row.message));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, EllipseInput,
    ::testing::Values(
        TInputRow{"ZeroSpan", 0, 600, 0.5L, "the ellipse's span is not above 0"},
        TInputRow{"NegativeRise", 2000, -1, 0.5L, "the ellipse's rise is not above 0"},
        TInputRow{"InfiniteSpan", HUGE_VALL, 600, 0.5L, "the ellipse's span is not above 0"},
        TInputRow{"ToleranceTooFine", 2000, 600, 0.001L,
                  "the ellipse's tolerance is less than 0.01 mm"}),
    TRowName());

}  // namespace
