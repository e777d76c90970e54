#pragma once

// A compound design face, a chain of tangent lines and arcs, placed on
// measured points by a rigid motion (moved and turned, never resized): the
// motion that minimises the sum of squared normal distances of the points
// from the face, and every point's signed distance and foot point. Lengths in
// mm, any plane frame, arithmetic in extended precision.

#include <cstddef>
#include <span>
#include <vector>

#include "inspect/circle_fit.h"
#include "profile/profile.h"

// The most point-segment pairs the fit takes: each pass finds every point's
// nearest segment.
inline constexpr std::size_t kMaxFacePairs = 20000000;

// The face's chord frame (ChordFrame: first point at (-chord / 2, 0), last at
// (chord / 2, 0)) moved onto the points: a point q of the face lies at
// R(radians) q + (dx, dy) in the points' frame.
struct TFacePlacement {
  double radians = 0;
  double dx = 0;
  double dy = 0;
};

// The foot beyond the chain's ends: on the tangent of its first or last end.
inline constexpr std::size_t kBeyondEnd = static_cast<std::size_t>(-1);

struct TFaceFit {
  TFacePlacement placement;
  // In the points' order: the signed normal distance (positive on the face's
  // convex side at the foot: away from an arc's centre; a line takes the
  // side of the arc nearest it along the chain), the foot's distance along
  // the girth from the first end (below 0 or above the girth beyond an end),
  // and the foot's segment (from 0, or kBeyondEnd).
  std::vector<double> d;
  std::vector<double> along;
  std::vector<std::size_t> segment;
  double rms = 0;
  int iterations = 0;
};

// Places face (at least one segment) on 3 to kMaxFitPoints finite points
// (and at most kMaxFacePairs points times segments); inDesignFrame: the
// points were measured in the face's chord frame (heights at its stations),
// so no motion is the first guess. Otherwise the guesses turn the face's
// principal axis onto the points' and every 30 degrees about their
// centroids; the best after a short refinement is refined to the end.
// Throws EFitInput (TooFew, TooMany, NotFinite; TooMany for the pairs).
TFaceFit PlaceFace(std::span<const TFitPoint> points, const TProfile& face, bool inDesignFrame);
