// Arc with chord and arc with arch height through SolveArc: the results as the
// window writes them, the message when no angle exists, and bad input.
#include "calc/angle_search.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calc/angle_scan_detail.h"
#include "calc/errors.h"
#include "calc/field_number.h"
#include "calc/fpu.h"
#include "calc/messages.h"
#include "calc/solve_arc.h"
#include "tests/support/named_rows.h"

namespace {

// Stands in for the window's dialogs: each information dialog is kept as "title: text" in the
// order shown, so a test can compare the whole sequence with one equality.
class TRecordingDialogs : public IArcDialogs {
 public:
  std::vector<std::string> shown;
  void ShowInformation(const std::string& text, const std::string& title) override {
    shown.push_back(title + ": " + text);
  }
  bool AskYesNo(const std::string&, const std::string&) override {
    // Non-fatal, so the override can still return a value; any question from the solver fails the
    // test without stopping it.
    ADD_FAILURE() << "the solver asks nothing";
    return false;
  }
};

// The single entry the recorder holds after the no-angle message, joined the same way
// ShowInformation joins title and text.
const std::string kNoAngleShown =
    std::string(msg::kInputErrorTitle) + ": " + msg::kCalculationError;

// The four quantities a row may give; any left out of a row's designated initializer stay zero.
struct TPair {
  double hc = 0, xc = 0, gg = 0, blhd = 0;
};

// Copies only the given quantities into a fresh TArcValues, so every other member starts from that
// type's own defaults.
TArcValues Given(const TPair& p) {
  TArcValues v;
  v.hc = p.hc;
  v.xc = p.xc;
  v.gg = p.gg;
  v.blhd = p.blhd;
  return v;
}

// hcedit, xcedit, bjedit, ggedit, jdedit, hdedit, xlledit as written.
std::array<std::string, 7> Written(const TArcValues& v) {
  // Three decimals for every field except the radians, which get four; the rows' expected strings
  // use the same formats.
  return {FormatFieldNumber(v.hc, "0.000"), FormatFieldNumber(v.xc, "0.000"),
          FormatFieldNumber(v.bj, "0.000"), FormatFieldNumber(v.gg, "0.000"),
          FormatFieldNumber(v.jd, "0.000"), FormatFieldNumber(v.hd, "0.0000"),
          FormatFieldNumber(v.xll, "0.000")};
}

struct TSolvedRow {
  const char* name;
  TPair given;
  std::array<const char*, 7> written;  // arc, chord, radius, height, degrees, radians, cutting
};

class SearchSolves : public testing::TestWithParam<TSolvedRow> {
 protected:
  // Each row starts from a reset floating point state, whatever the test before it left behind.
  void SetUp() override { ResetFpu(); }
};

TEST_P(SearchSolves, WritesTheResults) {
  const TSolvedRow& row = GetParam();
  TArcValues v = Given(row.given);
  TRecordingDialogs dialogs;
  // ASSERT so the field comparisons below are skipped when the solver did not report a solution.
  ASSERT_EQ(SolveArc(v, dialogs), TSolveResult::Solved);
  // A successful solve shows no dialog at all.
  EXPECT_TRUE(dialogs.shown.empty());
  const std::array<std::string, 7> written = Written(v);
  for (size_t i = 0; i < written.size(); ++i)
    EXPECT_EQ(written[i], row.written[i]) << "field " << i;
  // The thickness is an input only; the solver leaves it as given.
  EXPECT_EQ(v.blhd, row.given.blhd);
}

// Each row with a thickness matches the row without one in every field but the cutting length,
// which stays 0.000 when the thickness is zero.
INSTANTIATE_TEST_SUITE_P(
    ArcWithChord, SearchSolves,
    testing::Values(
        TSolvedRow{"Chord900",
                   {.hc = 1000, .xc = 900},
                   {"1000.000", "900.000", "635.580", "186.735", "90.147", "1.5734", "0.000"}},
        TSolvedRow{"Chord900Thickness12",
                   {.hc = 1000, .xc = 900, .blhd = 12},
                   {"1000.000", "900.000", "635.580", "186.735", "90.147", "1.5734", "990.560"}},
        TSolvedRow{"Chord800",
                   {.hc = 1000, .xc = 800},
                   {"1000.000", "800.000", "442.047", "253.884", "129.615", "2.2622", "0.000"}},
        TSolvedRow{"Chord700",
                   {.hc = 1000, .xc = 700},
                   {"1000.000", "700.000", "354.563", "297.861", "161.595", "2.8204", "0.000"}},
        // Within 2 % of the arc: the trivial root at zero is not taken.
        TSolvedRow{"Chord990NearlyFlat",
                   {.hc = 1000, .xc = 990},
                   {"1000.000", "990.000", "2038.212", "61.021", "28.111", "0.4906", "0.000"}},
        // A root the plain steps alone would step over.
        TSolvedRow{"Chord775SteppedOverRoot",
                   {.hc = 1000, .xc = 775},
                   {"1000.000", "775.000", "414.967", "266.503", "138.073", "2.4098", "0.000"}}),
    [](const auto& info) { return info.param.name; });

// Height100_01 and Height100 differ by a hundredth in height; both still solve, and their written
// fields differ only in the last digits.
INSTANTIATE_TEST_SUITE_P(
    ArcWithHeight, SearchSolves,
    testing::Values(
        TSolvedRow{"Height200",
                   {.hc = 1000, .gg = 200},
                   {"1000.000", "883.872", "588.270", "200.000", "97.397", "1.6999", "0.000"}},
        TSolvedRow{"Height200Thickness12",
                   {.hc = 1000, .gg = 200, .blhd = 12},
                   {"1000.000", "883.872", "588.270", "200.000", "97.397", "1.6999", "989.801"}},
        TSolvedRow{"Height150",
                   {.hc = 1000, .gg = 150},
                   {"1000.000", "937.240", "807.018", "150.000", "70.997", "1.2391", "0.000"}},
        TSolvedRow{"Height100_01",
                   {.hc = 1000, .gg = 100.01},
                   {"1000.000", "972.811", "1232.848", "100.010", "46.474", "0.8111", "0.000"}},
        // A tenth of the arc: the trivial root at zero is not taken.
        TSolvedRow{"Height100",
                   {.hc = 1000, .gg = 100},
                   {"1000.000", "972.816", "1232.970", "100.000", "46.470", "0.8110", "0.000"}},
        TSolvedRow{"Height274_47SteppedOverRoot",
                   {.hc = 1000, .gg = 274.47},
                   {"1000.000", "757.858", "398.807", "274.470", "143.668", "2.5075", "0.000"}}),
    [](const auto& info) { return info.param.name; });

struct TNoAngleRow {
  const char* name;
  TPair given;
};

class SearchFindsNoAngle : public testing::TestWithParam<TNoAngleRow> {
 protected:
  void SetUp() override { ResetFpu(); }
};

TEST_P(SearchFindsNoAngle, ShowsTheMessageThenAbortsSilently) {
  const TNoAngleRow& row = GetParam();
  TArcValues v = Given(row.given);
  // A value the solver would overwrite if it went on to the cutting length, so an unchanged 123
  // shows it stopped at the message.
  v.xll = 123;
  TRecordingDialogs dialogs;
  // The no-angle case shows its message and then throws EAbort instead of returning a result.
  EXPECT_THROW(SolveArc(v, dialogs), EAbort);
  // Exactly one dialog: the no-angle message.
  EXPECT_EQ(dialogs.shown, std::vector<std::string>{kNoAngleShown});
  // No cutting length is computed after the message.
  EXPECT_EQ(v.xll, 123);
}

// Negative inputs, a chord not shorter than its arc, an impossible height and extreme magnitudes
// all end in the same message.
INSTANTIATE_TEST_SUITE_P(
    Search, SearchFindsNoAngle,
    testing::Values(TNoAngleRow{"ChordLongerThanArc", {.hc = 1000, .xc = 1100, .blhd = 12}},
                    // A chord as long as its arc is a flat pane.
                    TNoAngleRow{"ChordEqualToArc", {.hc = 1000, .xc = 1000}},
                    TNoAngleRow{"HeightBeyondAnyArc", {.hc = 1000, .gg = 400, .blhd = 12}},
                    TNoAngleRow{"NegativeArc", {.hc = -1000, .xc = 900}},
                    TNoAngleRow{"NegativeChord", {.hc = 1000, .xc = -900}},
                    TNoAngleRow{"NegativeHeight", {.hc = 1000, .gg = -200}},
                    TNoAngleRow{"HugeChordOnTinyArc", {.hc = 1e-300, .xc = 1e300}},
                    TNoAngleRow{"HugeHeightOnTinyArc", {.hc = 1e-300, .gg = 1e300}},
                    TNoAngleRow{"SmallestDenormals", {.hc = 4.9e-324, .xc = 4.9e-324}}),
    [](const auto& info) { return info.param.name; });

// The scan's index is zero-based, so index + 1 is the number of angles tested up to the accepted
// one; evaluated equals it because these pairs are accepted without looking past them.
TEST(SearchCounts, AcceptedAngleCountedFromTheStart) {
  // Counted from the start angle, which is the first tested.
  const TScanOutcome chord = PlainScan(TScanKind::Chord, 1000, 900);
  EXPECT_TRUE(chord.found);
  EXPECT_EQ(chord.index + 1, 1573357);
  EXPECT_EQ(chord.evaluated, 1573357);
  const TScanOutcome height = PlainScan(TScanKind::Height, 1000, 200);
  EXPECT_TRUE(height.found);
  EXPECT_EQ(height.index + 1, 169990);
  EXPECT_EQ(height.evaluated, 169990);
  // The fast scan lands on the same angles.
  EXPECT_EQ(FastScan(TScanKind::Chord, 1000, 900).index, chord.index);
  EXPECT_EQ(FastScan(TScanKind::Height, 1000, 200).index, height.index);
}

TEST(SearchCounts, SteppedOverRootResolvedAtTheSmallerResidual) {
  // Arc 1000, chord 775: the sign changes between two angles both at or above
  // the tolerance; the earlier one has the smaller residual.
  const TScanOutcome outcome = PlainScan(TScanKind::Chord, 1000, 775);
  ASSERT_TRUE(outcome.found);
  // Two more than the index: the angle after the accepted one was also evaluated, since the sign
  // change only shows there.
  EXPECT_EQ(outcome.evaluated, outcome.index + 2);
  const long double at = ChordResidual(1000, 775, outcome.hd);
  const long double next = ChordResidual(1000, 775, ScanAngle(TScanKind::Chord, outcome.index + 1));
  // Both residuals are at or above the chord tolerance, so neither would be taken by the tolerance
  // rule alone.
  EXPECT_GE(std::fabs(at), 0.0000001L);
  EXPECT_GE(std::fabs(next), 0.0000001L);
  // Opposite signs, and the earlier residual is not larger, so the earlier angle is chosen.
  EXPECT_NE(at < 0, next < 0);
  EXPECT_LE(std::fabs(at), std::fabs(next));
}

// Extreme values: a result, the no-angle message or the fault's message, never
// anything else, and never written fields after an error.
enum class TEnd { Solved, NoAngle, Fault };

// The fault message defaults to empty so rows that do not end in a fault compare against an empty
// string.
struct TBadRow {
  const char* name;
  TPair given;
  TEnd end;
  const char* fault = "";  // the fault's message when end is Fault
};

class SearchBadInput : public testing::TestWithParam<TBadRow> {
 protected:
  void SetUp() override { ResetFpu(); }
  // Reset after the test as well, since the overflow rows end with a fault raised and must not
  // pass it on to later tests.
  void TearDown() override { ResetFpu(); }
};

// Sorts each ending into one of three kinds; any other exception escapes and fails the test.
TEST_P(SearchBadInput, EndsInAResultTheMessageOrAFault) {
  const TBadRow& row = GetParam();
  TArcValues v = Given(row.given);
  TRecordingDialogs dialogs;
  TEnd end = TEnd::Solved;
  std::string fault;
  try {
    // Checked only when SolveArc returns; a throw skips the comparison and lands in one of the
    // handlers.
    EXPECT_EQ(SolveArc(v, dialogs), TSolveResult::Solved);
  } catch (const EAbort&) {
    end = TEnd::NoAngle;
  } catch (const EMathError& e) {
    end = TEnd::Fault;
    fault = e.Message();
  }
  EXPECT_EQ(end, row.end);
  EXPECT_EQ(fault, row.fault);
  // Only the no-angle ending shows a dialog; a solve or a fault shows none.
  EXPECT_EQ(dialogs.shown, end == TEnd::NoAngle ? std::vector<std::string>{kNoAngleShown}
                                                : std::vector<std::string>{});
  // Every field of a solved row, even one with extreme input, must come out finite.
  if (end == TEnd::Solved) {
    for (const double q : {v.hc, v.xc, v.bj, v.gg, v.jd, v.hd, v.xll})
      EXPECT_TRUE(std::isfinite(q));
  }
}

constexpr double kMax = std::numeric_limits<double>::max();

// Negative arc together with negative chord or height still solves, while a negative arc or a
// negative chord or height alone finds no angle.
INSTANTIATE_TEST_SUITE_P(
    Search, SearchBadInput,
    testing::Values(
        TBadRow{"NegativeArcAndChord", {.hc = -1000, .xc = -900}, TEnd::Solved},
        TBadRow{"NegativeArcAndHeight", {.hc = -1000, .gg = -200}, TEnd::Solved},
        TBadRow{"TinyArcAndChord", {.hc = 1e-300, .xc = 9e-301}, TEnd::Solved},
        TBadRow{"HugeArcAndChord", {.hc = 1e300, .xc = 9e299}, TEnd::Solved},
        TBadRow{"HugeArcTinyChord", {.hc = 1e300, .xc = 1e-300}, TEnd::Solved},
        // The height term vanishes: 1 - cos(hd / 2) has no root but zero.
        TBadRow{"HugeArcTinyHeight", {.hc = 1e300, .gg = 1e-300}, TEnd::NoAngle},
        TBadRow{"TinyArcHugeChord", {.hc = 1e-300, .xc = 1e300}, TEnd::NoAngle},
        TBadRow{"LargestArcNearlyFlat",
                {.hc = kMax, .xc = kMax * 0.994},
                TEnd::Fault,
                "Floating point overflow"},
        TBadRow{"LargestArcAndHeight", {.hc = kMax, .gg = kMax * 0.2}, TEnd::Solved},
        TBadRow{"NegativeThickness", {.hc = 1000, .xc = 900, .blhd = -12}, TEnd::Solved},
        TBadRow{"ThicknessAboveTheRadius", {.hc = 1000, .xc = 900, .blhd = 5000}, TEnd::Solved},
        TBadRow{"HugeThickness", {.hc = 1000, .xc = 900, .blhd = 1e308}, TEnd::Solved},
        TBadRow{"HugeThicknessOnAFullBend",
                {.hc = 1000, .xc = 100, .blhd = kMax},
                TEnd::Fault,
                "Floating point overflow"}),
    [](const auto& info) { return info.param.name; });

// The first solve provides the radius in v.bj; a thickness of twice that radius is then expected
// to write a cutting length of 0.000.
TEST(SearchBadInput, ThicknessOfTwiceTheRadiusCutsNothing) {
  ResetFpu();
  TArcValues v = Given({.hc = 1000, .xc = 900});
  TRecordingDialogs dialogs;
  ASSERT_EQ(SolveArc(v, dialogs), TSolveResult::Solved);
  TArcValues thick = Given({.hc = 1000, .xc = 900, .blhd = 2 * v.bj});
  ASSERT_EQ(SolveArc(thick, dialogs), TSolveResult::Solved);
  EXPECT_EQ(FormatFieldNumber(thick.xll, "0.000"), "0.000");
}

}  // namespace
