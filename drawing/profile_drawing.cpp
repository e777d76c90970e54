#include "drawing/profile_drawing.h"

#include <cmath>
#include <numbers>

#include "drawing/geometry_detail.h"
#include "profile/profile_text.h"
#include "sheet/sheet_text.h"

using namespace template_detail;

namespace {

// A label's length with its unit, as the sheet writes it.
std::string LengthLabel(double mm, TUnits units) {
  return LengthText(mm, units, TLengthForm::WithUnit);
}

constexpr double kLabelHeight = 3;
constexpr double kOrdinateLabelHeight = 2.5;
constexpr double kMargin = 6;
// How far a tangent point's tick reaches beyond the pane's faces.
constexpr double kTick = 4;

TPoint Plain(const TExtPoint& p) {
  return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

double Degrees(long double radians) {
  return static_cast<double>(radians * 180 / std::numbers::pi_v<long double>);
}

// A text angle along a heading, turned so that the text never reads upside
// down.
double UprightDegrees(long double heading) {
  double degrees = std::fmod(Degrees(heading), 360.0);
  if (degrees < 0) degrees += 360;
  if (degrees > 90 && degrees <= 270) degrees -= 180;
  return degrees > 180 ? degrees - 360 : degrees;
}

}  // namespace

std::optional<TArcItem> ArcItemOf(const TSegment& segment, const TChainPoint& start, TLayer layer) {
  if (segment.kind != TSegmentKind::Arc) return std::nullopt;
  const TExtPoint centre = CentreOf(segment, start);
  // Seen from the centre, a clockwise arc's point lies a right angle to the
  // left of its heading, an anticlockwise one's to the right.
  const double sweep = Degrees(segment.radians);
  double from =
      segment.radius > 0 ? Degrees(start.heading) + 90 - sweep : Degrees(start.heading) - 90;
  from = std::fmod(from, 360.0);
  if (from < 0) from += 360;
  return TArcItem{layer, Plain(centre), static_cast<double>(std::fabs(segment.radius)),
                  from,  from + sweep,  std::nullopt};
}

TTemplateDrawing BuildProfileDrawing(const TProfileTemplate& pane, const TTemplateInfo& info) {
  TTemplateDrawing d;
  d.units = pane.units;
  const TUnits u = pane.units;
  const TChordFrame frame = ChordFrame(pane.profile);

  // The faces: the template's thick, the others thin; the pane's end edges
  // between the outermost ones.
  struct TDrawnFace {
    TLayer layer;
    long double offset;
  };
  std::vector<TDrawnFace> drawn{{TLayer::Arc, 0}};
  long double low = 0, high = 0;
  for (const auto& [face, offset] : pane.otherFaces) {
    drawn.push_back({TLayer::Face2, offset});
    low = std::min(low, offset);
    high = std::max(high, offset);
  }
  std::vector<std::vector<TChainPoint>> joints;
  for (const TDrawnFace& f : drawn) {
    const TProfile profile = OffsetProfile(pane.profile, f.offset);
    const std::vector<TChainPoint> points = WalkChain(profile, OffsetStart(frame.start, f.offset));
    for (std::size_t i = 0; i < profile.segments.size(); ++i) {
      if (const auto arc = ArcItemOf(profile.segments[i], points[i], f.layer)) {
        d.faces.push_back(*arc);
      } else {
        d.legs.push_back({f.layer, Plain(points[i].point), Plain(points[i + 1].point)});
      }
    }
    joints.push_back(points);
  }
  d.curve.arcs = d.faces;
  d.curve.lines = d.legs;
  const std::vector<TChainPoint>& given = joints.front();
  if (high > low) {
    for (const TChainPoint& end : {given.front(), given.back()}) {
      d.curve.lines.push_back(
          {TLayer::Face2, Plain(OffsetStart(end, low).point), Plain(OffsetStart(end, high).point)});
    }
  }
  // A tick across the pane at every tangent point.
  for (std::size_t i = 1; i + 1 < given.size(); ++i) {
    d.curve.lines.push_back({TLayer::Chord, Plain(OffsetStart(given[i], low - kTick).point),
                             Plain(OffsetStart(given[i], high + kTick).point)});
  }
  // Each arc's radius beside its middle, on its convex side clear of the
  // pane, along the arc.
  for (std::size_t i = 0; i < pane.profile.segments.size(); ++i) {
    const TSegment& segment = pane.profile.segments[i];
    if (segment.kind != TSegmentKind::Arc) continue;
    const TChainPoint mid = PointAlong(segment, given[i], SegmentLength(segment) / 2);
    const long double away = segment.radius > 0 ? high + 1.5L : low - 1.5L - kLabelHeight;
    d.curve.texts.push_back({TLayer::Text, Plain(OffsetStart(mid, away).point),
                             "R " + LengthLabel(static_cast<double>(std::fabs(segment.radius)), u),
                             kLabelHeight, THAlign::Centre, UprightDegrees(mid.heading)});
  }

  // The chord and its length below the drawing.
  const double c2 = static_cast<double>(frame.chord / 2);
  const double under = static_cast<double>(std::min<long double>(frame.low.y, 0) + low);
  d.curve.lines.push_back({TLayer::Chord, {-c2, 0}, {c2, 0}});
  const bool table = !pane.ordinates.empty();
  const double chordLabel = under + (table ? -16 : -1.6 * kLabelHeight);
  d.curve.texts.push_back({TLayer::Text,
                           {0, chordLabel},
                           "弦长 / chord " + LengthLabel(static_cast<double>(frame.chord), u),
                           kLabelHeight,
                           THAlign::Centre});
  if (table) {
    d.curve.texts.push_back({TLayer::Text,
                             {0, chordLabel - 1.5 * kLabelHeight},
                             "竖线：上为矢高，下为距左端距离 / ordinates: height above the chord, "
                             "distance from its left end below",
                             0.8 * kLabelHeight,
                             THAlign::Centre});
  }

  // The ordinates: a line from the chord to the face at every station, its
  // value beside it, the station's place under the drawing where there is
  // room.
  double lastLabel = -1e300;
  for (const TOrdinate& o : pane.ordinates) {
    const double x = static_cast<double>(o.fromMid), y = static_cast<double>(o.y);
    const bool onChord = std::fabs(y) <= 1e-9;
    if (!onChord) d.curve.lines.push_back({TLayer::Ordinates, {x, 0}, {x, y}});
    if (x - lastLabel < 1.6 * kOrdinateLabelHeight) continue;
    lastLabel = x;
    d.curve.texts.push_back({TLayer::Text,
                             {x - 0.6, under - 1.0},
                             LengthText(static_cast<double>(o.fromEnd), u),
                             kOrdinateLabelHeight,
                             THAlign::Right,
                             90});
    if (!onChord) {
      d.curve.texts.push_back({TLayer::Text,
                               {x - 0.6, y > 0 ? 1.0 : -1.0},
                               LengthText(y, u),
                               kOrdinateLabelHeight,
                               y > 0 ? THAlign::Left : THAlign::Right,
                               90});
    }
  }

  TBox box{0, 0, 0, 0};
  for (const TArcItem& arc : d.curve.arcs) Grow(box, ArcBox(arc));
  for (const TLineItem& line : d.curve.lines) {
    Grow(box, line.from);
    Grow(box, line.to);
  }
  for (const TTextItem& text : d.curve.texts) Grow(box, TextBox(text));
  d.extent = {box.left - kMargin, box.bottom - kMargin, box.right + kMargin, box.top + kMargin};

  d.title = pane.title;
  d.title.push_back({"比例 / scale", std::string("1:1, ") + (u == TUnits::Mm ? "mm" : "in")});
  d.title.push_back(MarkAndOrderRow(info));
  d.title.push_back({"日期 / date", info.date});
  d.title.push_back({"程序 / program", info.program});
  return d;
}

TChainPoint ProfileSheetStart(const TProfileSheet& sheet) {
  const long double t = sheet.thickness;
  // As BuildProfileSheetDrawing places its ordinate face, then back across
  // the pane to the given one.
  const TProfile drawn =
      OffsetProfile(sheet.profile, FaceOffset(sheet.ordinateFace, sheet.face, t));
  return OffsetStart(ChordFrame(drawn).start, FaceOffset(sheet.face, sheet.ordinateFace, t));
}

TTemplateDrawing BuildProfileSheetDrawing(const TProfileSheet& sheet, const TTemplateInfo& info) {
  const TUnits u = sheet.units;
  const long double t = sheet.thickness;
  TProfileTemplate pane;
  pane.units = u;
  pane.face = sheet.ordinateFace;
  pane.profile = OffsetProfile(sheet.profile, FaceOffset(sheet.ordinateFace, sheet.face, t));
  if (t > 0) {
    for (TFace f : {TFace::Concave, TFace::Convex}) {
      if (f != sheet.ordinateFace) {
        pane.otherFaces.push_back({f, FaceOffset(f, sheet.ordinateFace, t)});
      }
    }
  }
  for (const TStation& s : sheet.stations) pane.ordinates.push_back({s.fromEnd, s.fromMid, s.y});
  const std::string buildUp = BuildUpText(sheet.plies, sheet.thickness, u);
  // As many rows as the simple arch's title block holds: an elliptical arch's
  // many arcs are summed up, its fit given in one row.
  const std::string profile = sheet.ellipse
                                  ? "椭圆拱 " + std::to_string(sheet.profile.segments.size()) +
                                        " 段圆弧 / elliptical arch of " +
                                        std::to_string(sheet.profile.segments.size()) + " arcs"
                                  : ProfileText(sheet.profile, MmPerUnit(u));
  pane.title = {
      {"截面 / profile", profile},
      {"展开长 / girth", LengthLabel(sheet.Girth(sheet.ordinateFace), u)},
      {"宽 × 深 / width × depth", LengthText(sheet.width, u) + " × " + LengthLabel(sheet.depth, u)},
      {"样板面 / face", std::string(FaceCaption(sheet.ordinateFace)) +
                            (sheet.ordinateFace == sheet.face
                                 ? ""
                                 : " (所给 / given " + std::string(FaceName(sheet.face)) + ")")},
      {"玻璃结构 / build-up", buildUp},
  };
  if (sheet.ellipse) {
    pane.title.push_back({"椭圆 / ellipse", LengthText(sheet.ellipse->span, u) + " × " +
                                                LengthLabel(sheet.ellipse->rise, u) + ", ± " +
                                                LengthLabel(sheet.ellipse->maxDeviation, u)});
  }
  return BuildProfileDrawing(pane, info);
}
