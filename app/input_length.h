#pragma once

#include <string>

#include "sheet/pane_sheet.h"

// A value as its shortest text that reads back the same: 6, 1.52.
std::string ShortestText(double value);

// A length for an input field in the given unit: rounded well below what a
// shop measures (0.1 micrometre, 1e-5 in), trailing zeros dropped.
std::string InputLength(double mm, TUnits units);

// The millimetres of one unit as the profile reader takes them: 1, 25.4.
long double MmPerUnit(TUnits units);
