/*
 * Tests the conversion between field text and double in both directions. ParseFieldNumber reads
 * text with a given decimal separator and either returns a finite double or throws EConvertError,
 * which quotes the whole text, or EOverflow. FormatFieldNumber writes a value under a "0.000" or
 * "0.0000" mask. Parameterized tables pin single cases. Seeded random loops check that parsing
 * ends only in those outcomes, that written text reads back within half a last place, that
 * fixed-point output matches a string-arithmetic reference, and that detail::ExtendedFieldNumber
 * agrees with StrtoldC.
 */
#include "calc/field_number.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include "calc/c_number.h"
#include "calc/errors.h"
#include "calc/field_number_detail.h"
#include "calc/fpu.h"
#include "tests/support/named_rows.h"

namespace {

// Builds the exact EConvertError message a rejected text must carry, with the text quoted whole,
// so "1 2" gives "'1 2' is not a valid floating point value".
std::string NotANumber(const std::string& text) {
  return "'" + text + "' is not a valid floating point value";
}

// --- Text to number ---------------------------------------------------------

struct TParseCase {
  const char* name;
  std::string text;
  // Passed as the parser's decimal separator; it may be several bytes long, as in the multi-byte
  // row.
  const char* separator;
  // Only the accepted rows use this; rejected and overflow rows leave it 0.
  double expected;
};

class ParseAccepted : public testing::TestWithParam<TParseCase> {};

TEST_P(ParseAccepted, GivesTheNumber) {
  const TParseCase& c = GetParam();
  // EXPECT_EQ compares the doubles with ==, so each expected value must be the exact double the
  // parser returns, not a near one.
  EXPECT_EQ(ParseFieldNumber(c.text, c.separator), c.expected) << "text: '" << c.text << "'";
}

// Blanks are allowed only at the two ends. Empty text, a lone separator and an exponent letter
// with no digits all read without error ("1e" is 1, "." is 0). Digits are scaled as a whole, so
// 400 zeros followed by e-400 come back to exactly 1. Results too small even for extended end in 0
// with no error.
INSTANTIATE_TEST_SUITE_P(
    FieldNumber, ParseAccepted,
    testing::Values(
        TParseCase{"Empty", "", ".", 0.0}, TParseCase{"Integer", "12", ".", 12.0},
        TParseCase{"SpacesAround", "  12  ", ".", 12.0},
        TParseCase{"LeadingZeros", "007", ".", 7.0}, TParseCase{"Plus", "+5", ".", 5.0},
        TParseCase{"Minus", "-5", ".", -5.0}, TParseCase{"SpacesBeforeSign", "  -2.5", ".", -2.5},
        TParseCase{"TrailingSeparator", "5.", ".", 5.0},
        TParseCase{"LeadingSeparator", ".5", ".", 0.5}, TParseCase{"LoneSeparator", ".", ".", 0.0},
        TParseCase{"SignedLoneSeparator", "-.", ".", 0.0},
        TParseCase{"Fraction", "0.0625", ".", 0.0625},
        TParseCase{"ExponentWithoutDigits", "1e", ".", 1.0},
        TParseCase{"ExponentSignWithoutDigits", "1e+", ".", 1.0},
        TParseCase{"ExponentUpper", "1E3", ".", 1000.0},
        TParseCase{"ExponentPlus", "1e+3", ".", 1000.0},
        TParseCase{"ExponentMinus", "2.5e-3", ".", 0.0025},
        TParseCase{"ExponentThenSpaces", "1e5  ", ".", 1e5},
        TParseCase{"LoneSeparatorWithExponent", ".e7", ".", 0.0},
        // Leading zeros keep the exponent's value below 500, so all are read.
        TParseCase{"ExponentLeadingZeros", "1e000000000000000000003", ".", 1000.0},
        TParseCase{"LargestDouble", "1.7976931348623157e308", ".", DBL_MAX},
        TParseCase{"DenormalKept", "1e-310", ".", 1e-310},
        TParseCase{"TooSmallForDouble", "1e-400", ".", 0.0},
        TParseCase{"TooSmallForExtended", "1e-4999", ".", 0.0},
        TParseCase{"FourHundredZerosScaledBack", "1" + std::string(400, '0') + "e-400", ".", 1.0},
        TParseCase{"ThousandsOfFractionDigits", "0." + std::string(3000, '0') + "1e3000", ".", 0.1},
        TParseCase{"ThousandsOfDigits", std::string(5000, '3') + "e-4999", ".", 3.3333333333333335},
        TParseCase{"CommaSeparator", "1,5", ",", 1.5},
        TParseCase{"MultiByteSeparator", "1\u066B25", "\u066B", 1.25}),
    TRowName());

TEST(FieldNumber, MinusZeroIsZero) {
  // == treats -0.0 and 0.0 as equal, so this checks only that "-0" reads as zero without an error.
  const double value = ParseFieldNumber("-0");
  EXPECT_EQ(value, 0.0);
}

class ParseRejected : public testing::TestWithParam<TParseCase> {};

TEST_P(ParseRejected, NamesTheWholeText) {
  const TParseCase& c = GetParam();
  // The lambda discards the result; only the exception type and its Message() are checked.
  EXPECT_THAT([&] { ParseFieldNumber(c.text, c.separator); },
              // Message(), not what(): the text may hold a NUL.
              testing::Throws<EConvertError>(
                  testing::Property(&EConvertError::Message, NotANumber(c.text))));
}

// Tabs are not blanks, and text of blanks only is rejected even though empty text reads as 0. A
// separator other than the one passed is rejected. Values beyond the extended range ("1e4999", or
// 1 followed by 5000 zeros) are conversion errors, not overflow.
INSTANTIATE_TEST_SUITE_P(
    FieldNumber, ParseRejected,
    testing::Values(
        TParseCase{"BlanksOnly", "   ", ".", 0}, TParseCase{"OneBlank", " ", ".", 0},
        TParseCase{"SecondSeparator", "1.2.3", ".", 0},
        TParseCase{"BlankBetweenDigits", "1 2", ".", 0},
        TParseCase{"ThousandsSeparator", "1,000", ".", 0}, TParseCase{"LeadingTab", "\t1", ".", 0},
        TParseCase{"TrailingTab", "1\t", ".", 0}, TParseCase{"PlusAlone", "+", ".", 0},
        TParseCase{"MinusAlone", "-", ".", 0}, TParseCase{"BlankAfterSign", "- 1", ".", 0},
        TParseCase{"TwoSigns", "+-1", ".", 0}, TParseCase{"DoubleMinus", "--1", ".", 0},
        TParseCase{"Letters", "abc", ".", 0}, TParseCase{"TrailingLetter", "1a", ".", 0},
        TParseCase{"ExponentAlone", "e5", ".", 0}, TParseCase{"Hex", "0x10", ".", 0},
        TParseCase{"Infinity", "inf", ".", 0}, TParseCase{"NotANumber", "nan", ".", 0},
        TParseCase{"BlankBeforeExponent", "1 e5", ".", 0},
        TParseCase{"BlankInExponent", "1e 5", ".", 0},
        TParseCase{"ExponentTwoSigns", "1e+-1", ".", 0},
        TParseCase{"ExponentFraction", "1e2.5", ".", 0},
        // Exponent digits stop once the value reaches 500; a digit is left.
        TParseCase{"ExponentDigitLeftAt500", "1e5000", ".", 0},
        TParseCase{"ExponentDigitLeftAt600", "1e6000", ".", 0},
        TParseCase{"BeyondExtendedByExponent", "1e4999", ".", 0},
        TParseCase{"BeyondExtendedByDigits", "1" + std::string(5000, '0'), ".", 0},
        TParseCase{"FullWidthDigit", "\uFF11", ".", 0},
        TParseCase{"UnicodeMinus", "\u22121", ".", 0},
        TParseCase{"ChineseText", "\u5F27\u957F", ".", 0},
        TParseCase{"EmbeddedNul", std::string("1\0", 2), ".", 0},
        TParseCase{"PointUnderCommaSeparator", "1.5", ",", 0},
        TParseCase{"CommaUnderPointSeparator", "1,5", ".", 0}),
    TRowName());

class ParseOverflow : public testing::TestWithParam<TParseCase> {};

TEST_P(ParseOverflow, OverflowsWhenStored) {
  const TParseCase& c = GetParam();
  // ThrowsMessage matches what(), which these overflow messages can use because they hold no NUL.
  EXPECT_THAT([&] { ParseFieldNumber(c.text, c.separator); },
              testing::ThrowsMessage<EOverflow>(testing::StrEq("Floating point overflow")));
}

// Each value fits in extended but exceeds DBL_MAX, so the error comes only when it is stored as a
// double; "1e500" overflows while "1e5000" is rejected.
INSTANTIATE_TEST_SUITE_P(FieldNumber, ParseOverflow,
                         testing::Values(TParseCase{"OneAndFourHundredZeros",
                                                    "1" + std::string(400, '0'), ".", 0},
                                         TParseCase{"Exponent600", "1e600", ".", 0},
                                         TParseCase{"Exponent500", "1e500", ".", 0},
                                         TParseCase{"NegativeJustBeyondDouble", "-1e309", ".", 0}),
                         TRowName());

// Whatever the text, the conversion ends in a finite number or one of its two
// errors with the exact message; never anything else.
TEST(FieldNumber, ArbitraryTextsEndInANumberOrTheError) {
  // Mixes the characters the grammar uses with bytes it must reject, including a tab, a control
  // byte and high bytes.
  const std::string alphabet = "0123456789 +-.,eE\t\x01\xE5\xBC\xA7\x80\xFFx";
  // A fixed seed makes any failing text reproducible.
  std::mt19937 random(20240601);
  // Lengths include 0, so the empty text is drawn as well.
  std::uniform_int_distribution<size_t> length(0, 40);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string text(length(random), ' ');
    for (char& ch : text) ch = alphabet[pick(random)];
    try {
      // Odd rounds use "," as the separator, so "." and "," each take turns as separator and as
      // stray character. Any other exception type escapes and fails the test.
      EXPECT_TRUE(std::isfinite(ParseFieldNumber(text, i % 2 ? "," : "."))) << text;
    } catch (const EConvertError& e) {
      // ASSERT stops at the first wrong message instead of repeating it for thousands of texts.
      ASSERT_EQ(e.Message(), NotANumber(text));
    } catch (const EOverflow& e) {
      ASSERT_EQ(e.Message(), "Floating point overflow");
    }
  }
}

// --- Number to text ---------------------------------------------------------

struct TFormatCase {
  const char* name;
  double value;
  // Only "0.000" and "0.0000" are accepted; any other mask throws std::invalid_argument.
  const char* mask;
  const char* separator;
  const char* expected;
};

class Format : public testing::TestWithParam<TFormatCase> {};

TEST_P(Format, WritesTheMask) {
  const TFormatCase& c = GetParam();
  EXPECT_EQ(FormatFieldNumber(c.value, c.mask, c.separator), c.expected);
}

// Rounding is half away from zero at the mask's last decimal, and a result that rounds to zero
// never has a minus sign. From 1e18 in magnitude the mask is ignored and the general form is
// written: up to 15 significant digits, an "E" and no plus sign. The separator replaces the point
// in both forms, e.g. -1.5e20 with "," gives "-1,5E20".
INSTANTIATE_TEST_SUITE_P(
    FieldNumber, Format,
    testing::Values(TFormatCase{"Zero", 0.0, "0.000", ".", "0.000"},
                    TFormatCase{"ZeroRadians", 0.0, "0.0000", ".", "0.0000"},
                    TFormatCase{"MinusZero", -0.0, "0.000", ".", "0.000"},
                    TFormatCase{"Integer", 100.0, "0.000", ".", "100.000"},
                    TFormatCase{"RadiansPadded", 0.5, "0.0000", ".", "0.5000"},
                    TFormatCase{"HalfUp", 0.0625, "0.000", ".", "0.063"},
                    TFormatCase{"HalfAwayFromZero", -0.0625, "0.000", ".", "-0.063"},
                    TFormatCase{"HalfUpRadians", 0.03125, "0.0000", ".", "0.0313"},
                    TFormatCase{"NegativeRoundsToZero", -0.0004, "0.000", ".", "0.000"},
                    TFormatCase{"NegativeDenormal", -5e-324, "0.000", ".", "0.000"},
                    TFormatCase{"SmallPositiveRoundsUp", 0.0005, "0.000", ".", "0.001"},
                    // 1.0005 is held as 1.000499999...: it rounds down.
                    TFormatCase{"BelowHalf", 1.0005, "0.000", ".", "1.000"},
                    TFormatCase{"BelowHalfNegative", -9.9995, "0.000", ".", "-9.999"},
                    TFormatCase{"CarryIntoInteger", 0.9995, "0.000", ".", "1.000"},
                    TFormatCase{"CarryNegative", -99.99996, "0.0000", ".", "-100.0000"},
                    TFormatCase{"ManyIntegerDigits", 12345678.9, "0.000", ".", "12345678.900"},
                    // 10000000000000.021484375 has 18 digits ...0215: rounded first to
                    // them, its half at the third decimal goes up.
                    TFormatCase{"EighteenDigitsFirst", 10000000000000.021484375, "0.000", ".",
                                "10000000000000.022"},
                    TFormatCase{"LargestBelowGeneral", 999999999999999872.0, "0.000", ".",
                                "999999999999999872.000"},
                    TFormatCase{"GeneralAt1E18", 1e18, "0.000", ".", "1E18"},
                    TFormatCase{"GeneralNegative", -1e18, "0.000", ".", "-1E18"},
                    TFormatCase{"GeneralFraction", 1.5e20, "0.000", ".", "1.5E20"},
                    TFormatCase{"GeneralRadiansMask", 1.5e20, "0.0000", ".", "1.5E20"},
                    TFormatCase{"GeneralFifteenDigits", 1.2345678901234568e25, "0.000", ".",
                                "1.23456789012346E25"},
                    TFormatCase{"GeneralCarry", 1e23, "0.000", ".", "1E23"},
                    TFormatCase{"GeneralLargestDouble", DBL_MAX, "0.000", ".",
                                "1.79769313486232E308"},
                    TFormatCase{"CommaSeparator", 1.5, "0.000", ",", "1,500"},
                    TFormatCase{"CommaSeparatorGeneral", -1.5e20, "0.0000", ",", "-1,5E20"}),
    TRowName());

// A written text reads back within half a unit of its last place.
TEST(FieldNumber, WrittenTextsReadBackToTheValue) {
  std::mt19937_64 random(7);
  // The mantissa in (-10, 10) times 10^-8 to 10^22 spans values that round to zero through values
  // in the general form.
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-8, 22);
  for (int i = 0; i < 20000; ++i) {
    const double value = mantissa(random) * std::pow(10.0, exponent(random));
    const bool radians = i % 2 != 0;
    // Odd rounds use the four-decimal mask.
    const std::string text = FormatFieldNumber(value, radians ? "0.0000" : "0.000", ".");
    const double back = ParseFieldNumber(text, ".");
    // The general form keeps 15 significant digits, so the allowance there is relative. A fixed
    // form is off by at most half a unit of its last decimal, plus 1e-9 of slack; e.g. 1.23456
    // with "0.000" gives "1.235", which is 0.00044 away, within 0.0005.
    const double tolerance = std::fabs(value) >= 1e18 ? std::fabs(value) * 5e-15
                             : radians                ? 0.00005 * (1 + 1e-9)
                                                      : 0.0005 * (1 + 1e-9);
    // The relative 1e-16 term covers the double's own representation error in the decimal text.
    ASSERT_LE(std::fabs(back - value), tolerance + std::fabs(value) * 1e-16)
        << value << " -> " << text;
    // Never a minus zero.
    if (text[0] == '-') {
      // A written "-0.000" would read back as zero and fail here, so a negative value that rounds
      // to zero must be written without its sign.
      ASSERT_NE(back, 0.0) << text;
    }
  }
}

TEST(FieldNumber, NonFiniteValuesGetAText) {
  // Non-finite values bypass the mask and get fixed words.
  EXPECT_EQ(FormatFieldNumber(HUGE_VAL, "0.000", "."), "INF");
  EXPECT_EQ(FormatFieldNumber(-HUGE_VAL, "0.000", "."), "-INF");
  EXPECT_EQ(FormatFieldNumber(std::nan(""), "0.0000", "."), "NAN");
}

TEST(FieldNumber, OtherMaskIsAProgrammingError) {
  // "0.00" is not one of the two masks, so it is rejected before any formatting.
  EXPECT_THROW(FormatFieldNumber(1.0, "0.00", "."), std::invalid_argument);
}

}  // namespace

namespace {

// The rule worked out the plain way, from glibc's exact "%.17e" digits and
// decimal strings: 18 significant digits, then half away from zero at the
// mask's last decimal, never a negative zero. Fixed point only (|v| < 1e18).
std::string ReferenceFixed(double value, int decimals) {
  char buffer[64];
  // The magnitude goes through "%.17e", which gives 18 significant digits as d.ddd…e±XX; the sign
  // is added back at the end.
  std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(value));
  const std::string text(buffer);
  const std::size_t e = text.find('e');
  // The 18 digits with the point removed, e.g. 123.456 gives "123456000000000000".
  const std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  // The power of ten of the leading digit; zero is pinned to 0.
  const int exponent = value == 0 ? 0 : std::stoi(text.substr(e + 1));
  // Every digit as a decimal expansion with the point after the integer part.
  std::string integer = "0", fraction;
  if (exponent >= 0) {
    // With |value| < 1e18 the exponent is at most 17, so the integer part takes exponent+1 of the
    // 18 digits: 123.456 has exponent 2 and gives "123", with fraction "456000000000000".
    integer = digits.substr(0, static_cast<std::size_t>(exponent) + 1);
    fraction = digits.substr(integer.size());
  } else {
    // A negative exponent puts -exponent-1 zeros before the digits: 0.0625 has exponent -2 and
    // gives fraction "0625000…".
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  // Truncates or pads the fraction to decimals+1 places, so its last character is the digit that
  // decides the rounding.
  fraction.resize(static_cast<std::size_t>(decimals) + 1, '0');
  std::string all = integer + fraction.substr(0, static_cast<std::size_t>(decimals));
  // Only the digit after the mask's last decimal is looked at. Because the 18 digits are already
  // cut, a 5 there rounds the magnitude up, which is half away from zero.
  if (fraction.back() >= '5') {
    std::size_t i = all.size();
    while (i > 0 && all[i - 1] == '9') all[--i] = '0';
    if (i == 0) {
      // Every digit was 9, so the carry adds a new leading 1 (99.99996 with four decimals becomes
      // "1000000").
      all.insert(all.begin(), '1');
    } else {
      ++all[i - 1];
    }
  }
  const std::size_t point = all.size() - static_cast<std::size_t>(decimals);
  std::size_t first = 0;
  while (first + 1 < point && all[first] == '0') ++first;
  const bool zero = all.find_first_not_of('0') == std::string::npos;
  // The minus is written only for a negative value whose rounded digits are not all zero.
  return (std::signbit(value) && !zero ? "-" : "") + all.substr(first, point - first) + "." +
         all.substr(point);
}

}  // namespace

// Random values of every magnitude, exact ties at the last decimal, and exact
// ties at the 18th significant digit (19 digits ending in 5, such as
// 1000000000000000.125, which goes to the even 18th digit first).
TEST(FieldNumber, FixedPointAgreesWithThePlainRule) {
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> exponent(-12, 18);
  std::uniform_int_distribution<int> ties(0, 1 << 20);
  std::uniform_int_distribution<std::int64_t> sixteenDigits(1000000000000000, 1125899906842623);
  std::uniform_int_distribution<std::int64_t> fifteenDigits(100000000000000, 562949953421311);
  for (int i = 0; i < 200000; ++i) {
    // Magnitudes from 1e-12 up to 1e18, with either sign.
    double value = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
    // Multiples of 1/2048 up to 512 are exact in binary and often end exactly on a 5 at the third
    // or fourth decimal, e.g. 128/2048 = 0.0625.
    if (i % 4 == 0) value = ties(random) / 2048.0;  // halves of the last decimals, exactly
    // Integers below 2^50 leave 3 fraction bits, so adding k/8 is exact; 16 integer digits plus
    // .125 make 19 significant digits, a tie at the 18th.
    if (i % 8 == 1) value = static_cast<double>(sixteenDigits(random)) + (random() % 8) / 8.0;
    // Below 2^49 there are 4 fraction bits, so k/16 is exact; 15 digits plus .0625 again give 19
    // digits ending in 5.
    if (i % 8 == 3) value = static_cast<double>(fifteenDigits(random)) + (random() % 16) / 16.0;
    // Values below 2^-40, about 9e-13, round to zero under both masks; this checks the sign rule.
    if (i % 16 == 5) value = std::ldexp(static_cast<double>(random() % (1 << 20)), -60);
    // The reference handles only fixed point, and the upper end of the exponent draw reaches 1e18.
    if (std::fabs(value) >= 1e18) continue;
    for (const auto& [mask, decimals] : {std::pair{"0.000", 3}, std::pair{"0.0000", 4}}) {
      // hexfloat shows the exact value that failed.
      ASSERT_EQ(FormatFieldNumber(value, mask), ReferenceFixed(value, decimals))
          << std::hexfloat << value << " with " << mask;
    }
  }
}

// Short decimals are read without strtold; they must read to the same value.
TEST(FieldNumber, ShortDecimalsReadAsStrtoldReadsThem) {
  // Both conversions below run after ResetFpu, in the same floating-point state.
  ResetFpu();
  std::mt19937_64 random(17);
  for (int i = 0; i < 200000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 21);
    // point ranges over 0 to digits; at digits the loop never reaches it, so the text has no
    // point, and at 0 it starts with the separator. With 3 digits and point 1 the text looks like
    // "4.27".
    const int point = static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    // A third of the texts get an exponent from -30 to 30.
    if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
    // Exact long double equality: the short-decimal path must give the same bits as strtold.
    ASSERT_EQ(detail::ExtendedFieldNumber(text), StrtoldC(text.c_str())) << text;
  }
}
