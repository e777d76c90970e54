#pragma once

// A SPLINE's curve: a rational B-spline of its control points, knots and
// weights, and the cubic a CAD program draws through fit points when the
// file holds no control points.

#include <optional>
#include <vector>

#include "profile/chain.h"

// The highest degree evaluated (a CAD program writes at most 11).
inline constexpr int kMaxNurbsDegree = 11;

struct TNurbs {
  int degree = 3;                    // 1 to kMaxNurbsDegree
  std::vector<long double> knots;    // control.size() + degree + 1, not decreasing
  std::vector<TExtPoint> control;    // at least degree + 1
  std::vector<long double> weights;  // empty, or one above 0 for every control point
  long double First() const { return knots[static_cast<std::size_t>(degree)]; }
  long double Last() const { return knots[control.size()]; }
};

struct TCurvePoint {
  TExtPoint point;
  TExtPoint derivative;  // with respect to the knots' parameter
};

// The curve's point and first derivative at t, clamped to [First(), Last()].
TCurvePoint NurbsAt(const TNurbs& curve, long double t);

// The cubic through the fit points (at least 2) as CAD programs build it: the
// parameters in proportion to the distances between the points, from 0 to 1,
// and the interior knots at them; the end derivatives along the tangents
// given, or those of the parabola through the three points at that end (the
// chord for two points), as long as the points' polygon. Points closer than a
// billionth of the polygon to the one before are left out.
TNurbs InterpolateFitPoints(const std::vector<TExtPoint>& fit,
                            const std::optional<TExtPoint>& startTangent,
                            const std::optional<TExtPoint>& endTangent);
