#pragma once

// The units the front ends read and write lengths in; the libraries work in
// millimetres.

#include <string_view>

enum class TUnits { Mm, In };

inline constexpr double kMmPerInch = 25.4;

// A length in the given unit from millimetres, and back.
double FromMm(double mm, TUnits units);
double ToMm(double length, TUnits units);
// The millimetres of one unit, for extended-precision lengths: the double
// 25.4 widened, as the profiles' readers multiply by it.
long double MmPerUnit(TUnits units);

// "mm", "in".
std::string_view UnitsName(TUnits units);
