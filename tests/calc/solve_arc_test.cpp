// The solver through the whole Calculate command: typed field texts in, every
// written field text out.
#include "calc/solve_arc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <map>
#include <string>
#include <vector>

#include "calc/calculate.h"
#include "calc/errors.h"
#include "calc/messages.h"
#include "tests/calc/recording_host.h"
#include "tests/support/named_rows.h"

namespace {

using F = TField;
using TTyped = std::map<TField, std::string>;

// The seven written fields in the order they are written.
constexpr std::array<TField, 7> kWritten = {F::Arc,     F::Chord,   F::Radius, F::Height,
                                            F::Degrees, F::Radians, F::Cut};

struct TSolveRow {
  const char* name;
  TTyped typed;
  // hcedit, xcedit, bjedit, ggedit, jdedit, hdedit, xlledit
  std::array<const char*, 7> written;
  // Used by SolvedRow only; NotSolvableRow reads with the host's default separator.
  const char* separator = ".";
};

// Expands the seven expected texts into the "set <control>=<text>" events
// TRecordingHost::SetFieldText records, in kWritten order.
std::vector<std::string> Writes(const std::array<const char*, 7>& written) {
  std::vector<std::string> events;
  for (size_t i = 0; i < kWritten.size(); ++i) {
    events.push_back("set " + std::string(FieldInfo(kWritten[i]).control) + "=" + written[i]);
  }
  return events;
}

// A field absent from the typed map reads as empty, as in TRecordingHost.
std::string Typed(const TTyped& typed, TField field) {
  const auto it = typed.find(field);
  return it == typed.end() ? std::string() : it->second;
}

class SolvedRow : public testing::TestWithParam<TSolveRow> {};

TEST_P(SolvedRow, WritesEveryField) {
  const TSolveRow& row = GetParam();
  TRecordingHost host;
  host.fields = row.typed;
  host.separator = row.separator;

  EXPECT_EQ(Calculate(host), TCalcOutcome::Solved);

  // A solved command records one fetch and then the seven writes, with no dialog.
  std::vector<std::string> expected = {"fetch"};
  for (std::string& write : Writes(row.written)) expected.push_back(write);
  EXPECT_EQ(host.events, expected);
  // Thickness is never written; it keeps whatever was typed, or stays empty.
  EXPECT_EQ(host.Text(F::Thickness), Typed(row.typed, F::Thickness));
}

// Radians have four decimals, every other field three. With thickness t the cut fits arc × (radius
// − t/2) / radius, e.g. 500 × 995 / 1000 = 497.500, and 500 × (1000 − 1500) / 1000 = -250.000.
// With thickness absent or 0, a typed cut is written back as is. Chord 800 with height 100 gives
// radius (400² + 100²) / 200 = 850.
INSTANTIATE_TEST_SUITE_P(
    SolveArc, SolvedRow,
    testing::Values(
        TSolveRow{"ArcRadius",
                  {{F::Arc, "500"}, {F::Radius, "1000"}},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "0.000"}},
        TSolveRow{"ArcRadiusThickness",
                  {{F::Arc, "500"}, {F::Radius, "1000"}, {F::Thickness, "10"}},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "497.500"}},
        TSolveRow{"ChordHeight",
                  {{F::Chord, "800"}, {F::Height, "100"}},
                  {"832.927", "800.000", "850.000", "100.000", "56.145", "0.9799", "0.000"}},
        TSolveRow{"ChordHeightThickness",
                  {{F::Chord, "800"}, {F::Height, "100"}, {F::Thickness, "8"}},
                  {"832.927", "800.000", "850.000", "100.000", "56.145", "0.9799", "829.008"}},
        TSolveRow{"ChordHeightHalfCircle",
                  {{F::Chord, "200"}, {F::Height, "100"}},
                  {"314.159", "200.000", "100.000", "100.000", "180.000", "3.1416", "0.000"}},
        // A height above the radius: the arc of the larger segment.
        TSolveRow{"ChordHeightMoreThanHalfCircle",
                  {{F::Chord, "200"}, {F::Height, "150"}},
                  {"425.877", "200.000", "108.333", "150.000", "225.240", "3.9312", "0.000"}},
        TSolveRow{"ChordRadius",
                  {{F::Chord, "800"}, {F::Radius, "500"}},
                  {"927.295", "800.000", "500.000", "200.000", "106.260", "1.8546", "0.000"}},
        TSolveRow{"ChordIsDiameter",
                  {{F::Chord, "1000"}, {F::Radius, "500"}},
                  {"1570.796", "1000.000", "500.000", "500.000", "180.000", "3.1416", "0.000"}},
        TSolveRow{"HeightRadius",
                  {{F::Height, "100"}, {F::Radius, "500"}},
                  {"643.501", "600.000", "500.000", "100.000", "73.740", "1.2870", "0.000"}},
        TSolveRow{"ArcDegrees",
                  {{F::Arc, "1000"}, {F::Degrees, "90"}},
                  {"1000.000", "900.316", "636.620", "186.462", "90.000", "1.5708", "0.000"}},
        TSolveRow{"ChordDegrees",
                  {{F::Chord, "800"}, {F::Degrees, "90"}},
                  {"888.577", "800.000", "565.685", "165.685", "90.000", "1.5708", "0.000"}},
        TSolveRow{"ChordDegreesHalfCircle",
                  {{F::Chord, "800"}, {F::Degrees, "180"}},
                  {"1256.637", "800.000", "400.000", "400.000", "180.000", "3.1416", "0.000"}},
        // Past half a circle the arc comes from radius and degrees.
        TSolveRow{"ChordDegreesMoreThanHalfCircle",
                  {{F::Chord, "800"}, {F::Degrees, "270"}},
                  {"2665.730", "800.000", "565.685", "965.685", "270.000", "4.7124", "0.000"}},
        TSolveRow{"RadiusDegrees",
                  {{F::Radius, "500"}, {F::Degrees, "60"}},
                  {"523.599", "500.000", "500.000", "66.987", "60.000", "1.0472", "0.000"}},
        TSolveRow{"RadiusDegreesThickness",
                  {{F::Radius, "500"}, {F::Degrees, "60"}, {F::Thickness, "6"}},
                  {"523.599", "500.000", "500.000", "66.987", "60.000", "1.0472", "520.457"}},
        TSolveRow{"ArcRadians",
                  {{F::Arc, "1000"}, {F::Radians, "1.5"}},
                  {"1000.000", "908.852", "666.667", "178.874", "85.944", "1.5000", "0.000"}},
        TSolveRow{"ChordRadians",
                  {{F::Chord, "800"}, {F::Radians, "1.5"}},
                  {"880.232", "800.000", "586.821", "157.451", "85.944", "1.5000", "0.000"}},
        // Radians 4.7124 are not exactly 270 degrees; the stored degrees are
        // what radius and arc are derived from.
        TSolveRow{"ChordRadiansMoreThanHalfCircle",
                  {{F::Chord, "800"}, {F::Radians, "4.7124"}},
                  {"2665.751", "800.000", "565.689", "965.693", "270.001", "4.7124", "0.000"}},
        TSolveRow{"RadiusRadians",
                  {{F::Radius, "500"}, {F::Radians, "1.5"}},
                  {"750.000", "681.639", "500.000", "134.156", "85.944", "1.5000", "0.000"}},
        TSolveRow{"HeightDegrees",
                  {{F::Height, "100"}, {F::Degrees, "90"}},
                  {"536.303", "482.843", "341.421", "100.000", "90.000", "1.5708", "0.000"}},
        TSolveRow{"HeightRadians",
                  {{F::Height, "100"}, {F::Radians, "1.5"}},
                  {"559.052", "508.096", "372.702", "100.000", "85.944", "1.5000", "0.000"}},
        TSolveRow{"ThicknessBeyondDiameter",
                  {{F::Arc, "500"}, {F::Radius, "1000"}, {F::Thickness, "3000"}},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "-250.000"}},
        TSolveRow{"ThicknessRecomputesTypedCut",
                  {{F::Arc, "500"}, {F::Radius, "1000"}, {F::Thickness, "10"}, {F::Cut, "7"}},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "497.500"}},
        TSolveRow{"ZeroThicknessKeepsTypedCut",
                  {{F::Arc, "500"}, {F::Radius, "1000"}, {F::Thickness, "0"}, {F::Cut, "123"}},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "123.000"}},
        TSolveRow{"NoThicknessKeepsTypedCut",
                  {{F::Arc, "500"}, {F::Radius, "1000"}, {F::Cut, "123"}},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "123.000"}},
        TSolveRow{"NegativeArcIsGiven",
                  {{F::Arc, "-500"}, {F::Radius, "1000"}},
                  {"-500.000", "-494.808", "1000.000", "31.088", "-28.648", "-0.5000", "0.000"}},
        TSolveRow{"ZeroTextsAreNotGiven",
                  {{F::Arc, "500"},
                   {F::Chord, "0.000"},
                   {F::Radius, "1000"},
                   {F::Degrees, "."},
                   {F::Radians, "-0"}},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "0.000"}},
        TSolveRow{"BlanksAroundAreDropped",
                  {{F::Arc, "  500  "}, {F::Radius, " 1000"}},
                  {"500.000", "494.808", "1000.000", "31.088", "28.648", "0.5000", "0.000"}},
        TSolveRow{"CommaSeparator",
                  {{F::Arc, "500"}, {F::Radius, "1000,0"}, {F::Thickness, "10"}},
                  {"500,000", "494,808", "1000,000", "31,088", "28,648", "0,5000", "497,500"},
                  ","}),
    TRowName());

class NotSolvableRow : public testing::TestWithParam<TSolveRow> {};

TEST_P(NotSolvableRow, ToldThenWritesTheValuesAsRead) {
  const TSolveRow& row = GetParam();
  TRecordingHost host;
  host.fields = row.typed;

  EXPECT_EQ(Calculate(host), TCalcOutcome::NotSolvable);

  // The information dialog comes after the fetch and before the writes.
  std::vector<std::string> expected = {"fetch", "information 输入错误: 已知项不够，请重输！"};
  // The fields are still written: what was read, with empty fields as 0.000. Two angles are
  // written as typed and are not converted into each other.
  for (std::string& write : Writes(row.written)) expected.push_back(write);
  EXPECT_EQ(host.events, expected);
  EXPECT_EQ(host.Text(F::Thickness), Typed(row.typed, F::Thickness));
}

INSTANTIATE_TEST_SUITE_P(
    SolveArc, NotSolvableRow,
    testing::Values(
        TSolveRow{"AllEmpty", {}, {"0.000", "0.000", "0.000", "0.000", "0.000", "0.0000", "0.000"}},
        TSolveRow{"OnlyArc",
                  {{F::Arc, "500"}},
                  {"500.000", "0.000", "0.000", "0.000", "0.000", "0.0000", "0.000"}},
        TSolveRow{"OnlyThickness",
                  {{F::Thickness, "5"}},
                  {"0.000", "0.000", "0.000", "0.000", "0.000", "0.0000", "0.000"}},
        TSolveRow{"TwoAngles",
                  {{F::Degrees, "30"}, {F::Radians, "0.5"}},
                  {"0.000", "0.000", "0.000", "0.000", "30.000", "0.5000", "0.000"}},
        // No cutting length without a solved pair, thickness or not.
        TSolveRow{"OneGivenWithThicknessAndCut",
                  {{F::Arc, "500"}, {F::Thickness, "10"}, {F::Cut, "7"}},
                  {"500.000", "0.000", "0.000", "0.000", "0.000", "0.0000", "7.000"}}),
    TRowName());

TEST(SolveArc, NotSolvableLeavesTheRecordAlone) {
  TRecordingHost dialogs;
  TArcValues values;
  // Two angles, thickness and cut, but no length: not enough to solve.
  values.jd = 30;
  values.hd = 0.5;
  values.blhd = 10;
  values.xll = 7;
  const TArcValues before = values;

  EXPECT_EQ(SolveArc(values, dialogs), TSolveResult::NotSolvable);

  // Compared with TArcValues's ==: a failed solve changes no member.
  EXPECT_EQ(values, before);
  // SolveArc by itself shows the dialog only; the fetch and the writes come from Calculate.
  EXPECT_EQ(dialogs.events,
            std::vector<std::string>{std::string("information ") + msg::kInputErrorTitle + ": " +
                                     msg::kNotEnoughGiven});
}

// Formulas free of sine and cosine, checked to the last bit against values
// worked out exactly in rational arithmetic with every intermediate rounded
// to extended and the result to double. Each of these differs from the same
// formula evaluated in doubles.
struct TExactRow {
  const char* name;
  TTyped typed;
  // A pointer to member picks which TArcValues field the row checks.
  double TArcValues::*result;
  // Written as a hexadecimal double so that the comparison is to the bit.
  double expected;
};

class ExactRow : public testing::TestWithParam<TExactRow> {};

TEST_P(ExactRow, MatchesExtendedArithmetic) {
  const TExactRow& row = GetParam();
  TRecordingHost host;
  host.fields = row.typed;
  // ReadArcValues takes the typed texts without going through Calculate, so nothing is fetched or
  // written.
  TArcValues values = ReadArcValues(host);
  // ASSERT: the expected value means nothing unless the solve succeeded.
  ASSERT_EQ(SolveArc(values, host), TSolveResult::Solved);
  EXPECT_EQ(values.*row.result, row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    SolveArc, ExactRow,
    testing::Values(TExactRow{"DegreesFromArcRadius",
                              {{F::Arc, "500.3"}, {F::Radius, "1000.7"}},
                              &TArcValues::jd,
                              0x1.ca5207cd3b1e8p+4},
                    TExactRow{"CuttingLength",
                              {{F::Arc, "123.456"}, {F::Radius, "78.9"}, {F::Thickness, "3.3"}},
                              &TArcValues::xll,
                              0x1.e37f33aacf36dp+6},
                    TExactRow{"ArcFromRadiusDegrees",
                              {{F::Radius, "333.3"}, {F::Degrees, "77.7"}},
                              &TArcValues::hc,
                              0x1.c3febd0de340ep+8},
                    TExactRow{"RadiusFromArcDegrees",
                              {{F::Arc, "1000.3"}, {F::Degrees, "91.1"}},
                              &TArcValues::bj,
                              0x1.3a8f8d2ac1e24p+9},
                    // The radius reads the degrees as stored from the radians.
                    TExactRow{"RadiusFromArcStoredDegrees",
                              {{F::Arc, "555.5"}, {F::Radians, "0.77"}},
                              &TArcValues::bj,
                              0x1.68b6db6db6db7p+9},
                    TExactRow{"RadiusFromChordHeight",
                              {{F::Chord, "999.9"}, {F::Height, "55.5"}},
                              &TArcValues::bj,
                              0x1.1cf1a88b7c438p+11}),
    TRowName());

struct TFaultRow {
  const char* name;
  TTyped typed;
  // Compared with StrEq against the exception's what().
  const char* message;
};

class FaultRow : public testing::TestWithParam<TFaultRow> {};

// A fault ends the command after the fetch with its message; nothing is
// written and the fields keep what was typed.
TEST_P(FaultRow, EndsWithTheFaultAndWritesNothing) {
  const TFaultRow& row = GetParam();
  TRecordingHost host;
  host.fields = row.typed;

  // ThrowsMessage<EMathError> accepts the thrown exception as long as it is an EMathError with
  // exactly this message.
  EXPECT_THAT([&] { Calculate(host); },
              testing::ThrowsMessage<EMathError>(testing::StrEq(row.message)));
  // Only the fetch is recorded: no dialog and no field write happen before the fault.
  EXPECT_EQ(host.events, std::vector<std::string>{"fetch"});
  // The fields map is compared whole, so no field was added, cleared or changed.
  EXPECT_EQ(host.fields, row.typed);
}

// Geometry that cannot exist, such as a chord longer than the diameter, gives an invalid
// operation. Extreme angles give division by zero or overflow; for example, an arc of 1e300 over
// 1e-10 degrees needs a radius near 5.7e311, beyond DBL_MAX.
INSTANTIATE_TEST_SUITE_P(SolveArc, FaultRow,
                         testing::Values(TFaultRow{"ChordBeyondDiameter",
                                                   {{F::Chord, "1200"}, {F::Radius, "500"}},
                                                   "Invalid floating point operation"},
                                         TFaultRow{"HeightBeyondDiameter",
                                                   {{F::Height, "1200"}, {F::Radius, "500"}},
                                                   "Invalid floating point operation"},
                                         TFaultRow{"HeightAndRadiusOfOppositeSign",
                                                   {{F::Height, "100"}, {F::Radius, "-500"}},
                                                   "Invalid floating point operation"},
                                         TFaultRow{"HeightWithTinyDegrees",
                                                   {{F::Height, "100"}, {F::Degrees, "0.00000001"}},
                                                   "Floating point division by zero"},
                                         TFaultRow{"HeightWith720Degrees",
                                                   {{F::Height, "100"}, {F::Degrees, "720"}},
                                                   "Floating point division by zero"},
                                         TFaultRow{"HugeArcTinyDegrees",
                                                   {{F::Arc, "1e300"}, {F::Degrees, "1e-10"}},
                                                   "Floating point overflow"}),
                         TRowName());

TEST(SolveArc, FaultLeavesTheFpuCleanForTheNextCalculation) {
  TRecordingHost bad;
  bad.fields = {{F::Chord, "1200"}, {F::Radius, "500"}};
  EXPECT_THROW(Calculate(bad), EInvalidOp);
  // The invalid, divide-by-zero and overflow flags are all clear after the exception has left
  // Calculate.
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);

  TRecordingHost good;
  good.fields = {{F::Chord, "1000"}, {F::Radius, "500"}};
  EXPECT_EQ(Calculate(good), TCalcOutcome::Solved);
  // Chord 1000 with radius 500 is a half circle: π × 500 = 1570.796.
  EXPECT_EQ(good.Text(F::Arc), "1570.796");
}

// Whatever the notice fetch leaves in the FPU (flags, rounding, precision),
// the solver runs in its own state.
TEST(SolveArc, RunsInItsOwnFpuStateAfterTheFetch) {
  TRecordingHost host;
  host.fields = {{F::Chord, "800"}, {F::Degrees, "270"}};
  // Leaves the FPU in a bad state in the middle of Calculate, after the fields are fetched and
  // before solving: single precision, rounding upward and two raised flags.
  host.onFetch = [] {
    // x87 precision control to single (bits 8-9 clear), directly: glibc's
    // <fpu_control.h> has no counterpart on Windows.
    unsigned short cw;
    // fnstcw and fldcw read and load the x87 control word; clearing bits 8 and 9 selects 24-bit
    // precision.
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<unsigned short>(cw & ~0x300);
    __asm__ volatile("fldcw %0" : : "m"(cw));
    std::fesetround(FE_UPWARD);
    std::feraiseexcept(FE_INVALID | FE_DIVBYZERO);
  };

  EXPECT_EQ(Calculate(host), TCalcOutcome::Solved);

  // The same texts as the ChordDegreesMoreThanHalfCircle row, so the spoiled state did not change
  // a digit.
  EXPECT_EQ(host.Text(F::Arc), "2665.730");
  EXPECT_EQ(host.Text(F::Radius), "565.685");
  EXPECT_EQ(host.Text(F::Height), "965.685");
  // Rounding is back to nearest for the code that runs after Calculate.
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  // Both units are back: the x87 one at 64-bit precision, the SSE one (double
  // arithmetic) rounding to nearest.
  volatile long double extendedOne = 1, extendedTiny = 0x1p-63L;
  EXPECT_NE(extendedOne + extendedTiny, 1.0L);
  volatile double one = 1, tiny = 0x1p-60;
  // In double, 1 + 2^-60 rounds to 1 only under round-to-nearest; rounding upward would give the
  // next double.
  EXPECT_EQ(one + tiny, 1.0);
}

}  // namespace
