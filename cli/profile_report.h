#pragma once

// The pane sheet of a compound profile written out, lengths in the sheet's
// units: the same forms as the simple arch's (text, CSV, JSON) with the
// segments, the faces' girths and the plies' cuts.

#include <string>
#include <vector>

#include "sheet/profile_sheet.h"

// Where a profile came from, as its front end words it: rows of the text
// sheet's head after the build-up, members of the JSON object after its
// segments (", \"dxf\": {...}").
struct TProfileSheetSource {
  std::vector<std::vector<std::string>> rows;
  std::string jsonMembers;
};

std::string ProfileSheetText(const TProfileSheet& sheet, const TProfileSheetSource& source = {});

// One JSON object, numbers unrounded; keys units, face, segments (each
// {"kind": "line", "length"} or {"kind": "arc", "radius", "degrees"}, the
// radius signed, on the given face), ellipse (span, rise, tolerance,
// max_deviation, or null), thickness, faces.concave|mid|convex.girth, chord,
// width, depth, plies, ordinates, ordinates_note, pane_height, area_m2,
// weight_kg, count, total_area_m2, total_weight_kg.
std::string ProfileSheetJson(const TProfileSheet& sheet, const TProfileSheetSource& source = {});

// The segments, the faces' girths, the ply list and the ordinate table when
// there is one, each with a header row and an empty line between them.
std::string ProfileSheetCsv(const TProfileSheet& sheet);
