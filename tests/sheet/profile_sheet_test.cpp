// The sheet of a profile against the simple arch's sheet of the same curve,
// and its ordinates' note and step bound.
#include "sheet/profile_sheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

#include "profile/chain.h"
#include "profile/profile_text.h"
#include "tests/sheet/solved_sheet.h"
#include "tests/support/named_rows.h"

namespace {

using testing::ThrowsMessage;

struct TPairRow {
  const char* name;
  TFace face;
  std::array<double, 2> legs;
};

class ProfileSheetOfOneArc : public testing::TestWithParam<TPairRow> {};

// A profile of one 700 radius, 90° arc must give the same sheet as the pair sheet of radius 700
// and 90°, for each face and leg choice.
TEST_P(ProfileSheetOfOneArc, IsThePairsSheet) {
  const TPairRow& row = GetParam();
  TSheetOptions options;
  options.face = row.face;
  options.buildUp = {6, 1.52, 6};
  options.legs = row.legs;
  options.paneHeight = 1200;
  options.count = 10;
  const TPaneSheet pair = SheetOf({.bj = 700, .jd = 90}, options);
  const TProfileSheet profile =
      ComputeProfileSheet(ArchProfile(700, std::numbers::pi_v<long double> / 2, {0, 0}), options);
  for (TFace f : {TFace::Concave, TFace::Mid, TFace::Convex}) {
    // The girth of every face is that face's arc plus both legs.
    EXPECT_NEAR(profile.Girth(f), pair.Face(f).arc + row.legs[0] + row.legs[1], 1e-9);
  }
  // Plies are compared index by index, so both sheets must have them in the same order.
  ASSERT_EQ(profile.plies.size(), pair.plies.size());
  for (std::size_t k = 0; k < pair.plies.size(); ++k) {
    EXPECT_NEAR(profile.plies[k].cut, pair.plies[k].cut, 1e-9) << k;
    EXPECT_NEAR(*profile.plies[k].weightKg, *pair.plies[k].weightKg, 1e-9) << k;
  }
  EXPECT_NEAR(profile.width, pair.width, 1e-9);
  EXPECT_NEAR(profile.depth, pair.depth, 1e-9);
  EXPECT_NEAR(*profile.totalWeightKg, *pair.totalWeightKg, 1e-9);
  EXPECT_NEAR(*profile.totalAreaM2, *pair.totalAreaM2, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Faces, ProfileSheetOfOneArc,
                         testing::Values(TPairRow{"ConvexWithLegs", TFace::Convex, {50, 50}},
                                         TPairRow{"ConcaveJBend", TFace::Concave, {80, 0}},
                                         TPairRow{"MidNoLegs", TFace::Mid, {0, 0}}),
                         TRowName());

TEST(ProfileSheetOrdinates, NoteWhenTheFaceTurnsBack) {
  TSheetOptions options;
  options.divisions = 4;
  // Two legs on a 180° arc: the text describes a face along which the ordinates are not a function
  // of the chord, so the note is set and no table is made.
  const TProfileSheet sheet = ComputeProfileSheet(ReadProfile("L50 A300/180 L50"), options);
  EXPECT_EQ(sheet.ordinatesNote, TProfileOrdinatesNote::NotAFunction);
  EXPECT_TRUE(sheet.stations.empty());
}

TEST(ProfileSheetOrdinates, OfTheOrdinateFaceOverItsOwnChord) {
  // The concave face of a half circle given on its convex face: its chord is
  // the concave diameter, its crown the concave radius.
  TSheetOptions options;
  options.buildUp = {10};
  options.divisions = 2;
  options.ordinateFace = TFace::Concave;
  const TProfileSheet sheet = ComputeProfileSheet(ReadProfile("A500/180"), options);
  ASSERT_EQ(sheet.stations.size(), 3u);
  // 2 × (500 − 10) = 980 for the concave diameter; the middle station's ordinate, 490, is the
  // concave radius.
  EXPECT_NEAR(sheet.ordinateChord, 980, 1e-9);
  EXPECT_NEAR(sheet.stations[1].y, 490, 1e-9);
}

TEST(ProfileSheetOrdinates, StepLongerThanTheChordIsRefused) {
  TSheetOptions options;
  options.stationStep = 101;
  options.stationStepText = "101";
  try {
    // The convex chord of a 100 radius at 60° is 2·100·sin 30° = 100, so a step of 101 is too long
    // for it.
    ComputeProfileSheet(ReadProfile("A100/60"), options);
    FAIL() << "no error";
  } catch (const ESheetInput& e) {
    EXPECT_EQ(e.Input(), TSheetInput::Stations);
    // The naming function is passed, yet this reason names no other input.
    EXPECT_EQ(e.Reason(TUnits::Mm, [](TSheetInput) { return std::string("?"); }),
              "'101' is more than the chord of the convex face (100.000 mm)");
  }
}

TEST(ProfileSheetOrdinates, StepsAreBoundedAsTheArchsAre) {
  TSheetOptions options;
  options.stationStep = 0.01;
  options.stationStepText = "0.01";
  try {
    // 0.01 splits the 1000 chord into 100000 parts, far past the bound the arch uses.
    ComputeProfileSheet(ReadProfile("A500/180"), options);
    FAIL() << "no error";
  } catch (const ESheetInput& e) {
    EXPECT_EQ(e.Input(), TSheetInput::Stations);
    EXPECT_EQ(e.Message(),
              "'0.01' gives more than 10001 stations on the chord of the convex face "
              "(1000.000 mm)");
  }
  options.stationStep = 0.1;
  // 0.1 gives 10001 stations, exactly the bound, as for the arch.
  EXPECT_EQ(ComputeProfileSheet(ReadProfile("A500/180"), options).stations.size(), kMaxStations);
}

TEST(ProfileSheetFigures, ThoseNotFiniteAreTheCalculationsFault) {
  TSheetOptions options;
  options.buildUp = {6};
  // Beyond what a profile's text takes (10^12 mm), as a program may give it.
  TProfile huge = ReadProfile("L1 A500/90 L1");
  // Legs of 1e308 make the girth overflow a double, and that must surface as EOverflow.
  huge.segments.front().length = huge.segments.back().length = 1e308L;
  EXPECT_THAT([&] { ComputeProfileSheet(huge, options); },
              ThrowsMessage<EOverflow>("Floating point overflow"));
  // A 1e308 pane height overflows the area and weight products even for an ordinary arc.
  options.paneHeight = 1e308;
  EXPECT_THAT([&] { ComputeProfileSheet(ReadProfile("A500/90"), options); },
              ThrowsMessage<EOverflow>("Floating point overflow"));
}

}  // namespace
