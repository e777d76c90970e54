/*
 * Converts lengths between mm and the front ends' unit: inches are divided or multiplied by 25.4,
 * and mm pass through unchanged.
 */
#include "sheet/units.h"

double FromMm(double mm, TUnits units) {
  return units == TUnits::In ? mm / kMmPerInch : mm;
}
double ToMm(double length, TUnits units) {
  return units == TUnits::In ? length * kMmPerInch : length;
}

long double MmPerUnit(TUnits units) {
  return units == TUnits::In ? static_cast<long double>(kMmPerInch) : 1.0L;
}

std::string_view UnitsName(TUnits units) {
  return units == TUnits::In ? "in" : "mm";
}
