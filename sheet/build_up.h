#pragma once

// The build-up a pane is computed with.

#include <vector>

// The ply thicknesses given, or without any the glass thickness as the one
// ply; none when neither is there (a thickness not above 0).
std::vector<double> BuildUpOrOnePly(const std::vector<double>& buildUp, double thickness);
