#pragma once

// The pieces of ComputePaneSheet, open to its tests.

#include <optional>
#include <string>
#include <vector>

#include "sheet/pane_sheet.h"

namespace detail {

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

// Checks the ordinate options against a face's chord of half-length half, as
// Stations and StationPositions place the stations on it, without making any:
// throws ESheetInput (Stations) for a step longer than the chord or one that
// gives more than kMaxStations stations, (Divisions) for divisions out of 1 to
// kMaxDivisions. chordMm and face are for the message.
void CheckOrdinateOptions(const TSheetOptions& options, long double half, TFace face,
                          double chordMm);

}  // namespace detail
