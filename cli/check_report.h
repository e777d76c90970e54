#pragma once

#include <string>

#include "inspect/inspection_record.h"

// A pane's inspection written out, lengths in mm.

// A readable report in Chinese with English labels: the design, the best-fit
// circle, the deviation of every point (or station), the checks and the
// verdict.
std::string CheckText(const TInspectionRecord& record);

// One JSON object, numbers unrounded (shortest round trip), UTF-8: design,
// measurement, fit (radius, centre, radians, degrees, chord, height, rms,
// max_residual, iterations; null without points), deviation (max, max_index,
// placed_centre, points[] with x, y, d and for heights station, design_y;
// null without points), checks[] (name, value, measured, design, tolerance,
// pass) and verdict ("pass" or "fail").
std::string CheckJson(const TInspectionRecord& record);

// The checks with a header row, then after an empty line the points (or
// stations) with theirs; lengths with three decimals.
std::string CheckCsv(const TInspectionRecord& record);
