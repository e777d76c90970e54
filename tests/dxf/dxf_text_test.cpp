// A drawing's names as UTF-8: the code page its header states (GBK and
// Windows-1252 before R2007, UTF-8 from R2007 on), the \U+ and \M+ escapes,
// and every byte that does not decode as U+FFFD; then the same through the
// document built from a file's bytes.
#include "dxf/dxf_text.h"

#include <gtest/gtest.h>

#include <string>

#include "dxf/dxf_document.h"
#include "dxf/dxf_import.h"
#include "tests/support/named_rows.h"

namespace {

using enum TDxfCodePage;

// Every decoded row expects this name back; in UTF-8 each of its two characters takes three bytes,
// six in all.
const std::string kGlass = "玻璃";
// The same two characters as the GBK rows read them, two bytes each; read as UTF-8 instead, the
// four bytes give four kBad (row GbkAsUtf8).
const std::string kGlassGbk = "\xB2\xA3\xC1\xA7";
// Expectations are built by joining it on. In UTF-8 rows a refused sequence gives one per byte:
// the two-byte overlong form gives two, the three-byte surrogate three.
const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

// acadVer and dwgCodePage are the raw values of $ACADVER and $DWGCODEPAGE as Header writes them;
// page is what DxfCodePage must make of them.
struct TCodePageRow {
  const char* name;
  std::string acadVer, dwgCodePage;
  TDxfCodePage page;
};

class CodePage : public testing::TestWithParam<TCodePageRow> {};

// The version decides first: from AC1021 on the page is Utf8 whatever the code page says. Before
// that, ANSI_936 and GB2312 give Gbk, and ANSI_1252 or an empty code page gives Windows1252.
TEST_P(CodePage, FollowsTheVersionAndTheHeadersCodePage) {
  EXPECT_EQ(DxfCodePage(GetParam().acadVer, GetParam().dwgCodePage), GetParam().page);
}

// Edge rows: both strings are trimmed and case-folded before matching. An empty or numberless
// version counts as before R2007. ANSI_950, which is not read, and two empty strings both give
// Utf8.
INSTANTIATE_TEST_SUITE_P(
    Headers, CodePage,
    testing::Values(TCodePageRow{"R2000Gbk", "AC1015", "ANSI_936", Gbk},
                    TCodePageRow{"R2004Windows1252", "AC1018", "ANSI_1252", Windows1252},
                    TCodePageRow{"CaseAndBlanksIgnored", " ac1015", "ansi_936 ", Gbk},
                    TCodePageRow{"Gb2312IsGbk", "AC1009", "GB2312", Gbk},
                    TCodePageRow{"R12WithoutVersion", "", "ANSI_936", Gbk},
                    TCodePageRow{"R2007IsUtf8", "AC1021", "ANSI_936", Utf8},
                    TCodePageRow{"R2018IsUtf8", "AC1032", "ANSI_1252", Utf8},
                    TCodePageRow{"R2000NoCodePageIsWindows1252", "AC1015", "", Windows1252},
                    TCodePageRow{"R12NoCodePageIsWindows1252", "AC1009", "", Windows1252},
                    TCodePageRow{"NeitherIsUtf8", "", "", Utf8},
                    TCodePageRow{"CodePageNotRead", "AC1015", "ANSI_950", Utf8},
                    TCodePageRow{"VersionNoNumber", "ACxx", "ANSI_1252", Windows1252}),
    TRowName());

// bytes are the value as it stands in the file, page the page to read it in, and utf8 the trimmed,
// decoded result.
struct TNameRow {
  const char* name;
  std::string bytes;
  TDxfCodePage page;
  std::string utf8;
};

class Name : public testing::TestWithParam<TNameRow> {};

// The Ascii row shows leading and trailing blanks and tabs are dropped, while blanks inside are
// kept.
TEST_P(Name, DecodesToUtf8) {
  EXPECT_EQ(DxfName(GetParam().bytes, GetParam().page), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Name,
    testing::Values(TNameRow{"Ascii", " CURVE-1\t", Gbk, "CURVE-1"},
                    TNameRow{"Gbk", kGlassGbk, Gbk, kGlass},
                    TNameRow{"GbkWithAscii", " " + kGlassGbk + "-A ", Gbk, kGlass + "-A"},
                    TNameRow{"GbkLeadCutOff", "A\xB2", Gbk, "A" + kBad},
                    TNameRow{"GbkNoCharacter",
                             "\xFF"
                             "A",
                             Gbk, kBad + "A"},
                    TNameRow{"GbkAsUtf8", kGlassGbk, Utf8, kBad + kBad + kBad + kBad},
                    TNameRow{"Windows1252", "Fen\xEAtre", Windows1252, "Fenêtre"},
                    TNameRow{"Windows1252Punctuation", "\x80\x96\x9F", Windows1252, "€–Ÿ"},
                    TNameRow{"Windows1252Unassigned", "\x81", Windows1252, kBad},
                    TNameRow{"Utf8", kGlass, Utf8, kGlass},
                    TNameRow{"OverlongRefused", "\xC1\xA7", Utf8, kBad + kBad},
                    TNameRow{"SurrogateRefused", "\xED\xA0\x80", Utf8, kBad + kBad + kBad},
                    TNameRow{"BeyondUnicodeRefused", "\xF4\x90\x80\x80", Utf8,
                             kBad + kBad + kBad + kBad},
                    TNameRow{"Escapes", "\\U+73BB\\U+7483", Windows1252, kGlass},
                    TNameRow{"EscapeAmongGbk", kGlassGbk + "\\U+00e9", Gbk, kGlass + "é"},
                    TNameRow{"EscapedSurrogatePair", "\\U+D83D\\U+DE00", Utf8, "\U0001F600"},
                    TNameRow{"EscapeOfEightDigits", "\\U+0001f600", Utf8, "\U0001F600"},
                    TNameRow{"EscapedSurrogateAlone", "\\U+D83Dx", Utf8, kBad + "x"},
                    TNameRow{"EscapedControl", "A\\U+000AB", Utf8, "A" + kBad + "B"},
                    TNameRow{"NoEscape", "\\U+73G0 \\u+73BB", Utf8, "\\U+73G0 \\u+73BB"},
                    TNameRow{"MultibyteEscape", "\\M+5B2A3\\M+5C1A7", Utf8, kGlass},
                    TNameRow{"MultibyteEscapeNoCharacter", "\\M+500FF", Utf8, kBad},
                    TNameRow{"ControlBytes",
                             "A\x01"
                             "B\tC\x7F",
                             Utf8, "A" + kBad + "B" + kBad + "C" + kBad}),
    TRowName());

// DxfQuoted cuts after forty decoded characters, not bytes, and adds the ellipsis inside the
// quotes. Exactly forty is not cut, and trailing blanks are kept, unlike in DxfName.
TEST(Shown, CutsALongValueToFortyCharacters) {
  std::string gbk, utf8;
  for (int i = 0; i < 45; ++i) {
    // Appends the first two-byte GBK character, so gbk ends with 45 characters in 90 bytes.
    gbk += kGlassGbk.substr(0, 2);
    // Only the first forty come back before the ellipsis.
    if (i < 40) utf8 += "玻";
  }
  EXPECT_EQ(DxfQuoted(gbk, Gbk), "'" + utf8 + "…'");
  EXPECT_EQ(DxfQuoted(std::string(40, 'x')), "'" + std::string(40, 'x') + "'");
  EXPECT_EQ(DxfQuoted("1,5  "), "'1,5  '");
}

// --- the names of a drawing -----------------------------------------------------

// A drawing of a header (when given), a block holding an arc on layer 0 and
// an INSERT of it on layer `layer`, all named in the same bytes.
std::string Drawing(const std::string& header, const std::string& layer) {
  // Each DXF group is a code line then a value line. The layer string names both the block (2 in
  // BLOCK) and the INSERT's layer (8) and block (2). The arc sits on layer 0 with radius 1000 (40)
  // from 60° (50) to 120° (51).
  return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n" +
         layer + "\n10\n0\n20\n0\n0\nARC\n8\n0\n10\n0\n20\n0\n40\n1000\n50\n60\n51\n120\n" +
         "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n" + layer + "\n2\n" + layer +
         "\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
}

// $ACADVER goes under group 1 and $DWGCODEPAGE under group 3; a row may pass its own header text
// instead to leave one or both out.
std::string Header(const std::string& version, const std::string& codePage) {
  return "9\n$ACADVER\n1\n" + version + "\n9\n$DWGCODEPAGE\n3\n" + codePage + "\n";
}

struct TDrawingRow {
  const char* name;
  std::string header, layer;
  TDxfCodePage page;
  std::string utf8;
};

class DrawingNames : public testing::TestWithParam<TDrawingRow> {};

// The same bytes go through the parser, to check the decoded names, and through ReadDxf, to check
// the chain built from them.
TEST_P(DrawingNames, AreUtf8InTheHeadersCodePage) {
  const TDrawingRow& row = GetParam();
  const std::string bytes = Drawing(row.header, row.layer);
  TDxfParser parser;
  // The whole file is fed in one call, and Finish yields the document.
  parser.Feed(bytes);
  const TDxfDocument document = parser.Finish();
  // The page comes from the header values read before the names are decoded.
  EXPECT_EQ(document.codePage, row.page);
  ASSERT_EQ(document.blocks.size(), 1u);
  EXPECT_EQ(document.blocks[0].name, row.utf8);
  ASSERT_EQ(document.entities.size(), 1u);
  EXPECT_EQ(document.entities[0].layer, row.utf8);
  // std::get throws if the single entity is not an INSERT, so a wrong shape fails the test here.
  EXPECT_EQ(std::get<TDxfInsert>(document.entities[0].shape).block, row.utf8);

  // The block is found by its decoded name, its arc takes the INSERT's layer,
  // and the layer is chosen by its name in UTF-8.
  const TDxfDrawing drawing = ReadDxf(bytes);
  // The block's one arc, placed by the INSERT, is the drawing's only chain.
  ASSERT_EQ(drawing.chains.size(), 1u);
  EXPECT_EQ(drawing.chains[0].layer, row.utf8);
  // The choice is a UTF-8 layer name with no second criterion; it must pick chain 0.
  EXPECT_EQ(ChooseChain(drawing, {row.utf8, std::nullopt}).index, 0u);
}

// R2010GbkBytes shows the version overriding ANSI_936: the GBK bytes are read as UTF-8 and become
// four kBad. A header with only the version, or no variables at all, falls to Windows1252 or Utf8
// as the CodePage rows give.
INSTANTIATE_TEST_SUITE_P(
    Drawings, DrawingNames,
    testing::Values(TDrawingRow{"R2000Gbk", Header("AC1015", "ANSI_936"), kGlassGbk, Gbk, kGlass},
                    TDrawingRow{"R2000Windows1252", Header("AC1015", "ANSI_1252"), "Fen\xEAtre",
                                Windows1252, "Fenêtre"},
                    TDrawingRow{"R2000Escaped", Header("AC1015", "ANSI_1252"), "\\U+73BB\\U+7483",
                                Windows1252, kGlass},
                    TDrawingRow{"R2010Utf8", Header("AC1024", "ANSI_936"), kGlass, Utf8, kGlass},
                    TDrawingRow{"R2010GbkBytes", Header("AC1024", "ANSI_936"), kGlassGbk, Utf8,
                                kBad + kBad + kBad + kBad},
                    TDrawingRow{"R12WithoutCodePage", "9\n$ACADVER\n1\nAC1009\n", "Glas\xE4",
                                Windows1252, "Glasä"},
                    TDrawingRow{"NoHeaderVariables", "", kGlass, Utf8, kGlass}),
    TRowName());

// Names that differ only in their letters' case are one layer: the glass
// layers' ASCII letters, not their Chinese ones, fold.
TEST(DrawingNames, ChooseTheLayerIgnoringTheCaseOfItsLatinLetters) {
  // The layer is stored as the GBK bytes plus "-a", under a header that makes the page Gbk.
  const TDxfDrawing drawing = ReadDxf(Drawing(Header("AC1015", "ANSI_936"), kGlassGbk + "-a"));
  // Asking with "-A" still finds it, since the Latin letter's case folds.
  EXPECT_EQ(ChooseChain(drawing, {kGlass + "-A", std::nullopt}).index, 0u);
  // The raw GBK bytes are not UTF-8, so they match no decoded layer name and the choice throws.
  EXPECT_THROW(ChooseChain(drawing, {"\xB2\xA3\xC1\xA7-a", std::nullopt}), EDxfChoice);
}

}  // namespace
