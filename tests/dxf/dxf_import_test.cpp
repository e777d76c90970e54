// Drawings written by ezdxf (make_drawings.py) read back: lines and arcs give
// the profile typed by hand however they were drawn (turned, moved, upside
// down, reversed, mirrored and scaled by blocks, in inches); splines and
// ellipses are fitted within the tolerance of ezdxf's own curve, with the
// girth within its effect of the true length; a title block's drawing is
// listed and --layer picks the curve; every refusal with its message.
#include "dxf/dxf_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "profile/profile_text.h"
#include "tests/dxf/dxf_drawings.h"
#include "tests/support/named_rows.h"

namespace {

using namespace dxf_test;
using TExt = long double;

TDxfDrawing Read(const std::string& name) {
  std::ifstream in(Drawing(name + ".dxf"), std::ios::binary);
  EXPECT_TRUE(in) << name;
  return ReadDxf(in);
}

TDxfProfile Import(const std::string& name, const TDxfChoice& choice = {},
                   const TDxfProfileOptions& options = {}) {
  const TDxfDrawing drawing = Read(name);
  return ChainProfile(drawing, ChooseChain(drawing, choice), options);
}

// The distance of q from the chain walked from start: exact for every line
// and arc.
TExt DistanceToChain(const TProfile& profile, TChainPoint at, TExtPoint q) {
  TExt best = INFINITY;
  for (const TSegment& s : profile.segments) {
    const TChainPoint end = PointAlong(s, at, SegmentLength(s));
    TExt d = 0;
    if (s.kind == TSegmentKind::Line) {
      const TExt dx = end.point.x - at.point.x, dy = end.point.y - at.point.y;
      const TExt u = std::clamp<TExt>(
          ((q.x - at.point.x) * dx + (q.y - at.point.y) * dy) / (dx * dx + dy * dy), 0, 1);
      d = std::hypot(q.x - at.point.x - u * dx, q.y - at.point.y - u * dy);
    } else {
      const TExtPoint c = CentreOf(s, at);
      // Within the arc's sweep: its start and q seen from the centre, turned
      // the arc's way (a positive radius turns clockwise).
      const TExt a0 = std::atan2(at.point.y - c.y, at.point.x - c.x);
      const TExt aq = std::atan2(q.y - c.y, q.x - c.x);
      TExt along = s.radius > 0 ? a0 - aq : aq - a0;
      along = std::fmod(along + 4 * std::numbers::pi_v<TExt>, 2 * std::numbers::pi_v<TExt>);
      d = along <= s.radians ? std::fabs(std::hypot(q.x - c.x, q.y - c.y) - std::fabs(s.radius))
                             : std::min(std::hypot(q.x - at.point.x, q.y - at.point.y),
                                        std::hypot(q.x - end.point.x, q.y - end.point.y));
    }
    best = std::min(best, d);
    at = end;
  }
  return best;
}

// --- lines and arcs ----------------------------------------------------------

struct TExactRow {
  const char* name;
  const char* file;
  std::string profile;  // as typed by hand
  bool bendsBothWays = false;
  bool unitsStated = true;
};

class ExactProfile : public testing::TestWithParam<TExactRow> {};

TEST_P(ExactProfile, IsTheProfileTypedByHand) {
  const TExactRow& row = GetParam();
  const TDxfDrawing drawing = Read(row.file);
  ASSERT_EQ(drawing.chains.size(), 1u);
  EXPECT_EQ(drawing.units.stated, row.unitsStated);
  const TDxfProfile p = ChainProfile(drawing, ChooseChain(drawing, {}), {});
  const TProfile typed = ReadProfile(row.profile);
  ASSERT_EQ(p.profile.segments.size(), typed.segments.size()) << ProfileText(p.profile);
  for (std::size_t i = 0; i < typed.segments.size(); ++i) {
    const TSegment &got = p.profile.segments[i], &want = typed.segments[i];
    EXPECT_EQ(got.kind, want.kind) << i;
    EXPECT_NEAR(static_cast<double>(SegmentLength(got)), static_cast<double>(SegmentLength(want)),
                1e-9)
        << i;
    EXPECT_NEAR(static_cast<double>(got.radius), static_cast<double>(want.radius), 1e-9) << i;
  }
  EXPECT_NEAR(static_cast<double>(Girth(p.profile)),
              static_cast<double>(Expected(row.file, "girth")), 1e-9);
  EXPECT_NEAR(static_cast<double>(p.drawnLength), static_cast<double>(Expected(row.file, "girth")),
              1e-9);
  EXPECT_FALSE(p.fitted);
  EXPECT_EQ(p.bendsBothWays, row.bendsBothWays);
  EXPECT_TRUE(p.corners.empty());
  // The chain walked from the end read first lies on the drawing.
  if (!p.mirrored) {
    const TChainPoint last = WalkChain(p.profile, p.start).back();
    const TDxfChain& chain = drawing.chains.front();
    const TExtPoint other =
        std::hypot(p.start.point.x - chain.start.x, p.start.point.y - chain.start.y) < 1e-6
            ? chain.end
            : chain.start;
    EXPECT_NEAR(static_cast<double>(last.point.x), static_cast<double>(other.x), 1e-6);
    EXPECT_NEAR(static_cast<double>(last.point.y), static_cast<double>(other.y), 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, ExactProfile,
    testing::Values(
        TExactRow{"JbendPlain", "jbend_plain", "L300 A600/90 L150"},
        TExactRow{"JbendTurned", "jbend_turned", "L300 A600/90 L150"},
        TExactRow{"JbendUpsideDown", "jbend_upside_down", "L300 A600/90 L150"},
        TExactRow{"JbendReversed", "jbend_reversed", "L300 A600/90 L150"},
        // Mirrored, the arc bends like the arch read from the other end.
        TExactRow{"JbendMirroredBlock", "jbend_mirrored_block", "L150 A600/90 L300"},
        TExactRow{"JbendNestedBlocks", "jbend_nested_blocks", "L300 A600/90 L150"},
        TExactRow{"JbendInches", "jbend_inches", "L300 A600/90 L150"},
        TExactRow{"JbendNoUnits", "jbend_no_units", "L300 A600/90 L150", false, false},
        TExactRow{"ThreeCentreLwpolyline", "three_centre_lwpolyline", "A1500/20 A800/40 A1500/20"},
        // R12 has no $INSUNITS.
        TExactRow{"ThreeCentrePolyline", "three_centre_polyline", "A1500/20 A800/40 A1500/20",
                  false, false},
        TExactRow{"ThreeCentreExtruded", "three_centre_extruded", "A1500/20 A800/40 A1500/20"},
        // Both ways: from the left end, its first arc bending like the arch.
        TExactRow{"SCurve", "s_curve", "L200 A1000/30 A-1000/30 L200", true},
        TExactRow{"SCurveUpsideDown", "s_curve_upside_down", "L200 A1000/30 A-1000/30 L200", true}),
    TRowName());

TEST(ExactProfile, BothWaysSaysTheEndReadFirst) {
  const TDxfProfile plain = Import("s_curve");
  EXPECT_NEAR(static_cast<double>(plain.start.point.x), 0, 1e-9);
  EXPECT_FALSE(plain.mirrored);
  // Upside down its left arc bends the other way: turned over.
  const TDxfProfile flipped = Import("s_curve_upside_down");
  EXPECT_NEAR(static_cast<double>(flipped.start.point.x), 0, 1e-9);
  EXPECT_TRUE(flipped.mirrored);
}

// --- splines and ellipses ----------------------------------------------------

struct TFitRow {
  const char* name;
  const char* file;
  TExt tolerance;
};

class FittedProfile : public testing::TestWithParam<TFitRow> {};

TEST_P(FittedProfile, KeepsWithinTheToleranceOfTheCurve) {
  const TFitRow& row = GetParam();
  const TDxfProfile p = Import(row.file, {}, {row.tolerance, false});
  ASSERT_TRUE(p.fitted);
  EXPECT_GT(p.fittedArcs, 0u);
  EXPECT_LE(p.maxDeviation, row.tolerance);
  EXPECT_LE(p.profile.segments.size(), kMaxSegments);
  // The drawn length is the curve's; the chain's girth is within the
  // tolerance's effect of it.
  const TExt length = Expected(row.file, "length");
  EXPECT_NEAR(static_cast<double>(p.drawnLength), static_cast<double>(length), 1e-3);
  EXPECT_NEAR(static_cast<double>(Girth(p.profile)), static_cast<double>(length),
              static_cast<double>(row.tolerance));
  // ezdxf's points of the curve lie within the tolerance of the chain.
  ASSERT_FALSE(p.mirrored);
  const std::vector<TExtPoint> points = CurvePoints(row.file);
  TExt worst = 0;
  for (std::size_t k = 0; k < points.size(); k += 7) {
    worst = std::max(worst, DistanceToChain(p.profile, p.start, points[k]));
  }
  EXPECT_LE(worst, row.tolerance * 1.0001L) << points.size() << " points";
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, FittedProfile,
    testing::Values(TFitRow{"SplineFitPoints", "spline_fit_points", 0.1L},
                    TFitRow{"SplineFitPointsFine", "spline_fit_points", 0.02L},
                    TFitRow{"SplineControlPoints", "spline_control_points", 0.1L},
                    TFitRow{"SplineS", "spline_s", 0.1L},
                    TFitRow{"EllipseHalf", "ellipse_half", 0.1L},
                    TFitRow{"EllipsePart", "ellipse_part", 0.05L},
                    TFitRow{"ArcStretched", "arc_stretched", 0.1L},
                    TFitRow{"SplineManyKnots", "spline_many_knots", 0.1L},
                    TFitRow{"SplineRationalQuintic", "spline_rational_quintic", 0.1L},
                    TFitRow{"SplineDegreeEleven", "spline_degree_eleven", 0.05L}),
    TRowName());

// A spline of many gentle knot spans is measured a span at a time by one
// quadrature rule: its length is ezdxf's (a polygon of 100,000 of its points)
// to a part in 10^9, rational and of high degree too.
TEST(FittedProfile, LengthOfManySpansIsEzdxfs) {
  for (const char* file :
       {"spline_many_knots", "spline_rational_quintic", "spline_degree_eleven"}) {
    const TDxfDrawing drawing = Read(file);
    ASSERT_EQ(drawing.chains.size(), 1u) << file;
    const TExt expected = Expected(file, "length");
    EXPECT_NEAR(static_cast<double>(drawing.chains[0].length / expected), 1, 1e-9) << file;
  }
}

TEST(FittedProfile, FinerToleranceTakesMoreArcs) {
  std::size_t before = 0;
  for (TExt tolerance : {1.0L, 0.1L, 0.01L}) {
    const TDxfProfile p = Import("spline_s", {}, {tolerance, false});
    EXPECT_LE(p.maxDeviation, tolerance);
    EXPECT_GT(p.fittedArcs, before) << tolerance;
    before = p.fittedArcs;
  }
}

// A spline through fit points on one line that go back before they go on
// doubles back on itself: a cusp, not a line as long as its way there and
// back walked straight on.
TEST(FittedProfile, RefusesASplineThatDoublesBack) {
  for (const char* points : {"100 20 0 1000", "0 3 0 1000"}) {
    std::istringstream xs(points);
    std::string spline = "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n71\n3\n";
    for (std::string x; xs >> x;) spline += "11\n" + x + "\n21\n0\n";
    const TDxfDrawing drawing = ReadDxf(spline + "0\nENDSEC\n0\nEOF\n");
    for (TExt tolerance : {0.1L, 1.0L}) {
      try {
        const TDxfProfile p = ChainProfile(drawing, ChooseChain(drawing, {}), {tolerance, false});
        ADD_FAILURE() << points << " read as " << ProfileText(p.profile);
      } catch (const EDxfCurve& e) {
        EXPECT_EQ(e.Message(),
                  "the piece 1 (SPLINE) at line 5 of chain 1 turns too sharply to be fitted by "
                  "arcs (a cusp or a kink)")
            << points;
      }
    }
  }
}

TEST(FittedProfile, HalfEllipseIsTheEllipticalArch) {
  // An ELLIPSE cut along its axis is fitted as --ellipse fits one: a
  // symmetric chain of the fewest arcs.
  const TDxfProfile p = Import("ellipse_half", {}, {0.1L, false});
  const std::vector<TSegment>& arcs = p.profile.segments;
  ASSERT_EQ(arcs.size() % 2, 1u);
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    EXPECT_GT(arcs[i].radius, 0);
    EXPECT_EQ(arcs[i].radius, arcs[arcs.size() - 1 - i].radius);
  }
  EXPECT_EQ(arcs.size(), 13u);
}

// An ELLIPSE's parameters are angles of any size: one of 1e12 before its end
// of 0 is the same part of the ellipse as its angle less whole turns, read at
// once, its end point where the angle 0 puts it.
TEST(EllipseParameters, OfAnySizeAreReducedByWholeTurns) {
  for (const char* start : {"1e12", "-1e12", "1e300"}) {
    const TDxfDrawing drawing =
        ReadDxf(std::string("0\nSECTION\n2\nENTITIES\n0\nELLIPSE\n8\nCURVE\n10\n0\n20\n0\n"
                            "11\n100\n21\n0\n40\n0.5\n41\n") +
                start + "\n42\n0\n0\nENDSEC\n0\nEOF\n");
    ASSERT_EQ(drawing.chains.size(), 1u) << start;
    const TDxfChain& chain = drawing.chains[0];
    const TExtPoint zero =
        std::hypot(chain.start.x - 100, chain.start.y) < std::hypot(chain.end.x - 100, chain.end.y)
            ? chain.start
            : chain.end;
    EXPECT_NEAR(static_cast<double>(zero.x), 100, 1e-9) << start;
    EXPECT_NEAR(static_cast<double>(zero.y), 0, 1e-9) << start;
    EXPECT_GT(chain.length, 0) << start;
    EXPECT_LT(chain.length, 485) << start;  // no more than the whole ellipse (484.4)
  }
}

// --- a customer's sheet --------------------------------------------------------

TEST(TitleBlock, ListsEveryChainAndCountsTheRest) {
  const TDxfDrawing drawing = Read("title_block");
  std::vector<std::string> chains;
  for (const TDxfChain& c : drawing.chains) {
    chains.push_back(c.layer + " " + std::to_string(c.pieces.size()) +
                     (c.closed ? " closed " : " open ") + std::to_string(std::lround(c.length)));
  }
  // The frame and the title block's outline are closed; its rules are lines
  // of their own where they end on another's middle.
  EXPECT_EQ(chains, (std::vector<std::string>{"FRAME 1 closed 14340", "TITLE 4 closed 4200",
                                              "TITLE 1 open 1800", "TITLE 1 open 1800",
                                              "CURVE 3 open 1392", "TITLE 1 open 300"}));
  EXPECT_EQ(SkippedSummary(drawing.skipped), "TEXT 3, DIMENSION 2, HATCH 1, MTEXT 1, POINT 1");
}

TEST(TitleBlock, TheLongestOpenChainUnlessTheLayerPicksTheCurve) {
  const TDxfDrawing drawing = Read("title_block");
  const TChosenChain longest = ChooseChain(drawing, {});
  EXPECT_EQ(longest.by, TDxfChosenBy::Longest);
  EXPECT_EQ(longest.number, 3u);
  EXPECT_EQ(drawing.chains[longest.index].layer, "TITLE");
  for (const char* layer : {"CURVE", "curve"}) {
    const TChosenChain chosen = ChooseChain(drawing, {std::string(layer), std::nullopt});
    EXPECT_EQ(chosen.by, TDxfChosenBy::Layer);
    EXPECT_EQ(chosen.number, 1u);
    const TDxfProfile p = ChainProfile(drawing, chosen, {});
    EXPECT_EQ(ProfileText(p.profile), "L300 A600/90 L150");
    EXPECT_NEAR(static_cast<double>(Girth(p.profile)),
                static_cast<double>(Expected("title_block", "girth")), 1e-9);
    EXPECT_EQ(SkippedSummary(p.skipped),
              "other chains 5, TEXT 3, DIMENSION 2, HATCH 1, MTEXT 1, POINT 1");
  }
  const TChosenChain fifth = ChooseChain(drawing, {std::nullopt, 5});
  EXPECT_EQ(fifth.by, TDxfChosenBy::Number);
  EXPECT_EQ(drawing.chains[fifth.index].layer, "CURVE");
}

// Whichever way the CAD version saved the layer names (GBK bytes before
// R2007, \U+ escapes, UTF-8), they read as the same UTF-8 names.
TEST(ChineseLayers, ReadAsUtf8InEveryCodePage) {
  for (const char* name : {"layers_gbk", "layers_escaped", "layers_utf8"}) {
    const TDxfDrawing drawing = Read(name);
    ASSERT_EQ(drawing.chains.size(), 2u) << name;
    EXPECT_EQ(drawing.chains[0].layer, "框") << name;
    EXPECT_EQ(drawing.chains[1].layer, "玻璃") << name;
    const TDxfProfile p = ChainProfile(drawing, ChooseChain(drawing, {"玻璃", std::nullopt}), {});
    EXPECT_EQ(ProfileText(p.profile), "L300 A600/90 L150") << name;
  }
}

struct TRefusalRow {
  const char* name;
  const char* file;
  const char* layer;   // or null
  std::size_t number;  // or 0
  std::string message;
};

class Refused : public testing::TestWithParam<TRefusalRow> {};

// The message with every "{KIND n}" the line of the n-th entity of that kind
// in the file, as ezdxf wrote it.
std::string WithLines(const std::string& file, std::string message) {
  for (std::size_t at; (at = message.find('{')) != std::string::npos;) {
    const std::size_t end = message.find('}', at);
    std::istringstream token(message.substr(at + 1, end - at - 1));
    std::string kind;
    int nth = 0;
    token >> kind >> nth;
    std::ifstream in(Drawing(file + ".dxf"));
    std::string code, value;
    std::size_t line = 1, found = 0;
    while (std::getline(in, code) && std::getline(in, value)) {
      if (!value.empty() && value.back() == '\r') value.pop_back();
      if (code.find_first_not_of(' ') != std::string::npos &&
          code.substr(code.find_first_not_of(' ')) == "0" && value == kind && --nth == 0) {
        found = line;
        break;
      }
      line += 2;
    }
    message.replace(at, end - at + 1, std::to_string(found));
  }
  return message;
}

// A drawing or choice that gives no pane, with its message: EDxfFile from
// the reader, EDxfChoice and EDxfCurve from the choice and the profile.
TEST_P(Refused, WithItsMessage) {
  const TRefusalRow& row = GetParam();
  try {
    TDxfChoice choice;
    if (row.layer) choice.layer = row.layer;
    if (row.number > 0) choice.number = row.number;
    Import(row.file, choice);
    FAIL() << "no refusal";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), WithLines(row.file, row.message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, Refused,
    testing::Values(
        TRefusalRow{"Corner", "corner", nullptr, 0,
                    "chain 1 has a corner of 90.000° at (100.000, 0.000) between its pieces 1 "
                    "(LINE) and 2 (LINE): bent glass has no corners"},
        TRefusalRow{"WholeCircleByDefault", "circle", nullptr, 0,
                    "the drawing has no open chain: its one chain is closed, and a pane has two "
                    "ends"},
        TRefusalRow{
            "WholeCircleChosen", "circle", nullptr, 1,
            "chain 1 is a whole circle (the CIRCLE of radius 500.000 mm at line {CIRCLE 1}, "
            "layer '0'): a pane has two ends; draw the part the pane follows as an ARC"},
        TRefusalRow{"ClosedFrame", "title_block", nullptr, 1,
                    "chain 1 is closed (layer 'FRAME'): a pane has two ends"},
        TRefusalRow{"NoSuchLayer", "title_block", "GLASS", 0,
                    "there is no chain on layer 'GLASS': the chains are on layers 'CURVE', "
                    "'FRAME', 'TITLE'"},
        TRefusalRow{"NoSuchChain", "title_block", nullptr, 7,
                    "there is no chain 7: the drawing has 6"},
        TRefusalRow{"NoSuchChainOnLayer", "title_block", "CURVE", 2,
                    "there is no chain 2: layer 'CURVE' has 1"},
        TRefusalRow{"Empty", "empty", nullptr, 0, "is empty"},
        TRefusalRow{"Binary", "binary", nullptr, 0,
                    "is a binary DXF: save the drawing as ASCII DXF and read that"},
        TRefusalRow{"SelfInsert", "self_insert", nullptr, 0,
                    "has a block that inserts itself: LOOP > LOOP (the INSERT at line {INSERT 1})"},
        TRefusalRow{"NestedTooDeep", "nested_too_deep", nullptr, 0,
                    "has blocks nested more than 16 deep (the INSERT at line {INSERT 16})"},
        TRefusalRow{"Kilometres", "jbend_kilometres", nullptr, 0,
                    "states its units as $INSUNITS 7, which is no length a pane is drawn in: set "
                    "the drawing's units to millimetres (or inches, feet, centimetres, metres) "
                    "and save it again"}),
    TRowName());

// The closed chain's refusal carries what a front end words in its own units.
TEST(Refused, ClosedChainSaysItsLayerAndCircle) {
  struct TCase {
    const char* file;
    std::optional<long double> radius;
    const char* layer;
  };
  for (const TCase& c :
       {TCase{"circle", 500.0L, "0"}, TCase{"title_block", std::nullopt, "FRAME"}}) {
    const TDxfDrawing drawing = Read(c.file);
    try {
      ChainProfile(drawing, ChooseChain(drawing, {std::nullopt, 1}), {});
      ADD_FAILURE() << c.file << ": no refusal";
    } catch (const EDxfClosedChain& e) {
      EXPECT_EQ(e.CircleRadius(), c.radius) << c.file;
      EXPECT_EQ(e.Layer(), c.layer) << c.file;
    }
  }
}

TEST(Refused, Dwg) {
  std::ifstream in(Drawing("drawing.dwg"), std::ios::binary);
  try {
    ReadDxf(in);
    FAIL() << "read a DWG";
  } catch (const EDxfFile& e) {
    EXPECT_EQ(e.Fault(), TDxfFault::Dwg);
    EXPECT_EQ(e.Message(),
              "is a DWG drawing, not a DXF: save the drawing as ASCII DXF and read that");
  }
}

TEST(Corners, AllowedAreReportedAndNothingRounded) {
  const TDxfProfile p = Import("corner", {}, {kDefaultDxfFitTolerance, true});
  EXPECT_EQ(ProfileText(p.profile), "L100 L100");
  ASSERT_EQ(p.corners.size(), 1u);
  EXPECT_NEAR(static_cast<double>(p.corners[0].degrees), 90, 1e-9);
  EXPECT_NEAR(static_cast<double>(p.corners[0].point.x), 100, 1e-9);
  EXPECT_NEAR(static_cast<double>(p.corners[0].point.y), 0, 1e-9);
  EXPECT_EQ(p.corners[0].before, 1u);
  EXPECT_EQ(p.corners[0].after, 2u);
}

}  // namespace
