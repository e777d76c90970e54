// The one cut of quoted text: by characters, never inside a UTF-8 sequence,
// marked where something was left out; and the reader's refusal of what is
// no regular file.
#include "common/text_shorten.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/regular_file.h"
#include "common/utf8.h"
#include "tests/support/named_rows.h"

namespace {

struct TShortenRow {
  const char* name;
  std::string text;
  std::size_t most;
  std::string shortened;
};

class Shortened : public testing::TestWithParam<TShortenRow> {};

TEST_P(Shortened, CutsOnACharacter) {
  const std::string got = ShortenedText(GetParam().text, GetParam().most);
  EXPECT_EQ(got, GetParam().shortened);
  EXPECT_EQ(ValidUtf8(got), got);
}

INSTANTIATE_TEST_SUITE_P(Texts, Shortened,
                         testing::Values(TShortenRow{"Short", "L300 A600/90", 200, "L300 A600/90"},
                                         TShortenRow{"Exactly", "abc", 3, "abc"},
                                         TShortenRow{"Ascii", "abcdef", 3, "abc…"},
                                         // Byte 40 falls inside the fourteenth 中: the cut is after
                                         // the thirteenth character, never inside the fourteenth.
                                         TShortenRow{"ChineseAcrossTheByteBound",
                                                     "0 1 中中中中中中中中中中中中中中", 16,
                                                     "0 1 中中中中中中中中中中中中…"},
                                         TShortenRow{"FourByteCharacters", "😀😀😀", 2, "😀😀…"},
                                         TShortenRow{"Empty", "", 0, ""}),
                         TRowName());

TEST(Shortened, QuotesAtMostTwoHundredCharacters) {
  std::string profile;
  for (int i = 0; i < 1001; ++i) profile += "L1 ";
  const std::string got = ShortenedText(profile);
  EXPECT_EQ(got, profile.substr(0, kMaxQuotedCharacters) + "…");
}

#ifndef _WIN32
TEST(RegularFile, RefusesAFolderAndOpensAFile) {
  const std::filesystem::path folder = testing::TempDir();
  std::ifstream stream;
  EXPECT_EQ(OpenRegularFile(folder, stream), "Is a directory");
  EXPECT_FALSE(stream.is_open());
  EXPECT_EQ(OpenRegularFile(folder / "no such file", stream), "No such file or directory");
  EXPECT_EQ(OpenRegularFile("/dev/null", stream),
            "is not a regular file (a FIFO, device or socket)");
  const std::filesystem::path file = folder / "bentcalc_regular.txt";
  std::ofstream(file) << "x";
  EXPECT_EQ(OpenRegularFile(file, stream), "");
  EXPECT_TRUE(stream.is_open());
  std::filesystem::remove(file);
}
#endif

}  // namespace
