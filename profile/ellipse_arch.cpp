#include "profile/ellipse_arch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "calc/arc_math.h"
#include "calc/field_number.h"
#include "profile/chain.h"
#include "profile/portable_math.h"
#include "profile/profile_text.h"

namespace {

using TExt = long double;

// Samples per arc while the fit searches, and for the deviation it reports.
constexpr int kSearchSamples = 48;
constexpr int kReportSamples = 2000;

std::string Fixed3(TExt value) {
  return FormatFieldNumber(static_cast<double>(value), "0.000");
}

// The distance of (x, y) from the ellipse (a cos t, b sin t): the foot's
// parameter by Newton's method on the squared distance's derivative, started
// from the point's own elliptic angle, in the quarter of the point.
template <class T, class FSin, class FCos>
T DistanceToEllipse(T a, T b, T x, T y, FSin sin, FCos cos) {
  x = std::fabs(x);
  y = std::fabs(y);
  T t = static_cast<T>(PortableAtan2(y * a, x * b));
  for (int i = 0; i < 20; ++i) {
    const T s = sin(t), c = cos(t);
    const T f = (b * b - a * a) * s * c + a * x * s - b * y * c;
    const T df = (b * b - a * a) * (c * c - s * s) + a * x * c + b * y * s;
    if (df == 0) break;
    const T next = std::clamp<T>(t - f / df, 0, std::numbers::pi_v<T> / 2);
    const bool settled = std::fabs(next - t) <= 4 * std::numeric_limits<T>::epsilon();
    t = next;
    if (settled) break;
  }
  const T dx = a * cos(t) - x, dy = b * sin(t) - y;
  return std::sqrt(dx * dx + dy * dy);
}

// A quarter chain from the springing to the crown: the headings at its joints
// (from pi/2 down to 0) and its arcs' radii.
template <class T>
struct TQuarter {
  std::vector<T> headings;
  std::vector<T> radii;
};

// The symmetric arch of a quarter: its arcs, the crown's doubled, mirrored.
TProfile ArchOf(const TQuarter<TExt>& q) {
  const std::size_t n = q.radii.size();
  TProfile profile;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    profile.segments.push_back(
        {TSegmentKind::Arc, 0, q.radii[i], q.headings[i] - q.headings[i + 1]});
  }
  profile.segments.push_back({TSegmentKind::Arc, 0, q.radii[n - 1], 2 * q.headings[n - 1]});
  for (std::size_t i = n - 1; i-- > 0;) profile.segments.push_back(profile.segments[i]);
  return profile;
}

// What the search moves: the weights exp(z) of the quarter's parts of the
// elliptic angle (the first part's weight 1), and the logarithms of all radii
// but the last two, which the ends then fix.
struct TQuarterShape {
  std::vector<TExt> z;
  std::vector<TExt> logRadii;
};

std::vector<TExt> Flatten(const TQuarterShape& shape) {
  std::vector<TExt> x = shape.z;
  x.insert(x.end(), shape.logRadii.begin(), shape.logRadii.end());
  return x;
}

TQuarterShape Unflatten(const std::vector<TExt>& x, std::size_t parts) {
  return {{x.begin(), x.begin() + static_cast<long>(parts - 1)},
          {x.begin() + static_cast<long>(parts - 1), x.end()}};
}

// The quarter of a shape: the joints' headings those of the ellipse at the
// shape's elliptic angles; the given radii, and the last two solved so that
// the chain ends exactly at the crown. Nothing when a radius is not above 0.
template <class T, class FSin, class FCos>
std::optional<TQuarter<T>> QuarterOf(T a, T b, const TQuarterShape& shape, FSin sin, FCos cos) {
  const std::size_t n = shape.z.size() + 1;
  TQuarter<T> q;
  std::vector<T> weights{1};
  for (TExt zi : shape.z)
    weights.push_back(PortableExp(static_cast<T>(std::clamp<TExt>(zi, -30, 30))));
  T total = 0;
  for (T w : weights) total += w;
  q.headings.push_back(std::numbers::pi_v<T> / 2);
  T sum = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    sum += weights[i];
    const T t = std::numbers::pi_v<T> / 2 * sum / total;
    q.headings.push_back(PortableAtan2(b * cos(t), a * sin(t)));
  }
  q.headings.push_back(0);
  // An arc of radius r from heading h0 down to h1 moves r * (ux, uy).
  T ex = a, ey = b;
  std::vector<std::array<T, 2>> u(n);
  for (std::size_t i = 0; i < n; ++i) {
    const T h0 = q.headings[i], h1 = q.headings[i + 1];
    u[i] = {sin(h0) - sin(h1), cos(h1) - cos(h0)};
    if (i + 2 < n) {
      const T r = PortableExp(static_cast<T>(shape.logRadii[i]));
      q.radii.push_back(r);
      ex -= r * u[i][0];
      ey -= r * u[i][1];
    }
  }
  const std::array<T, 2> p = u[n - 2], c = u[n - 1];
  const T det = p[0] * c[1] - p[1] * c[0];
  const T rp = (ex * c[1] - ey * c[0]) / det, rc = (p[0] * ey - p[1] * ex) / det;
  q.radii.push_back(rp);
  q.radii.push_back(rc);
  for (T r : q.radii) {
    if (!(r > 0) || !std::isfinite(r)) return std::nullopt;
  }
  return q;
}

// The quarter's distances from the ellipse (the arch's, by symmetry) in units
// of `unit`, in double precision for the search: their power mean of order
// 2^squarings, their largest for 0 squarings; a huge one for no chain. A point's distance is taken
// to first order, |F| / |grad F| of F = x^2/a^2 + y^2/b^2 - 1, off by a part in (distance / radius)
// of itself.
double SearchDeviation(double a, double b, const TQuarterShape& shape, double unit, int squarings) {
  auto sin = [](double x) { return PortableSinCos(x).sin; };
  auto cos = [](double x) { return PortableSinCos(x).cos; };
  const std::optional<TQuarter<double>> q = QuarterOf(a, b, shape, sin, cos);
  if (!q) return 1e30;
  const double ia = 1 / a, ib = 1 / b, ia2 = ia * ia, ib2 = ib * ib;
  double worst = 0, sum = 0;
  int count = 0;
  double x0 = -a, y0 = 0;
  for (std::size_t i = 0; i < q->radii.size(); ++i) {
    const double r = q->radii[i], h0 = q->headings[i], h1 = q->headings[i + 1];
    const auto [s0, c0] = PortableSinCos(h0);
    const double cx = x0 + r * s0, cy = y0 - r * c0;
    // The samples' headings step evenly: their sines and cosines by turning
    // the last by the step, off by a few ulps at the arc's end.
    const double step = (h1 - h0) / kSearchSamples;
    const auto [ss, cs] = PortableSinCos(step);
    double sh = s0, ch = c0;
    for (int k = 1; k <= kSearchSamples; ++k) {
      const double next = sh * cs + ch * ss;
      ch = ch * cs - sh * ss;
      sh = next;
      const double x = (cx - r * sh) * ia, y = (cy + r * ch) * ib;
      const double d =
          std::fabs(x * x + y * y - 1) / (2 * std::sqrt(x * x * ia2 + y * y * ib2)) / unit;
      worst = std::max(worst, d);
      double power = d;
      for (int j = 0; j < squarings; ++j) power *= power;
      sum += power;
      ++count;
    }
    const auto [s1, c1] = PortableSinCos(h1);
    x0 = cx - r * s1;
    y0 = cy + r * c1;
  }
  if (squarings == 0) return worst;
  // The mean's root of order 2^squarings, as that many square roots.
  double mean = sum / count;
  for (int j = 0; j < squarings; ++j) mean = std::sqrt(mean);
  return mean;
}

// Nelder and Mead's simplex search for the least f, from x0 with steps of
// size `step`, restarted from its best point until it gains no more. Its
// buffers are made once; ties between vertices go to the lower index, so
// that the search takes the same path everywhere.
template <class F>
std::vector<TExt> Minimise(F f, std::vector<TExt> x0, TExt step, int iterations) {
  const std::size_t dim = x0.size();
  TExt best = f(x0);
  std::vector<std::vector<TExt>> p(dim + 1, x0);
  std::vector<TExt> v(dim + 1), centre(dim), reflected(dim), expanded(dim), contracted(dim);
  std::vector<std::size_t> order(dim + 1);
  for (int restart = 0; restart < 6; ++restart) {
    for (std::size_t i = 0; i <= dim; ++i) {
      p[i] = x0;
      if (i > 0) p[i][i - 1] += step;
      v[i] = f(p[i]);
    }
    for (int it = 0; it < iterations; ++it) {
      for (std::size_t i = 0; i <= dim; ++i) order[i] = i;
      std::sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
        return v[l] < v[r] || (v[l] == v[r] && l < r);
      });
      const std::size_t lo = order.front(), hi = order.back(), second = order[dim - 1];
      std::fill(centre.begin(), centre.end(), 0);
      for (std::size_t i = 0; i <= dim; ++i) {
        if (i == hi) continue;
        for (std::size_t k = 0; k < dim; ++k) centre[k] += p[i][k] / dim;
      }
      auto towards = [&](TExt factor, std::vector<TExt>& x) {
        for (std::size_t k = 0; k < dim; ++k) x[k] = centre[k] + factor * (p[hi][k] - centre[k]);
      };
      towards(-1, reflected);
      const TExt fr = f(reflected);
      if (fr < v[lo]) {
        towards(-2, expanded);
        const TExt fe = f(expanded);
        p[hi] = fe < fr ? expanded : reflected;
        v[hi] = std::min(fe, fr);
      } else if (fr < v[second]) {
        p[hi] = reflected;
        v[hi] = fr;
      } else {
        towards(fr < v[hi] ? -0.5L : 0.5L, contracted);
        const TExt fc = f(contracted);
        if (fc < std::min(fr, v[hi])) {
          p[hi] = contracted;
          v[hi] = fc;
        } else {
          for (std::size_t i = 0; i <= dim; ++i) {
            if (i == lo) continue;
            for (std::size_t k = 0; k < dim; ++k) p[i][k] = p[lo][k] + (p[i][k] - p[lo][k]) / 2;
            v[i] = f(p[i]);
          }
        }
      }
    }
    const auto lo = static_cast<std::size_t>(std::min_element(v.begin(), v.end()) - v.begin());
    const bool gained = v[lo] < best * (1 - 1e-4L);
    if (v[lo] < best) {
      best = v[lo];
      x0 = p[lo];
    }
    if (!gained) break;
    step /= 2;
  }
  return x0;
}

// A first shape of n parts. An arc of length L off a curve whose curvature
// changes by k' per length strays about |k'| L^3 from it, so the parts are
// equal in the integral of |k'|^(1/3) along the quarter; each radius is the
// ellipse's own at its part's middle.
TQuarterShape FirstShape(TExt a, TExt b, std::size_t n) {
  constexpr int kSteps = 2000;
  // k(t) = ab / q(t)^(3/2), q = a^2 sin^2 t + b^2 cos^2 t, ds = sqrt(q) dt:
  // |dk/ds| = 3 ab |a^2 - b^2| sin t cos t / q^3.
  std::vector<TExt> cumulative{0};
  for (int k = 0; k < kSteps; ++k) {
    const TExt t = kPi / 2 * (k + 0.5L) / kSteps;
    const TExt s = Sin(t), c = Cos(t);
    const TExt q = a * a * s * s + b * b * c * c;
    const TExt change = 3 * a * b * std::fabs(a * a - b * b) * s * c / (q * q * q);
    cumulative.push_back(cumulative.back() + PortableCbrt(change) * std::sqrt(q));
  }
  // The crown's arc is both quarters' middle: half of it in this quarter.
  const TExt total = cumulative.back();
  std::vector<TExt> joints{0};
  for (std::size_t i = 1; i < n; ++i) {
    const TExt share = total * i / (n - 0.5L);
    const auto at = std::lower_bound(cumulative.begin(), cumulative.end(), share);
    joints.push_back(kPi / 2 * static_cast<TExt>(at - cumulative.begin()) / kSteps);
  }
  joints.push_back(kPi / 2);
  TQuarterShape shape;
  const TExt first = std::max<TExt>(joints[1] - joints[0], 1e-6L);
  for (std::size_t i = 1; i < n; ++i) {
    shape.z.push_back(PortableLog(std::max<TExt>(joints[i + 1] - joints[i], 1e-6L) / first));
  }
  for (std::size_t i = 0; i + 2 < n; ++i) {
    const TExt t = (joints[i] + joints[i + 1]) / 2;
    const TExt s = Sin(t), c = Cos(t);
    const TExt q = a * a * s * s + b * b * c * c;
    shape.logRadii.push_back(PortableLog(q * std::sqrt(q) / (a * b)));
  }
  return shape;
}

std::string_view InputName(TEllipseInput input) {
  switch (input) {
    case TEllipseInput::Span:
      return "span";
    case TEllipseInput::Rise:
      return "rise";
    case TEllipseInput::Tolerance:
      return "tolerance";
  }
  return "";
}

}  // namespace

EEllipseInput::EEllipseInput(TEllipseInput input, std::string why)
    : Exception("the ellipse's " + std::string(InputName(input)) + " " + why),
      input_(input),
      why_(std::move(why)) {}

TExt EllipseDeviation(const TProfile& chain, TExt span, TExt rise, int samplesPerArc) {
  const TExt a = span / 2;
  auto sin = [](TExt x) { return Sin(x); };
  auto cos = [](TExt x) { return Cos(x); };
  TChainPoint at{{-a, 0}, kPi / 2};
  TExt worst = 0;
  for (const TSegment& segment : chain.segments) {
    const TExt length = SegmentLength(segment);
    for (int k = 0; k <= samplesPerArc; ++k) {
      const TExtPoint p = PointAlong(segment, at, length * k / samplesPerArc).point;
      worst = std::max(worst, DistanceToEllipse(a, rise, p.x, p.y, sin, cos));
    }
    at = PointAlong(segment, at, length);
  }
  return worst;
}

TEllipseArch FitEllipseArch(TExt span, TExt rise, TExt tolerance) {
  if (!(span > 0 && std::isfinite(span))) {
    throw EEllipseInput(TEllipseInput::Span, "is not above 0");
  }
  if (!(rise > 0 && std::isfinite(rise))) {
    throw EEllipseInput(TEllipseInput::Rise, "is not above 0");
  }
  // The least a printed profile states: a smaller pane would print as none.
  if (!(span >= kLeastSegmentMm)) throw EEllipseInput(TEllipseInput::Span, "is less than 0.001 mm");
  if (!(rise >= kLeastSegmentMm)) throw EEllipseInput(TEllipseInput::Rise, "is less than 0.001 mm");
  if (!(tolerance >= kLeastFitTolerance && std::isfinite(tolerance))) {
    throw EEllipseInput(TEllipseInput::Tolerance, "is less than 0.01 mm");
  }
  TEllipseArch arch{span, rise, tolerance, {}, 0};
  const TExt a = span / 2, b = rise;
  // A half circle is one arc; anything else takes three at least, so that the
  // chain meets the crown exactly.
  if (a == b) {
    arch.profile.segments.push_back({TSegmentKind::Arc, 0, a, kPi});
    arch.maxDeviation = EllipseDeviation(arch.profile, span, rise, kReportSamples);
    return arch;
  }
  auto sin = [](TExt x) { return Sin(x); };
  auto cos = [](TExt x) { return Cos(x); };
  // The least largest distance of a chain that was measured: the search's
  // own figure is penalised, no distance.
  std::optional<TExt> closest;
  // The chain of n arcs in the quarter: its search, then its deviation
  // measured densely; nothing when the search found no chain. With
  // giveUp, a chain whose mean of order 8 is still twice the tolerance away
  // is left there: it will not do, more arcs are needed.
  auto attempt = [&](std::size_t n, bool giveUp) -> std::optional<TEllipseArch> {
    // Power means of rising order lead the search to the least largest
    // distance, which is no smooth function of the shape.
    std::vector<TExt> x = Flatten(FirstShape(a, b, n));
    for (int squarings : {3, 5, 7, 0}) {
      const auto f = [&](const std::vector<TExt>& at) -> TExt {
        return SearchDeviation(static_cast<double>(a), static_cast<double>(b), Unflatten(at, n),
                               static_cast<double>(tolerance), squarings);
      };
      x = Minimise(f, x, 0.2L, 100 * static_cast<int>(x.size()) + 50);
      const TExt reached = SearchDeviation(static_cast<double>(a), static_cast<double>(b),
                                           Unflatten(x, n), static_cast<double>(tolerance), 0);
      if (giveUp && reached > 2) return std::nullopt;
    }
    const std::optional<TQuarter<TExt>> q = QuarterOf(a, b, Unflatten(x, n), sin, cos);
    if (!q) return std::nullopt;
    TEllipseArch chain = arch;
    chain.profile = ArchOf(*q);
    chain.maxDeviation = EllipseDeviation(chain.profile, span, rise, kReportSamples);
    if (std::isfinite(chain.maxDeviation)) {
      closest = std::min(closest.value_or(chain.maxDeviation), chain.maxDeviation);
    }
    return chain;
  };
  auto fits = [&](const std::optional<TEllipseArch>& chain) {
    return chain && chain->maxDeviation <= tolerance;
  };
  constexpr std::size_t kMostParts = (kMaxEllipseArcs + 1) / 2;
  // Two and three parts are tried as they come. Beyond, the deviation falls
  // about as the count to the power -3.5 here (less for many arcs): the count
  // the three parts' deviation predicts, rounded down, is tried first, then
  // more until one fits (a hopeless one ends early), or fewer while they fit:
  // the fewest that fit, without the searches between.
  for (std::size_t n = 2; n <= 3; ++n) {
    if (std::optional<TEllipseArch> chain = attempt(n, true); fits(chain)) return *chain;
  }
  std::size_t first = 4;
  if (const std::optional<TEllipseArch> three = attempt(3, false);
      three && std::isfinite(three->maxDeviation) && three->maxDeviation > tolerance) {
    const TExt predicted = 3 * PortableExp(PortableLog(three->maxDeviation / tolerance) / 3.5L);
    first = static_cast<std::size_t>(std::clamp<TExt>(std::floor(predicted), 4, kMostParts));
  }
  std::optional<TEllipseArch> found;
  std::size_t n = first;
  for (; n <= kMostParts; ++n) {
    std::optional<TEllipseArch> chain = attempt(n, true);
    if (fits(chain)) {
      found = std::move(chain);
      break;
    }
  }
  if (found && n == first) {
    for (std::size_t fewer = first - 1; fewer >= 4; --fewer) {
      std::optional<TEllipseArch> chain = attempt(fewer, true);
      if (!fits(chain)) break;
      found = std::move(chain);
    }
  }
  if (found) return *found;
  throw EEllipseFit("no chain of at most " + std::to_string(kMaxEllipseArcs) +
                    " arcs keeps within " + Fixed3(tolerance) + " mm of the ellipse " +
                    Fixed3(span) + " x " + Fixed3(rise) + " mm" +
                    (closest ? " (the closest is " + Fixed3(*closest) + " mm off)"
                             : std::string(" (no chain of tangent arcs met its ends and crown)")));
}
