// Profiles as typed: the segments read, their faults with their messages, and
// the text written back.
#include "profile/profile_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "profile/chain.h"
#include "tests/support/named_rows.h"

namespace {

using ::testing::ThrowsMessage;

// Rows give angles in degrees, and segments hold them in radians.
constexpr long double kDegree = std::numbers::pi_v<long double> / 180;

// A profile typed in mmPerUnit, the segments expected in mm, and the text expected back in that
// same unit.
struct TGoodRow {
  const char* name;
  const char* text;
  long double mmPerUnit;
  std::vector<TSegment> segments;
  const char* written;  // ProfileText in the same unit
};

TSegment Line(long double length) {
  return {TSegmentKind::Line, length, 0, 0};
}
// The sign of the radius is kept as given; the ReverseArc and InchesToMm rows rely on a negative
// radius reading back negative.
TSegment Arc(long double radius, long double degrees) {
  return {TSegmentKind::Arc, 0, radius, degrees * kDegree};
}

class ReadGood : public ::testing::TestWithParam<TGoodRow> {};

// Segments are compared field by field within 1e-12 on lengths and radii and 1e-15 on radians. The
// text written back must then match exactly.
TEST_P(ReadGood, SegmentsAndTextBack) {
  const TGoodRow& row = GetParam();
  const TProfile profile = ReadProfile(row.text, row.mmPerUnit);
  ASSERT_EQ(profile.segments.size(), row.segments.size());
  for (std::size_t i = 0; i < row.segments.size(); ++i) {
    const TSegment& got = profile.segments[i];
    const TSegment& want = row.segments[i];
    EXPECT_EQ(got.kind, want.kind) << i;
    EXPECT_NEAR(static_cast<double>(got.length), static_cast<double>(want.length), 1e-12) << i;
    EXPECT_NEAR(static_cast<double>(got.radius), static_cast<double>(want.radius), 1e-12) << i;
    EXPECT_NEAR(static_cast<double>(got.radians), static_cast<double>(want.radians), 1e-15) << i;
  }
  // The written text must be the canonical form: upper-case letters and single spaces. With
  // InchesToMm at 25.4 mm per unit, L2 reads as 50.8 mm and is written back as L2.
  EXPECT_EQ(ProfileText(profile, row.mmPerUnit), row.written);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ReadGood,
    ::testing::Values(
        TGoodRow{"ArchWithLegs",
                 "L50 A700/90 L50",
                 1,
                 {Line(50), Arc(700, 90), Line(50)},
                 "L50 A700/90 L50"},
        TGoodRow{"CommasAndRunsOfSeparators",
                 " A1500/20,A800/40 ,, A1500/20\t",
                 1,
                 {Arc(1500, 20), Arc(800, 40), Arc(1500, 20)},
                 "A1500/20 A800/40 A1500/20"},
        TGoodRow{"ReverseArc",
                 "A1000/30 A-1000/30",
                 1,
                 {Arc(1000, 30), Arc(-1000, 30)},
                 "A1000/30 A-1000/30"},
        TGoodRow{"LowerCaseAndDecimals",
                 "l300.25 a600/90.5",
                 1,
                 {Line(300.25), Arc(600, 90.5)},
                 "L300.25 A600/90.5"},
        TGoodRow{"FullCircle", "A100/360", 1, {Arc(100, 360)}, "A100/360"},
        TGoodRow{"InchesToMm", "L2 A-10/45", 25.4L, {Line(50.8L), Arc(-254, 45)}, "L2 A-10/45"}),
    TRowName());

// index is the 1-based position of the faulty segment, and 0 when there is none. segment is the
// faulty text as typed, which the message quotes.
struct TBadRow {
  const char* name;
  const char* text;
  std::size_t index;
  const char* segment;
  TSegmentFault fault;
  const char* message;
};

class ReadBad : public ::testing::TestWithParam<TBadRow> {};

// Reaching FAIL means the text was accepted. Any exception other than EProfileText escapes the
// catch, and the test fails on it.
TEST_P(ReadBad, NamesTheSegmentAndWhy) {
  const TBadRow& row = GetParam();
  try {
    ReadProfile(row.text);
    FAIL() << "read " << row.text;
  } catch (const EProfileText& e) {
    EXPECT_EQ(e.Index(), row.index);
    EXPECT_EQ(e.Segment(), row.segment);
    EXPECT_EQ(e.Fault(), row.fault);
    EXPECT_EQ(e.Message(), row.message);
  }
}

// The index counts segments, not characters: in "L5 L6 A0/90" the third segment is at fault. An
// arc's length is checked as well as its radius. A100/1e-6 has a radius of 100 mm, but its arc
// length is about 100 × 1e-6 × π/180 ≈ 1.7e-6 mm, below 0.001 mm, so it is refused as Size.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReadBad,
    ::testing::Values(
        TBadRow{"UnknownLetter", "L50 B700/90", 2, "B700/90", TSegmentFault::Unknown,
                "segment 2 'B700/90' is not a segment such as L50, A700/90 or A-700/90"},
        TBadRow{"ArcWithoutAngle", "A700", 1, "A700", TSegmentFault::Unknown,
                "segment 1 'A700' is not a segment such as L50, A700/90 or A-700/90"},
        TBadRow{"LineWithoutLength", "L", 1, "L", TSegmentFault::Unknown,
                "segment 1 'L' is not a segment such as L50, A700/90 or A-700/90"},
        TBadRow{"NoNumber", "A700/ninety", 1, "A700/ninety", TSegmentFault::Unknown,
                "segment 1 'A700/ninety' is not a segment such as L50, A700/90 or A-700/90"},
        TBadRow{"TwoSlashes", "A700/90/5", 1, "A700/90/5", TSegmentFault::Unknown,
                "segment 1 'A700/90/5' is not a segment such as L50, A700/90 or A-700/90"},
        TBadRow{"ZeroLength", "A700/90 L0", 2, "L0", TSegmentFault::Length,
                "segment 2 'L0' has a length that is not above 0"},
        TBadRow{"NegativeLength", "L-5", 1, "L-5", TSegmentFault::Length,
                "segment 1 'L-5' has a length that is not above 0"},
        TBadRow{"ZeroRadius", "L5 L6 A0/90", 3, "A0/90", TSegmentFault::Radius,
                "segment 3 'A0/90' has a radius of 0"},
        TBadRow{"ZeroAngle", "A700/0", 1, "A700/0", TSegmentFault::Angle,
                "segment 1 'A700/0' has an angle that is not above 0° and at most 360°"},
        TBadRow{"NegativeAngle", "A700/-10", 1, "A700/-10", TSegmentFault::Angle,
                "segment 1 'A700/-10' has an angle that is not above 0° and at most 360°"},
        TBadRow{"AngleAboveFullCircle", "A700/360.001", 1, "A700/360.001", TSegmentFault::Angle,
                "segment 1 'A700/360.001' has an angle that is not above 0° and at most 360°"},
        // What would print as nothing, or beyond any drawing, is refused.
        TBadRow{"RadiusBelowItsBound", "A1e-300/90", 1, "A1e-300/90", TSegmentFault::Size,
                "segment 1 'A1e-300/90' has a length, radius or arc length beyond its bounds "
                "(0.001 mm to 10^12 mm)"},
        TBadRow{"ArcLengthBelowItsBound", "L5 A100/1e-6", 2, "A100/1e-6", TSegmentFault::Size,
                "segment 2 'A100/1e-6' has a length, radius or arc length beyond its bounds "
                "(0.001 mm to 10^12 mm)"},
        TBadRow{"LineBeyondItsBound", "L2e12", 1, "L2e12", TSegmentFault::Size,
                "segment 1 'L2e12' has a length, radius or arc length beyond its bounds "
                "(0.001 mm to 10^12 mm)"},
        TBadRow{"Empty", "", 0, "", TSegmentFault::Empty, "the profile has no segments"},
        TBadRow{"OnlySeparators", " , ,", 0, "", TSegmentFault::Empty,
                "the profile has no segments"}),
    TRowName());

// What ProfileText prints reads back as the same segments, to the sheet's
// three decimals of every length: a flat arc's angle with the digits its
// length needs.
TEST(ProfileTextReadsBack, ToTheSheetsDecimals) {
  // Each text is printed by ProfileText and read again. The 0.0005 margin is half a unit in the
  // third decimal. A1e11/1e-6 has an arc length of about 1745 mm, so its angle must keep six
  // decimals for that length to survive.
  for (const char* typed : {"A1e11/1e-6", "A1e9/0.0001", "L0.001 A0.001/360", "A-123456.789/0.25",
                            "L300 A600/90 L150", "A1e12/1e-7"}) {
    SCOPED_TRACE(typed);
    const TProfile profile = ReadProfile(typed);
    const TProfile back = ReadProfile(ProfileText(profile));
    ASSERT_EQ(back.segments.size(), profile.segments.size());
    for (std::size_t i = 0; i < back.segments.size(); ++i) {
      EXPECT_NEAR(static_cast<double>(SegmentLength(back.segments[i])),
                  static_cast<double>(SegmentLength(profile.segments[i])), 0.0005);
      EXPECT_NEAR(static_cast<double>(back.segments[i].radius),
                  static_cast<double>(profile.segments[i].radius), 0.0005);
    }
  }
  // The radius is printed in full with no exponent, and the angle with just the decimals its
  // length needs.
  EXPECT_EQ(ProfileText(ReadProfile("A1e11/1e-6")), "A100000000000/0.000001");
}

// A long segment is quoted by its first 200 characters, never inside a
// character.
TEST(ReadProfileBound, QuotesALongSegmentShortened) {
  // The 251 characters before the multi-byte character are all single bytes, so the first 200
  // bytes end on a character boundary. The quote is those 200 bytes followed by an ellipsis.
  const std::string segment = "L" + std::string(150, '1') + std::string(100, 'x') + "中";
  try {
    ReadProfile(segment);
    FAIL();
  } catch (const EProfileText& e) {
    EXPECT_EQ(e.Message(), "segment 1 '" + segment.substr(0, 200) +
                               "…' is not a segment such as L50, A700/90 or A-700/90");
  }
}

// Exactly kMaxSegments segments read; one more is refused, with a message naming 1000.
TEST(ReadProfileBound, MoreThanTheMostSegments) {
  std::string text;
  for (std::size_t i = 0; i < kMaxSegments; ++i) text += "L1 ";
  EXPECT_EQ(ReadProfile(text).segments.size(), kMaxSegments);
  EXPECT_THAT([&] { ReadProfile(text + "L2"); },
              ThrowsMessage<EProfileText>("the profile has more than 1000 segments"));
}

// Segment 1 has a zero length, yet the count fault is the one reported, so the number of segments
// is checked before any segment is judged.
TEST(ReadProfileBound, TooManyIsToldBeforeABadSegment) {
  std::string text = "L0 ";
  for (std::size_t i = 0; i < kMaxSegments; ++i) text += "L1 ";
  EXPECT_THAT([&] { ReadProfile(text); },
              ThrowsMessage<EProfileText>("the profile has more than 1000 segments"));
}

}  // namespace
