// One pane's inspection from its sheet: the design face the sheet gives, the
// tape against the whole face, the stations' deviations.
#include "inspect/inspect_pane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "profile/profile_text.h"
#include "tests/sheet/solved_sheet.h"
#include "tests/support/named_rows.h"

namespace {

using N = TToleranceName;

// Arc 1000 on the convex face at radius 1000, in 8 divisions, with legs.
TPaneSheet ArcSheet(std::array<double, 2> legs, TFace ordinateFace = TFace::Convex) {
  // One ply of 6 in the build-up, the legs given, 8 divisions and so 9 stations, and the face the
  // ordinates are read on; each test picks its legs and, if needed, that face.
  TSheetOptions options;
  options.buildUp = {6};
  options.legs = legs;
  options.divisions = 8;
  options.ordinateFace = ordinateFace;
  return SheetOf({.hc = 1000, .bj = 1000}, options);
}

// Only the girth tolerance is set, at 3 mm, so InspectPane makes a single check; every other entry
// stays empty and makes none.
TTolerances GirthOnly() {
  TTolerances tolerances;
  tolerances.values[static_cast<std::size_t>(N::Girth)] = 3;
  return tolerances;
}

// Only the tape's girth is filled; the heights tests change the kind themselves when they need
// stations.
TPaneMeasurement Taped(double girth) {
  TPaneMeasurement measurement;
  measurement.tape.girth = girth;
  return measurement;
}

struct TGirthRow {
  const char* name;
  std::array<double, 2> legs;
  // The girth read off the tape, laid over the legs as well as the arc.
  double taped;
  double design;  // the whole face's girth
  bool pass;
};

class TapeGirth : public testing::TestWithParam<TGirthRow> {};

// A tape laid on the pane runs over its legs too.
TEST_P(TapeGirth, IsTheWholeFaceWithItsLegs) {
  const TGirthRow& row = GetParam();
  // The design girth is the arc of 1000 plus both legs: legs 100 and 100 give 1200, so 1202 is 2
  // over and passes at 3 while 1204 is 4 over and fails; one leg of 150 gives 1150, and 1148 is 2
  // short.
  const TInspectionRecord record =
      InspectPane(ArcSheet(row.legs), TFace::Convex, Taped(row.taped), GirthOnly(), {});
  ASSERT_EQ(record.result.checks.size(), 1u);
  const TCheck& check = record.result.checks[0];
  EXPECT_EQ(check.name, N::Girth);
  EXPECT_NEAR(check.design, row.design, 1e-9);
  // Measured less design, signed, so a short tape gives a negative value.
  EXPECT_NEAR(check.value, row.taped - row.design, 1e-9);
  EXPECT_EQ(check.pass, row.pass);
  EXPECT_NEAR(record.design.arc, 1000, 1e-9);  // the points are placed on the arc alone
  EXPECT_EQ(CheckCaption(check.name, record.face), "凸面弧长 convex girth");
}

INSTANTIATE_TEST_SUITE_P(
    Legs, TapeGirth,
    testing::Values(TGirthRow{"TwoLegsTapedOverThem", {100, 100}, 1202, 1200, true},
                    TGirthRow{"TwoLegsTapedLong", {100, 100}, 1204, 1200, false},
                    TGirthRow{"OneLeg", {0, 150}, 1148, 1150, true},
                    TGirthRow{"NoLegs", {0, 0}, 1001, 1000, true}),
    TRowName{});

TEST(TapeGirth, OfAnotherFaceIsThatFacesWhole) {
  // Arc 1000 at radius 1000 is one radian, and the concave face lies the 6 of the build-up inside,
  // so its arc is 994 and its whole girth with the legs is 200 + 994.
  const TPaneSheet sheet = ArcSheet({100, 100}, TFace::Concave);
  // A tape of exactly 1194 is the concave design, so this check's deviation is zero.
  const TInspectionRecord record = InspectPane(sheet, TFace::Concave, Taped(1194), GirthOnly(), {});
  ASSERT_EQ(record.result.checks.size(), 1u);
  EXPECT_NEAR(record.result.checks[0].design, sheet.Face(TFace::Concave).girth, 1e-9);
  EXPECT_NEAR(sheet.Face(TFace::Concave).girth, 200 + 994, 1e-9);
  EXPECT_EQ(CheckCaption(N::Girth, record.face), "凹面弧长 concave girth");
}

// Heights at the stations of the convex face: each measured one gets its
// point's deviation, in the stations' order; one not measured has none.
TEST(InspectPaneHeights, GiveEachMeasuredStationItsDeviation) {
  const TPaneSheet sheet = ArcSheet({100, 100});
  ASSERT_EQ(sheet.stations.size(), 9u);
  TPaneMeasurement measurement;
  measurement.kind = TMeasurementKind::Heights;
  // Heights equal to each station's design ordinate put every point on the design before one is
  // removed and one is raised.
  for (const TStation& station : sheet.stations) measurement.heights.push_back(station.y);
  // Station 3 is left unmeasured, so only 8 of the 9 stations become points and its record carries
  // no deviation.
  measurement.heights[3].reset();
  *measurement.heights[4] += 1;  // the top 1 mm high
  TTolerances tolerances;
  tolerances.values[static_cast<std::size_t>(N::Shape)] = 3;
  const TInspectionRecord record =
      InspectPane(sheet, TFace::Convex, measurement, tolerances, {.id = "W1"});
  EXPECT_EQ(record.id, "W1");
  EXPECT_EQ(record.kind, TMeasurementKind::Heights);
  ASSERT_EQ(record.stations.size(), 9u);
  EXPECT_EQ(record.points.size(), 8u);
  EXPECT_FALSE(record.stations[3].deviation);
  ASSERT_TRUE(record.stations[4].deviation);
  // The raised station carries the largest deviation; the design is placed on all the points, so
  // the test asks only that it stay above half of the 1 mm.
  EXPECT_EQ(*record.stations[4].deviation, record.result.deviation->max);
  EXPECT_GT(*record.stations[4].deviation, 0.5);
  EXPECT_EQ(record.plies.size(), 1u);
  EXPECT_EQ(BuildUpCaption(record), "6.000 = 6.000 mm");
}

TEST(InspectPaneHeights, AtTwoStationsFitNothingOrAreRefused) {
  // Only the two end stations are measured, one fewer than a circle needs: with
  // fewHeightsFitNothing the record keeps every station but no points and no deviation, and
  // without it the fit throws.
  const TPaneSheet sheet = ArcSheet({0, 0});
  TPaneMeasurement measurement = Taped(1000);
  measurement.kind = TMeasurementKind::Heights;
  measurement.heights.assign(sheet.stations.size(), std::nullopt);
  measurement.heights.front() = 0;
  measurement.heights.back() = 0;
  measurement.fewHeightsFitNothing = true;
  const TInspectionRecord record = InspectPane(sheet, TFace::Convex, measurement, GirthOnly(), {});
  EXPECT_EQ(record.kind, TMeasurementKind::Heights);
  EXPECT_EQ(record.stations.size(), sheet.stations.size());
  EXPECT_TRUE(record.points.empty());
  EXPECT_FALSE(record.result.deviation);
  measurement.fewHeightsFitNothing = false;
  EXPECT_THROW(InspectPane(sheet, TFace::Convex, measurement, GirthOnly(), {}), EFitInput);
}

// Heights of the mid face, or a count that differs from the stations', raise std::invalid_argument
// rather than the EFitInput of too few heights.
TEST(InspectPaneHeights, OfAnotherFaceOrCountAreAProgrammingError) {
  const TPaneSheet sheet = ArcSheet({0, 0});
  TPaneMeasurement measurement;
  measurement.kind = TMeasurementKind::Heights;
  measurement.heights.assign(sheet.stations.size(), 1.0);
  EXPECT_THROW(InspectPane(sheet, TFace::Mid, measurement, GirthOnly(), {}), std::invalid_argument);
  measurement.heights.pop_back();
  EXPECT_THROW(InspectPane(sheet, TFace::Convex, measurement, GirthOnly(), {}),
               std::invalid_argument);
}

// A profile holds its legs: its girth is the tape's, on the face measured.
TEST(InspectPaneProfile, TakesTheMeasuredFaceThroughTheBuildUp) {
  TSheetOptions options;
  options.buildUp = {10};
  options.ordinateFace = TFace::Concave;
  // Two legs of 100 around a quarter arc of 500; on the concave face the build-up of 10 brings the
  // arc to 490, so the design girth is 200 + 490·π/2.
  const TProfileSheet sheet = ComputeProfileSheet(ReadProfile("L100 A500/90 L100"), options);
  const TInspectionRecord record =
      InspectPane(sheet, TFace::Concave, Taped(sheet.Girth(TFace::Concave) + 1), GirthOnly(), {});
  ASSERT_EQ(record.result.checks.size(), 1u);
  EXPECT_NEAR(record.result.checks[0].design, 200 + 490 * std::numbers::pi / 2, 1e-9);
  // A profile's legs are part of its arc, so girth and arc are the same figure.
  EXPECT_EQ(record.design.girth, record.design.arc);
  ASSERT_EQ(DesignRows(record).size(), 1u);
  // The design row gives the profile as it lies on the measured face, its arc at 490.
  EXPECT_EQ(DesignRows(record)[0][1], "L100 A490/90 L100");
}

}  // namespace
