#pragma once

// The floor of the circle fit's benchmark: the plainest fit a programmer
// would write in double, to compare the inspection's extended-precision fit
// with. The algebraic (Kasa) circle of the centred points as the start, then
// Gauss-Newton steps on the geometric distances (std::hypot) until a step is
// below 1e-12 of the radius, the span from every direction's atan2 sorted; and
// a circle of given radius placed the same way.

#include <vector>

namespace floor_fit {

struct TPoint {
  double x = 0;
  double y = 0;
};

struct TFit {
  double cx = 0, cy = 0, r = 0;
  double radians = 0, rms = 0, maxResidual = 0;
  std::vector<double> residuals;
};

TFit Fit(const std::vector<TPoint>& points);
TFit Place(const std::vector<TPoint>& points, double radius, const TFit& start);

}  // namespace floor_fit
