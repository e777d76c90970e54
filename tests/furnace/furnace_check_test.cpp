// The check of a pane against a furnace: every rule at its limit (passes) and
// just beyond it (fails) with its exact message, what is missing failing,
// plies bent one by one or as a whole, compound profiles, the unit of the
// words.
#include "furnace/furnace_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>

#include "profile/profile_text.h"
#include "tests/support/named_rows.h"

namespace {

using R = TFurnaceRule;

TFurnace Furnace(const std::string& lines, const std::string& process = "tempered") {
  return ParseFurnace("name = Line 1\nprocess = " + process + "\n" + lines, "test.txt");
}

// The simple arch of that radius and angle on the given face (convex unless
// said), with the build-up, legs and pane height.
TPaneSheet Arch(double radius, double degrees, std::vector<double> buildUp = {6},
                std::array<double, 2> legs = {0, 0}, std::optional<double> paneHeight = {},
                TFace face = TFace::Convex) {
  // The curve is filled in by hand, so radius, degrees and radians must agree; radians are derived
  // from degrees, e.g. 90 gives pi/2.
  TSolvedCurve curve;
  curve.radius = radius;
  curve.degrees = degrees;
  curve.radians = degrees * std::numbers::pi_v<long double> / 180;
  TSheetOptions options;
  options.face = face;
  options.buildUp = std::move(buildUp);
  options.legs = legs;
  options.paneHeight = paneHeight;
  // The radius is taken on options.face. On the default convex face with 6 mm, 606 puts the
  // concave face at 600.
  return ComputePaneSheet(curve, options);
}

// Only the build-up is set; the profile text (lines Lnnn, arcs Aradius/degrees) is read and its
// sheet computed with the other options at their defaults.
TProfileSheet Profile(const std::string& text, std::vector<double> buildUp = {6}) {
  TSheetOptions options;
  options.buildUp = std::move(buildUp);
  return ComputeProfileSheet(ReadProfile(text), options);
}

// The one result of a furnace setting one rule.
TFurnaceResult Only(const TFurnaceCheck& check) {
  // A non-fatal check: a wrong count is reported, but the test goes on with an empty result
  // instead of reading past an empty vector.
  EXPECT_EQ(check.results.size(), 1u);
  return check.results.empty() ? TFurnaceResult{} : check.results.front();
}

// pane builds and checks the pane against the furnace parsed from furnace and process. pass is the
// expected outcome, and message is the exact text in millimetres.
struct TRuleCase {
  const char* name;
  std::string furnace;  // the furnace file's limit lines
  std::function<TFurnaceCheck(const TFurnace&)> pane;
  bool pass;
  std::string message;
  std::string process = "tempered";
};

// The lambda captures by value, so the build-up and legs live as long as the row does.
auto ArchOf(double radius, double degrees, std::vector<double> buildUp = {6},
            std::array<double, 2> legs = {0, 0}, std::optional<double> paneHeight = {}) {
  return [=](const TFurnace& f) {
    return CheckFurnace(f, Arch(radius, degrees, buildUp, legs, paneHeight));
  };
}

// Like ArchOf but for a profile text, again captured by copy.
auto ProfileOf(const std::string& text, std::vector<double> buildUp = {6}) {
  return [=](const TFurnace& f) { return CheckFurnace(f, Profile(text, buildUp)); };
}

class FurnaceRule : public testing::TestWithParam<TRuleCase> {};

// The single result, the check as a whole and its failure list must all agree with pass. A failing
// row therefore has exactly one failure.
TEST_P(FurnaceRule, AtItsLimitPassesBeyondFails) {
  const TRuleCase& c = GetParam();
  // The furnace is parsed first and handed to the row's pane builder.
  const TFurnaceCheck check = c.pane(Furnace(c.furnace, c.process));
  const TFurnaceResult result = Only(check);
  EXPECT_EQ(result.pass, c.pass);
  EXPECT_EQ(check.Pass(), c.pass);
  EXPECT_EQ(check.Failures().size(), c.pass ? 0u : 1u);
  EXPECT_EQ(check.name, "Line 1");
  EXPECT_EQ(FurnaceResultText(result, TUnits::Mm), c.message);
}

// A 6 mm pane on a convex radius of 606 mm: its concave face 600 mm, its cut
// (the mid-surface) 603 * pi / 2 = 947.190 mm at 90°, its height 177.493 mm.
INSTANTIATE_TEST_SUITE_P(
    Rules, FurnaceRule,
    testing::Values(
        TRuleCase{"MinThicknessAtLimit", "min_thickness = 6", ArchOf(606, 90), true,
                  "min_thickness: 6 mm not below 6 mm for tempered"},
        TRuleCase{"MinThicknessBelow", "min_thickness = 6.5", ArchOf(606, 90), false,
                  "min_thickness: 6 mm below 6.5 mm for tempered"},
        TRuleCase{"MaxThicknessAtLimit", "max_thickness = 6", ArchOf(606, 90), true,
                  "max_thickness: 6 mm not above 6 mm for tempered"},
        TRuleCase{"MaxThicknessAbove", "max_thickness = 5.99", ArchOf(606, 90), false,
                  "max_thickness: 6 mm above 5.99 mm for tempered"},
        TRuleCase{"MinRadiusAtLimit", "min_radius 6 = 600", ArchOf(606, 90), true,
                  "min_radius: 600 mm not below 600 mm for 6 mm tempered"},
        TRuleCase{"MinRadiusBelow", "min_radius 6 = 600", ArchOf(456, 90), false,
                  "min_radius: 450 mm below 600 mm for 6 mm tempered"},
        TRuleCase{"MinRadiusByAHairShowsTheDigits", "min_radius 6 = 600", ArchOf(605.9999, 90),
                  false, "min_radius: 599.9999 mm below 600 mm for 6 mm tempered"},
        TRuleCase{"MinRadiusFloor", "min_radius = 601", ArchOf(606, 90), false,
                  "min_radius: 600 mm below 601 mm for 6 mm tempered"},
        TRuleCase{"MinRadiusBetweenRows", "min_radius 5 = 500\nmin_radius 8 = 800", ArchOf(806, 90),
                  true, "min_radius: 800 mm not below 800 mm for 6 mm tempered"},
        TRuleCase{"MinRadiusBetweenRowsBelow", "min_radius 5 = 500\nmin_radius 8 = 800",
                  ArchOf(805, 90), false, "min_radius: 799 mm below 800 mm for 6 mm tempered"},
        TRuleCase{"MinRadiusOutsideTheTable", "min_radius 8 = 800\nmin_radius 19 = 1900",
                  ArchOf(2000, 90), false,
                  "min_radius: no least radius for 6 mm tempered in the table (8 to 19 mm)"},
        TRuleCase{"MinRadiusNoBuildUp", "min_radius 6 = 600", ArchOf(2000, 90, {}), false,
                  "min_radius: no build-up given"},
        TRuleCase{"MinRadiusFloorNoBuildUp", "min_radius = 600", ArchOf(600, 90, {}), true,
                  "min_radius: 600 mm not below 600 mm"},
        TRuleCase{"MaxRadiusAtLimit", "max_radius = 606", ArchOf(606, 90), true,
                  "max_radius: 606 mm not above 606 mm for 6 mm annealed", "annealed"},
        TRuleCase{"MaxRadiusAbove", "max_radius = 2800", ArchOf(2800.5, 20), false,
                  "max_radius: 2800.5 mm above 2800 mm for 6 mm annealed", "annealed"},
        TRuleCase{"MinGirthBelow", "min_girth = 950", ArchOf(606, 90), false,
                  "min_girth: 947.19 mm below 950 mm"},
        TRuleCase{"MaxGirthAbove", "max_girth = 947.19", ArchOf(606, 90), false,
                  "max_girth: 947.1902 mm above 947.19 mm"},
        TRuleCase{"MaxGirthWithLegs", "max_girth = 1300", ArchOf(606, 90, {6}, {200, 150}), true,
                  "max_girth: 1297.19 mm not above 1300 mm"},
        TRuleCase{"MinHeightAtLimit", "min_height = 300", ArchOf(606, 90, {6}, {0, 0}, 300), true,
                  "min_height: 300 mm not below 300 mm"},
        TRuleCase{"MaxHeightAbove", "max_height = 2650", ArchOf(606, 90, {6}, {0, 0}, 2650.1),
                  false, "max_height: 2650.1 mm above 2650 mm"},
        TRuleCase{"MaxHeightNoPaneHeight", "max_height = 2650", ArchOf(606, 90), false,
                  "max_height: no pane height given"},
        TRuleCase{"MaxDepthAbove", "max_depth = 177", ArchOf(606, 90), false,
                  "max_depth: 177.493 mm above 177 mm"},
        TRuleCase{"MaxDepthWithLegs", "max_depth = 650", ArchOf(606, 90, {6}, {600, 600}), true,
                  "max_depth: 601.757 mm not above 650 mm"},
        TRuleCase{"MaxAngleAtLimit", "max_angle = 90", ArchOf(606, 90), true,
                  "max_angle: 90° not above 90°"},
        TRuleCase{"MaxAngleAbove", "max_angle = 89.5", ArchOf(606, 90), false,
                  "max_angle: 90° above 89.5°"},
        TRuleCase{"MaxArchHeightAbove", "max_arch_height = 177.49", ArchOf(606, 90), false,
                  "max_arch_height: 177.493 mm above 177.49 mm", "annealed"},
        TRuleCase{"MaxLegAtLimit", "max_leg = 300", ArchOf(606, 90, {6}, {300, 100}), true,
                  "max_leg: 300 mm not above 300 mm"},
        TRuleCase{"MaxLegAbove", "max_leg = 299", ArchOf(606, 90, {6}, {100, 300}), false,
                  "max_leg: 300 mm above 299 mm"},
        TRuleCase{"MaxLegNoLegs", "max_leg = 0", ArchOf(606, 90), true,
                  "max_leg: 0 mm not above 0 mm"},
        TRuleCase{"ThicknessNoBuildUp", "max_thickness = 19", ArchOf(606, 90, {}), false,
                  "max_thickness: no build-up given"},
        // A compound profile: the tightest arc in the middle, the largest
        // angle of any one arc (not their sum), the whole girth.
        TRuleCase{"ProfileTightestArcInTheMiddle", "min_radius 6 = 400",
                  ProfileOf("L100 A1000/20 A400/30 A1000/20 L100"), false,
                  "min_radius: 394 mm below 400 mm for 6 mm tempered"},
        TRuleCase{"ProfileLargestAngleOfAnyArc", "max_angle = 30",
                  ProfileOf("L100 A1000/20 A400/30 A1000/20 L100"), true,
                  "max_angle: 30° not above 30°"},
        TRuleCase{"ProfileLargestAngleAbove", "max_angle = 29.9",
                  ProfileOf("L100 A1000/20 A400/30 A1000/20 L100"), false,
                  "max_angle: 30° above 29.9°"},
        TRuleCase{"ProfileWholeGirth", "max_girth = 1300",
                  ProfileOf("L100 A1000/20 A400/30 A1000/20 L100"), true,
                  "max_girth: 1103.906 mm not above 1300 mm"},
        TRuleCase{"ProfileLongestLeg", "max_leg = 99", ProfileOf("L100 A600/90 L40 A600/10"), false,
                  "max_leg: 100 mm above 99 mm"},
        // A reverse arc's inner face is on the convex side.
        TRuleCase{"ProfileReverseArc", "min_radius 6 = 310", ProfileOf("A500/30 A-300/40 A500/30"),
                  false, "min_radius: 300 mm below 310 mm for 6 mm tempered"},
        TRuleCase{"ProfileArchHeightOfTheTallestArc", "max_arch_height = 50",
                  ProfileOf("A1000/20 A400/60 A1000/20"), false,
                  "max_arch_height: 53.59 mm above 50 mm"}),
    TRowName());

// With bend_as = plies, each glass ply at its own thickness and radius, named
// when there are several; with whole, the build-up as one.
TEST(FurnacePlies, EachGlassPlyAtItsThicknessAndRadius) {
  // 6 + 1.52 + 6 on a convex radius of 1000: the concave ply's inner face at
  // 986.48, the convex ply's at 993.999... (1000 - 6).
  const TPaneSheet sheet = Arch(1000, 60, {6, 1.52, 6});
  // Laminated 6 + 1.52 + 6 on a convex 1000: ply 1 is innermost, its inner face at 1000 - 13.52 =
  // 986.48, below 990. The one result names the ply that fails.
  const TFurnaceResult tight =
      Only(CheckFurnace(Furnace("min_radius 6 = 990", "laminated"), sheet));
  EXPECT_FALSE(tight.pass);
  EXPECT_EQ(FurnaceResultText(tight, TUnits::Mm),
            "min_radius: 986.48 mm below 990 mm for 6 mm laminated (ply 1)");
  // Ply numbers count every layer of the build-up, so the 6 mm glass after the 0.76 layer is ply
  // 3.
  const TFurnaceResult thick =
      Only(CheckFurnace(Furnace("max_thickness = 5.5", "laminated"), Arch(1000, 60, {4, 0.76, 6})));
  EXPECT_EQ(FurnaceResultText(thick, TUnits::Mm),
            "max_thickness: 6 mm above 5.5 mm for laminated (ply 3)");
  // Each ply's table row: the 4 mm ply has none.
  const TFurnaceResult missing =
      Only(CheckFurnace(Furnace("min_radius 6 = 600\nmin_radius 8 = 800", "laminated"),
                        Arch(1000, 60, {4, 0.76, 6})));
  // The 4 mm ply falls below the 6 to 8 mm table, so its row is missing, named as ply 1.
  EXPECT_EQ(FurnaceResultText(missing, TUnits::Mm),
            "min_radius: no least radius for 4 mm laminated in the table (6 to 8 mm) (ply 1)");
  // A girth of each ply: the convex ply's cut is the longest.
  const TFurnaceResult girth = Only(CheckFurnace(Furnace("max_girth = 1000"), sheet));
  // The outermost ply has the largest radius and so the longest cut; that ply decides the girth
  // rule.
  EXPECT_EQ(girth.ply, 3);
  // The value reported is that ply's cut exactly, not a rounded figure.
  EXPECT_DOUBLE_EQ(*girth.value, sheet.plies[2].cut);
}

TEST(FurnacePlies, WholeBuildUpAsOne) {
  const TPaneSheet sheet = Arch(1000, 60, {6, 1.52, 6});
  // With bend_as = whole the build-up is one 13.52 mm pane, checked against each rule once.
  const TFurnace whole = Furnace(
      "bend_as = whole\nmax_thickness = 13\nmin_radius 12 = 900\nmin_radius 15 = 1000\n"
      "max_girth = 1000",
      "laminated");
  const TFurnaceCheck check = CheckFurnace(whole, sheet);
  // One result per rule set, in the file's order: thickness, radius, girth.
  ASSERT_EQ(check.results.size(), 3u);
  EXPECT_FALSE(check.Pass());
  // 6 + 1.52 + 6 = 13.52 over 13, and no ply is named.
  EXPECT_EQ(FurnaceResultText(check.results[0], TUnits::Mm),
            "max_thickness: 13.52 mm above 13 mm for laminated");
  // Between the rows: the larger, 1000.
  EXPECT_EQ(FurnaceResultText(check.results[1], TUnits::Mm),
            "min_radius: 986.48 mm below 1000 mm for 13.52 mm laminated");
  // The mid face's girth: 993.24 * pi / 3.
  EXPECT_DOUBLE_EQ(*check.results[2].value, sheet.Face(TFace::Mid).girth);
  // 1040.118 is printed to three places, over 1000.
  EXPECT_EQ(FurnaceResultText(check.results[2], TUnits::Mm),
            "max_girth: 1040.118 mm above 1000 mm");
  // All three fail, so every result is a failure.
  EXPECT_EQ(check.Failures().size(), 3u);
}

// Every rule the file sets is checked in order; those it leaves out are not.
TEST(FurnaceCheckAll, EveryRuleTheFileSetsInOrder) {
  // The third example furnace text, checked on a 60° convex arch of 1206 with a 1000 mm pane
  // height.
  const TFurnace f = ParseFurnace(FurnaceExamples()[2].text, "tempered.txt");
  const TFurnaceCheck check = CheckFurnace(f, Arch(1206, 60, {6}, {0, 0}, 1000));
  std::vector<R> rules;
  // Collects the rule of each result in order, to compare with the order the file sets them.
  for (const TFurnaceResult& r : check.results) rules.push_back(r.rule);
  EXPECT_EQ(rules,
            (std::vector<R>{R::MinThickness, R::MaxThickness, R::MinRadius, R::MinGirth,
                            R::MaxGirth, R::MinHeight, R::MaxHeight, R::MaxDepth, R::MaxAngle}));
  // The streamed text runs only when the expectation fails, so front() is never read from an empty
  // list.
  EXPECT_TRUE(check.Pass()) << FurnaceResultText(check.Failures().front(), TUnits::Mm);
  // 120° and no pane height: two failures, in order.
  const TFurnaceCheck failing = CheckFurnace(f, Arch(1206, 120));
  // Failures keep the order of the results: the two height rules, then the angle.
  const std::vector<TFurnaceResult> failures = failing.Failures();
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(FurnaceResultText(failures[0], TUnits::Mm), "min_height: no pane height given");
  EXPECT_EQ(FurnaceResultText(failures[1], TUnits::Mm), "max_height: no pane height given");
  EXPECT_EQ(FurnaceResultText(failures[2], TUnits::Mm), "max_angle: 120° above 90°");
}

// The words in the user's unit; angles stay degrees.
TEST(FurnaceWords, InInches) {
  // A 456 convex radius gives a concave 450 mm. 450 / 25.4 = 17.717, 600 / 25.4 = 23.622 and 6 /
  // 25.4 = 0.236, each to three places.
  const TFurnaceResult r = Only(CheckFurnace(Furnace("min_radius 6 = 600"), Arch(456, 90)));
  EXPECT_EQ(FurnaceResultText(r, TUnits::In),
            "min_radius: 17.717 in below 23.622 in for 0.236 in tempered");
  // Angle rules print degrees whatever the unit.
  EXPECT_EQ(FurnaceFigureText(R::MaxAngle, 90, TUnits::In), "90°");
  // 2800 / 25.4 = 110.236 in.
  EXPECT_EQ(FurnaceFigureText(R::MaxGirth, 2800, TUnits::In), "110.236 in");
}

// The given face does not change what the faces are.
TEST(FurnaceFaces, TheGivenFaceIsOneOfThree) {
  // min_radius reads the concave face and max_radius the convex one, so a 6 mm pane exactly at 600
  // and 606 passes both.
  const TFurnace f = Furnace("min_radius 6 = 600\nmax_radius = 606");
  // The same pane given on each face: concave 600, mid 603, convex 606 differ by half the 6 mm at
  // a time.
  for (const auto& [face, radius] : {std::pair{TFace::Concave, 600.0}, std::pair{TFace::Mid, 603.0},
                                     std::pair{TFace::Convex, 606.0}}) {
    // Only the face the radius is given on changes; the glass and angle stay the same.
    const TFurnaceCheck check = CheckFurnace(f, Arch(radius, 90, {6}, {0, 0}, {}, face));
    EXPECT_TRUE(check.Pass()) << FaceName(face);
    // Whatever face was given, the results see concave 600 and convex 606.
    EXPECT_DOUBLE_EQ(*check.results[0].value, 600);
    EXPECT_DOUBLE_EQ(*check.results[1].value, 606);
  }
}

}  // namespace
