// The sheet's texts: one rounding rule (the calculation's, half away from
// zero), the forms of a length, a build-up, the legs and the angle.
#include "sheet/sheet_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/named_rows.h"

namespace {

// One row of the rounding table: the value printed with the given count of decimals must give the
// text exactly, and the name becomes the test instance's name through TRowName.
struct TDecimalRow {
  const char* name;
  double value;
  int decimals;
  const char* text;
};

class Decimals : public testing::TestWithParam<TDecimalRow> {};

// Each row goes through DecimalText alone. -0.0004 checks that a value rounding to zero loses its
// minus sign, and 12 checks that a whole number is padded with zeros to the count.
TEST_P(Decimals, RoundHalfAwayFromZero) {
  EXPECT_EQ(DecimalText(GetParam().value, GetParam().decimals), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Sheet, Decimals,
                         testing::Values(TDecimalRow{"Radians", std::numbers::pi / 2, 4, "1.5708"},
                                         TDecimalRow{"Length", 707.1067811865476, 3, "707.107"},
                                         // An exact binary half: printf's "%.3f" gives 0.062.
                                         TDecimalRow{"ExactHalfUp", 0.0625, 3, "0.063"},
                                         TDecimalRow{"NegativeExactHalf", -0.0625, 3, "-0.063"},
                                         TDecimalRow{"NoNegativeZero", -0.0004, 3, "0.000"},
                                         TDecimalRow{"Whole", 12, 4, "12.0000"}),
                         TRowName());

// The rows use three and four decimals only; a count of two is refused with std::invalid_argument
// and exactly this message rather than being rounded some other way.
TEST(SheetText, OtherCountsOfDecimalsAreAProgrammingError) {
  EXPECT_THAT([] { DecimalText(1, 2); }, testing::ThrowsMessage<std::invalid_argument>(
                                             testing::StrEq("unsupported count of decimals: 2")));
}

// An absent value prints as one dash, as does a build-up with no plies and a total of zero; a
// present value rounds as in the table, 2.88025 becoming 2.8803 at four decimals.
TEST(SheetText, NoValueIsOneDash) {
  EXPECT_EQ(DecimalTextOrNone(std::nullopt, 4), "-");
  EXPECT_EQ(DecimalTextOrNone(2.88025, 4), "2.8803");
  EXPECT_EQ(BuildUpText({}, 0, TUnits::Mm), "-");
}

struct TLengthRow {
  const char* name;
  double mm;
  TUnits units;
  TLengthForm form;
  const char* text;
};

class LengthForms : public testing::TestWithParam<TLengthRow> {};

// Inches are millimetres divided by 25.4: 707.107 mm is 27.8388 in, printed 27.839, and 0.8388 of
// an inch is 13.42 sixteenths, so the fraction is 13/16 whichever unit the decimals are in.
TEST_P(LengthForms, InTheUnitWithThreeDecimals) {
  const TLengthRow& row = GetParam();
  EXPECT_EQ(LengthText(row.mm, row.units, row.form), row.text);
}

constexpr double kRadius = 707.1067811865476;

// In the negative row, 500 mm is 19.685 in and 0.685 × 16 = 10.96 rounds to 11/16; the minus sign
// goes before both the decimals and the whole inches.
INSTANTIATE_TEST_SUITE_P(
    Sheet, LengthForms,
    testing::Values(
        TLengthRow{"PlainMm", kRadius, TUnits::Mm, TLengthForm::Plain, "707.107"},
        TLengthRow{"PlainIn", kRadius, TUnits::In, TLengthForm::Plain, "27.839"},
        TLengthRow{"WithUnitMm", kRadius, TUnits::Mm, TLengthForm::WithUnit, "707.107 mm"},
        TLengthRow{"WithUnitIn", kRadius, TUnits::In, TLengthForm::WithUnit, "27.839 in"},
        TLengthRow{"SixteenthsMm", kRadius, TUnits::Mm, TLengthForm::WithSixteenths,
                   "707.107 (27 13/16\")"},
        TLengthRow{"SixteenthsIn", kRadius, TUnits::In, TLengthForm::WithSixteenths,
                   "27.839 (27 13/16\")"},
        TLengthRow{"NegativeFromMid", -500, TUnits::Mm, TLengthForm::WithSixteenths,
                   "-500.000 (-19 11/16\")"}),
    TRowName());

// Kinds alternate by index, glass at even and interlayer at odd, so {6, 1.52, 6} is glass,
// interlayer, glass.
std::vector<TPly> Plies(std::vector<double> thicknesses) {
  std::vector<TPly> plies;
  for (std::size_t k = 0; k < thicknesses.size(); ++k) {
    TPly ply;
    ply.kind = k % 2 == 0 ? TPlyKind::Glass : TPlyKind::Interlayer;
    ply.thickness = thicknesses[k];
    plies.push_back(ply);
  }
  return plies;
}

// The total is passed in, not summed by BuildUpText. In inches, 6.35, 1.524 and 14.224 mm divide
// by 25.4 to exactly 0.25, 0.06 and 0.56. A single ply still prints its "= total".
TEST(SheetText, BuildUpIsEveryPlyThenTheTotalWithItsUnit) {
  EXPECT_EQ(BuildUpText(Plies({6, 1.52, 6}), 13.52, TUnits::Mm),
            "6.000 + 1.520 + 6.000 = 13.520 mm");
  EXPECT_EQ(BuildUpText(Plies({6.35, 1.524, 6.35}), 14.224, TUnits::In),
            "0.250 + 0.060 + 0.250 = 0.560 in");
  EXPECT_EQ(BuildUpText(Plies({10}), 10, TUnits::Mm), "10.000 = 10.000 mm");
}

TEST(SheetText, LegsLeftThenRightWithTheUnitOnce) {
  const std::array<double, 2> legs{50, 30};
  EXPECT_EQ(LegsText(legs, TUnits::Mm, TLengthForm::WithUnit), "50.000 + 30.000 mm");
  EXPECT_EQ(LegsText(legs, TUnits::Mm, TLengthForm::Plain), "50.000 + 30.000");
  EXPECT_EQ(LegsText(legs, TUnits::Mm, TLengthForm::WithSixteenths),
            "50.000 (1 15/16\") + 30.000 (1 3/16\")");
  EXPECT_EQ(LegsText({50.8, 0}, TUnits::In, TLengthForm::WithUnit), "2.000 + 0.000 in");
  EXPECT_TRUE(HasLegs({0, 30}));
  EXPECT_TRUE(HasLegs({50, 0}));
  EXPECT_FALSE(HasLegs({0, 0}));
}

// Degrees take three decimals and a degree sign; the radians follow after two spaces, with four
// decimals.
TEST(SheetText, AngleInDegreesAndRadians) {
  EXPECT_EQ(DegreesText(90), "90.000°");
  EXPECT_EQ(AngleText(90, std::numbers::pi / 2), "90.000°  1.5708 rad");
}

// Lengths in inches as the sheets print them beside the decimals.
struct TInchRow {
  const char* name;
  double mm;
  const char* text;
};

class Sixteenths : public testing::TestWithParam<TInchRow> {};

// The rows cover reducing the fraction, carrying into the whole inch and rounding a half away from
// zero. For reducing, 6 mm is 3.78 sixteenths, so 4/16, printed 1/4. For carrying, 1.99 in is
// 31.84 sixteenths, so 32/16, printed 2. For the half, half a sixteenth over 3 in goes up to 3
// 1/16.
TEST_P(Sixteenths, NearestSixteenthReduced) {
  EXPECT_EQ(SixteenthsOfAnInch(GetParam().mm), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, Sixteenths,
    testing::Values(TInchRow{"Zero", 0, "0\""}, TInchRow{"WholeInch", 25.4, "1\""},
                    TInchRow{"Quarter", 6, "1/4\""},  // 0.236 in
                    TInchRow{"Sixteenth", 1.52, "1/16\""},
                    TInchRow{"BelowHalfASixteenth", 0.79, "0\""},  // 0.4977 of 1/16
                    TInchRow{"HalfUp", 25.4 * (3 + 1.0 / 32), "3 1/16\""},
                    TInchRow{"EvenNumerator", 25.4 * 12.375, "12 3/8\""},
                    TInchRow{"Negative", -500, "-19 11/16\""},
                    TInchRow{"AlmostNextInch", 25.4 * 1.99, "2\""}),
    TRowName());

}  // namespace
