#include "profile/chain.h"

#include <algorithm>
#include <cmath>

#include "calc/arc_math.h"
#include "calc/field_number.h"
#include "profile/ext_point.h"
#include "profile/profile_text.h"

namespace {

using TExt = long double;

// Below this a heading is taken as the vertical, and ends this close as met.
constexpr TExt kAngleTolerance = 1e-12L;
constexpr TExt kClosedChord = 1e-12L;

std::string Fixed3(TExt value) {
  return FormatFieldNumber(static_cast<double>(value), "0.000");
}

// The heading range a segment sweeps, least first.
std::array<TExt, 2> HeadingRange(const TSegment& segment, TExt h0) {
  if (segment.kind == TSegmentKind::Line) return {h0, h0};
  const TExt h1 = segment.radius > 0 ? h0 - segment.radians : h0 + segment.radians;
  return {std::min(h0, h1), std::max(h0, h1)};
}

}  // namespace

TExt SegmentLength(const TSegment& segment) {
  return segment.kind == TSegmentKind::Line ? segment.length
                                            : std::fabs(segment.radius) * segment.radians;
}

TExt Girth(const TProfile& profile) {
  TExt girth = 0;
  for (const TSegment& segment : profile.segments) girth += SegmentLength(segment);
  return girth;
}

TChainPoint PointAlong(const TSegment& segment, const TChainPoint& start, TExt distance) {
  const TExt h0 = start.heading;
  if (segment.kind == TSegmentKind::Line) {
    return {{start.point.x + distance * Cos(h0), start.point.y + distance * Sin(h0)}, h0};
  }
  // Along the chord of the swept part, half the turn from the start's
  // heading: no difference of nearly equal sines.
  const TExt turn = distance / segment.radius;
  const TExt chord = 2 * segment.radius * Sin(turn / 2);
  const TExt mid = h0 - turn / 2;
  return {{start.point.x + chord * Cos(mid), start.point.y + chord * Sin(mid)}, h0 - turn};
}

TExtPoint CentreOf(const TSegment& arc, const TChainPoint& start) {
  return {start.point.x + arc.radius * Sin(start.heading),
          start.point.y - arc.radius * Cos(start.heading)};
}

std::vector<TChainPoint> WalkChain(const TProfile& profile, const TChainPoint& start) {
  std::vector<TChainPoint> points{start};
  points.reserve(profile.segments.size() + 1);
  for (const TSegment& segment : profile.segments) {
    points.push_back(PointAlong(segment, points.back(), SegmentLength(segment)));
  }
  return points;
}

TProfile OffsetProfile(const TProfile& profile, TExt offset) {
  TProfile face = profile;
  for (TSegment& segment : face.segments) {
    if (segment.kind == TSegmentKind::Arc) segment.radius += offset;
  }
  return face;
}

TChainPoint OffsetStart(const TChainPoint& start, TExt offset) {
  return {
      {start.point.x - offset * Sin(start.heading), start.point.y + offset * Cos(start.heading)},
      start.heading};
}

EFaceThroughCentre::EFaceThroughCentre(std::size_t index, std::string segment, TExt radius,
                                       TExt thickness)
    : Exception("segment " + std::to_string(index) + " '" + segment + "' (radius " +
                Fixed3(radius) + " mm) is too tight for a build-up of " + Fixed3(thickness) +
                " mm: a face would pass through its centre"),
      index_(index),
      segment_(std::move(segment)),
      radius_(radius),
      thickness_(thickness) {}

void CheckThickness(const TProfile& profile, TExt thickness, TExt givenDepth) {
  for (std::size_t i = 0; i < profile.segments.size(); ++i) {
    const TSegment& segment = profile.segments[i];
    if (segment.kind != TSegmentKind::Arc) continue;
    // The concave face is the inner one of a positive arc, the outer one of a
    // reverse arc.
    const bool through = segment.radius > 0 ? !(segment.radius - givenDepth > 0)
                                            : !(segment.radius + thickness - givenDepth < 0);
    if (through) throw EFaceThroughCentre(i + 1, SegmentText(segment), segment.radius, thickness);
  }
}

TGirths BuildUpGirths(const TProfile& profile, const std::vector<TExt>& plies, TExt givenDepth) {
  TExt thickness = 0;
  for (TExt t : plies) thickness += t;
  CheckThickness(profile, thickness, givenDepth);
  TGirths girths;
  const std::array<TExt, 3> depths = {0, thickness / 2, thickness};
  for (std::size_t f = 0; f < depths.size(); ++f) {
    girths.faces[f] = Girth(OffsetProfile(profile, depths[f] - givenDepth));
  }
  TExt before = 0;
  for (TExt t : plies) {
    girths.plies.push_back(Girth(OffsetProfile(profile, before + t / 2 - givenDepth)));
    before += t;
  }
  return girths;
}

std::array<TExtPoint, 2> Extent(const TProfile& profile, const TChainPoint& start) {
  TExtPoint low = start.point, high = start.point;
  auto take = [&](const TExtPoint& p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  };
  TChainPoint at = start;
  for (const TSegment& segment : profile.segments) {
    if (segment.kind == TSegmentKind::Arc) {
      // The arc's points farthest along x or y: where its heading is a
      // multiple of a right angle.
      const std::array<TExt, 2> range = HeadingRange(segment, at.heading);
      const TExt quarter = kPi / 2;
      for (TExt k = std::ceil(range[0] / quarter); k * quarter <= range[1]; k += 1) {
        take(PointAlong(segment, at, (at.heading - k * quarter) * segment.radius).point);
      }
    }
    at = PointAlong(segment, at, SegmentLength(segment));
    take(at.point);
  }
  return {low, high};
}

TChordFrame ChordFrame(const TProfile& profile) {
  const TExtPoint end = WalkChain(profile).back().point;
  TChordFrame frame;
  frame.chord = Norm(end);
  const TExt heading = frame.chord <= kClosedChord * Girth(profile) ? 0 : -Heading(end);
  frame.start = {{-frame.chord / 2, 0}, heading};
  const std::array<TExtPoint, 2> extent = Extent(profile, frame.start);
  frame.low = extent[0];
  frame.high = extent[1];
  return frame;
}

std::vector<TExt> StationPositions(TExt chord, std::optional<TExt> step,
                                   std::optional<int> divisions) {
  const TExt half = chord / 2;
  std::vector<TExt> fromMid;
  if (divisions) {
    const int n = *divisions;
    for (int k = 0; k <= n; ++k) fromMid.push_back((2 * k - n) * half / n);
  } else if (step) {
    // Outwards from the midpoint, both ways, then the ends.
    std::vector<TExt> right;
    const TExt nearEnd = half - 2 * half * 1e-6L;
    for (long j = 1; j * *step < nearEnd; ++j) right.push_back(j * *step);
    fromMid.push_back(-half);
    for (auto it = right.rbegin(); it != right.rend(); ++it) fromMid.push_back(-*it);
    fromMid.push_back(0);
    for (TExt x : right) fromMid.push_back(x);
    fromMid.push_back(half);
  }
  return fromMid;
}

namespace {

// Whether the segment, walked from the heading h0 in its chord's frame, keeps
// going forward along the chord: a line not vertical, an arc not past the
// vertical.
bool GoesForward(const TSegment& segment, TExt h0) {
  std::array<TExt, 2> range = HeadingRange(segment, h0);
  const TExt turns = std::round((range[0] + range[1]) / (4 * kPi));
  range[0] -= turns * 2 * kPi;
  range[1] -= turns * 2 * kPi;
  const TExt limit = kPi / 2;
  if (segment.kind == TSegmentKind::Line) return std::fabs(range[0]) < limit - kAngleTolerance;
  return range[0] >= -limit - kAngleTolerance && range[1] <= limit + kAngleTolerance;
}

// The segment's height at x, between its start (x0 = start's x) and its end.
TExt HeightOn(const TSegment& segment, const TChainPoint& start, TExt x) {
  const TExt dx = x - start.point.x;
  if (dx == 0) return start.point.y;
  if (segment.kind == TSegmentKind::Line) {
    return start.point.y + dx * Sin(start.heading) / Cos(start.heading);
  }
  // On the circle about the centre C: y - yC = sign(R) sqrt(R^2 - (x - xC)^2);
  // its rise from the start written without the difference of two roots.
  const TExt r = segment.radius;
  const TExt u0 = -r * Sin(start.heading);  // x0 - xC
  const TExt u = u0 + dx;
  const TExt s0 = std::fabs(r) * std::max<TExt>(Cos(start.heading), 0);
  const TExt s = std::sqrt(std::max<TExt>((std::fabs(r) - u) * (std::fabs(r) + u), 0));
  if (s + s0 == 0) return start.point.y;
  const TExt rise = (u0 - u) * (u0 + u) / (s + s0);
  return start.point.y + (r > 0 ? rise : -rise);
}

}  // namespace

bool IsFunctionOfChord(const TProfile& profile) {
  const TChordFrame frame = ChordFrame(profile);
  if (!(frame.chord > kClosedChord * Girth(profile))) return false;
  const std::vector<TChainPoint> joints = WalkChain(profile, frame.start);
  for (std::size_t i = 0; i < profile.segments.size(); ++i) {
    if (!GoesForward(profile.segments[i], joints[i].heading)) return false;
  }
  return true;
}

std::optional<std::vector<TOrdinate>> Ordinates(const TProfile& profile,
                                                const std::vector<TExt>& fromMid) {
  if (!IsFunctionOfChord(profile)) return std::nullopt;
  const TChordFrame frame = ChordFrame(profile);
  const std::vector<TChainPoint> joints = WalkChain(profile, frame.start);
  const TExt half = frame.chord / 2;
  std::vector<TOrdinate> ordinates;
  ordinates.reserve(fromMid.size());
  std::size_t k = 0;
  for (TExt x : fromMid) {
    TExt y = 0;
    // The chord's ends are the chain's ends, on the chord by its definition.
    if (x > -half && x < half) {
      // The first segment that reaches x; stations come left to right, but
      // any order is taken.
      if (k >= profile.segments.size() || joints[k].point.x > x) k = 0;
      while (k + 1 < profile.segments.size() && joints[k + 1].point.x < x) ++k;
      y = HeightOn(profile.segments[k], joints[k], x);
    }
    ordinates.push_back({half + x, x, y});
  }
  return ordinates;
}
