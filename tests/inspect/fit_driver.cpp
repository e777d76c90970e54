// Reads "R" and then "x y" lines on standard input; writes the best-fit
// circle ("fit cx cy r rms max") and the design circle of radius R placed on
// the points ("placed cx cy", then "d" and every point's distance), all with
// 17 significant digits, for tests/inspect/check_deviation.py.
#include <cstdio>
#include <iostream>
#include <vector>

#include "inspect/circle_fit.h"

int main() {
  double radius = 0;
  if (!(std::cin >> radius)) return 2;
  std::vector<TFitPoint> points;
  TFitPoint p;
  while (std::cin >> p.x >> p.y) points.push_back(p);
  try {
    const TCircleFit fit = FitCircle(points);
    const TCircleFit placed = PlaceCircle(points, radius, fit.circle);
    std::printf("fit %.17g %.17g %.17g %.17g %.17g\n", fit.circle.cx, fit.circle.cy,
                fit.circle.radius, fit.rms, fit.maxResidual);
    std::printf("placed %.17g %.17g\n", placed.circle.cx, placed.circle.cy);
    for (double d : placed.residuals) std::printf("d %.17g\n", d);
  } catch (const EFitInput& e) {
    std::printf("error %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
