// The pieces joined into chains: copies read once and counted, a closed piece
// closed whatever touches it at its seam, joints of three or more ends
// reported and never walked through, and many ends at one point.
#include "dxf/dxf_chains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "dxf/dxf_import.h"
#include "profile/profile_text.h"
#include "tests/support/named_rows.h"

namespace {

// Six decimals, the point whatever the locale (std::to_string follows it).
std::string Num(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", v);
  std::string out(text);
  for (char& c : out) c = c == ',' ? '.' : c;
  return out;
}

std::string Line(double x0, double y0, double x1, double y1) {
  return "0\nLINE\n8\nCURVE\n10\n" + Num(x0) + "\n20\n" + Num(y0) + "\n11\n" + Num(x1) + "\n21\n" +
         Num(y1) + "\n";
}

std::string Arc(double cx, double cy, double r, double from, double to) {
  return "0\nARC\n8\nCURVE\n10\n" + Num(cx) + "\n20\n" + Num(cy) + "\n40\n" + Num(r) + "\n50\n" +
         Num(from) + "\n51\n" + Num(to) + "\n";
}

std::string Drawing(const std::string& entities) {
  return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

// The J-bend L300 A600/90 L150 of the customer's sheet.
const std::string kLeg1 = Line(200, 300, 500, 300);
const std::string kBend = Arc(500, -300, 600, 0, 90);
const std::string kLeg2 = Line(1100, -300, 1100, -450);

struct TCopyRow {
  const char* name;
  std::string entities;
  std::size_t duplicates;
};

class Copies : public testing::TestWithParam<TCopyRow> {};

TEST_P(Copies, AreReadOnceAndCounted) {
  const TDxfDrawing drawing = ReadDxf(Drawing(GetParam().entities));
  EXPECT_EQ(drawing.skipped.at("duplicates"), GetParam().duplicates);
  ASSERT_EQ(drawing.chains.size(), 1u);
  const TDxfProfile p = ChainProfile(drawing, ChooseChain(drawing, {}), {});
  EXPECT_EQ(ProfileText(p.profile), "L300 A600/90 L150");
  EXPECT_EQ(SkippedSummary(p.skipped), "duplicates " + std::to_string(GetParam().duplicates));
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, Copies,
    testing::Values(
        TCopyRow{"ArcTwice", kLeg1 + kBend + kBend + kLeg2, 1},
        TCopyRow{
            "ArcOfAnotherLayerCase",
            kLeg1 + kBend + "0\nARC\n8\ncurve\n10\n500\n20\n-300\n40\n600\n50\n0\n51\n90\n" + kLeg2,
            1},
        TCopyRow{"LegDrawnBackwards", kLeg1 + kBend + kLeg2 + Line(1100, -450, 1100, -300), 1},
        // Within the joints' tolerance, not to the last digit.
        TCopyRow{"LegOffByLessThanTheTolerance",
                 kLeg1 + Line(200.004, 300.003, 500.002, 299.996) + kBend + kLeg2, 1},
        TCopyRow{"ArcAsAPolylineBulge",
                 kLeg1 + kBend +
                     "0\nLWPOLYLINE\n8\nCURVE\n90\n2\n10\n500\n20\n300\n42\n-0.41421356237309503\n"
                     "10\n1100\n20\n-300\n" +
                     kLeg2,
                 1},
        TCopyRow{"EveryPieceThreeTimes",
                 kLeg1 + kLeg1 + kLeg1 + kBend + kBend + kBend + kLeg2 + kLeg2 + kLeg2, 6}),
    TRowName());

// Pieces between the same two points that do not lie on one another are
// two: the two arcs of a circle, a line and an arc.
TEST(Copies, NeedTheWholePieceOnTheOther) {
  const TDxfDrawing drawing = ReadDxf(Drawing(Line(0, 0, 100, 0) + Arc(50, 0, 50, 0, 180) +
                                              Arc(50, 0, 50, 180, 360) + Line(0, 0, 100, 0.02)));
  EXPECT_EQ(drawing.skipped.count("duplicates"), 0u);
  std::size_t pieces = 0;
  for (const TDxfChain& chain : drawing.chains) pieces += chain.pieces.size();
  EXPECT_EQ(pieces, 4u);
}

// A closed piece, or a closed chain, touched at its seam by a line: the
// circle is closed, the line a chain of its own that sheet --dxf takes.
struct TSeamRow {
  const char* name;
  std::string closed;
  std::size_t joints;  // of three or more ends
};

class Seam : public testing::TestWithParam<TSeamRow> {};

TEST_P(Seam, LeavesTheClosedPieceClosed) {
  const TDxfDrawing drawing = ReadDxf(Drawing(GetParam().closed + Line(500, 0, 800, 0)));
  ASSERT_EQ(drawing.chains.size(), 2u);
  EXPECT_TRUE(drawing.chains[0].closed);
  EXPECT_FALSE(drawing.chains[1].closed);
  EXPECT_EQ(drawing.chains[1].pieces.size(), 1u);
  EXPECT_EQ(drawing.joints.size(), GetParam().joints);
  const TDxfProfile p = ChainProfile(drawing, ChooseChain(drawing, {}), {});
  EXPECT_EQ(ProfileText(p.profile), "L300");
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, Seam,
    testing::Values(
        TSeamRow{"Circle", "0\nCIRCLE\n8\nCURVE\n10\n0\n20\n0\n40\n500\n", 0},
        TSeamRow{"FullEllipse",
                 "0\nELLIPSE\n8\nCURVE\n10\n0\n20\n0\n11\n500\n21\n0\n40\n0.5\n41\n0\n42\n"
                 "6.283185307179586\n",
                 0},
        TSeamRow{"ClosedPolyline",
                 "0\nLWPOLYLINE\n8\nCURVE\n90\n2\n70\n1\n10\n500\n20\n0\n42\n1\n10\n-500\n20\n0\n"
                 "42\n1\n",
                 0},
        TSeamRow{"WholeTurnArc", Arc(0, 0, 500, 0, 360), 0},
        // Two pieces: their seam is a joint of three ends, reported.
        TSeamRow{"TwoHalfArcs", Arc(0, 0, 500, 0, 180) + Arc(0, 0, 500, 180, 360), 1}),
    TRowName());

TEST(Joints, OfThreeEndsAreReportedAndEndEveryChain) {
  const TDxfDrawing drawing =
      ReadDxf(Drawing(Line(0, 0, 100, 0) + Line(100, 0, 200, 0) + Line(100, 0, 100, 100)));
  ASSERT_EQ(drawing.joints.size(), 1u);
  EXPECT_EQ(drawing.joints[0].ends, 3u);
  EXPECT_EQ(drawing.joints[0].layer, "CURVE");
  EXPECT_NEAR(static_cast<double>(drawing.joints[0].point.x), 100, 1e-12);
  ASSERT_EQ(drawing.chains.size(), 3u);
  for (const TDxfChain& chain : drawing.chains) {
    EXPECT_EQ(chain.pieces.size(), 1u);
    EXPECT_FALSE(chain.closed);
  }
}

// Many ends at one point are one joint, whatever their number: a fan's lines
// each a chain, their copies counted.
TEST(Joints, OfManyEndsAtOnePoint) {
  std::string fan, copies;
  for (int i = 0; i < 2000; ++i) {
    const double a = 2 * 3.141592653589793 * i / 2000;
    fan += Line(0, 0, 1000 * std::cos(a), 1000 * std::sin(a));
    copies += Line(0, 0, 300, 0);
  }
  const TDxfDrawing spread = ReadDxf(Drawing(fan));
  EXPECT_EQ(spread.chains.size(), 2000u);
  ASSERT_EQ(spread.joints.size(), 1u);
  EXPECT_EQ(spread.joints[0].ends, 2000u);
  const TDxfDrawing same = ReadDxf(Drawing(copies));
  EXPECT_EQ(same.chains.size(), 1u);
  EXPECT_EQ(same.skipped.at("duplicates"), 1999u);
  EXPECT_TRUE(same.joints.empty());
}

}  // namespace
