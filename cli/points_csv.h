#pragma once

#include <istream>
#include <string>
#include <vector>

#include "inspect/circle_fit.h"

// Reads measured points from a UTF-8 CSV: a header row naming the columns x
// and y (any others are ignored), or no header and the two columns x,y; then
// one point a row, each a number as ReadNumber reads it (an exponent
// allowed, at most 10¹² mm in size). Throws
// ECsvError with the line: a cell that is no number or beyond the bound, a row without its x or
// y, a header without x or y, more than kMaxFitPoints points; and the
// reader's own errors (not CSV, not UTF-8).
std::vector<TFitPoint> ReadPointsCsv(std::istream& in);
