#include "drawing/template_drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "drawing/geometry_detail.h"
#include "sheet/sheet_text.h"

using namespace template_detail;

bool NearlyFlat(const TArcItem& arc) {
  return arc.ends && arc.ends->bulge < kFlatBulge;
}

std::pair<TPoint, TPoint> FlatArcControls(const TArcEnds& ends) {
  // The tangents leave the chord at half the sweep, towards the bulge (to
  // the right of start -> end for a counter-clockwise arc); the handles are
  // 4/3 tan(sweep / 4) of the radius long. Both in the bulge b alone.
  const double b = ends.bulge;
  const double dx = ends.end.x - ends.start.x, dy = ends.end.y - ends.start.y;
  const double cosHalf = (1 - b * b) / (1 + b * b), sinHalf = 2 * b / (1 + b * b);
  const double k = (1 + b * b) / 3;  // handle length per chord length
  const TPoint t0{(dx * cosHalf + dy * sinHalf) * k, (dy * cosHalf - dx * sinHalf) * k};
  const TPoint t1{(dx * cosHalf - dy * sinHalf) * k, (dy * cosHalf + dx * sinHalf) * k};
  return {{ends.start.x + t0.x, ends.start.y + t0.y}, {ends.end.x - t1.x, ends.end.y - t1.y}};
}

std::string TemplateDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

TTitleRow MarkAndOrderRow(const TTemplateInfo& info) {
  const auto shown = [](const std::string& text) {
    std::string out;
    for (const char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7f) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", u);
        out += hex;
      } else {
        out += c;
      }
    }
    return out.empty() ? std::string("-") : out;
  };
  return {"编号 / 订单 mark / order", shown(info.mark) + " / " + shown(info.order)};
}

void TDisplayList::Append(const TDisplayList& other) {
  arcs.insert(arcs.end(), other.arcs.begin(), other.arcs.end());
  lines.insert(lines.end(), other.lines.begin(), other.lines.end());
  texts.insert(texts.end(), other.texts.begin(), other.texts.end());
  rects.insert(rects.end(), other.rects.begin(), other.rects.end());
}

double PenWidth(TLayer layer) {
  switch (layer) {
    case TLayer::Arc:
      return 0.35;
    case TLayer::Face2:
      return 0.13;
    case TLayer::Chord:
      return 0.18;
    case TLayer::Ordinates:
      return 0.13;
    case TLayer::Text:
      return 0.1;
    case TLayer::Frame:
      return 0.2;
  }
  return 0.1;
}

const char* LayerName(TLayer layer) {
  switch (layer) {
    case TLayer::Arc:
      return "ARC";
    case TLayer::Face2:
      return "FACE2";
    case TLayer::Chord:
      return "CHORD";
    case TLayer::Ordinates:
      return "ORDINATES";
    case TLayer::Text:
      return "TEXT";
    case TLayer::Frame:
      return "FRAME";
  }
  return "0";
}

namespace {

std::string LengthLabel(double mm, TUnits units) {
  return LengthText(mm, units, TLengthForm::WithUnit);
}

constexpr double kLabelHeight = 3;
constexpr double kOrdinateLabelHeight = 2.5;
constexpr double kMargin = 6;

// The faces: the ordinate face thick (layer Arc), the pane's other faces thin
// (Face2), each with its legs along the end's tangent, and the pane's end
// edges between the innermost and outermost face, so that the glass section
// shows.
void DrawFaces(const TPaneSheet& sheet, TPoint centre, TTemplateDrawing& d) {
  const TFace of = sheet.ordinateFace;
  const TFaceFigures& face = sheet.Face(of);
  const double half = sheet.degrees / 2;
  const double halfRad = sheet.radians / 2;
  std::vector<TFace> drawn{of};
  if (sheet.thickness > 0) {
    for (TFace f : {TFace::Concave, TFace::Convex}) {
      if (f != of) drawn.push_back(f);
    }
  }
  std::vector<TPoint> leftEnds, rightEnds;
  // The faces' apexes lie on the y axis a thickness apart (the concave face
  // lowest, the mid face halfway); their ends a face's height below them, at
  // half its chord. Nothing here subtracts the radius, which may dwarf them.
  const auto depthOf = [&](TFace f) { return static_cast<int>(f) * sheet.thickness / 2; };
  const double bulge = std::tan(sheet.radians / 4);
  for (TFace f : drawn) {
    const TLayer layer = f == of ? TLayer::Arc : TLayer::Face2;
    const TFaceFigures& figures = sheet.Face(f);
    const double apex = face.height + (depthOf(f) - depthOf(of));
    const TArcEnds ends{{figures.chord / 2, apex - figures.height},
                        {-figures.chord / 2, apex - figures.height},
                        {0, apex},
                        bulge};
    const TArcItem arc{layer, centre, figures.radius, 90 - half, 90 + half, ends};
    d.faces.push_back(arc);
    TPoint left = ends.end, right = ends.start;
    if (sheet.legs[0] > 0) {
      const TPoint end{left.x - sheet.legs[0] * std::cos(halfRad),
                       left.y - sheet.legs[0] * std::sin(halfRad)};
      d.legs.push_back({layer, left, end});
      left = end;
    }
    if (sheet.legs[1] > 0) {
      const TPoint end{right.x + sheet.legs[1] * std::cos(halfRad),
                       right.y - sheet.legs[1] * std::sin(halfRad)};
      d.legs.push_back({layer, right, end});
      right = end;
    }
    leftEnds.push_back(left);
    rightEnds.push_back(right);
  }
  d.curve.arcs = d.faces;
  d.curve.lines = d.legs;
  if (drawn.size() > 1) {
    const auto [lo, hi] = std::minmax_element(drawn.begin(), drawn.end());
    const std::size_t a = static_cast<std::size_t>(lo - drawn.begin());
    const std::size_t b = static_cast<std::size_t>(hi - drawn.begin());
    d.curve.lines.push_back({TLayer::Face2, leftEnds[a], leftEnds[b]});
    d.curve.lines.push_back({TLayer::Face2, rightEnds[a], rightEnds[b]});
  }
}

// Chord and rise with their lengths, and the face's name and radius above the
// arc. Below the chord go the stations' distances from its left end when
// there is a table, so that the chord's length goes under them.
void DrawChordAndRise(const TPaneSheet& sheet, TUnits u, TDisplayList& curve) {
  const TFaceFigures& face = sheet.Face(sheet.ordinateFace);
  const double c2 = face.chord / 2;
  curve.lines.push_back({TLayer::Chord, {-c2, 0}, {c2, 0}});
  curve.lines.push_back({TLayer::Chord, {0, 0}, {0, face.height}});
  const bool table = !sheet.stations.empty();
  const double chordLabel = table ? -16 : -1.6 * kLabelHeight;
  curve.texts.push_back({TLayer::Text,
                         {0, chordLabel},
                         "弦长 / chord " + LengthLabel(face.chord, u),
                         kLabelHeight,
                         THAlign::Centre});
  if (table) {
    curve.texts.push_back({TLayer::Text,
                           {0, chordLabel - 1.5 * kLabelHeight},
                           "竖线：上为矢高，下为距左端距离 / ordinates: height above the chord, "
                           "distance from its left end below",
                           0.8 * kLabelHeight,
                           THAlign::Centre});
  }
  curve.texts.push_back({TLayer::Text,
                         {1.2, face.height / 2},
                         "矢高 / rise " + LengthLabel(face.height, u),
                         kLabelHeight,
                         THAlign::Left});
  curve.texts.push_back(
      {TLayer::Text,
       {0, face.height + 1.2 * kLabelHeight},
       std::string(FaceCaption(sheet.ordinateFace)) + "  R " + LengthLabel(face.radius, u),
       kLabelHeight,
       THAlign::Centre});
}

// The ordinates: a line from the chord to the arc at every station, its value
// beside it and the station's place under the chord where there is room (the
// rise stands for the midpoint).
void DrawOrdinates(const TPaneSheet& sheet, TUnits u, TDisplayList& curve) {
  double lastLabel = -1e300;
  for (const TStation& s : sheet.stations) {
    const bool end = s.y <= 1e-9;
    if (!end && std::fabs(s.fromMid) > 1e-9) {
      curve.lines.push_back({TLayer::Ordinates, {s.fromMid, 0}, {s.fromMid, s.y}});
    }
    if (s.fromMid - lastLabel < 1.6 * kOrdinateLabelHeight) continue;
    lastLabel = s.fromMid;
    curve.texts.push_back({TLayer::Text,
                           {s.fromMid - 0.6, -1.0},
                           LengthText(s.fromEnd, u),
                           kOrdinateLabelHeight,
                           THAlign::Right,
                           90});
    if (!end && std::fabs(s.fromMid) > 1e-9) {
      curve.texts.push_back({TLayer::Text,
                             {s.fromMid - 0.6, 1.0},
                             LengthText(s.y, u),
                             kOrdinateLabelHeight,
                             THAlign::Left,
                             90});
    }
  }
}

// All of the curve and its labels, with the margin.
TBox Extent(const TDisplayList& curve) {
  TBox box{0, 0, 0, 0};
  for (const TArcItem& arc : curve.arcs) Grow(box, ArcBox(arc));
  for (const TLineItem& line : curve.lines) {
    Grow(box, line.from);
    Grow(box, line.to);
  }
  for (const TTextItem& text : curve.texts) Grow(box, TextBox(text));
  return {box.left - kMargin, box.bottom - kMargin, box.right + kMargin, box.top + kMargin};
}

// A cross at the centre with its name.
void DrawCentreMark(TPoint centre, TDisplayList& curve) {
  const double m = 5;
  curve.lines.push_back({TLayer::Chord, {centre.x - m, centre.y}, {centre.x + m, centre.y}});
  curve.lines.push_back({TLayer::Chord, {centre.x, centre.y - m}, {centre.x, centre.y + m}});
  curve.texts.push_back({TLayer::Text,
                         {centre.x + 1.5, centre.y - 1.5 - kLabelHeight},
                         "圆心 / centre",
                         kLabelHeight,
                         THAlign::Left});
}

std::vector<TTitleRow> TitleRows(const TPaneSheet& sheet, const TTemplateInfo& info) {
  const TUnits u = info.units;
  const TFace of = sheet.ordinateFace;
  const TFaceFigures& face = sheet.Face(of);
  const std::string legs =
      HasLegs(sheet.legs) ? LegsText(sheet.legs, u, TLengthForm::WithUnit) : std::string(kNoValue);
  return {
      {"半径 / radius", LengthLabel(face.radius, u)},
      {"弦长 / chord", LengthLabel(face.chord, u)},
      {"拱高 / height", LengthLabel(face.height, u)},
      {"圆心角 / angle", DegreesText(sheet.degrees)},
      {"样板面 / face",
       std::string(FaceCaption(of)) +
           (of == sheet.face ? "" : " (所给 / given " + std::string(FaceName(sheet.face)) + ")")},
      {"玻璃结构 / build-up", BuildUpText(sheet.plies, sheet.thickness, u)},
      {"直边 / legs", legs},
      {"比例 / scale", std::string("1:1, ") + (u == TUnits::Mm ? "mm" : "in")},
      MarkAndOrderRow(info),
      {"日期 / date", info.date},
      {"程序 / program", info.program},
  };
}

}  // namespace

TTemplateDrawing BuildTemplateDrawing(const TPaneSheet& sheet, const TTemplateInfo& info) {
  if (!(sheet.degrees > 0 && sheet.degrees <= 360)) {
    throw ESheetGeometry::Angle(sheet.degrees);
  }
  TTemplateDrawing d;
  d.units = info.units;
  const TFaceFigures& face = sheet.Face(sheet.ordinateFace);
  const TPoint centre{0, face.height - face.radius};
  DrawFaces(sheet, centre, d);
  DrawChordAndRise(sheet, info.units, d.curve);
  DrawOrdinates(sheet, info.units, d.curve);
  d.extent = Extent(d.curve);
  if (d.extent.Contains(centre)) {
    d.centre = centre;
    DrawCentreMark(centre, d.curve);
  }
  d.title = TitleRows(sheet, info);
  return d;
}
