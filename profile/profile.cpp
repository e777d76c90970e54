/*
 * Builds the simple arch as a segment chain: an optional left line, the arc, then an optional
 * right line, each leg kept only when above 0.
 */
#include "profile/profile.h"

TProfile ArchProfile(long double radius, long double radians, const std::array<double, 2>& legs) {
  TProfile profile;
  profile.segments.reserve(3);
  if (legs[0] > 0) profile.segments.push_back({TSegmentKind::Line, legs[0], 0, 0});
  profile.segments.push_back({TSegmentKind::Arc, 0, radius, radians});
  if (legs[1] > 0) profile.segments.push_back({TSegmentKind::Line, legs[1], 0, 0});
  return profile;
}
