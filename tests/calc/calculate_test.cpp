// The Calculate command's steps around the solver: reading, counting, the
// question, the fetch and the writing.
#include "calc/calculate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "calc/errors.h"
#include "calc/messages.h"
#include "tests/calc/recording_host.h"
#include "tests/support/named_rows.h"

namespace {

using F = TField;

// The recording host logs a question as "question title: text"; this is the too-many-given
// question it should log.
const std::string kQuestion =
    std::string("question ") + msg::kQuestionTitle + ": " + msg::kTooManyGiven;

// TArcValues takes thickness before cut, so the expected values run 1 to 8, yet the host must be
// read with Cut before Thickness.
TEST(ReadArcValues, ReadsEveryFieldInOrderCutBeforeThickness) {
  TRecordingHost host;
  host.fields = {{F::Arc, "1"},     {F::Chord, "2"},   {F::Radius, "3"},    {F::Height, "4"},
                 {F::Degrees, "5"}, {F::Radians, "6"}, {F::Thickness, "7"}, {F::Cut, "8"}};

  const TArcValues v = ReadArcValues(host);

  EXPECT_EQ(v, (TArcValues{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(host.reads, (std::vector<TField>{F::Arc, F::Chord, F::Radius, F::Height, F::Degrees,
                                             F::Radians, F::Cut, F::Thickness}));
}

// The host's own separator decides the format: with a comma, "1,5" reads as 1.5 and "1.5" is
// rejected.
TEST(ReadArcValues, UsesTheHostsSeparator) {
  TRecordingHost host;
  host.separator = ",";
  host.fields = {{F::Arc, "1,5"}};
  EXPECT_EQ(ReadArcValues(host).hc, 1.5);

  host.fields = {{F::Arc, "1.5"}};
  EXPECT_THROW(ReadArcValues(host), EConvertError);
}

// fieldsRead counts the reads up to and including the bad field, so it is that field's place in
// the reading order: Radius third, Cut seventh, Thickness eighth.
struct TBadFieldsRow {
  const char* name;
  std::map<TField, std::string> typed;
  std::string reported;
  size_t fieldsRead;
};

class BadFields : public testing::TestWithParam<TBadFieldsRow> {};

// The first bad text in reading order is reported; nothing after it is read,
// nothing is asked, fetched or written.
TEST_P(BadFields, FirstInReadingOrderIsReported) {
  const TBadFieldsRow& row = GetParam();
  TRecordingHost host;
  host.fields = row.typed;

  // The conversion error's text quotes the bad input exactly as typed, blanks included.
  EXPECT_THAT([&] { Calculate(host); },
              testing::ThrowsMessage<EConvertError>(
                  testing::StrEq("'" + row.reported + "' is not a valid floating point value")));
  // No field after the bad one is read.
  EXPECT_EQ(host.reads.size(), row.fieldsRead);
  // No question, fetch, clear or dialog, and every field keeps its typed text.
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(host.fields, row.typed);
}

// In BeforeTheCount three quantities are given, enough to ask, but the bad Radians text at the
// sixth read throws first.
INSTANTIATE_TEST_SUITE_P(
    Calculate, BadFields,
    testing::Values(
        TBadFieldsRow{"SecondSeparator", {{F::Arc, "500"}, {F::Radius, "1.2.3"}}, "1.2.3", 3},
        TBadFieldsRow{"BlankBetweenDigits", {{F::Height, "1 2"}}, "1 2", 4},
        TBadFieldsRow{"BlanksOnly", {{F::Degrees, "   "}}, "   ", 5},
        TBadFieldsRow{"EarlierOfSeveral",
                      {{F::Chord, "abc"}, {F::Height, "1 2"}, {F::Thickness, "x"}},
                      "abc",
                      2},
        TBadFieldsRow{"CutBeforeThickness",
                      {{F::Arc, "500"}, {F::Thickness, "thick"}, {F::Cut, "cut"}},
                      "cut",
                      7},
        TBadFieldsRow{"Thickness", {{F::Arc, "500"}, {F::Thickness, "5 mm"}}, "5 mm", 8},
        // Too many given quantities are counted only after a clean read.
        TBadFieldsRow{"BeforeTheCount",
                      {{F::Arc, "1"}, {F::Chord, "2"}, {F::Radius, "3"}, {F::Radians, "-"}},
                      "-",
                      6}),
    TRowName());

// A 1 followed by 400 zeros is beyond the double range, so reading the arc overflows before
// anything is counted, fetched or written.
TEST(Calculate, OverflowWhenReadWritesNothingAndFetchesNothing) {
  TRecordingHost host;
  host.fields = {{F::Arc, "1" + std::string(400, '0')}, {F::Radius, "1000"}};
  const auto typed = host.fields;

  try {
    Calculate(host);
    FAIL() << "no overflow";
  } catch (const EOverflow& e) {
    // ErrorDisplayText is expected to add the closing period to the overflow message.
    EXPECT_EQ(ErrorDisplayText(e.Message()), "Floating point overflow.");
  }
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(host.fields, typed);
}

// Arc, chord and radius make three given quantities, which is too many; thickness and cut are
// filled as well so the tests can see what a clear keeps.
class TooManyGiven : public testing::Test {
 protected:
  void SetUp() override {
    host.fields = {{F::Arc, "500"},
                   {F::Chord, "400"},
                   {F::Radius, "1000"},
                   {F::Thickness, "5"},
                   {F::Cut, "7"}};
    typed = host.fields;
  }
  TRecordingHost host;
  std::map<TField, std::string> typed;
};

TEST_F(TooManyGiven, NoLeavesEveryField) {
  // Answering no leaves every field as typed; the question is the only event.
  host.answerYes = false;
  EXPECT_EQ(Calculate(host), TCalcOutcome::TooMany);
  EXPECT_EQ(host.events, std::vector<std::string>{kQuestion});
  EXPECT_EQ(host.fields, typed);
}

// Answering yes clears the six quantities and the cut, logging one "clear", while the thickness
// keeps its text.
TEST_F(TooManyGiven, YesClearsAndKeepsTheThickness) {
  host.answerYes = true;
  EXPECT_EQ(Calculate(host), TCalcOutcome::TooMany);
  EXPECT_EQ(host.events, (std::vector<std::string>{kQuestion, "clear"}));
  for (TField field : {F::Arc, F::Chord, F::Radius, F::Height, F::Degrees, F::Radians, F::Cut}) {
    EXPECT_EQ(host.Text(field), "") << FieldInfo(field).control;
  }
  EXPECT_EQ(host.Text(F::Thickness), "5");
}

// Six of six given is also too many, and only the question is logged.
TEST_F(TooManyGiven, AllSixGiven) {
  host.fields = {{F::Arc, "1"},    {F::Chord, "1"},   {F::Radius, "1"},
                 {F::Height, "1"}, {F::Degrees, "1"}, {F::Radians, "1"}};
  EXPECT_EQ(Calculate(host), TCalcOutcome::TooMany);
  EXPECT_EQ(host.events, std::vector<std::string>{kQuestion});
}

// Arc and radius are just two of the counted six, so thickness and cut being filled does not
// trigger the question.
TEST(Calculate, ThicknessAndCutAreNotCounted) {
  TRecordingHost host;
  host.fields = {{F::Arc, "500"}, {F::Radius, "1000"}, {F::Thickness, "5"}, {F::Cut, "7"}};

  EXPECT_EQ(Calculate(host), TCalcOutcome::Solved);
  ASSERT_FALSE(host.events.empty());
  // Solving begins with the fetch event.
  EXPECT_EQ(host.events.front(), "fetch");
  // The thickness is never rewritten, not even as 5.000.
  EXPECT_EQ(host.Text(F::Thickness), "5");
  // The cut field is overwritten with the computed cutting length, while the thickness keeps its
  // typed text.
  EXPECT_EQ(host.Text(F::Cut), "498.750");
}

// A pair no scan can solve (the chord longer than the arc) ends silently
// after the search's own message: nothing is written.
TEST(Calculate, NoAngleWritesNothing) {
  TRecordingHost host;
  host.fields = {{F::Arc, "100"}, {F::Chord, "200"}};
  const auto typed = host.fields;

  // Fetched, then the search's own message; no field is written.
  EXPECT_EQ(Calculate(host), TCalcOutcome::NoAngle);

  EXPECT_EQ(host.events,
            (std::vector<std::string>{"fetch", std::string("information ") + msg::kInputErrorTitle +
                                                   ": " + msg::kCalculationError}));
  EXPECT_EQ(host.fields, typed);
}

// The command reads the fields anew on each call, so values written by one solve count as given on
// the next.
TEST(Calculate, StartsFromTheFieldsEachTime) {
  TRecordingHost host;
  host.fields = {{F::Arc, "500"}, {F::Radius, "1000"}};
  EXPECT_EQ(Calculate(host), TCalcOutcome::Solved);

  // All six are now filled in: the next click is asked about, not solved.
  host.events.clear();
  // The second call finds all six quantities filled and asks instead of solving.
  EXPECT_EQ(Calculate(host), TCalcOutcome::TooMany);
  EXPECT_EQ(host.events, std::vector<std::string>{kQuestion});
}

}  // namespace
