/*
 * Fits a circle to 2-D points in plain double arithmetic, working in a frame shifted by the
 * points' centroid. Fit takes the algebraic (Kasa) circle as a start, solving its 3x3 normal
 * equations with Solve3, and then runs Refine's Gauss-Newton steps on the centre and radius. Place
 * keeps a given radius, so it refines only the centre, starting from another fit's centre. Both
 * add the centroid back and hand the circle to Result, which measures the residuals and the angle
 * the points span.
 */
#include "bench/double_circle_fit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace floor_fit {
namespace {

// Solves the n x n system (n <= 3) by Cramer's rule.
bool Solve3(double a[3][3], const double b[3], double x[3], int n) {
  // With n == 2 only the top-left 2x2 block of a and the first two entries of b are read. x[2] is
  // left as the caller set it.
  if (n == 2) {
    const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    if (det == 0) return false;
    x[0] = (b[0] * a[1][1] - a[0][1] * b[1]) / det;
    x[1] = (a[0][0] * b[1] - b[0] * a[1][0]) / det;
    return true;
  }
  auto det3 = [](double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double d = det3(a);
  if (d == 0) return false;
  // Cramer's rule: x[c] is the determinant with column c replaced by b, over d. For the identity
  // matrix this gives x = b.
  for (int c = 0; c < 3; ++c) {
    double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) m[i][k] = k == c ? b[i] : a[i][k];
    x[c] = det3(m) / d;
  }
  return true;
}

// Gauss-Newton on the centre (and the radius when n == 3), in the points'
// frame less their centroid.
void Refine(const std::vector<TPoint>& points, double mx, double my, double& a, double& b,
            double& r, int n) {
  for (int iteration = 0; iteration < 100; ++iteration) {
    double jtj[3][3] = {}, jtd[3] = {};
    for (const TPoint& p : points) {
      // (du, dv) runs from the centre to the point, in the centred frame. So a and b are the
      // centre's offsets from the centroid.
      const double du = p.x - mx - a, dv = p.y - my - b;
      const double rho = std::hypot(du, dv);
      // Partial derivatives of the residual rho - r with respect to a, b and r. The third one is
      // used only when n == 3.
      const double j[3] = {-du / rho, -dv / rho, -1};
      const double d = rho - r;
      for (int i = 0; i < n; ++i) {
        // Builds the normal equations JtJ * step = -Jt * d for the least-squares step.
        jtd[i] -= j[i] * d;
        for (int k = 0; k < n; ++k) jtj[i][k] += j[i] * j[k];
      }
    }
    double step[3] = {};
    if (!Solve3(jtj, jtd, step, n)) return;
    a += step[0];
    b += step[1];
    if (n == 3) r += step[2];
    // Stops once the largest step is at most 1e-12 of the radius, for example 1e-9 when r = 1000,
    // or after 100 iterations. With n == 2, step[2] stays 0.
    if (std::max({std::fabs(step[0]), std::fabs(step[1]), std::fabs(step[2])}) <= 1e-12 * r) {
      return;
    }
  }
}

TFit Result(const std::vector<TPoint>& points, double cx, double cy, double r) {
  TFit fit{cx, cy, r, 0, 0, 0, {}};
  double sum = 0;
  std::vector<double> angles;
  for (const TPoint& p : points) {
    // Signed residual: positive outside the circle, negative inside.
    const double d = std::hypot(p.x - cx, p.y - cy) - r;
    fit.residuals.push_back(d);
    sum += d * d;
    fit.maxResidual = std::max(fit.maxResidual, std::fabs(d));
    angles.push_back(std::atan2(p.y - cy, p.x - cx));
  }
  fit.rms = std::sqrt(sum / static_cast<double>(points.size()));
  std::sort(angles.begin(), angles.end());
  // The largest angular gap between neighbouring directions, including the wrap from the last
  // direction back to the first. For directions -pi/2, 0 and pi/2 the wrap gap is pi, so radians =
  // pi.
  double gap = angles.front() + 2 * std::numbers::pi - angles.back();
  for (std::size_t i = 1; i < angles.size(); ++i) gap = std::max(gap, angles[i] - angles[i - 1]);
  fit.radians = 2 * std::numbers::pi - gap;
  return fit;
}

void Centroid(const std::vector<TPoint>& points, double& mx, double& my) {
  mx = my = 0;
  for (const TPoint& p : points) mx += p.x, my += p.y;
  mx /= static_cast<double>(points.size());
  my /= static_cast<double>(points.size());
}

}  // namespace

TFit Fit(const std::vector<TPoint>& points) {
  double mx, my;
  Centroid(points, mx, my);
  // Kasa: u^2 + v^2 + D u + E v + F = 0 on the centred points.
  double m[3][3] = {}, rhs[3] = {};
  for (const TPoint& p : points) {
    // Least squares of D u + E v + F = -(u^2 + v^2), with one row (u, v, 1) per point.
    const double u = p.x - mx, v = p.y - my, z = u * u + v * v;
    const double row[3] = {u, v, 1};
    for (int i = 0; i < 3; ++i) {
      rhs[i] -= row[i] * z;
      for (int k = 0; k < 3; ++k) m[i][k] += row[i] * row[k];
    }
  }
  double def[3] = {};
  Solve3(m, rhs, def, 3);
  // Completing the square gives the centre (-D/2, -E/2) and r^2 = a^2 + b^2 - F. Points on the
  // circle of radius 2 about the centroid give D = E = 0 and F = -4, so r = 2.
  double a = -def[0] / 2, b = -def[1] / 2;
  double r = std::sqrt(a * a + b * b - def[2]);
  Refine(points, mx, my, a, b, r, 3);
  return Result(points, mx + a, my + b, r);
}

TFit Place(const std::vector<TPoint>& points, double radius, const TFit& start) {
  double mx, my;
  Centroid(points, mx, my);
  // From the start circle's centre, moved along the line to the centroid.
  const double ux = start.cx - mx, uy = start.cy - my, length = std::hypot(ux, uy);
  // Puts the start centre at distance length + (radius - start.r) from the centroid, along the
  // same direction. A centre 10 away with r = 8, placed at radius 9, starts 11 away.
  double a = ux / length * (radius - start.r + length),
         b = uy / length * (radius - start.r + length);
  double r = radius;
  Refine(points, mx, my, a, b, r, 2);
  // The given radius is reported, since Refine with n == 2 never changes r.
  return Result(points, mx + a, my + b, radius);
}

}  // namespace floor_fit
