// Code page 936 decoded by the platform (iconv, or the Windows code-page API
// under Wine): both give the same code points, a byte that starts no
// character U+FFFD and the next byte read afresh.
#include "common/gbk_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/named_rows.h"

namespace {

struct TGbkRow {
  const char* name;
  std::string bytes;
  std::u32string codes;
};

class Gbk : public testing::TestWithParam<TGbkRow> {};

TEST_P(Gbk, DecodesToCodePoints) {
  EXPECT_EQ(DecodeGbk(GetParam().bytes), GetParam().codes);
}

constexpr char32_t kBad = 0xFFFD;

INSTANTIATE_TEST_SUITE_P(Bytes, Gbk,
                         testing::Values(TGbkRow{"Empty", "", U""},
                                         TGbkRow{"Ascii", "CURVE 1", U"CURVE 1"},
                                         TGbkRow{"Chinese", "\xB2\xA3\xC1\xA7", U"玻璃"},
                                         TGbkRow{"Euro", "\x80", U"€"},
                                         TGbkRow{"LeadCutOff", "A\xB2", {U'A', kBad}},
                                         TGbkRow{"LeadBeforeAscii", "\x81 A", {kBad, U' ', U'A'}},
                                         TGbkRow{"NoCharacter", "\xFF\xB2\xA3", {kBad, U'玻'}}),
                         TRowName());

}  // namespace
