#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sheet/pane_sheet.h"

// The pane sheet written out, lengths in units.

// A readable sheet in Chinese with English labels: aligned columns, lengths
// with three decimals and, beside them, in inches to the nearest 1/16 in.
std::string SheetText(const TPaneSheet& sheet, TUnits units);

// One JSON object, numbers unrounded (shortest round trip), UTF-8; keys units,
// face, degrees, radians, angle_refined, thickness, faces (each with its
// radius, arc, chord, height and girth, the arc with both legs), legs, width, depth,
// plies, ordinates, ordinates_note, pane_height, area_m2, weight_kg, count,
// total_area_m2, total_weight_kg. What the sheet lacks is null. members, when
// given, are more members after those (", \"furnace\": {...}").
std::string SheetJson(const TPaneSheet& sheet, TUnits units, std::string_view members = {});

// The ply list, and after an empty line the ordinate table when there is one,
// each with a header row; lengths with three decimals, areas with four.
std::string SheetCsv(const TPaneSheet& sheet, TUnits units);
