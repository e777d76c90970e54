#pragma once

// The pieces of ComputePaneSheet, open to its tests.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sheet/pane_sheet.h"

namespace detail {

// Why a count of divisions is refused: "is not a whole number from 1 to 10000".
std::string DivisionsWhy();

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

// The fault of a sheet's figures, figures being every number the sheet holds:
// the floating-point fault flagged since the sheet cleared the flags (see
// calc/fpu.h), else EOverflow for an infinite figure and EInvalidOp for a NaN.
void RequireFiniteFigures(std::span<const double> figures);

// The figures a pane sheet and a profile's sheet hold alike: the stations'
// and the pane's areas and weights, appended to figures for the check above.
template <class TSheet>
void AppendStationsAndWeights(std::vector<double>& figures, const TSheet& sheet) {
  for (const TStation& s : sheet.stations)
    figures.insert(figures.end(), {s.fromEnd, s.fromMid, s.y});
  for (const std::optional<double>& v :
       {sheet.paneHeight, sheet.areaM2, sheet.weightKg, sheet.totalAreaM2, sheet.totalWeightKg}) {
    figures.push_back(v.value_or(0));
  }
}

// kg per m2 per mm of thickness.
inline constexpr double kGlassDensity = 2.5;
inline constexpr double kInterlayerDensity = 1.07;

// With a pane height, the plies' areas and weights and the pane's totals, for
// one pane and for count panes; a pane sheet and a profile's weigh alike.
template <class TSheet>
void Weigh(TSheet& sheet, const TSheetOptions& options) {
  sheet.paneHeight = options.paneHeight;
  sheet.count = options.count;
  if (!options.paneHeight || sheet.plies.empty()) return;
  double area = 0, weight = 0;
  for (TPly& ply : sheet.plies) {
    const bool glass = ply.kind == TPlyKind::Glass;
    ply.areaM2 = ply.cut * *options.paneHeight / 1e6;
    ply.weightKg = *ply.areaM2 * ply.thickness * (glass ? kGlassDensity : kInterlayerDensity);
    if (glass) area += *ply.areaM2;
    weight += *ply.weightKg;
  }
  sheet.areaM2 = area;
  sheet.weightKg = weight;
  sheet.totalAreaM2 = area * options.count;
  sheet.totalWeightKg = weight * options.count;
}

}  // namespace detail
