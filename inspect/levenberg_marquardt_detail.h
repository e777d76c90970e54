#pragma once

// The one Levenberg-Marquardt loop of the inspection's fits (the circle's
// and the compound face's placement), in extended precision, over a few
// parameters. Private to inspect/.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace lm {

using TLd = long double;

template <std::size_t N>
using TVector = std::array<TLd, N>;
template <std::size_t N>
using TMatrix = std::array<std::array<TLd, N>, N>;

// The sum of squared residuals at a point of the parameters and the normal
// equations' J^T J and J^T d there (J the residuals' Jacobian, d the
// residuals).
template <std::size_t N>
struct TNormalEquations {
  TLd cost = 0;
  TMatrix<N> jtj{};
  TVector<N> jtd{};

  // Adds one residual d and its gradient j.
  void Add(const TVector<N>& j, TLd d) {
    cost += d * d;
    for (std::size_t i = 0; i < N; ++i) {
      jtd[i] += j[i] * d;
      for (std::size_t k = 0; k < N; ++k) jtj[i][k] += j[i] * j[k];
    }
  }
};

// Solves a x = b by Gaussian elimination with partial pivoting; false when a
// is singular.
template <std::size_t N>
bool Solve(TMatrix<N> a, TVector<N> b, TVector<N>& x) {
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

// When the loop stops: after maxIterations, on a step no larger than
// 1e-18 of the scale, or on an accepted step no larger than stepTolerance of
// it, or one that lowers the sum by no more than costTolerance of it.
struct TStop {
  int maxIterations = 100;
  TLd stepTolerance = 1e-15L;
  TLd costTolerance = 0;
};

// Minimises the sum of squares from x. linearise(x) gives the normal
// equations at x; stepSize(step) a step's size and scale(x) the scale it is
// compared with, in the same units. The damping rises until a step lowers
// the sum (at most 30 times an iteration); each accepted point's equations
// are the next iteration's, so that every trial costs one pass. Leaves the
// best x and its sum in cost; returns the iterations made.
template <std::size_t N, class FLinearise, class FStepSize, class FScale>
int Minimise(TVector<N>& x, TLd& cost, const TStop& stop, FLinearise linearise, FStepSize stepSize,
             FScale scale) {
  TNormalEquations<N> here = linearise(x);
  TLd lambda = 1e-3L;
  int iteration = 0;
  while (iteration < stop.maxIterations) {
    ++iteration;
    bool improved = false;
    bool converged = false;
    for (int tries = 0; tries < 30 && !improved; ++tries) {
      TMatrix<N> damped = here.jtj;
      for (std::size_t i = 0; i < N; ++i) damped[i][i] += lambda * here.jtj[i][i] + 1e-30L;
      TVector<N> rhs{};
      for (std::size_t i = 0; i < N; ++i) rhs[i] = -here.jtd[i];
      TVector<N> step{};
      if (!Solve(damped, rhs, step)) {
        lambda *= 10;
        continue;
      }
      const TLd size = stepSize(step);
      const TLd against = scale(x);
      if (!std::isfinite(size)) {
        lambda *= 10;
        continue;
      }
      if (size <= 1e-18L * against) {
        converged = true;
        break;
      }
      TVector<N> next = x;
      for (std::size_t i = 0; i < N; ++i) next[i] += step[i];
      TNormalEquations<N> there = linearise(next);
      if (there.cost < here.cost) {
        // Along a flat arc's valley the sum hardly changes while the centre
        // still moves: the step decides, the sum only where asked.
        converged = size <= stop.stepTolerance * against ||
                    here.cost - there.cost <= stop.costTolerance * here.cost;
        x = next;
        here = there;
        lambda = std::max(lambda / 10, 1e-12L);
        improved = true;
      } else {
        lambda *= 10;
      }
    }
    if (converged || !improved) break;
  }
  cost = here.cost;
  return iteration;
}

}  // namespace lm
