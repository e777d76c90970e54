/*
 * Evaluates the rational B-spline of a SPLINE and builds the cubic through its fit points.
 * FindSpan finds the knot span holding a parameter, and BasisFunctions gives the nonzero basis
 * functions there, optionally with those of one degree lower. NurbsAt combines both sets with the
 * weights into a point and its derivative. InterpolateFitPoints picks parameters and end
 * derivatives and solves a tridiagonal system for the inner control points, using the same
 * BasisFunctions.
 */
#include "dxf/dxf_spline.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "profile/ext_point.h"

namespace {

using TExt = long double;

// The span i with knots[i] <= t < knots[i + 1] of nonzero length, p <= i <= n.
std::size_t FindSpan(const std::vector<TExt>& U, std::size_t p, std::size_t n, TExt t) {
  // Bisection keeps U[lo] <= t < U[hi]; starting at p and n + 1 keeps the result between p and n,
  // so t == Last() ends on n.
  std::size_t lo = p, hi = n + 1;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (t < U[mid]) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  // At the last parameter, or on repeated knots: the nearest span that has a length.
  while (lo > p && !(U[lo] < U[lo + 1])) --lo;
  while (lo < n && !(U[lo] < U[lo + 1])) ++lo;
  return lo;
}

// The nonzero basis functions of degree p at t on span i: N[k] is N_{i-p+k,p}.
// Fixed arrays: the curve is evaluated at every sample of its fit.
using TBasis = std::array<TExt, kMaxNurbsDegree + 1>;
// lower, when given, gets those of degree p - 1 on the way (the same values
// BasisFunctions(U, i, p - 1, t) gives).
TBasis BasisFunctions(const std::vector<TExt>& U, std::size_t i, std::size_t p, TExt t,
                      TBasis* lower = nullptr) {
  // Builds each degree j from degree j - 1 in place; left[j] and right[j] are t's distances to the
  // knots j places either side of the span.
  TBasis N{}, left{}, right{};
  N[0] = 1;
  // For p == 1 the lower degree is 0, whose one function is 1; the check inside the loop would
  // need j == 0.
  if (lower && p == 1) *lower = N;
  for (std::size_t j = 1; j <= p; ++j) {
    left[j] = t - U[i + 1 - j];
    right[j] = U[i + j] - t;
    TExt saved = 0;
    for (std::size_t r = 0; r < j; ++r) {
      // The divisor is U[i + r + 1] - U[i + 1 - j + r], a stretch of knots that covers span i, so
      // it is above 0 when the span has length.
      const TExt temp = N[r] / (right[r + 1] + left[j - r]);
      N[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N[j] = saved;
    // After degree p - 1 is done, N is copied before degree p overwrites it.
    if (lower && j + 1 == p) *lower = N;
  }
  return N;
}

// A zero-length knot interval contributes nothing to a derivative term (0/0 read as 0).
TExt Ratio(TExt a, TExt b) {
  return b == 0 ? 0 : a / b;
}

}  // namespace

TCurvePoint NurbsAt(const TNurbs& curve, TExt t) {
  const std::vector<TExt>& U = curve.knots;
  const std::size_t p = static_cast<std::size_t>(curve.degree);
  const std::size_t n = curve.control.size() - 1;
  t = std::clamp(t, curve.First(), curve.Last());
  const std::size_t i = FindSpan(U, p, n, t);
  TBasis M{};
  const TBasis N = BasisFunctions(U, i, p, t, &M);
  TExtPoint a{}, da{};
  TExt w = 0, dw = 0;
  for (std::size_t k = 0; k <= p; ++k) {
    const std::size_t j = i - p + k;
    // M[k - 1] is N_{j,p-1} and U[i + k] is U[j + p], so this is p times the difference of the two
    // lower-degree terms; each term is dropped where its function is zero on the span.
    const TExt dn = static_cast<TExt>(p) * ((k > 0 ? Ratio(M[k - 1], U[i + k] - U[j]) : 0) -
                                            (k < p ? Ratio(M[k], U[i + k + 1] - U[j + 1]) : 0));
    const TExt weight = curve.weights.empty() ? 1 : curve.weights[j];
    a = a + (N[k] * weight) * curve.control[j];
    da = da + (dn * weight) * curve.control[j];
    w += N[k] * weight;
    dw += dn * weight;
  }
  // Quotient rule: C = A/w and C' = (A' - w'C)/w.
  const TExtPoint c = (1 / w) * a;
  return {c, (1 / w) * (da - dw * c)};
}

TNurbs InterpolateFitPoints(const std::vector<TExtPoint>& fit,
                            const std::optional<TExtPoint>& startTangent,
                            const std::optional<TExtPoint>& endTangent) {
  TExt polygon = 0;
  for (std::size_t k = 1; k < fit.size(); ++k) polygon += Norm(fit[k] - fit[k - 1]);
  std::vector<TExtPoint> Q{fit.front()};
  for (std::size_t k = 1; k < fit.size(); ++k) {
    if (Norm(fit[k] - Q.back()) > 1e-9L * polygon) Q.push_back(fit[k]);
  }
  // Keeps at least two points, so n is at least 1.
  if (Q.size() < 2) Q.push_back(fit.back());
  const std::size_t n = Q.size() - 1;
  TExt total = 0;
  std::vector<TExt> t{0};
  for (std::size_t k = 1; k <= n; ++k) t.push_back(total += Norm(Q[k] - Q[k - 1]));
  for (TExt& value : t) value /= total;
  // Exactly 1 despite rounding, matching the four end knots.
  t.back() = 1;

  TNurbs curve;
  curve.degree = 3;
  // Clamped: 4 + (n - 1) + 4 = n + 7 knots for n + 3 control points.
  curve.knots.assign(4, 0);
  for (std::size_t k = 1; k < n; ++k) curve.knots.push_back(t[k]);
  curve.knots.insert(curve.knots.end(), 4, 1);

  auto scaled = [&](TExtPoint d) { return (total / Norm(d)) * d; };
  TExtPoint d0 = Q[1] - Q[0], dn = Q[n] - Q[n - 1];
  if (n >= 2) {
    const TExt h1 = t[1] - t[0], h2 = t[2] - t[1];
    // Derivative at Q0 of the parabola through three points at uneven spacing; with h1 = h2 = h it
    // is (-3Q0 + 4Q1 - Q2)/(2h).
    d0 = (-(2 * h1 + h2) / (h1 * (h1 + h2))) * Q[0] + ((h1 + h2) / (h1 * h2)) * Q[1] +
         (-h1 / (h2 * (h1 + h2))) * Q[2];
    const TExt g1 = t[n - 1] - t[n - 2], g2 = t[n] - t[n - 1];
    dn = (g2 / (g1 * (g1 + g2))) * Q[n - 2] + (-(g1 + g2) / (g1 * g2)) * Q[n - 1] +
         ((2 * g2 + g1) / (g2 * (g1 + g2))) * Q[n];
  }
  if (startTangent && Norm(*startTangent) > 0) d0 = *startTangent;
  if (endTangent && Norm(*endTangent) > 0) dn = *endTangent;
  d0 = scaled(d0);
  dn = scaled(dn);

  const std::vector<TExt>& U = curve.knots;
  std::vector<TExtPoint> P(n + 3);
  P[0] = Q[0];
  // A clamped cubic starts with derivative 3(P1 - P0)/U[4]; U[4] is t[1], or 1 when n == 1.
  P[1] = Q[0] + (U[4] / 3) * d0;
  // U[n + 2] is the last interior knot, t[n - 1].
  P[n + 1] = Q[n] - ((1 - U[n + 2]) / 3) * dn;
  P[n + 2] = Q[n];
  if (n >= 2) {
    // Rows k = 1 .. n - 1: N_k P_k + N_k+1 P_k+1 + N_k+2 P_k+2 = Q_k, for the
    // unknowns P_2 .. P_n: tridiagonal, solved by elimination.
    const std::size_t m = n - 1;
    std::vector<TExt> sub(m), diag(m), super(m);
    std::vector<TExtPoint> rhs(m);
    for (std::size_t k = 1; k <= m; ++k) {
      // t[k] is knot U[k + 3], so span k + 3 has three nonzero functions, for P_k to P_k+2.
      const TBasis N = BasisFunctions(U, k + 3, 3, t[k]);
      const std::size_t j = k - 1;
      sub[j] = N[0];
      diag[j] = N[1];
      super[j] = N[2];
      rhs[j] = Q[k];
      // The known P1 and P_n+1 move to the right side; both apply when m == 1.
      if (k == 1) rhs[j] = rhs[j] - N[0] * P[1];
      if (k == m) rhs[j] = rhs[j] - N[2] * P[n + 1];
    }
    for (std::size_t j = 1; j < m; ++j) {
      const TExt f = sub[j] / diag[j - 1];
      diag[j] -= f * super[j - 1];
      rhs[j] = rhs[j] - f * rhs[j - 1];
    }
    P[m + 1] = (1 / diag[m - 1]) * rhs[m - 1];
    // Back substitution from j = m - 2 down to 0.
    for (std::size_t j = m - 1; j-- > 0;) {
      P[j + 2] = (1 / diag[j]) * (rhs[j] - super[j] * P[j + 3]);
    }
  }
  curve.control = std::move(P);
  return curve;
}
