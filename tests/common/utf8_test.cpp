// The one UTF-8 walker: whole characters decoded, every other byte a
// character of its own as U+FFFD, so that no walk ever stalls or skips text.
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/named_rows.h"

namespace {

// One walk's expectations: the text's bytes, the code points they decode to, and how many bytes
// the first two characters take; for "\xC2\xB0" "C" that is 2 bytes and then 1, so 3.
struct TUtf8Row {
  const char* name;
  std::string text;
  std::u32string codes;
  std::size_t twoCharacters;  // the bytes of the first two characters
};

class Utf8 : public testing::TestWithParam<TUtf8Row> {};

TEST_P(Utf8, CodePointsAndCharacterBoundaries) {
  const TUtf8Row& row = GetParam();
  EXPECT_EQ(Utf8CodePoints(row.text), row.codes);
  EXPECT_EQ(Utf8PrefixSize(row.text, 2), row.twoCharacters);
  EXPECT_EQ(Utf8PrefixSize(row.text, 0), 0u);
  // Asking for more characters than the text has bytes yields the whole text, never more.
  EXPECT_EQ(Utf8PrefixSize(row.text, row.text.size() + 1), row.text.size());
  std::size_t bytes = 0;
  // Summing every character's size checks that the walk covers each byte exactly once: a skipped
  // or doubled byte changes the total.
  ForEachUtf8Character(row.text, [&bytes](TUtf8Character c) { bytes += c.size; });
  EXPECT_EQ(bytes, row.text.size());
}

constexpr char32_t kBad = kReplacementCharacter;

// A lead byte without its continuations stands alone: in "a\xE5\xBC" the E5 and the BC come out as
// two U+FFFD, and in "\xE5" "ab" the 'a' is kept rather than taken as E5's continuation.
INSTANTIATE_TEST_SUITE_P(
    Common, Utf8,
    testing::Values(TUtf8Row{"Empty", "", U"", 0}, TUtf8Row{"Ascii", "R 707", U"R 707", 2},
                    TUtf8Row{"TwoBytes",
                             "\xC2\xB0"
                             "C",
                             U"\u00B0C", 3},
                    TUtf8Row{"Chinese", "凸面 convex", U"凸面 convex", 6},
                    TUtf8Row{"FourBytes", "\xF0\x9F\x98\x80!", U"\U0001F600!", 5},
                    TUtf8Row{"LoneContinuation",
                             "\x80"
                             "a",
                             {kBad, U'a'},
                             2},
                    TUtf8Row{"LeadCutByTheEnd", "a\xE5\xBC", {U'a', kBad, kBad}, 2},
                    TUtf8Row{"LeadBeforeAscii",
                             "\xE5"
                             "ab",
                             {kBad, U'a', U'b'},
                             2},
                    TUtf8Row{"NoUtf8Byte", "\xFF\xFE", {kBad, kBad}, 2}),
    TRowName());

// What must come out as valid UTF-8 (a name read from a file, printed or put
// in JSON) keeps every character UTF-8 allows and nothing else.
struct TValidRow {
  const char* name;
  std::string text;
  // The expected text, in which each byte of a rejected sequence becomes its own three-byte
  // U+FFFD, so the five-byte overlong row gives five of them.
  std::string valid;
};

class ValidUtf8Text : public testing::TestWithParam<TValidRow> {};

TEST_P(ValidUtf8Text, KeepsOnlyWhatUtf8Allows) {
  EXPECT_EQ(ValidUtf8(GetParam().text), GetParam().valid);
  std::string encoded;
  // Decoding the valid text and encoding it again must give the same bytes, so AppendUtf8 and the
  // decoder agree on everything that is kept.
  for (char32_t c : Utf8CodePoints(GetParam().valid)) AppendUtf8(encoded, c);
  EXPECT_EQ(encoded, GetParam().valid);
}

const std::string kBadUtf8 = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Common, ValidUtf8Text,
    testing::Values(TValidRow{"Valid", "凸面 \xF0\x9F\x98\x80 \xEF\xBF\xBD",
                              "凸面 \xF0\x9F\x98\x80 \xEF\xBF\xBD"},
                    TValidRow{"Overlong", "\xC1\xA7\xE0\x80\x80",
                              kBadUtf8 + kBadUtf8 + kBadUtf8 + kBadUtf8 + kBadUtf8},
                    TValidRow{"Surrogate", "a\xED\xA0\x80", "a" + kBadUtf8 + kBadUtf8 + kBadUtf8},
                    TValidRow{"BeyondU10FFFF", "\xF4\x90\x80\x80",
                              kBadUtf8 + kBadUtf8 + kBadUtf8 + kBadUtf8},
                    TValidRow{"Gbk", "\xB2\xA3", kBadUtf8 + kBadUtf8}),
    TRowName());

TEST(AppendUtf8, WritesWhatUtf8CannotHoldAsTheReplacement) {
  std::string out;
  // 0xD800, a surrogate, and 0x110000 are outside what UTF-8 may hold and become U+FFFD; 0x10FFFF,
  // the highest allowed, takes four bytes.
  for (char32_t c : {char32_t{0x41}, char32_t{0xD800}, char32_t{0x110000}, char32_t{0x10FFFF}}) {
    AppendUtf8(out, c);
  }
  EXPECT_EQ(out, "A\xEF\xBF\xBD\xEF\xBF\xBD\xF4\x8F\xBF\xBF");
}

}  // namespace
