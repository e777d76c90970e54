// The Calculate command's steps around the solver: reading, counting, the
// question, the fetch and the writing.
#include "calculate.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "errors.h"
#include "messages.h"
#include "recording_host.h"

namespace {

using F = TEditField;

const std::string kQuestion =
    std::string("question ") + msg::kQuestionTitle + ": " + msg::kTooManyGiven;

TEST(ReadArcValues, ReadsEveryFieldInOrderCutBeforeThickness) {
  TRecordingHost host;
  host.fields = {{F::hcedit, "1"}, {F::xcedit, "2"}, {F::bjedit, "3"},   {F::ggedit, "4"},
                 {F::jdedit, "5"}, {F::hdedit, "6"}, {F::blhdedit, "7"}, {F::xlledit, "8"}};

  const TArcValues v = ReadArcValues(host);

  EXPECT_EQ(v, (TArcValues{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(host.reads, (std::vector<TEditField>{F::hcedit, F::xcedit, F::bjedit, F::ggedit,
                                                 F::jdedit, F::hdedit, F::xlledit, F::blhdedit}));
}

TEST(ReadArcValues, UsesTheHostsSeparator) {
  TRecordingHost host;
  host.separator = ",";
  host.fields = {{F::hcedit, "1,5"}};
  EXPECT_EQ(ReadArcValues(host).hc, 1.5);

  host.fields = {{F::hcedit, "1.5"}};
  EXPECT_THROW(ReadArcValues(host), EConvertError);
}

struct TBadFieldsRow {
  const char* name;
  std::map<TEditField, std::string> typed;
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

  try {
    Calculate(host);
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'" + row.reported + "' is not a valid floating point value");
  }
  EXPECT_EQ(host.reads.size(), row.fieldsRead);
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(host.fields, row.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Calculate, BadFields,
    testing::Values(
        TBadFieldsRow{"SecondSeparator", {{F::hcedit, "500"}, {F::bjedit, "1.2.3"}}, "1.2.3", 3},
        TBadFieldsRow{"BlankBetweenDigits", {{F::ggedit, "1 2"}}, "1 2", 4},
        TBadFieldsRow{"BlanksOnly", {{F::jdedit, "   "}}, "   ", 5},
        TBadFieldsRow{"EarlierOfSeveral",
                      {{F::xcedit, "abc"}, {F::ggedit, "1 2"}, {F::blhdedit, "x"}},
                      "abc",
                      2},
        TBadFieldsRow{"CutBeforeThickness",
                      {{F::hcedit, "500"}, {F::blhdedit, "thick"}, {F::xlledit, "cut"}},
                      "cut",
                      7},
        TBadFieldsRow{"Thickness", {{F::hcedit, "500"}, {F::blhdedit, "5 mm"}}, "5 mm", 8},
        // Too many given quantities are counted only after a clean read.
        TBadFieldsRow{"BeforeTheCount",
                      {{F::hcedit, "1"}, {F::xcedit, "2"}, {F::bjedit, "3"}, {F::hdedit, "-"}},
                      "-",
                      6}),
    [](const testing::TestParamInfo<TBadFieldsRow>& info) { return info.param.name; });

TEST(Calculate, OverflowWhenReadWritesNothingAndFetchesNothing) {
  TRecordingHost host;
  host.fields = {{F::hcedit, "1" + std::string(400, '0')}, {F::bjedit, "1000"}};
  const auto typed = host.fields;

  try {
    Calculate(host);
    FAIL() << "no overflow";
  } catch (const EOverflow& e) {
    EXPECT_EQ(ErrorDisplayText(e.Message()), "Floating point overflow.");
  }
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(host.fields, typed);
}

class TooManyGiven : public testing::Test {
 protected:
  void SetUp() override {
    host.fields = {{F::hcedit, "500"},
                   {F::xcedit, "400"},
                   {F::bjedit, "1000"},
                   {F::blhdedit, "5"},
                   {F::xlledit, "7"}};
    typed = host.fields;
  }
  TRecordingHost host;
  std::map<TEditField, std::string> typed;
};

TEST_F(TooManyGiven, NoLeavesEveryField) {
  host.answerYes = false;
  EXPECT_EQ(Calculate(host), TCalcOutcome::TooMany);
  EXPECT_EQ(host.events, std::vector<std::string>{kQuestion});
  EXPECT_EQ(host.fields, typed);
}

TEST_F(TooManyGiven, YesClearsAndKeepsTheThickness) {
  host.answerYes = true;
  EXPECT_EQ(Calculate(host), TCalcOutcome::TooMany);
  EXPECT_EQ(host.events, (std::vector<std::string>{kQuestion, "clear"}));
  for (TEditField field :
       {F::hcedit, F::xcedit, F::bjedit, F::ggedit, F::jdedit, F::hdedit, F::xlledit}) {
    EXPECT_EQ(host.Text(field), "") << FieldName(field);
  }
  EXPECT_EQ(host.Text(F::blhdedit), "5");
}

TEST_F(TooManyGiven, AllSixGiven) {
  host.fields = {{F::hcedit, "1"}, {F::xcedit, "1"}, {F::bjedit, "1"},
                 {F::ggedit, "1"}, {F::jdedit, "1"}, {F::hdedit, "1"}};
  EXPECT_EQ(Calculate(host), TCalcOutcome::TooMany);
  EXPECT_EQ(host.events, std::vector<std::string>{kQuestion});
}

TEST(Calculate, ThicknessAndCutAreNotCounted) {
  TRecordingHost host;
  host.fields = {{F::hcedit, "500"}, {F::bjedit, "1000"}, {F::blhdedit, "5"}, {F::xlledit, "7"}};

  EXPECT_EQ(Calculate(host), TCalcOutcome::Solved);
  ASSERT_FALSE(host.events.empty());
  EXPECT_EQ(host.events.front(), "fetch");
  // The thickness is never rewritten, not even as 5.000.
  EXPECT_EQ(host.Text(F::blhdedit), "5");
  EXPECT_EQ(host.Text(F::xlledit), "498.750");
}

// A pair no scan can solve (the chord longer than the arc) ends silently
// after the search's own message: nothing is written.
TEST(Calculate, NoAngleWritesNothing) {
  TRecordingHost host;
  host.fields = {{F::hcedit, "100"}, {F::xcedit, "200"}};
  const auto typed = host.fields;

  EXPECT_EQ(Calculate(host), TCalcOutcome::NoAngle);

  EXPECT_EQ(host.events,
            (std::vector<std::string>{"fetch", std::string("information ") + msg::kInputErrorTitle +
                                                   ": " + msg::kCalculationError}));
  EXPECT_EQ(host.fields, typed);
}

TEST(Calculate, StartsFromTheFieldsEachTime) {
  TRecordingHost host;
  host.fields = {{F::hcedit, "500"}, {F::bjedit, "1000"}};
  EXPECT_EQ(Calculate(host), TCalcOutcome::Solved);

  // All six are now filled in: the next click is asked about, not solved.
  host.events.clear();
  EXPECT_EQ(Calculate(host), TCalcOutcome::TooMany);
  EXPECT_EQ(host.events, std::vector<std::string>{kQuestion});
}

}  // namespace
