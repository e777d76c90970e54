#include "inspect/circle_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "inspect/levenberg_marquardt_detail.h"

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

// Levenberg-Marquardt on the distances of the normalised points from a circle
// (centre a, b and radius r; with N == 2 the radius stays fixed). Returns the
// number of iterations made.
template <std::size_t N>
int Refine(const std::vector<std::array<TLd, 2>>& p, TLd& a, TLd& b, TLd& r) {
  const TLd fixedRadius = r;
  // The residuals and J^T d decide where the fit ends: they are summed in
  // extended precision; J^T J only steers the steps, in double (fewer x87
  // registers to spill). The points are centred and scaled: the plain square
  // root neither overflows nor loses digits, where long-double hypot is far
  // slower.
  auto linearise = [&](const lm::TVector<N>& x) {
    const TLd ca = x[0], cb = x[1], cr = N == 3 ? x[N - 1] : fixedRadius;
    TLd cost = 0, sud = 0, svd = 0, sd = 0;
    double suu = 0, suv = 0, svv = 0, su = 0, sv = 0;
    for (const auto& q : p) {
      const TLd du = q[0] - ca, dv = q[1] - cb;
      const TLd rho = std::sqrt(du * du + dv * dv);
      const TLd d = rho - cr;
      double ju = 0, jv = 0;
      if (rho > 0) {
        const double inverse = 1 / static_cast<double>(rho);
        ju = -static_cast<double>(du) * inverse;
        jv = -static_cast<double>(dv) * inverse;
      }
      cost += d * d;
      sud += ju * d;
      svd += jv * d;
      sd += d;
      suu += ju * ju;
      suv += ju * jv;
      svv += jv * jv;
      su += ju;
      sv += jv;
    }
    lm::TNormalEquations<N> e;
    e.cost = cost;
    e.jtj[0][0] = suu;
    e.jtj[0][1] = e.jtj[1][0] = suv;
    e.jtj[1][1] = svv;
    e.jtd[0] = sud;
    e.jtd[1] = svd;
    if constexpr (N == 3) {
      // The radius's derivative is -1 at every point.
      e.jtj[0][2] = e.jtj[2][0] = -su;
      e.jtj[1][2] = e.jtj[2][1] = -sv;
      e.jtj[2][2] = static_cast<TLd>(p.size());
      e.jtd[2] = -sd;
    }
    return e;
  };
  auto stepSize = [](const lm::TVector<N>& step) {
    TLd size = 0;
    for (TLd s : step) size = std::max(size, std::fabs(s));
    return size;
  };
  auto scale = [&](const lm::TVector<N>& x) {
    TLd sum = 1;
    for (TLd v : x) sum += std::fabs(v);
    return N == 3 ? sum : sum + std::fabs(fixedRadius);
  };
  lm::TVector<N> x{};
  x[0] = a;
  x[1] = b;
  if constexpr (N == 3) x[2] = r;
  TLd cost = 0;
  const int iterations =
      lm::Minimise<N>(x, cost, {kMaxFitIterations, 1e-15L, 0}, linearise, stepSize, scale);
  a = x[0];
  b = x[1];
  if constexpr (N == 3) r = x[2];
  return iterations;
}

// The arc of the circle holding every point: its middle direction and its
// central angle (2 pi less the largest gap between the points' directions).
struct TSpan {
  TLd middle = 0;
  TLd radians = 0;
};

// Every direction's angle, sorted, and the largest gap between neighbours.
TSpan SpanBySorting(std::span<const TFitPoint> points, TLd cx, TLd cy) {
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

// A number that rises with the angle from +x of (c, s) over (-pi, pi), in
// (-2, 2]: ordering by it orders by the angle without an arc tangent.
inline TLd PseudoAngle(TLd c, TLd s) {
  const TLd q = s / (std::fabs(s) + std::fabs(c));
  if (c >= 0) return q;
  return s >= 0 ? 2 - q : -2 - q;
}

// Measured points lie on less than half the circle: seen from the centre
// towards their centroid, the two extreme directions bound an arc of less
// than pi, and then the gap beyond them is larger than any other (the gaps
// add up to 2 pi). Only those two directions take an arc tangent; other
// points fall back on the sort.
TSpan SpanOf(std::span<const TFitPoint> points, TLd cx, TLd cy, TLd mx, TLd my) {
  const TLd ux = mx - cx, uy = my - cy;
  bool behind = ux == 0 && uy == 0;
  TLd lo = 3, hi = -3;
  std::size_t first = 0, last = 0;
  for (std::size_t i = 0; i < points.size() && !behind; ++i) {
    const TLd dx = points[i].x - cx, dy = points[i].y - cy;
    const TLd c = ux * dx + uy * dy, s = ux * dy - uy * dx;
    // Straight behind the centroid (or at the centre): the arc is half the
    // circle or more.
    behind = c <= 0 && s == 0;
    const TLd t = PseudoAngle(c, s);
    if (t < lo) lo = t, first = i;
    if (t > hi) hi = t, last = i;
  }
  if (!behind) {
    auto angle = [&](std::size_t i) {
      const TLd dx = points[i].x - cx, dy = points[i].y - cy;
      return std::atan2(ux * dy - uy * dx, ux * dx + uy * dy);
    };
    const TLd from = angle(first), to = angle(last);
    if (from <= to && to - from < std::numbers::pi_v<TLd>) {
      TSpan span;
      span.radians = to - from;
      span.middle = std::atan2(uy, ux) + from + span.radians / 2;
      return span;
    }
  }
  return SpanBySorting(points, cx, cy);
}

TCircleFit Result(std::span<const TFitPoint> points, const TNormalised& n, TLd cx, TLd cy, TLd r,
                  int iterations) {
  TCircleFit fit;
  fit.circle = {static_cast<double>(cx), static_cast<double>(cy), static_cast<double>(r)};
  fit.iterations = iterations;
  TLd sum = 0, largest = 0;
  fit.residuals.resize(points.size());
  // Coordinates of doubles squared stay far inside the long double's range.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TLd dx = points[i].x - cx, dy = points[i].y - cy;
    const TLd d = std::sqrt(dx * dx + dy * dy) - r;
    fit.residuals[i] = static_cast<double>(d);
    sum += d * d;
    largest = std::max(largest, std::fabs(d));
  }
  fit.rms = static_cast<double>(std::sqrt(sum / static_cast<TLd>(points.size())));
  fit.maxResidual = static_cast<double>(largest);
  const TSpan span = SpanOf(points, cx, cy, n.mx, n.my);
  fit.radians = static_cast<double>(span.radians);
  fit.middle = static_cast<double>(std::remainder(span.middle, 2 * std::numbers::pi_v<TLd>));
  fit.chord = static_cast<double>(2 * r * std::sin(span.radians / 2));
  fit.height = static_cast<double>(r * (1 - std::cos(span.radians / 2)));
  return fit;
}

// CheckFitPoints, and the normalised points it looked at.
TNormalised CheckedPoints(std::span<const TFitPoint> points) {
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
  return n;
}

}  // namespace

void CheckFitPoints(std::span<const TFitPoint> points) {
  (void)CheckedPoints(points);
}

TCircleFit FitCircle(std::span<const TFitPoint> points) {
  const TNormalised n = CheckedPoints(points);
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
  if (!lm::Solve(m, rhs, def)) {
    throw EFitInput(EFitInput::TKind::Collinear,
                    "the " + Count(points.size()) + " lie on a straight line: no circle fits them");
  }
  TLd a = -def[0] / 2, b = -def[1] / 2;
  TLd r = std::sqrt(std::max<TLd>(a * a + b * b - def[2], 0));
  const int iterations = Refine<3>(n.p, a, b, r);
  return Result(points, n, n.mx + n.scale * a, n.my + n.scale * b, n.scale * std::fabs(r),
                iterations);
}

TCircleFit PlaceCircle(std::span<const TFitPoint> points, double radius, const TCircle& start) {
  const TNormalised n = CheckedPoints(points);
  // Start with the circle touching the middle of the start circle's arc, its
  // centre on the same side.
  const TSpan span = SpanOf(points, start.cx, start.cy, n.mx, n.my);
  const TLd mx = start.cx + start.radius * std::cos(span.middle);
  const TLd my = start.cy + start.radius * std::sin(span.middle);
  TLd a = (mx - radius * std::cos(span.middle) - n.mx) / n.scale;
  TLd b = (my - radius * std::sin(span.middle) - n.my) / n.scale;
  TLd r = radius / n.scale;
  const int iterations = Refine<2>(n.p, a, b, r);
  return Result(points, n, n.mx + n.scale * a, n.my + n.scale * b, radius, iterations);
}
