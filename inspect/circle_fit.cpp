#include "inspect/circle_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace {

using TLd = long double;

std::string Count(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " point" : " points");
}

// The points moved to their centroid and scaled to unit RMS distance from it,
// so that the fit's arithmetic does not depend on the frame.
struct TNormalised {
  TLd mx = 0, my = 0, scale = 1;
  std::vector<std::array<TLd, 2>> p;
};

TNormalised Normalise(std::span<const TFitPoint> points) {
  TNormalised n;
  for (const TFitPoint& q : points) {
    n.mx += q.x;
    n.my += q.y;
  }
  n.mx /= static_cast<TLd>(points.size());
  n.my /= static_cast<TLd>(points.size());
  TLd sum = 0;
  n.p.reserve(points.size());
  for (const TFitPoint& q : points) {
    const TLd u = q.x - n.mx, v = q.y - n.my;
    n.p.push_back({u, v});
    sum += u * u + v * v;
  }
  n.scale = std::sqrt(sum / static_cast<TLd>(points.size()));
  if (n.scale > 0) {
    for (auto& q : n.p) {
      q[0] /= n.scale;
      q[1] /= n.scale;
    }
  }
  return n;
}

// Solves the small symmetric system a x = b by Gaussian elimination with
// partial pivoting; false when it is singular.
template <std::size_t N>
bool Solve(std::array<std::array<TLd, N>, N> a, std::array<TLd, N> b, std::array<TLd, N>& x) {
  for (std::size_t c = 0; c < N; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < N; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    }
    if (!(std::fabs(a[pivot][c]) > 0)) return false;
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (std::size_t r = c + 1; r < N; ++r) {
      const TLd f = a[r][c] / a[c][c];
      for (std::size_t k = c; k < N; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  for (std::size_t c = N; c-- > 0;) {
    TLd s = b[c];
    for (std::size_t k = c + 1; k < N; ++k) s -= a[c][k] * x[k];
    x[c] = s / a[c][c];
  }
  return true;
}

// Levenberg-Marquardt on the distances of the normalised points from a circle
// (centre a, b and radius r; with N == 2 the radius stays fixed). Returns the
// number of iterations made.
template <std::size_t N>
int Refine(const std::vector<std::array<TLd, 2>>& p, TLd& a, TLd& b, TLd& r) {
  auto cost = [&](TLd ca, TLd cb, TLd cr) {
    TLd s = 0;
    for (const auto& q : p) {
      const TLd d = std::hypot(q[0] - ca, q[1] - cb) - cr;
      s += d * d;
    }
    return s;
  };
  TLd current = cost(a, b, r);
  TLd lambda = 1e-3L;
  int iteration = 0;
  while (iteration < kMaxFitIterations) {
    ++iteration;
    std::array<std::array<TLd, N>, N> jtj{};
    std::array<TLd, N> jtd{};
    for (const auto& q : p) {
      const TLd du = q[0] - a, dv = q[1] - b;
      const TLd rho = std::hypot(du, dv);
      std::array<TLd, 3> j{0, 0, -1};
      if (rho > 0) j = {-du / rho, -dv / rho, -1};
      const TLd d = rho - r;
      for (std::size_t i = 0; i < N; ++i) {
        jtd[i] += j[i] * d;
        for (std::size_t k = 0; k < N; ++k) jtj[i][k] += j[i] * j[k];
      }
    }
    bool improved = false;
    bool converged = false;
    // Raise the damping until a step lowers the sum (or the step vanishes).
    for (int tries = 0; tries < 30 && !improved; ++tries) {
      auto damped = jtj;
      for (std::size_t i = 0; i < N; ++i) damped[i][i] += lambda * jtj[i][i];
      std::array<TLd, N> step{};
      std::array<TLd, N> rhs{};
      for (std::size_t i = 0; i < N; ++i) rhs[i] = -jtd[i];
      if (!Solve(damped, rhs, step)) {
        lambda *= 10;
        continue;
      }
      const TLd na = a + step[0], nb = b + step[1];
      const TLd nr = N == 3 ? r + step[N - 1] : r;
      TLd size = 0, scale = 1 + std::fabs(a) + std::fabs(b) + std::fabs(r);
      for (TLd s : step) size = std::max(size, std::fabs(s));
      if (size <= 1e-18L * scale) {
        converged = true;
        break;
      }
      const TLd next = cost(na, nb, nr);
      if (next < current) {
        a = na;
        b = nb;
        r = nr;
        // Along a flat arc's valley the sum hardly changes while the centre
        // still moves: stop on the step, not on the sum.
        converged = size <= 1e-15L * scale;
        current = next;
        lambda = std::max(lambda / 10, 1e-12L);
        improved = true;
      } else {
        lambda *= 10;
      }
    }
    if (converged || !improved) break;
  }
  return iteration;
}

// The arc of the circle holding every point: its middle direction and its
// central angle (2 pi less the largest gap between the points' directions).
struct TSpan {
  TLd middle = 0;
  TLd radians = 0;
};

TSpan SpanOf(std::span<const TFitPoint> points, TLd cx, TLd cy) {
  std::vector<TLd> angles;
  angles.reserve(points.size());
  for (const TFitPoint& q : points) angles.push_back(std::atan2(q.y - cy, q.x - cx));
  std::sort(angles.begin(), angles.end());
  const TLd twoPi = 2 * std::numbers::pi_v<TLd>;
  TLd gap = angles.front() + twoPi - angles.back();
  TLd gapEnd = angles.front() + twoPi;
  for (std::size_t i = 1; i < angles.size(); ++i) {
    if (angles[i] - angles[i - 1] > gap) {
      gap = angles[i] - angles[i - 1];
      gapEnd = angles[i];
    }
  }
  TSpan span;
  span.radians = twoPi - gap;
  span.middle = gapEnd + span.radians / 2;
  return span;
}

TCircleFit Result(std::span<const TFitPoint> points, TLd cx, TLd cy, TLd r, int iterations) {
  TCircleFit fit;
  fit.circle = {static_cast<double>(cx), static_cast<double>(cy), static_cast<double>(r)};
  fit.iterations = iterations;
  TLd sum = 0, largest = 0;
  fit.residuals.reserve(points.size());
  for (const TFitPoint& q : points) {
    const TLd d = std::hypot(q.x - cx, q.y - cy) - r;
    fit.residuals.push_back(static_cast<double>(d));
    sum += d * d;
    largest = std::max(largest, std::fabs(d));
  }
  fit.rms = static_cast<double>(std::sqrt(sum / static_cast<TLd>(points.size())));
  fit.maxResidual = static_cast<double>(largest);
  const TSpan span = SpanOf(points, cx, cy);
  fit.radians = static_cast<double>(span.radians);
  fit.middle = static_cast<double>(std::remainder(span.middle, 2 * std::numbers::pi_v<TLd>));
  fit.chord = static_cast<double>(2 * r * std::sin(span.radians / 2));
  fit.height = static_cast<double>(r * (1 - std::cos(span.radians / 2)));
  return fit;
}

}  // namespace

void CheckFitPoints(std::span<const TFitPoint> points) {
  using K = EFitInput::TKind;
  if (points.size() < 3) {
    throw EFitInput(K::TooFew, Count(points.size()) + ": a circle needs at least 3");
  }
  if (points.size() > kMaxFitPoints) {
    throw EFitInput(K::TooMany,
                    Count(points.size()) + ": at most " + std::to_string(kMaxFitPoints));
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const char* bad = !std::isfinite(points[i].x)   ? "x"
                      : !std::isfinite(points[i].y) ? "y"
                                                    : nullptr;
    if (bad) {
      throw EFitInput(K::NotFinite,
                      "point " + std::to_string(i + 1) + ": " + bad + " is not a finite number");
    }
  }
  // The principal axis of the centred points, and their distances from it.
  const TNormalised n = Normalise(points);
  TLd sxx = 0, sxy = 0, syy = 0;
  for (const auto& q : n.p) {
    sxx += q[0] * q[0];
    sxy += q[0] * q[1];
    syy += q[1] * q[1];
  }
  const TLd angle = std::atan2(2 * sxy, sxx - syy) / 2;
  const TLd ux = std::cos(angle), uy = std::sin(angle);
  TLd lo = 0, hi = 0, off = 0;
  for (const auto& q : n.p) {
    const TLd along = q[0] * ux + q[1] * uy;
    lo = std::min(lo, along);
    hi = std::max(hi, along);
    off = std::max(off, std::fabs(q[1] * ux - q[0] * uy));
  }
  if (!(off > kCollinearFraction * (hi - lo))) {
    throw EFitInput(K::Collinear,
                    "the " + Count(points.size()) +
                        " lie on a straight line (or all at one place): no circle fits them");
  }
}

TCircleFit FitCircle(std::span<const TFitPoint> points) {
  CheckFitPoints(points);
  const TNormalised n = Normalise(points);
  // Kasa: u^2 + v^2 + D u + E v + F = 0 in least squares; the sums of u and v
  // vanish on centred points.
  std::array<std::array<TLd, 3>, 3> m{};
  std::array<TLd, 3> rhs{};
  for (const auto& q : n.p) {
    const TLd u = q[0], v = q[1], z = u * u + v * v;
    const std::array<TLd, 3> row{u, v, 1};
    for (std::size_t i = 0; i < 3; ++i) {
      rhs[i] -= row[i] * z;
      for (std::size_t k = 0; k < 3; ++k) m[i][k] += row[i] * row[k];
    }
  }
  std::array<TLd, 3> def{};
  if (!Solve(m, rhs, def)) {
    throw EFitInput(EFitInput::TKind::Collinear,
                    "the " + Count(points.size()) + " lie on a straight line: no circle fits them");
  }
  TLd a = -def[0] / 2, b = -def[1] / 2;
  TLd r = std::sqrt(std::max<TLd>(a * a + b * b - def[2], 0));
  const int iterations = Refine<3>(n.p, a, b, r);
  return Result(points, n.mx + n.scale * a, n.my + n.scale * b, n.scale * std::fabs(r), iterations);
}

TCircleFit PlaceCircle(std::span<const TFitPoint> points, double radius, const TCircle& start) {
  CheckFitPoints(points);
  const TNormalised n = Normalise(points);
  // Start with the circle touching the middle of the start circle's arc, its
  // centre on the same side.
  const TSpan span = SpanOf(points, start.cx, start.cy);
  const TLd mx = start.cx + start.radius * std::cos(span.middle);
  const TLd my = start.cy + start.radius * std::sin(span.middle);
  TLd a = (mx - radius * std::cos(span.middle) - n.mx) / n.scale;
  TLd b = (my - radius * std::sin(span.middle) - n.my) / n.scale;
  TLd r = radius / n.scale;
  const int iterations = Refine<2>(n.p, a, b, r);
  return Result(points, n.mx + n.scale * a, n.my + n.scale * b, radius, iterations);
}
