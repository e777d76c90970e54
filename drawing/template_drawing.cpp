#include "drawing/template_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

#include "drawing/template_drawing_detail.h"

namespace template_detail {

TPoint ArcPoint(const TArcItem& arc, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return {arc.centre.x + arc.radius * std::cos(a), arc.centre.y + arc.radius * std::sin(a)};
}

void Grow(TBox& box, TPoint p) {
  box.left = std::min(box.left, p.x);
  box.right = std::max(box.right, p.x);
  box.bottom = std::min(box.bottom, p.y);
  box.top = std::max(box.top, p.y);
}

void Grow(TBox& box, const TBox& other) {
  Grow(box, TPoint{other.left, other.bottom});
  Grow(box, TPoint{other.right, other.top});
}

TBox ArcBox(const TArcItem& arc) {
  const TPoint start = ArcPoint(arc, arc.startDegrees);
  TBox box{start.x, start.y, start.x, start.y};
  Grow(box, ArcPoint(arc, arc.endDegrees));
  for (double q = std::ceil(arc.startDegrees / 90) * 90; q < arc.endDegrees; q += 90) {
    Grow(box, ArcPoint(arc, q));
  }
  return box;
}

TBox TextBox(const TTextItem& text) {
  double advance = 0;
  for (char32_t c : CodePoints(text.text)) advance += c < 0x2E80 ? 0.6 : 1.0;
  const double width = advance * text.height;
  const double shift = text.align == THAlign::Left ? 0 : text.align == THAlign::Centre ? 0.5 : 1;
  const double a = text.angle * std::numbers::pi / 180;
  const TPoint along{std::cos(a), std::sin(a)};
  const TPoint up{-along.y, along.x};
  TBox box{text.at.x, text.at.y, text.at.x, text.at.y};
  for (double u : {-shift * width, (1 - shift) * width}) {
    for (double v : {-0.25 * text.height, text.height}) {
      Grow(box, TPoint{text.at.x + u * along.x + v * up.x, text.at.y + u * along.y + v * up.y});
    }
  }
  return box;
}

bool SegmentMeetsBox(TPoint a, TPoint b, const TBox& box) {
  // Liang-Barsky: clip the parameter range of a + t (b - a) to the box.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.bottom, box.top - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

bool ArcMeetsBox(const TArcItem& arc, const TBox& box) {
  if (box.Contains(ArcPoint(arc, arc.startDegrees))) return true;
  auto onArc = [&](double x, double y) {
    double deg = std::atan2(y - arc.centre.y, x - arc.centre.x) * 180 / std::numbers::pi;
    while (deg < arc.startDegrees) deg += 360;
    return deg <= arc.endDegrees;
  };
  // Otherwise the arc enters the box through one of its edges.
  for (double x : {box.left, box.right}) {
    const double d = arc.radius * arc.radius - (x - arc.centre.x) * (x - arc.centre.x);
    if (d < 0) continue;
    for (double s : {-1.0, 1.0}) {
      const double y = arc.centre.y + s * std::sqrt(d);
      if (y >= box.bottom && y <= box.top && onArc(x, y)) return true;
    }
  }
  for (double y : {box.bottom, box.top}) {
    const double d = arc.radius * arc.radius - (y - arc.centre.y) * (y - arc.centre.y);
    if (d < 0) continue;
    for (double s : {-1.0, 1.0}) {
      const double x = arc.centre.x + s * std::sqrt(d);
      if (x >= box.left && x <= box.right && onArc(x, y)) return true;
    }
  }
  return false;
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  if (text.find_first_not_of("-0.") == std::string::npos && text.starts_with('-')) {
    text.erase(0, 1);
  }
  return text;
}

std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > utf8.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

}  // namespace template_detail

using namespace template_detail;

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

std::string LengthLabel(double mm, TUnits units) {
  return Fixed(FromMm(mm, units), 3) + (units == TUnits::Mm ? " mm" : " in");
}

namespace {

std::string NumberIn(double mm, TUnits units) {
  return Fixed(FromMm(mm, units), 3);
}

constexpr double kLabelHeight = 3;
constexpr double kOrdinateLabelHeight = 2.5;
constexpr double kMargin = 6;

}  // namespace

TTemplateDrawing BuildTemplateDrawing(const TPaneSheet& sheet, const TTemplateInfo& info) {
  if (!(sheet.degrees > 0 && sheet.degrees <= 360)) {
    throw ESheetGeometry::Angle(sheet.degrees);
  }
  TTemplateDrawing d;
  d.units = info.units;
  const TUnits u = info.units;
  const TFace of = sheet.ordinateFace;
  const TFaceFigures& face = sheet.Face(of);
  const double half = sheet.degrees / 2;
  const double halfRad = sheet.radians / 2;
  const TPoint centre{0, face.height - face.radius};

  // The faces: the ordinate face thick, the pane's other faces thin.
  std::vector<TFace> drawn{of};
  if (sheet.thickness > 0) {
    for (TFace f : {TFace::Concave, TFace::Convex}) {
      if (f != of) drawn.push_back(f);
    }
  }
  std::vector<TPoint> leftEnds, rightEnds;
  for (TFace f : drawn) {
    const TLayer layer = f == of ? TLayer::Arc : TLayer::Face2;
    const TArcItem arc{layer, centre, sheet.Face(f).radius, 90 - half, 90 + half};
    d.faces.push_back(arc);
    TPoint left = ArcPoint(arc, arc.endDegrees), right = ArcPoint(arc, arc.startDegrees);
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
    // The pane's end edges, so that the glass section shows.
    const auto [lo, hi] = std::minmax_element(drawn.begin(), drawn.end());
    const std::size_t a = static_cast<std::size_t>(lo - drawn.begin());
    const std::size_t b = static_cast<std::size_t>(hi - drawn.begin());
    d.curve.lines.push_back({TLayer::Face2, leftEnds[a], leftEnds[b]});
    d.curve.lines.push_back({TLayer::Face2, rightEnds[a], rightEnds[b]});
  }

  // Chord, rise and their lengths.
  const double c2 = face.chord / 2;
  d.curve.lines.push_back({TLayer::Chord, {-c2, 0}, {c2, 0}});
  d.curve.lines.push_back({TLayer::Chord, {0, 0}, {0, face.height}});
  // Below the chord, the stations' distances from its left end when there
  // is a table; the chord's length under them.
  const bool table = !sheet.stations.empty();
  const double chordLabel = table ? -16 : -1.6 * kLabelHeight;
  d.curve.texts.push_back({TLayer::Text,
                           {0, chordLabel},
                           "弦长 / chord " + LengthLabel(face.chord, u),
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
  d.curve.texts.push_back({TLayer::Text,
                           {1.2, face.height / 2},
                           "矢高 / rise " + LengthLabel(face.height, u),
                           kLabelHeight,
                           THAlign::Left});
  d.curve.texts.push_back({TLayer::Text,
                           {0, face.height + 1.2 * kLabelHeight},
                           std::string(FaceCaption(of)) + "  R " + LengthLabel(face.radius, u),
                           kLabelHeight,
                           THAlign::Centre});

  // The ordinates: a line from the chord to the arc at every station, its
  // value beside it and the station's place under the chord where there is
  // room (the rise stands for the midpoint).
  double lastLabel = -1e300;
  for (const TStation& s : sheet.stations) {
    const bool end = s.y <= 1e-9;
    if (!end && std::fabs(s.fromMid) > 1e-9) {
      d.curve.lines.push_back({TLayer::Ordinates, {s.fromMid, 0}, {s.fromMid, s.y}});
    }
    if (s.fromMid - lastLabel < 1.6 * kOrdinateLabelHeight) continue;
    lastLabel = s.fromMid;
    d.curve.texts.push_back({TLayer::Text,
                             {s.fromMid - 0.6, -1.0},
                             NumberIn(s.fromEnd, u),
                             kOrdinateLabelHeight,
                             THAlign::Right,
                             90});
    if (!end && std::fabs(s.fromMid) > 1e-9) {
      d.curve.texts.push_back({TLayer::Text,
                               {s.fromMid - 0.6, 1.0},
                               NumberIn(s.y, u),
                               kOrdinateLabelHeight,
                               THAlign::Left,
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

  if (d.extent.Contains(centre)) {
    d.centre = centre;
    const double m = 5;
    d.curve.lines.push_back({TLayer::Chord, {centre.x - m, centre.y}, {centre.x + m, centre.y}});
    d.curve.lines.push_back({TLayer::Chord, {centre.x, centre.y - m}, {centre.x, centre.y + m}});
    d.curve.texts.push_back({TLayer::Text,
                             {centre.x + 1.5, centre.y - 1.5 - kLabelHeight},
                             "圆心 / centre",
                             kLabelHeight,
                             THAlign::Left});
  }

  // The title block.
  std::string buildUp;
  for (std::size_t i = 0; i < sheet.plies.size(); ++i) {
    if (i > 0) buildUp += " + ";
    buildUp += Fixed(FromMm(sheet.plies[i].thickness, u), u == TUnits::Mm ? 2 : 3);
  }
  buildUp = sheet.plies.empty() ? "—" : buildUp + " = " + LengthLabel(sheet.thickness, u);
  const std::string legs = sheet.legs[0] == 0 && sheet.legs[1] == 0
                               ? "—"
                               : NumberIn(sheet.legs[0], u) + " + " + LengthLabel(sheet.legs[1], u);
  d.title = {
      {"半径 / radius", LengthLabel(face.radius, u)},
      {"弦长 / chord", LengthLabel(face.chord, u)},
      {"拱高 / height", LengthLabel(face.height, u)},
      {"圆心角 / angle", Fixed(sheet.degrees, 3) + "°"},
      {"样板面 / face",
       std::string(FaceCaption(of)) +
           (of == sheet.face ? "" : " (所给 / given " + std::string(FaceName(sheet.face)) + ")")},
      {"玻璃结构 / build-up", buildUp},
      {"直边 / legs", legs},
      {"比例 / scale", std::string("1:1, ") + (u == TUnits::Mm ? "mm" : "in")},
      {"日期 / date", info.date},
      {"程序 / program", info.program},
  };
  return d;
}

double CheckBarLength(TUnits units) {
  return units == TUnits::Mm ? 100 : 4 * kMmPerInch;
}

TDisplayList CheckBar(TPoint at, TUnits units) {
  TDisplayList list;
  const double length = CheckBarLength(units);
  const int fields = units == TUnits::Mm ? 10 : 8;
  const double field = length / fields;
  const double bottom = at.y + 5, top = at.y + 8.5;
  for (int i = 0; i < fields; i += 2) {
    list.rects.push_back(
        {TLayer::Frame, {at.x + i * field, bottom, at.x + (i + 1) * field, top}, true, 0});
  }
  list.rects.push_back({TLayer::Frame, {at.x, bottom, at.x + length, top}, false, 0});
  const std::string full = units == TUnits::Mm ? "100 mm" : "4 in";
  list.texts.push_back({TLayer::Frame, {at.x, top + 1}, "0", 2.2, THAlign::Centre});
  list.texts.push_back({TLayer::Frame, {at.x + length, top + 1}, full, 2.2, THAlign::Right});
  list.texts.push_back({TLayer::Frame,
                        {at.x, at.y + 0.8},
                        full + "：打印后请量此尺寸 / measure after printing",
                        2.6,
                        THAlign::Left});
  return list;
}

namespace {
constexpr double kTitleRow = 4.0;
}

double TitleBlockHeight(const std::vector<TTitleRow>& rows) {
  return kTitleRow * static_cast<double>(rows.size() + 1);
}

TDisplayList TitleBlock(TPoint at, double width, const std::vector<TTitleRow>& rows) {
  TDisplayList list;
  const double height = TitleBlockHeight(rows);
  const double split = at.x + std::min(30.0, 0.4 * width);
  list.rects.push_back({TLayer::Frame, {at.x, at.y - height, at.x + width, at.y}, false, 0});
  list.rects.push_back({TLayer::Frame, {at.x, at.y - kTitleRow, at.x + width, at.y}, true, 0.85});
  list.texts.push_back({TLayer::Frame,
                        {at.x + 1.5, at.y - kTitleRow + 1.2},
                        "弯玻璃 1:1 样板 / bent pane 1:1 template",
                        2.8,
                        THAlign::Left});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double top = at.y - kTitleRow * static_cast<double>(i + 1);
    list.lines.push_back({TLayer::Frame, {at.x, top}, {at.x + width, top}});
    list.texts.push_back(
        {TLayer::Frame, {at.x + 1.5, top - kTitleRow + 1.3}, rows[i].label, 2.4, THAlign::Left});
    list.texts.push_back(
        {TLayer::Frame, {split + 1.5, top - kTitleRow + 1.3}, rows[i].value, 2.4, THAlign::Left});
  }
  list.lines.push_back({TLayer::Frame, {split, at.y - kTitleRow}, {split, at.y - height}});
  return list;
}
