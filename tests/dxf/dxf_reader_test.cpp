// The reader of ASCII DXF group codes and the document built from them: the
// same bytes fed whole and in pieces of every small size give the same
// groups, document and failure; every failure with its exact message.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "dxf/dxf_document.h"
#include "dxf/dxf_import.h"
#include "tests/support/named_rows.h"

namespace {

// The groups of bytes fed in pieces of `piece` bytes (0: all at once).
std::vector<TDxfGroup> Groups(std::string_view bytes, std::size_t piece) {
  std::vector<TDxfGroup> groups;
  // The reader hands each group to this callback, so the vector holds the groups in the order the
  // reader gives them, whatever the piece size.
  TDxfGroupReader reader([&](const TDxfGroup& g) { groups.push_back(g); });
  // A piece of 0 becomes one byte longer than the input, so the loop below feeds everything in one
  // call: 10 bytes give a piece of 11, and substr(0, 11) yields all 10. Empty input runs the loop
  // zero times, and only Finish is called.
  if (piece == 0) piece = bytes.size() + 1;
  // substr clamps the last piece to what is left: 10 bytes in pieces of 3 are fed as 3, 3, 3 and
  // 1.
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
  // Finish follows the last piece. The first test's closing 'EOF' has no line end and is still
  // expected as a group.
  reader.Finish();
  return groups;
}

// Prints each group as line:code=value| with the value untouched, so kept blanks stay visible
// between '=' and '|'. The line is the line of the group code: 1, 3, 5 and so on, since each group
// takes two lines.
std::string Text(const std::vector<TDxfGroup>& groups) {
  std::string text;
  for (const TDxfGroup& g : groups) {
    text += std::to_string(g.line) + ":" + std::to_string(g.code) + "=" + g.value + "|";
  }
  return text;
}

// The document of bytes fed in pieces.
TDxfDocument Document(std::string_view bytes, std::size_t piece) {
  // Mirrors Groups but through the parser, whose Finish returns the built document. A failure
  // comes out of this call as an exception, which ReaderFails catches at every piece size.
  TDxfParser parser;
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) parser.Feed(bytes.substr(at, piece));
  return parser.Finish();
}

// Printed as a double with the stream's default precision, so 5 prints as 5 and 0.5 as 0.5, which
// keeps the expected strings short.
std::string Number(long double v) {
  std::ostringstream out;
  out << static_cast<double>(v);
  return out.str();
}

// No blanks inside, e.g. (100,200,0).
std::string Point(const TDxfPoint& p) {
  return "(" + Number(p.x) + "," + Number(p.y) + "," + Number(p.z) + ")";
}

// A document in one line per part, for comparing readings.
std::string Describe(const TDxfDocument& d) {
  // The units print as '-' when the document holds no $INSUNITS. The paper space field prints as a
  // number: 1 for the small drawing, whose one paper-space entity is a CIRCLE that the expected
  // text does not list.
  std::string text = "units " + (d.insUnits ? std::to_string(*d.insUnits) : "-") +
                     "; paper space " + std::to_string(d.paperSpace) + "\n";
  // Every entity gets its kind, layer, the line of its 0 group and its normal. Only the four
  // shapes tested below add geometry; any other shape prints just those.
  auto entity = [&](const TDxfEntity& e) {
    std::string line = e.kind + " layer " + e.layer + " line " + std::to_string(e.line) +
                       " normal " + Point(e.normal);
    // get_if yields null unless the variant holds that alternative, so at most one branch adds to
    // the line.
    if (const auto* l = std::get_if<TDxfLine>(&e.shape)) {
      line += " " + Point(l->from) + "-" + Point(l->to);
    } else if (const auto* p = std::get_if<TDxfPolyline>(&e.shape)) {
      line += p->closed ? " closed" : " open";
      for (const TDxfVertex& v : p->vertices) {
        line += " " + Number(v.x) + "," + Number(v.y) + "/" + Number(v.bulge);
      }
    } else if (const auto* a = std::get_if<TDxfArc>(&e.shape)) {
      // The ARC keeps its start and end angles as written, so 350..10 is printed as two numbers,
      // not as one sweep.
      line += " " + Point(a->centre) + " r" + Number(a->radius) + " " + Number(a->startDegrees) +
              ".." + Number(a->endDegrees);
    } else if (const auto* i = std::get_if<TDxfInsert>(&e.shape)) {
      line += " " + i->block + " at " + Point(i->at) + " scale " + Number(i->xScale) + "," +
              Number(i->yScale) + " rotation " + Number(i->degrees);
    }
    return line + "\n";
  };
  // std::map walks its keys in sorted order, so the counts print as ATTRIB=1 TEXT=1 whatever order
  // the file held them in.
  auto others = [](const std::map<std::string, std::size_t>& counts) {
    std::string line;
    for (const auto& [kind, count] : counts) line += " " + kind + "=" + std::to_string(count);
    return line;
  };
  // Blocks come first with their entities indented by two blanks. The ENTITIES section's entities
  // follow, and the document's counts of other kinds end the text.
  for (const TDxfBlock& b : d.blocks) {
    text += "block " + b.name + " base " + Point(b.base) + " others" + others(b.others) + "\n";
    for (const TDxfEntity& e : b.entities) text += "  " + entity(e);
  }
  for (const TDxfEntity& e : d.entities) text += entity(e);
  return text + "others" + others(d.others) + "\n";
}

// 0 feeds all at once. Sizes 1, 2 and 3 split group codes, the CR LF pairs and the three-byte
// byte-order mark. Sizes 7 and 64 cut lines at other places.
const std::size_t kPieces[] = {0, 1, 2, 3, 7, 64};

TEST(GroupReader, GivesTheSamePairsFedWholeOrInPieces) {
  // A byte-order mark, CRLF and LF line ends, codes padded with blanks, a
  // value of blanks kept as written, and a last line without its line end.
  const std::string bytes =
      "\xEF\xBB\xBF  0\r\nSECTION\r\n  2\nENTITIES\n999\n a comment \n 10\r\n1.5  \n"
      "  1\n   \n  0\r\nEOF";
  const std::string expected =
      "1:0=SECTION|3:2=ENTITIES|5:999= a comment |7:10=1.5  |9:1=   |11:0=EOF|";
  for (std::size_t piece : kPieces) {
    EXPECT_EQ(Text(Groups(bytes, piece)), expected) << "in pieces of " << piece;
  }
}

// A small drawing of every part the document keeps: the header's units, a
// block with its base point, a curve and a text in it, and in the ENTITIES
// section a LINE, an LWPOLYLINE with a bulge, a POLYLINE with its VERTEX
// entities (one a spline frame's, left out) and SEQEND, an INSERT with an
// ATTRIB, a TEXT, a CIRCLE in paper space, a layer named with \U+ escapes;
// the LWPOLYLINE's flags written as a real, as some CAD programs write them.
constexpr std::string_view kSmallDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n"
    "0\nBLOCK\n8\n0\n2\nFrame\n70\n0\n10\n5\n20\n6\n30\n0\n3\nFrame\n"
    "0\nARC\n8\n0\n10\n1\n20\n2\n40\n3\n50\n350\n51\n10\n"
    "0\nTEXT\n8\n0\n1\nW1\n"
    "0\nENDBLK\n8\n0\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nCURVE\n10\n0\n20\n0\n30\n0\n11\n100\n21\n0\n31\n0\n"
    "0\nLWPOLYLINE\n8\n\\U+7EBF\n90\n2\n70\n1.0\n10\n0\n20\n0\n42\n0.5\n10\n10\n20\n0\n"
    "210\n0\n220\n0\n230\n-1\n"
    "0\nPOLYLINE\n8\nP\n66\n1\n70\n0\n10\n0\n20\n0\n30\n0\n"
    "0\nVERTEX\n8\nP\n10\n1\n20\n2\n42\n-1\n"
    "0\nVERTEX\n8\nP\n10\n9\n20\n9\n70\n16\n"
    "0\nVERTEX\n8\nP\n10\n3\n20\n4\n"
    "0\nSEQEND\n8\nP\n"
    "0\nINSERT\n8\nT\n66\n1\n2\nframe\n10\n100\n20\n200\n41\n-2\n42\n2\n50\n30\n"
    "0\nATTRIB\n8\nT\n1\nW1-017\n0\nSEQEND\n8\nT\n"
    "0\nTEXT\n8\nT\n1\nhello\n"
    "0\nCIRCLE\n67\n1\n8\nP\n10\n0\n20\n0\n40\n5\n"
    "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n0\nENDSEC\n0\nEOF\n";

TEST(DocumentBuilder, KeepsTheCurvesAndCountsTheRestFedWholeOrInPieces) {
  // The line numbers are those of each entity's 0 group. The block's TEXT and the outer TEXT and
  // ATTRIB are only counted. The CIRCLE, the VERTEX flagged 16 and the POLYLINE's own point are
  // not listed. The 210 to 230 groups give the normal (0,0,-1), the escaped layer name comes out
  // as UTF-8 bytes, and the INSERT's block name keeps its lowercase.
  const std::string expected =
      "units 1; paper space 1\n"
      "block Frame base (5,6,0) others TEXT=1\n"
      "  ARC layer 0 line 47 normal (0,0,1) (1,2,0) r3 350..10\n"
      "LINE layer CURVE line 77 normal (0,0,1) (0,0,0)-(100,0,0)\n"
      "LWPOLYLINE layer \xE7\xBA\xBF line 93 normal (0,0,-1) closed 0,0/0.5 10,0/0\n"
      "POLYLINE layer P line 117 normal (0,0,1) open 1,2/-1 3,4/0\n"
      "INSERT layer T line 163 normal (0,0,1) frame at (100,200,0) scale -2,2 rotation 30\n"
      "others ATTRIB=1 TEXT=1\n";
  for (std::size_t piece : kPieces) {
    EXPECT_EQ(Describe(Document(kSmallDrawing, piece)), expected) << "in pieces of " << piece;
  }
}

// One malformed input with the fault and the exact message it must raise.
struct TFailRow {
  const char* name;
  std::string bytes;
  TDxfFault fault;
  std::string message;
};

class ReaderFails : public testing::TestWithParam<TFailRow> {};

// Each row must throw at every piece size with the same fault and message. A read that returns is
// recorded by ADD_FAILURE, and the loop goes on to the next size.
TEST_P(ReaderFails, WithItsMessageFedWholeOrInPieces) {
  const TFailRow& row = GetParam();
  for (std::size_t piece : kPieces) {
    try {
      Document(row.bytes, piece);
      ADD_FAILURE() << "read in pieces of " << piece;
    } catch (const EDxfFile& e) {
      EXPECT_EQ(e.Fault(), row.fault) << "in pieces of " << piece;
      EXPECT_EQ(e.Message(), row.message) << "in pieces of " << piece;
    }
  }
}

const std::string kEntities = "0\nSECTION\n2\nENTITIES\n";
const std::string kEnd = "0\nENDSEC\n0\nEOF\n";

INSTANTIATE_TEST_SUITE_P(
    Bytes, ReaderFails,
    testing::Values(
        TFailRow{"Empty", "", TDxfFault::Empty, "is empty"},
        TFailRow{"BinaryDxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION", 32),
                 TDxfFault::Binary, "is a binary DXF: save the drawing as ASCII DXF and read that"},
        TFailRow{"Dwg", std::string("AC1032\0\0\0\0\x1f\x8b\x03\x04\xff\xfe binary", 24),
                 TDxfFault::Dwg,
                 "is a DWG drawing, not a DXF: save the drawing as ASCII DXF and read that"},
        TFailRow{"ShortDwg", "AC1015", TDxfFault::Dwg,
                 "is a DWG drawing, not a DXF: save the drawing as ASCII DXF and read that"},
        TFailRow{"NulByte", kEntities + std::string("0\nLI\0NE\n", 8) + kEnd, TDxfFault::NotText,
                 "holds a NUL byte at line 6: it is no ASCII DXF; save the drawing as ASCII "
                 "DXF and read that"},
        TFailRow{"LongLine", "999\n" + std::string(70000, 'x') + "\n", TDxfFault::NotText,
                 "has a line longer than 65536 bytes at line 2: it is no ASCII DXF"},
        // The whole file is one line to a reader of LF: its line ends named.
        TFailRow{"CrLineEnds", "0\rSECTION\r2\rENTITIES\r0\rENDSEC\r0\rEOF\r", TDxfFault::NotText,
                 "ends its lines with CR alone (as old Mac programs wrote them) at line 1: save "
                 "it with CR LF or LF line ends and read that"},
        // Whichever comes first in the line, fed whole or in pieces.
        TFailRow{"CrBeforeNul", std::string("999\nab\r\rc\0d\n", 12), TDxfFault::NotText,
                 "ends its lines with CR alone (as old Mac programs wrote them) at line 2: save "
                 "it with CR LF or LF line ends and read that"},
        TFailRow{"NulBeforeCr", std::string("999\na\0b\r\rc\n", 11), TDxfFault::NotText,
                 "holds a NUL byte at line 2: it is no ASCII DXF; save the drawing as ASCII DXF "
                 "and read that"},
        TFailRow{"NoGroupCodeFirst", "Drawing of W1-017\nbent glass\n", TDxfFault::NotDxf,
                 "is not a DXF drawing: its first line 'Drawing of W1-017' is no group code"},
        TFailRow{"NoGroupCodeLater", kEntities + "0\nLINE\n1O\n5\n" + kEnd, TDxfFault::Malformed,
                 "has no group code at line 7: '1O'"},
        TFailRow{"CodeWithoutValue", kEntities + "0\nLINE\n10", TDxfFault::Malformed,
                 "ends at line 7 with the group code 10 and no value: the file is cut short"},
        TFailRow{"NoEof", kEntities + "0\nLINE\n10\n1\n0\nENDSEC\n", TDxfFault::CutShort,
                 "ends at line 10 before its EOF: the file is cut short"},
        TFailRow{"NoSection", "0\nLINE\n10\n1\n0\nEOF\n", TDxfFault::NotDxf,
                 "is not a DXF drawing: it does not begin with a SECTION"},
        TFailRow{"OutsideSection", kEntities + "0\nENDSEC\n8\nCURVE\n0\nEOF\n",
                 TDxfFault::Malformed, "has the group code 8 outside any section at line 7"},
        TFailRow{"CommaDecimal", kEntities + "0\nLINE\n10\n1,5\n20\n0\n" + kEnd,
                 TDxfFault::Malformed,
                 "has a value that is no number at line 8: '1,5' (group code 10 of the LINE)"},
        TFailRow{"IntegerOfAFraction", kEntities + "0\nLWPOLYLINE\n70\n1.5\n" + kEnd,
                 TDxfFault::Malformed,
                 "has a value that is no integer at line 8: '1.5' (group code 70 of the "
                 "LWPOLYLINE)"},
        TFailRow{"NotFinite", kEntities + "0\nCIRCLE\n40\ninf\n" + kEnd, TDxfFault::Malformed,
                 "has a value that is no number at line 8: 'inf' (group code 40 of the CIRCLE)"},
        // What the file holds is quoted as UTF-8 and cut short, whatever its
        // bytes and length, in the value and in the entity's kind alike.
        TFailRow{"ValueOfGbkBytes", kEntities + "0\nLINE\n10\n\xB2\xA3\n" + kEnd,
                 TDxfFault::Malformed,
                 "has a value that is no number at line 8: '\uFFFD\uFFFD' (group code 10 of the "
                 "LINE)"},
        TFailRow{"LongValueAndKind",
                 kEntities + "0\n" + std::string(60, 'K') + "\n67\n" + std::string(50, '9') +
                     "x\x01\n" + kEnd,
                 TDxfFault::Malformed,
                 "has a value that is no integer at line 8: '" + std::string(40, '9') +
                     "…' (group code 67 of the " + std::string(40, 'K') + "…)"},
        TFailRow{"FirstLineOfControlBytes", "\x1b[2J\xC1\xA7\n", TDxfFault::NotDxf,
                 "is not a DXF drawing: its first line '\uFFFD[2J\uFFFD\uFFFD' is no group "
                 "code"},
        TFailRow{"SplineKnots",
                 kEntities +
                     "0\nSPLINE\n71\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
                     "10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n0\n10\n3\n20\n1\n" +
                     kEnd,
                 TDxfFault::Malformed,
                 "has a SPLINE at line 5 with 7 knots for 4 control points of degree 3 (it "
                 "needs 8)"},
        TFailRow{"SplineDegree",
                 kEntities + "0\nSPLINE\n71\n12\n11\n0\n21\n0\n11\n1\n21\n0\n" + kEnd,
                 TDxfFault::Malformed,
                 "has a SPLINE at line 5 of degree 12 (a spline has degree 1 to 11)"},
        TFailRow{"SplineWithoutPoints", kEntities + "0\nSPLINE\n71\n3\n" + kEnd,
                 TDxfFault::Malformed,
                 "has a SPLINE at line 5 with neither control points nor two fit points"}),
    TRowName());

// --- bounds -------------------------------------------------------------------

// Endless comment lines: a file larger than any bound.
class TEndless : public std::streambuf {
 public:
  // One 60,000-byte comment group that the buffer hands out again and again, so the stream never
  // ends.
  TEndless() : chunk_("999\n" + std::string(60000, 'c') + "\n") {
    char* begin = chunk_.data();
    setg(begin, begin, begin + chunk_.size());
  }

 protected:
  // Called when the get area is used up. Resetting it to the chunk's start and returning the first
  // byte without advancing means a read never meets end of file.
  int_type underflow() override {
    char* begin = chunk_.data();
    setg(begin, begin, begin + chunk_.size());
    return traits_type::to_int_type(*begin);
  }

 private:
  std::string chunk_;
};

// No EOF group ever arrives, and the expected fault is Bounds rather than CutShort, because the
// reader must stop on the size of what it has read.
TEST(ReaderBounds, StopsAFileLargerThanItsBound) {
  TEndless endless;
  std::istream in(&endless);
  try {
    ReadDxf(in);
    FAIL() << "read an endless file";
  } catch (const EDxfFile& e) {
    EXPECT_EQ(e.Fault(), TDxfFault::Bounds);
    EXPECT_EQ(e.Message(), "is larger than 256 MiB (the bound of a drawing read)");
  }
}

// Reserving first keeps a repeat of 400,000 vertex groups from reallocating as it grows.
std::string Repeated(std::string_view part, std::size_t times) {
  std::string text;
  text.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// A BLOCK with the given name and its base point at the origin, then the entities and ENDBLK.
// Callers wrap it in a BLOCKS section. Empty entities give an empty block, as DOT below.
std::string BlockOf(std::string_view name, std::string_view entities) {
  return "0\nBLOCK\n2\n" + std::string(name) + "\n10\n0\n20\n0\n" + std::string(entities) +
         "0\nENDBLK\n";
}

// The bytes are made when the case runs, not when every case is listed.
struct TBoundRow {
  // A captureless lambda converts to this function pointer, so the large inputs of a row are built
  // only when its case calls it.
  const char* name;
  std::string (*bytes)();
  std::string message;
};

class ReaderBounds : public testing::TestWithParam<TBoundRow> {};

TEST_P(ReaderBounds, StopsTheWorkWithItsMessage) {
  try {
    // This overload takes the bytes as a string; the fault and the message must both match the
    // row.
    ReadDxf(GetParam().bytes());
    FAIL() << "read beyond its bounds";
  } catch (const EDxfFile& e) {
    EXPECT_EQ(e.Fault(), TDxfFault::Bounds);
    EXPECT_EQ(e.Message(), GetParam().message);
  }
}

// Each count goes just past its bound: kMaxDxfEntities + 1 POINTs, and kMaxEntityGroups + 1 groups
// within one LINE.
INSTANTIATE_TEST_SUITE_P(
    Drawings, ReaderBounds,
    testing::Values(
        TBoundRow{"Entities",
                  [] { return kEntities + Repeated("0\nPOINT\n", kMaxDxfEntities + 1) + kEnd; },
                  "has more than 500000 entities (the bound of a drawing read)"},
        TBoundRow{"PolylineVertices",
                  [] {
                    // Each LWPOLYLINE has 400,000 vertices, below the bound on its own. Only the
                    // three together pass it, at 3 × 400,000 = 1,200,000.
                    return kEntities +
                           Repeated("0\nLWPOLYLINE\n" + Repeated("10\n0\n20\n0\n", 400000), 3) +
                           kEnd;
                  },
                  "has more than 1000000 polyline vertices and spline points (the bound of a "
                  "drawing read)"},
        TBoundRow{"GroupsOfOneEntity",
                  [] {
                    return kEntities + "0\nLINE\n" + Repeated("5\nFF\n", kMaxEntityGroups + 1) +
                           kEnd;
                  },
                  "has a LINE of more than 1000000 groups at line 5 (the bound of a drawing "
                  "read)"},
        // Six hundred copies of a block of a thousand lines: a small file
        // that places 600,000 lines.
        TBoundRow{"BlocksOfBlocks",
                  [] {
                    // The file holds only 1,001 + 600 + 1 = 1,602 entities, yet the one INSERT of
                    // MANY places 600 × 1,001 = 600,600 LINEs. The count must therefore follow the
                    // references.
                    return "0\nSECTION\n2\nBLOCKS\n" +
                           BlockOf("LINES",
                                   Repeated("0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n", 1001)) +
                           BlockOf("MANY", Repeated("0\nINSERT\n2\nLINES\n10\n0\n20\n0\n", 600)) +
                           "0\nENDSEC\n" + kEntities + "0\nINSERT\n2\nMANY\n10\n0\n20\n0\n" + kEnd;
                  },
                  "expands to more than 500000 entities through its block references (the "
                  "bound of a drawing read)"},
        TBoundRow{"HugeArray",
                  [] {
                    // Groups 70 and 71 set an array of 100,000 columns by 100,000 rows, which is
                    // 10^10 placements of a block that draws nothing. The same expansion bound
                    // stops it.
                    return "0\nSECTION\n2\nBLOCKS\n" + BlockOf("DOT", "") + "0\nENDSEC\n" +
                           kEntities + "0\nINSERT\n2\nDOT\n70\n100000\n71\n100000\n44\n1\n45\n1\n" +
                           kEnd;
                  },
                  "expands to more than 500000 entities through its block references (the "
                  "bound of a drawing read)"},
        TBoundRow{"FarAway",
                  [] { return kEntities + "0\nLINE\n10\n2e12\n20\n0\n11\n1\n21\n0\n" + kEnd; },
                  "has a LINE at line 5 beyond 10^12 mm of the origin"},
        TBoundRow{"ArcOfHugeRadius",
                  [] {
                    // A radius of 5e11 alone stays within 10^12 mm. With the centre's x written
                    // again as 6e11, the arc's points near 0° lie about 1.1e12 mm out, and the row
                    // expects the refusal.
                    return kEntities + "0\nARC\n10\n0\n20\n0\n40\n5e11\n50\n-1\n51\n1\n10\n6e11\n" +
                           kEnd;
                  },
                  "has an ARC at line 5 beyond 10^12 mm of the origin"},
        // A bulge arc obeys the ARC's bounds: a bulge of 1e308 between two
        // vertices 100 mm apart is a near whole turn of radius 2.5e309.
        TBoundRow{"BulgeOfHugeRadius",
                  [] {
                    // Both vertices lie within 100 mm of the origin, so only the bulge carries
                    // this polyline beyond the bound.
                    return kEntities +
                           "0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n42\n1e308\n10\n100\n20\n0\n" + kEnd;
                  },
                  "has a LWPOLYLINE at line 5 beyond 10^12 mm of the origin"},
        TBoundRow{"BulgeFarBeyond",
                  [] {
                    // A bulge of 1e15 on a 100 mm chord gives a radius of about 100 × 1e15 / 4 =
                    // 2.5e16 mm. That is finite yet still far beyond 10^12 mm.
                    return kEntities +
                           "0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n42\n1e15\n10\n100\n20\n0\n" + kEnd;
                  },
                  "has a LWPOLYLINE at line 5 beyond 10^12 mm of the origin"}),
    TRowName());

}  // namespace
