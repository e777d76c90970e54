// The template of a compound profile, written as DXF and read back by ezdxf:
// every arc an ARC, the face one chain of tangent pieces from one end of the
// chord to the other, a tick at every tangent point, each radius labelled.
#include "drawing/profile_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/template_writers.h"
#include "profile/profile_text.h"
#include "tests/drawing/drawing_test_files.h"

using namespace drawing_test;

namespace {

constexpr double kT = 13.52;
// The DXF holds six decimals of every number, of an arc's angles too.
constexpr double kClose = 1e-4;

struct TPiece {
  std::string layer;
  bool arc = false;
  TPoint centre{};  // of an arc
  double radius = 0;
  TPoint from{}, to{};  // a line's ends, an arc's at its start and end angles
};

std::vector<TPiece> ReadPieces(const std::string& dxf, std::vector<std::string>* texts) {
  TScratch scratch;
  const std::string file = scratch.Path("p.dxf");
  {
    std::ofstream out(file, std::ios::binary);
    out << dxf;
  }
  std::vector<TPiece> pieces;
  for (const auto& r : Records(Output(std::string("/usr/bin/python3 '") + BENTCALC_TEST_SCRIPTS +
                                      "/read_dxf.py' '" + file + "'"))) {
    if (r[0] == "ARC") {
      const double cx = std::stod(r[2]), cy = std::stod(r[3]), radius = std::stod(r[4]);
      const double a = std::stod(r[5]) * kDeg, b = std::stod(r[6]) * kDeg;
      pieces.push_back({r[1],
                        true,
                        {cx, cy},
                        radius,
                        {cx + radius * std::cos(a), cy + radius * std::sin(a)},
                        {cx + radius * std::cos(b), cy + radius * std::sin(b)}});
    } else if (r[0] == "LINE") {
      pieces.push_back({r[1],
                        false,
                        {},
                        0,
                        {std::stod(r[2]), std::stod(r[3])},
                        {std::stod(r[4]), std::stod(r[5])}});
    } else if (r[0] == "TEXT") {
      std::string text;
      for (std::size_t i = 3; i < r.size(); ++i) text += (i > 3 ? " " : "") + r[i];
      texts->push_back(text);
    }
  }
  return pieces;
}

double Distance(TPoint a, TPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Whether p is an end of the piece; the piece's direction of travel there
// (unit, either sense) in *along.
bool EndsAt(const TPiece& piece, TPoint p, TPoint* along) {
  if (Distance(piece.from, p) > kClose && Distance(piece.to, p) > kClose) return false;
  if (piece.arc) {
    const double dx = p.x - piece.centre.x, dy = p.y - piece.centre.y;
    *along = {-dy / piece.radius, dx / piece.radius};
  } else {
    const double length = Distance(piece.from, piece.to);
    *along = {(piece.to.x - piece.from.x) / length, (piece.to.y - piece.from.y) / length};
  }
  return true;
}

// An S-curve with legs on its convex face, a 13.52 mm pane, eight ordinates.
TProfileTemplate SCurve() {
  TProfileTemplate pane;
  pane.profile = ReadProfile("L100 A1000/30 A-1000/30 L100");
  pane.otherFaces = {{TFace::Concave, -kT}};
  const TChordFrame frame = ChordFrame(pane.profile);
  pane.ordinates = *Ordinates(pane.profile, StationPositions(frame.chord, std::nullopt, 8));
  pane.title = {{"截面 / profile", ProfileText(pane.profile)}};
  return pane;
}

TEST(ProfileDrawingDxf, SCurveWithLegsIsOneTangentChainOnTheChord) {
  const TProfileTemplate pane = SCurve();
  const TChordFrame frame = ChordFrame(pane.profile);
  std::vector<std::string> texts;
  const std::vector<TPiece> pieces =
      ReadPieces(TemplateDxf(BuildProfileDrawing(pane, kInfo)), &texts);

  std::vector<TPiece> face, other, ticks;
  for (const TPiece& p : pieces) {
    if (p.layer == "ARC") face.push_back(p);
    if (p.layer == "FACE2" && (p.arc || Distance(p.from, p.to) > kT + 1e-6)) other.push_back(p);
    if (p.layer == "CHORD" && !(p.from.y == 0 && p.to.y == 0)) ticks.push_back(p);
  }
  ASSERT_EQ(face.size(), 4u);
  ASSERT_EQ(other.size(), 4u);
  // The arcs as ARCs: the template's face at its radii, the concave one
  // inside the first arc and outside the reverse one.
  std::vector<double> radii, otherRadii;
  for (const TPiece& p : face) {
    if (p.arc) radii.push_back(p.radius);
  }
  for (const TPiece& p : other) {
    if (p.arc) otherRadii.push_back(p.radius);
  }
  ASSERT_EQ(radii.size(), 2u);
  ASSERT_EQ(otherRadii.size(), 2u);
  EXPECT_NEAR(radii[0], 1000, 1e-6);
  EXPECT_NEAR(radii[1], 1000, 1e-6);
  EXPECT_NEAR(std::min(otherRadii[0], otherRadii[1]), 1000 - kT, 1e-6);
  EXPECT_NEAR(std::max(otherRadii[0], otherRadii[1]), 1000 + kT, 1e-6);

  // Walk the face from the chord's left end: each next piece starts where the
  // last ended, along the same tangent; it ends at the chord's right end.
  const double c2 = static_cast<double>(frame.chord / 2);
  TPoint at{-c2, 0};
  std::vector<bool> used(face.size(), false);
  std::vector<TPoint> joints;
  TPoint heading{0, 0};
  for (std::size_t step = 0; step < face.size(); ++step) {
    bool found = false;
    for (std::size_t i = 0; i < face.size() && !found; ++i) {
      TPoint along;
      if (used[i] || !EndsAt(face[i], at, &along)) continue;
      if (step > 0) {
        EXPECT_NEAR(std::fabs(along.x * heading.y - along.y * heading.x), 0, 1e-6)
            << "a corner at " << at.x << ", " << at.y;
        joints.push_back(at);
      }
      used[i] = found = true;
      const TPoint next = Distance(face[i].from, at) <= kClose ? face[i].to : face[i].from;
      EndsAt(face[i], next, &heading);
      at = next;
    }
    ASSERT_TRUE(found) << "no piece goes on from " << at.x << ", " << at.y;
  }
  EXPECT_NEAR(at.x, c2, 1e-6);
  EXPECT_NEAR(at.y, 0, 1e-6);

  // A tick through every tangent point, across the face.
  ASSERT_EQ(ticks.size(), joints.size());
  for (const TPoint& j : joints) {
    bool ticked = false;
    for (const TPiece& t : ticks) {
      const double length = Distance(t.from, t.to);
      const double off =
          ((j.x - t.from.x) * (t.to.y - t.from.y) - (j.y - t.from.y) * (t.to.x - t.from.x)) /
          length;
      ticked = ticked || (std::fabs(off) < kClose && length > kT);
    }
    EXPECT_TRUE(ticked) << j.x << ", " << j.y;
  }
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "R 1000.000 mm"), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "截面 / profile: L100 A1000/30 A-1000/30 L100"),
            1);
}

TEST(ProfileDrawingSvg, ArcsAsArcCommandsOfTheDxfsArcs) {
  // The same arcs in both files: the SVG's radius and the distance between
  // its arc's ends against the DXF's ARC (y is flipped, distances are not).
  const TTemplateDrawing drawing = BuildProfileDrawing(SCurve(), kInfo);
  std::vector<std::string> texts;
  std::vector<std::array<double, 2>> dxf, svg;  // radius, end-to-end distance
  for (const TPiece& p : ReadPieces(TemplateDxf(drawing), &texts)) {
    if (p.arc) dxf.push_back({p.radius, Distance(p.from, p.to)});
  }
  TScratch scratch;
  const std::string file = scratch.Path("p.svg");
  {
    std::ofstream out(file, std::ios::binary);
    out << TemplateSvg(drawing);
  }
  for (const auto& r : Records(Output(std::string("/usr/bin/python3 '") + BENTCALC_TEST_SCRIPTS +
                                      "/read_svg.py' '" + file + "'"))) {
    if (r[0] != "path" || (r[1] != "ARC" && r[1] != "FACE2")) continue;
    // M x y, then A rx ry rot large sweep x y for each part of the arc.
    ASSERT_GE(r.size(), 13u);
    ASSERT_EQ(r[2], "M");
    ASSERT_EQ(r[5], "A");
    const TPoint start{std::stod(r[3]), std::stod(r[4])};
    const TPoint end{std::stod(r[r.size() - 2]), std::stod(r.back())};
    svg.push_back({std::stod(r[6]), Distance(start, end)});
  }
  ASSERT_EQ(svg.size(), 4u);
  ASSERT_EQ(dxf.size(), 4u);
  std::sort(svg.begin(), svg.end());
  std::sort(dxf.begin(), dxf.end());
  for (std::size_t i = 0; i < svg.size(); ++i) {
    EXPECT_NEAR(svg[i][0], dxf[i][0], 1e-4) << i;
    EXPECT_NEAR(svg[i][1], dxf[i][1], 1e-3) << i;
  }
}

}  // namespace
