#pragma once

// The curve of a pane's face as a chain of segments walked from the left end
// to the right, each tangent to the one before (bent glass has no corners):
// straight segments and circular arcs. The simple arch, an arc with two
// straight tangent legs, is the shortest such chain. Lengths in mm.

#include <array>
#include <vector>

enum class TSegmentKind { Line, Arc };

struct TSegment {
  TSegmentKind kind = TSegmentKind::Line;
  long double length = 0;   // a line's length, > 0
  long double radius = 0;   // an arc's: > 0 bends like the arch, < 0 the other way
  long double radians = 0;  // an arc's central angle, > 0
};

struct TProfile {
  std::vector<TSegment> segments;
};

// The simple arch on one face: the left leg, the arc, the right leg; a leg of
// length 0 is left out.
TProfile ArchProfile(long double radius, long double radians, const std::array<double, 2>& legs);
