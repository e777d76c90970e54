#pragma once

// The pieces of ComputePaneSheet, open to its tests.

#include <optional>
#include <vector>

#include "calc/angle_scan.h"
#include "sheet/pane_sheet.h"

namespace detail {

struct TRefinedAngle {
  long double radians = 0;
  bool refined = false;
};

// The angle at which the arc hc has the chord (or arch height) x, nearest to
// the scanned angle: a change of sign of the pair's own equation
// 2 hc sin(a/2) / a = x (or hc (1 - cos(a/2)) / a = x) sought a scan step at
// a time outwards from it, each way up to the first angle where the scan's
// residual is no longer below its tolerance (the band the scan would have
// accepted), then bisected in extended precision down to adjacent values.
// Without a change of sign there, the scanned angle unrefined.
TRefinedAngle RefineAngle(TScanKind kind, double hc, double x, double scanned);

struct TLegShape {
  double width = 0;
  double depth = 0;
};

// Width and depth of an arc of the radius and angle with straight tangent
// legs leg1 (left) and leg2 (right): the distance between the legs' outer
// ends, and the greatest distance of arc and legs from the line through them.
TLegShape LegShape(long double radius, long double radians, double leg1, double leg2);

// The ordinate stations of a face (radius, angle at most pi): every step from
// the chord's midpoint outwards, or divisions equal parts; both chord ends
// always included; from the left end. A station closer than a millionth of the
// chord to an end is taken as the end.
std::vector<TStation> Stations(long double radius, long double radians, std::optional<double> step,
                               std::optional<int> divisions);

}  // namespace detail
