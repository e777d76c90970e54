/*
 * Provides plane geometry for display-list items: points and ends of arcs given by a centre,
 * radius and degree range, scaling and moving arcs, boxes of arcs and of estimated text, and tests
 * of whether a segment or an arc reaches a box. Boxes are built point by point through Grow, which
 * ArcBox and TextBox rely on. ArcMeetsBox hands nearly flat arcs to SegmentMeetsBox. Fixed formats
 * a coordinate the same way in every locale.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <string>

#include "common/utf8.h"
#include "drawing/geometry_detail.h"

namespace template_detail {

// Degrees run counterclockwise from the +x axis, so 90 gives the point one radius above the
// centre.
TPoint ArcPoint(const TArcItem& arc, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return {arc.centre.x + arc.radius * std::cos(a), arc.centre.y + arc.radius * std::sin(a)};
}

TPoint ArcStart(const TArcItem& arc) {
  // Stored ends take precedence, so an arc that carries them is measured at those points rather
  // than at points recomputed from its degrees.
  return arc.ends ? arc.ends->start : ArcPoint(arc, arc.startDegrees);
}

TPoint ArcEnd(const TArcItem& arc) {
  return arc.ends ? arc.ends->end : ArcPoint(arc, arc.endDegrees);
}

// Every stored position is scaled about the origin before offset is added, and the radius scales
// with them. The degrees are left as they are.
TArcItem Moved(TArcItem arc, double scale, TPoint offset) {
  const auto move = [&](TPoint p) {
    return TPoint{p.x * scale + offset.x, p.y * scale + offset.y};
  };
  arc.centre = move(arc.centre);
  arc.radius *= scale;
  if (arc.ends) {
    arc.ends->start = move(arc.ends->start);
    arc.ends->end = move(arc.ends->end);
    arc.ends->mid = move(arc.ends->mid);
  }
  return arc;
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
  const TPoint start = ArcStart(arc);
  TBox box{start.x, start.y, start.x, start.y};
  Grow(box, ArcEnd(arc));
  // This branch reads arc.ends->mid, so it relies on ends being set whenever NearlyFlat holds.
  if (NearlyFlat(arc)) {
    // A sweep of microradians about its midpoint: the ends and it hold it.
    Grow(box, arc.ends->mid);
    return box;
  }
  // Besides the ends, the box takes each axis extreme the sweep passes: every multiple of 90 from
  // the start up to, but not including, the end. A sweep from 30 to 200 adds 90 and 180, the
  // circle's top and left points.
  for (double q = std::ceil(arc.startDegrees / 90) * 90; q < arc.endDegrees; q += 90) {
    Grow(box, ArcPoint(arc, q));
  }
  return box;
}

TBox TextBox(const TTextItem& text) {
  double advance = 0;
  // A code point below U+2E80 advances 0.6 of the height and any other 1.0, so "AB" at height 2.5
  // is 3 mm wide.
  for (char32_t c : Utf8CodePoints(text.text)) advance += c < 0x2E80 ? 0.6 : 1.0;
  const double width = advance * text.height;
  const double shift = text.align == THAlign::Left ? 0 : text.align == THAlign::Centre ? 0.5 : 1;
  const double a = text.angle * std::numbers::pi / 180;
  const TPoint along{std::cos(a), std::sin(a)};
  const TPoint up{-along.y, along.x};
  TBox box{text.at.x, text.at.y, text.at.x, text.at.y};
  // The corners span the width along the rotated baseline, placed by the alignment, and run from a
  // quarter height below the baseline to a full height above it.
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
    // A zero p means the segment runs parallel to this edge: it lies wholly outside when q is
    // negative, and otherwise this edge sets no bound.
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
  if (NearlyFlat(arc)) {
    // The two halves' chords stray from the arc by a quarter of its sagitta.
    return SegmentMeetsBox(arc.ends->start, arc.ends->mid, box) ||
           SegmentMeetsBox(arc.ends->mid, arc.ends->end, box);
  }
  if (box.Contains(ArcStart(arc))) return true;
  auto onArc = [&](double x, double y) {
    // atan2 gives -180 to 180, and whole turns lift the angle to at least startDegrees. A sweep
    // from 350 to 370 therefore accepts 5 degrees as 365.
    double deg = std::atan2(y - arc.centre.y, x - arc.centre.x) * 180 / std::numbers::pi;
    while (deg < arc.startDegrees) deg += 360;
    return deg <= arc.endDegrees;
  };
  // Otherwise the arc enters the box through one of its edges.
  for (double x : {box.left, box.right}) {
    // The vertical edge line cuts the circle at y = centre ± sqrt(r² − dx²), and a negative d
    // means the line misses the circle.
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
  // to_chars, unlike printf, ignores the locale; the buffer holds every
  // finite double's 309 integer digits with the decimals.
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc{}) throw std::length_error("number too long for its text");
  std::string text(buffer, end);
  // A result made only of a minus sign, zeros and the point loses its sign, so -0.001 with two
  // decimals gives "0.00".
  if (text.find_first_not_of("-0.") == std::string::npos && text.starts_with('-')) {
    text.erase(0, 1);
  }
  return text;
}

}  // namespace template_detail
