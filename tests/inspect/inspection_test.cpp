// The inspection: the deviation from the design, the checks and the verdict,
// the measured heights turned into points.
#include "inspect/inspection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/named_rows.h"

namespace {

using testing::ThrowsMessage;
using N = TToleranceName;

// The convex face of a pane of radius 1000 over 60 degrees, as the sheet
// gives it, and points of it at heights above its chord.
TDesignFace Design1000() {
  // Radius 1000 over π/3: the chord is 2·1000·sin 30° = 1000, the height 1000·(1 − cos 30°) ≈
  // 133.975, and with no legs both lengths are 1000·π/3 ≈ 1047.198.
  const double r = 1000, a = std::numbers::pi / 3;
  return {r, a, 1000, r * (1 - std::cos(a / 2)), r * a, r * a, {}};
}

// Points of a circle of radius r whose arc's top is at height h above the
// x axis, at the given x.
std::vector<TFitPoint> OnCircle(double r, double top, const std::vector<double>& xs) {
  std::vector<TFitPoint> points;
  // The centre sits at (0, top − r), so x = 0 lands on the top; for r 1000, top 133.975 and x 500,
  // y = 133.975 − 1000 + 866.025 ≈ 0, the chord's end.
  for (double x : xs) points.push_back({x, top - r + std::sqrt(r * r - x * x)});
  return points;
}

TTolerances Tolerances(std::optional<double> shape, std::optional<double> radius,
                       std::optional<double> chord, std::optional<double> height,
                       std::optional<double> girth) {
  // The five tolerances go in the order shape, radius, chord, height, girth; the second member
  // keeps its default.
  return {{shape, radius, chord, height, girth}, {}};
}

TEST(Deviation, OfTheDesignItselfIsNone) {
  const TDesignFace design = Design1000();
  // The points lie on the design itself, so the deviation is zero, the fit returns radius 1000,
  // and the checks follow the tolerances' order, shape before radius.
  TInspectionInput input{design,
                         OnCircle(1000, design.height, {-500, -250, 0, 250, 500}),
                         {},
                         Tolerances(1, 1, {}, {}, {})};
  const TInspection result = Inspect(input);
  ASSERT_TRUE(result.deviation);
  EXPECT_LT(std::fabs(result.deviation->max), 1e-9);
  EXPECT_NEAR(result.fit->circle.radius, 1000, 1e-9);
  ASSERT_EQ(result.checks.size(), 2u);
  EXPECT_EQ(result.checks[0].name, N::Shape);
  EXPECT_EQ(result.checks[1].name, N::Radius);
  EXPECT_TRUE(result.Passed());
}

TEST(Deviation, OfOnePointPushedOutIsPositiveAndTheLargest) {
  const TDesignFace design = Design1000();
  std::vector<TFitPoint> points =
      OnCircle(1000, design.height, {-500, -375, -250, -125, 0, 125, 250, 375, 500});
  points[6].y += 4;  // 4 mm out on the convex side
  const TInspection result = Inspect({design, points, {}, Tolerances(3, {}, {}, {}, {})});
  // After the design is placed on all nine points, the 4 mm push shows as more than 3 and less
  // than 4, and every other point stays within 1 mm.
  EXPECT_EQ(result.deviation->maxIndex, 6u);
  EXPECT_GT(result.deviation->max, 3);
  EXPECT_LT(result.deviation->max, 4);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i != 6) {
      EXPECT_LT(std::fabs(result.deviation->d[i]), 1) << i;
    }
  }
  ASSERT_EQ(result.checks.size(), 1u);
  // The shape check's value is the largest deviation itself, so one point beyond 3 fails the whole
  // pane.
  EXPECT_EQ(result.checks[0].value, result.deviation->max);
  EXPECT_EQ(result.checks[0].tolerance, 3);
  EXPECT_FALSE(result.checks[0].pass);
  EXPECT_FALSE(result.Passed());
}

TEST(Deviation, DoesNotDependOnWhereTheDesignSits) {
  // The same pane measured a few mm off and tilted: the design is placed on
  // the points, so only the shape counts.
  const TDesignFace design = Design1000();
  const std::vector<TFitPoint> points =
      OnCircle(1010, design.height, {-500, -300, -100, 100, 300, 500});
  std::vector<TFitPoint> moved;
  // A rotation by 0.02 rad followed by a shift of (3, −7) mm.
  const double c = std::cos(0.02), s = std::sin(0.02);
  for (const TFitPoint& p : points) moved.push_back({c * p.x - s * p.y + 3, s * p.x + c * p.y - 7});
  // With no tolerances there are no checks, but the deviation and the fit are still computed.
  const TInspection a = Inspect({design, points, {}, {}});
  const TInspection b = Inspect({design, moved, {}, {}});
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(a.deviation->d[i], b.deviation->d[i], 1e-9) << i;
  }
  // The fit finds the points' own radius of 1010, which differs from the design's 1000, yet no
  // radius check runs because no radius tolerance is given.
  EXPECT_NEAR(a.fit->circle.radius, 1010, 1e-9);
  EXPECT_TRUE(a.checks.empty());
}

struct TTapeRow {
  const char* name;
  TTapeFigures tape;
  TTolerances tolerances;
  std::vector<std::pair<N, bool>> checks;
  TVerdict verdict;
};

class TapeChecks : public testing::TestWithParam<TTapeRow> {};

TEST_P(TapeChecks, MeasuredLessDesignWithinTheTolerance) {
  const TTapeRow& row = GetParam();
  const TDesignFace design = Design1000();
  const TInspection result = Inspect({design, {}, row.tape, row.tolerances});
  // With no points nothing is fitted, and only the tape's figures are checked.
  EXPECT_FALSE(result.fit);
  ASSERT_EQ(result.checks.size(), row.checks.size());
  for (std::size_t i = 0; i < row.checks.size(); ++i) {
    const TCheck& check = result.checks[i];
    EXPECT_EQ(check.name, row.checks[i].first) << i;
    EXPECT_EQ(check.pass, row.checks[i].second) << i;
    EXPECT_DOUBLE_EQ(check.value, check.measured - check.design);
  }
  // A shape tolerance with no points leaves the verdict Incomplete even when every tape check
  // passes; 1003 against 1000 is exactly 3 and passes, 996.9 is 3.1 short and fails, and 1051 is
  // 3.8 over the girth 1047.198.
  EXPECT_EQ(result.verdict, row.verdict);
}

// Design: chord 1000, height 133.975, girth 1047.198. With a shape tolerance
// and no points the shape was not measured: no pass.
INSTANTIATE_TEST_SUITE_P(
    Figures, TapeChecks,
    testing::Values(TTapeRow{"AllWithinShapeNotMeasured",
                             {1002, 132, 1049},
                             Tolerances(3, 3, 3, 3, 3),
                             {{N::Chord, true}, {N::Height, true}, {N::Girth, true}},
                             TVerdict::Incomplete},
                    TTapeRow{"AllWithinNoShapeTolerance",
                             {1002, 132, 1049},
                             Tolerances({}, 3, 3, 3, 3),
                             {{N::Chord, true}, {N::Height, true}, {N::Girth, true}},
                             TVerdict::Pass},
                    TTapeRow{"chord_short",
                             {996.9, {}, {}},
                             Tolerances(3, 3, 3, 3, 3),
                             {{N::Chord, false}},
                             TVerdict::Fail},
                    TTapeRow{"OnTheTolerancePasses",
                             {1003, {}, {}},
                             Tolerances({}, {}, 3, {}, {}),
                             {{N::Chord, true}},
                             TVerdict::Pass},
                    TTapeRow{"GirthLongHeightOk",
                             {{}, 134, 1051},
                             Tolerances({}, {}, {}, 3, 3),
                             {{N::Height, true}, {N::Girth, false}},
                             TVerdict::Fail},
                    TTapeRow{"no_tolerance_no_check",
                             {1100, 200, 900},
                             Tolerances(3, 3, {}, {}, {}),
                             {},
                             TVerdict::Incomplete}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StationPoints, LeaveOutTheEmptyStations) {
  const std::vector<double> fromMid = {-500, -250, 0, 250, 500};
  const std::vector<std::optional<double>> heights = {0, std::nullopt, 134, 100.5, std::nullopt};
  // Each point takes its station's offset from the middle as x and the measured height as y, and
  // stations records which station it came from, so the third point is station 3 at (250, 100.5).
  const TStationPoints sp = StationPoints(fromMid, heights);
  ASSERT_EQ(sp.points.size(), 3u);
  EXPECT_EQ(sp.stations, (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(sp.points[2].x, 250);
  EXPECT_EQ(sp.points[2].y, 100.5);
}

TEST(StationPoints, TooFewMeasuredAreRefusedByTheFit) {
  const TDesignFace design = Design1000();
  const TStationPoints sp = StationPoints(std::vector<double>{-500, 0, 500},
                                          std::vector<std::optional<double>>{0, std::nullopt, 0});
  EXPECT_THAT(
      [&] {
        // Two measured stations out of three reach the fit, which refuses fewer than 3 points.
        Inspect({design, sp.points, {}, {}});
      },
      ThrowsMessage<EFitInput>("2 points: a circle needs at least 3"));
}

struct THeightsRow {
  const char* name;
  std::string text;
  std::vector<std::optional<double>> values;
};

class Heights : public testing::TestWithParam<THeightsRow> {};

TEST_P(Heights, Read) {
  // Values are separated by blanks, tabs or commas; a lone "-" marks an empty station, and a blank
  // text gives no values.
  EXPECT_EQ(ParseHeights(GetParam().text), GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Heights,
    testing::Values(THeightsRow{"Blanks", "0 161.4  207.1\t161.4 0", {0, 161.4, 207.1, 161.4, 0}},
                    THeightsRow{"CommasAndEmpty", "0,-,207.1, - ,-0.5", {0, {}, 207.1, {}, -0.5}},
                    THeightsRow{"Nothing", "   ", {}}, THeightsRow{"Signs", "+1 -.5", {1, -0.5}},
                    THeightsRow{"Exponents", "1e2,-2.5E-1 6.1e+1", {100, -0.25, 61}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Heights, RefusedNamingTheValue) {
  // The error counts values from 1 and quotes the one it refuses.
  EXPECT_THAT([] { ParseHeights("0 12 x3 4"); },
              ThrowsMessage<EHeightList>("value 3: 'x3' is not a number"));
  // 1e308 reads as a number but lies beyond the bound, so the message gives the bound rather than
  // calling it not a number.
  EXPECT_THAT([] { ParseHeights("1e2 1e308"); },
              ThrowsMessage<EHeightList>("value 2: '1e308' is beyond 10¹² mm"));
  EXPECT_THAT([] { ParseHeights("1e"); },
              ThrowsMessage<EHeightList>("value 1: '1e' is not a number"));
  // A long value is cut after its 40th character, never inside one.
  EXPECT_THAT(
      [] {
        // The quote keeps 40 characters, 13 x's and 27 two-byte-wide ideographs, counting
        // characters rather than bytes, so no multi-byte character is cut in half.
        ParseHeights("1 " + std::string(13, 'x') +
                     "毫米毫米毫米毫米毫米毫米毫米毫米毫米毫米毫米毫米毫米毫米毫米");
      },
      ThrowsMessage<EHeightList>(
          "value 2: 'xxxxxxxxxxxxx毫米毫米毫米毫米毫米毫米毫米毫米毫米毫米毫米毫米毫米毫…' is not "
          "a number"));
  // A lone "-" is an empty station, but "--" is no number.
  EXPECT_THAT([] { ParseHeights("- --"); },
              ThrowsMessage<EHeightList>("value 2: '--' is not a number"));
  // A long value is quoted by its first 40 characters, never cut inside one.
  EXPECT_THAT(
      [] {
        ParseHeights(
            "0 1 "
            "中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中");
      },
      ThrowsMessage<EHeightList>(
          "value 3: "
          "'中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中…' is "
          "not a number"));
  std::string many;
  // The loop writes kMaxHeights + 1 values, one over the limit the message names.
  for (std::size_t i = 0; i <= kMaxHeights; ++i) many += "1 ";
  EXPECT_THAT([&] { ParseHeights(many); }, ThrowsMessage<EHeightList>("more than 10001 values"));
}

}  // namespace
