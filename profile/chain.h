#pragma once

// The geometry of a profile: its chain walked point by point, the faces offset
// through the thickness, girths, the chord with the width and depth along and
// across it, and the ordinates of a face above its own chord. Lengths in mm,
// angles in radians, arithmetic in extended precision.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "calc/errors.h"
#include "profile/ext_point.h"
#include "profile/profile.h"

// A point of a walked chain and its tangent's heading, anticlockwise from +x;
// headings are not wrapped, so that a chain's turning can be read off them.
struct TChainPoint {
  TExtPoint point;
  long double heading = 0;
};

// A segment's length along the chain (an arc's |radius| * angle), and a
// profile's girth: the sum of its segments.
long double SegmentLength(const TSegment& segment);
long double Girth(const TProfile& profile);

// The point distance along the segment from start: an arc of positive radius
// turns clockwise (its centre on the right of the walk), a negative one
// anticlockwise. An arc's centre is CentreOf.
TChainPoint PointAlong(const TSegment& segment, const TChainPoint& start, long double distance);
TExtPoint CentreOf(const TSegment& arc, const TChainPoint& start);

// The ends of every segment walked from start: segments.size() + 1 points.
std::vector<TChainPoint> WalkChain(const TProfile& profile, const TChainPoint& start = {});

// A face through the thickness: the profile offset by `offset` to the left of
// the walk (towards the convex side of the positive arcs; negative towards the
// concave side). An arc's signed radius grows by the offset, a line keeps its
// length. The caller has checked it with CheckThickness.
TProfile OffsetProfile(const TProfile& profile, long double offset);
// The start of that face, given the start of the profile.
TChainPoint OffsetStart(const TChainPoint& start, long double offset);

// A build-up too thick for an arc of the profile: a face would pass through
// the arc's centre. Index() is the segment from 1, Radius() its signed radius
// on the given face, Thickness() the build-up's; Message() in mm, e.g.
// "segment 2 'A-10/30' (radius -10.000 mm) is too tight for a build-up of
// 13.520 mm: a face would pass through its centre".
class EFaceThroughCentre : public Exception {
 public:
  EFaceThroughCentre(std::size_t index, std::string segment, long double radius,
                     long double thickness);
  std::size_t Index() const noexcept { return index_; }
  const std::string& Segment() const noexcept { return segment_; }
  long double Radius() const noexcept { return radius_; }
  long double Thickness() const noexcept { return thickness_; }

 private:
  std::size_t index_;
  std::string segment_;
  long double radius_;
  long double thickness_;
};

// Throws EFaceThroughCentre for the first arc whose radius reaches 0 or
// changes sign on a face between the concave one (givenDepth below the given
// face) and the convex one (thickness - givenDepth above it). givenDepth is
// the given face's distance from the concave face: 0, thickness / 2 or
// thickness.
void CheckThickness(const TProfile& profile, long double thickness, long double givenDepth);

// The girths of the concave, mid and convex faces, and of every ply's
// mid-surface (plies from the concave face), of a profile on the face
// givenDepth above the concave one. Throws as CheckThickness.
struct TGirths {
  std::array<long double, 3> faces{};  // concave, mid, convex
  std::vector<long double> plies;
};
TGirths BuildUpGirths(const TProfile& profile, const std::vector<long double>& plies,
                      long double givenDepth);

// A chain placed on its chord: the first point at (-chord / 2, 0), the last at
// (chord / 2, 0), the positive arcs' centres below (y < 0 on a simple arch).
// A chain whose ends meet (chord below 1e-12 of the girth) keeps its first
// heading along +x instead. Width and depth are the chain's extent along and
// across the chord; low and high its least and greatest x and y.
struct TChordFrame {
  long double chord = 0;
  TChainPoint start;
  TExtPoint low, high;
  long double Width() const { return high.x - low.x; }
  long double Depth() const { return high.y - low.y; }
};
TChordFrame ChordFrame(const TProfile& profile);

// The least and greatest x and y of the chain walked from start.
std::array<TExtPoint, 2> Extent(const TProfile& profile, const TChainPoint& start);

// The ordinate stations along a chord, from its midpoint: every step outwards
// both ways, or the chord in `divisions` equal parts; both ends always
// included, a station closer than a millionth of the chord to an end taken as
// the end. Neither step nor divisions: none. The caller bounds their number.
std::vector<long double> StationPositions(long double chord, std::optional<long double> step,
                                          std::optional<int> divisions);

struct TOrdinate {
  long double fromEnd = 0;  // along the chord from its first point
  long double fromMid = 0;  // from the chord's midpoint, negative towards the first point
  long double y = 0;        // the face above its chord (negative below it)
};

// The heights of the profile above its own chord at the stations (from the
// chord's midpoint, as StationPositions gives them); nothing when the chain is
// no function of the distance along the chord: it turns back past the
// vertical, or a straight segment stands vertical.
std::optional<std::vector<TOrdinate>> Ordinates(const TProfile& profile,
                                                const std::vector<long double>& fromMid);
bool IsFunctionOfChord(const TProfile& profile);
