// The numbers the inspection reads: decimals with exponents as measuring arms,
// spreadsheets and numpy's savetxt write them, and the bound beyond which a
// value says the bound rather than "not a number".
#include "inspect/number_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/named_rows.h"

namespace {

// A text, the value it should give or nullopt, and the fault that explains a nullopt.
struct TNumberRow {
  const char* name;
  std::string text;
  std::optional<double> value;
  TNumberFault fault;
};

class Numbers : public testing::TestWithParam<TNumberRow> {};

TEST_P(Numbers, ReadOrRefused) {
  const TNumberRow& row = GetParam();
  const TNumberReading reading = ReadNumber(row.text);
  EXPECT_EQ(reading.value, row.value);
  EXPECT_EQ(reading.fault, row.fault);
  // ParseLength must agree with ReadNumber's value, giving nullopt whenever a fault is set.
  EXPECT_EQ(ParseLength(row.text), row.value);
}

using F = TNumberFault;
// The bound 1e12 is inclusive; anything larger, including a text that overflows a double, is
// Beyond rather than NotANumber, while an underflow reads as 0 with no fault; leading blanks,
// commas, inf, hex, an empty text and 65 digits are all refused as not a number.
INSTANTIATE_TEST_SUITE_P(
    Texts, Numbers,
    testing::Values(TNumberRow{"Plain", "-12.5", -12.5, F::None},
                    TNumberRow{"PointFirst", ".5", 0.5, F::None},
                    TNumberRow{"PointLast", "12.", 12, F::None},
                    TNumberRow{"NumpySavetxt", "2.290886761465476300e-13", 2.2908867614654763e-13,
                               F::None},
                    TNumberRow{"UpperExponentSigned", "+1.5E+3", 1500, F::None},
                    TNumberRow{"NegativeExponent", "625e-2", 6.25, F::None},
                    TNumberRow{"AtTheBound", "1e12", 1e12, F::None},
                    TNumberRow{"BeyondTheBound", "1.000001e12", std::nullopt, F::Beyond},
                    TNumberRow{"NegativeBeyond", "-1e308", std::nullopt, F::Beyond},
                    TNumberRow{"BeyondAnyDouble", "1e999", std::nullopt, F::Beyond},
                    TNumberRow{"TinyIsZeroOrDenormal", "1e-400", 0, F::None},
                    TNumberRow{"ExponentWithoutDigits", "1e", std::nullopt, F::NotANumber},
                    TNumberRow{"ExponentAlone", "e5", std::nullopt, F::NotANumber},
                    TNumberRow{"PointAlone", ".", std::nullopt, F::NotANumber},
                    TNumberRow{"TwoPoints", "1.2.3", std::nullopt, F::NotANumber},
                    TNumberRow{"Comma", "2,5", std::nullopt, F::NotANumber},
                    TNumberRow{"Blank", " 1", std::nullopt, F::NotANumber},
                    TNumberRow{"Infinity", "inf", std::nullopt, F::NotANumber},
                    TNumberRow{"Hex", "0x10", std::nullopt, F::NotANumber},
                    TNumberRow{"Empty", "", std::nullopt, F::NotANumber},
                    TNumberRow{"TooLong", std::string(65, '1'), std::nullopt, F::NotANumber}),
    TRowName{});

TEST(NumberFault, SaysTheBound) {
  // These are the phrases the height and tolerance messages put after the quoted value, as in
  // "value 2: '1e308' is beyond 10¹² mm".
  EXPECT_EQ(NumberFaultText(TNumberFault::NotANumber), "is not a number");
  EXPECT_EQ(NumberFaultText(TNumberFault::Beyond), "is beyond 10¹² mm");
}

}  // namespace
