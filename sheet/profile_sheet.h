#pragma once

// The pane sheet of a compound profile: the girth of every face and of every
// ply's mid-surface, the chord with the width and depth along and across it,
// the ordinates of a face above its own chord, areas and weights. Lengths in
// mm; the profile belongs to the options' given face.

#include <array>
#include <optional>
#include <vector>

#include "profile/ellipse_arch.h"
#include "profile/profile.h"
#include "sheet/pane_sheet.h"

enum class TProfileOrdinatesNote {
  None,         // the table is there
  NotAsked,     // no step and no divisions
  NotAFunction  // the face turns back past the vertical, or a line stands vertical
};

// An elliptical arch's figures, when the profile is one.
struct TEllipseFigures {
  double span = 0;
  double rise = 0;
  double tolerance = 0;
  double maxDeviation = 0;
};

struct TProfileSheet {
  // The unit the front end writes the lengths in; the sheet itself is in mm.
  TUnits units = TUnits::Mm;
  TFace face = TFace::Convex;
  // The given face's segments, the options' legs added as lines at its ends.
  TProfile profile;
  std::optional<TEllipseFigures> ellipse;
  std::array<double, 3> girths{};  // indexed by TFace
  double thickness = 0;
  // On the given face: the chord from its first point to its last, and its
  // extent along and across that chord.
  double chord = 0;
  double width = 0;
  double depth = 0;
  // From the concave side; a ply's radius is not one figure here and is 0.
  std::vector<TPly> plies;
  TFace ordinateFace = TFace::Convex;
  double ordinateChord = 0;  // of the ordinate face
  std::vector<TStation> stations;
  TProfileOrdinatesNote ordinatesNote = TProfileOrdinatesNote::NotAsked;
  std::optional<double> paneHeight;
  int count = 1;
  std::optional<double> areaM2;
  std::optional<double> weightKg;
  std::optional<double> totalAreaM2;
  std::optional<double> totalWeightKg;

  double Girth(TFace f) const { return girths[static_cast<std::size_t>(f)]; }
};

// The sheet of a profile on the given face. Throws EFaceThroughCentre when the
// build-up is too thick for one of its arcs (its index in the given profile,
// legs not counted), ESheetInput when the station step exceeds the ordinate
// face's chord or gives more than kMaxStations stations on it, and EOverflow
// or EInvalidOp when a figure would not be a finite number, as
// ComputePaneSheet.
TProfileSheet ComputeProfileSheet(const TProfile& profile, const TSheetOptions& options,
                                  const std::optional<TEllipseFigures>& ellipse = std::nullopt);

// The given face's distance from the concave face: 0, thickness / 2 or
// thickness; and a face's offset from the given one towards the convex side.
long double GivenDepth(TFace given, long double thickness);
long double FaceOffset(TFace face, TFace given, long double thickness);
