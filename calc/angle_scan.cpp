#include "angle_scan.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "arc_math.h"
#include "fpu.h"

namespace {

constexpr double kStartAngle = 0.00001;
constexpr long double kBound = 6.29L;

struct TScanConstants {
  long double step;
  long double tolerance;
};

TScanConstants Constants(TScanKind kind) {
  if (kind == TScanKind::Chord) return {0.000001L, 0.0000001L};
  return {0.00001L, 0.000001L};
}

}  // namespace

long double ScanStep(TScanKind kind) {
  return Constants(kind).step;
}
long double ScanTolerance(TScanKind kind) {
  return Constants(kind).tolerance;
}

namespace {

// One step of the scan: the sum in extended precision, stored as a double.
double NextAngle(double hd, long double step) {
  return static_cast<double>(hd + step);
}

// ---------------------------------------------------------------------------
// The sequence of scanned angles, computed directly.
//
// Within one binade [2^(e-1), 2^e) a scanned angle is m * u, u its ulp, and the
// next one is round_double(round_extended(m * u + step)). As long as the exact
// sum stays below 2^e, m * u lies on both rounding grids, so the increment (in
// ulps) depends on m only through the parity of m (ties to even when rounding
// to double). With the two increments known, the j-th angle after m * u has a
// closed form. Angles too close to the top of their binade, or in binades too
// narrow for the step, are kept as runs of one angle.

struct TRun {
  std::int64_t first = 0;    // index of the run's first angle
  std::int64_t count = 0;    // angles in the run
  std::int64_t m0 = 0;       // first angle = m0 * 2^ulpExp
  int ulpExp = 0;            // exponent of the binade's ulp
  std::int64_t incEven = 0;  // increment in ulps after an angle with even m
  std::int64_t incOdd = 0;   // ... with odd m
};

std::int64_t Advance(std::int64_t m, std::int64_t j, std::int64_t incEven, std::int64_t incOdd) {
  if (j == 0) return m;
  const std::int64_t cp = (m & 1) ? incOdd : incEven;
  if ((cp & 1) == 0) return m + j * cp;  // the parity never changes
  const std::int64_t cq = (m & 1) ? incEven : incOdd;
  if ((cq & 1) == 0) return m + cp + (j - 1) * cq;  // one flip, then fixed
  return m + (j / 2) * (cp + cq) + (j % 2) * cp;    // alternating
}

double RunAngle(const TRun& run, std::int64_t j) {
  return std::ldexp(static_cast<double>(Advance(run.m0, j, run.incEven, run.incOdd)), run.ulpExp);
}

struct TAngleSequence {
  std::vector<TRun> runs;
  std::int64_t count = 0;  // angles below the bound
  double past = 0;         // the first angle not below the bound

  double Angle(std::int64_t index) const {
    if (index >= count) return past;
    auto it = std::upper_bound(runs.begin(), runs.end(), index,
                               [](std::int64_t i, const TRun& r) { return i < r.first; });
    --it;
    return RunAngle(*it, index - it->first);
  }
};

TAngleSequence BuildSequence(long double step) {
  constexpr std::int64_t kTwo53 = std::int64_t{1} << 53;
  TAngleSequence seq;
  double hd = kStartAngle;
  std::int64_t index = 0;
  while (hd < kBound) {
    int e = 0;
    std::frexp(hd, &e);  // hd in [2^(e-1), 2^e)
    TRun run;
    run.first = index;
    run.ulpExp = e - 53;
    run.m0 = static_cast<std::int64_t>(std::ldexp(hd, -run.ulpExp));
    const double lo = std::ldexp(1.0, e - 1);
    const double ulp = std::ldexp(1.0, run.ulpExp);
    std::int64_t steps = 0;  // steps the closed form may take from m0
    if (4 * step < lo) {
      // Sample points with even and odd m; their sums stay inside the binade.
      run.incEven = static_cast<std::int64_t>(std::ldexp(NextAngle(lo, step) - lo, -run.ulpExp));
      run.incOdd = static_cast<std::int64_t>(
          std::ldexp(NextAngle(lo + ulp, step) - (lo + ulp), -run.ulpExp));
      const std::int64_t incMax = std::max(run.incEven, run.incOdd);
      // Every sum taken must stay below 2^e: m + j * incMax <= 2^53 - 2 keeps
      // the exact sums of the first j steps below it.
      steps = std::max<std::int64_t>(0, (kTwo53 - 2 - run.m0) / incMax);
    }
    run.count = steps + 1;
    if (RunAngle(run, steps) >= kBound) {
      // The bound lies in this run: find the first angle not below it.
      std::int64_t lowJ = 0, highJ = steps;  // angle(lowJ) < bound <= angle(highJ)
      while (highJ - lowJ > 1) {
        const std::int64_t mid = lowJ + (highJ - lowJ) / 2;
        (RunAngle(run, mid) >= kBound ? highJ : lowJ) = mid;
      }
      run.count = highJ;
      seq.runs.push_back(run);
      seq.count = index + highJ;
      seq.past = RunAngle(run, highJ);
      return seq;
    }
    seq.runs.push_back(run);
    hd = NextAngle(RunAngle(run, steps), step);
    index += run.count;
  }
  seq.count = index;
  seq.past = hd;
  return seq;
}

// Built once, in the calculation's FP state (round to nearest, extended
// precision) whatever state the first caller runs in.
TAngleSequence BuildSequenceInCalculationState(long double step) {
  std::fenv_t caller;
  std::fegetenv(&caller);
  ResetFpu();
  TAngleSequence seq = BuildSequence(step);
  std::fesetenv(&caller);
  return seq;
}

const TAngleSequence& Sequence(TScanKind kind) {
  static const TAngleSequence chord =
      BuildSequenceInCalculationState(Constants(TScanKind::Chord).step);
  static const TAngleSequence height =
      BuildSequenceInCalculationState(Constants(TScanKind::Height).step);
  return kind == TScanKind::Chord ? chord : height;
}

// ---------------------------------------------------------------------------
// The plain scan, with the residual at (index, angle) supplied.

template <class Residual>
TScanOutcome PlainScanOver(TScanKind kind, Residual&& residual) {
  const TScanConstants c = Constants(kind);
  TScanOutcome out;
  auto stop = [&out](double hd, std::int64_t index) {
    out.found = true;
    out.hd = hd;
    out.index = index;
    return out;
  };
  double hd = kStartAngle;
  std::int64_t index = 0;
  long double previous = 0;
  double previousHd = 0;
  bool above = false;  // |r| was at or above the tolerance at an earlier angle
  while (hd < kBound) {
    const long double r = residual(index, hd);
    ++out.evaluated;
    const long double magnitude = std::fabs(r);
    if (r == 0) return stop(hd, index);
    if (index > 0 && (r < 0) != (previous < 0)) {
      return magnitude < std::fabs(previous) ? stop(hd, index) : stop(previousHd, index - 1);
    }
    if (c.tolerance > magnitude && above) return stop(hd, index);
    if (magnitude >= c.tolerance) above = true;
    previous = r;
    previousHd = hd;
    hd = NextAngle(hd, c.step);
    ++index;
  }
  out.hd = hd;
  out.index = index;
  return out;
}

// ---------------------------------------------------------------------------
// Rigorous bounds for skipping runs of angles in the fast scan.
//
// R is the exact residual at an exact angle (the same formula over the reals,
// ratio = x / hc); r the computed one. Over angles up to b:
// - |r - R| <= Error(b): sinl/cosl are good to a few extended ulps (absolute
//   error far below 2^-60 for arguments up to 3.15); the products, quotients
//   and differences add relative errors of 2^-64 each. Error(b) allows 2^-55
//   per unit of the terms' size, a margin of more than 16 over that.
// - |R'| <= Slope(b) and |R''| <= Curvature(b), from the derivatives:
//   chord  R' = (cos(t/2) - ratio) / 2, R'' = -sin(t/2) / 4;
//   height R' = sin(t/2) / 2 - ratio,   R'' = cos(t/2) / 4.
// Two ways to prove every angle strictly inside (a, b], and b itself, inert:
// - by slope: |R(t) - R(a)| <= Slope(b) * (b - a);
// - by interpolation: R(t) lies within Curvature(b) * (b - a)^2 / 8 of the
//   chord through (a, R(a)) and (b, R(b)).
// Inert means: when |r(a)| is at or above the tolerance, every r(t) keeps the
// sign of r(a) and stays at or above the tolerance; when |r(a)| is below it
// and no angle so far was at or above it, every r(t) keeps the sign of r(a),
// is not zero and stays below the tolerance. No stop rule can then fire at t,
// and the state the rules carry is the same after b as after a.

constexpr long double kRel = 0x1p-50L;  // inflation for rounding in the bounds themselves

// x - w > t for the exact values, from computed non-negative x, w, t.
bool SurelyAbove(long double x, long double w, long double t) {
  const long double slack = 0x1p-60L * (x + w + t);
  return (x - w) - slack > t * (1 + kRel);
}

// x + w < t for the exact values, from computed non-negative x, w, t.
bool SurelyBelow(long double x, long double w, long double t) {
  const long double sum = x + w;
  return sum + 0x1p-60L * (sum + t) < t * (1 - kRel);
}

class TRunBounds {
 public:
  TRunBounds(TScanKind kind, double hc, double x, long double tolerance)
      : chord_(kind == TScanKind::Chord), tolerance_(tolerance) {
    const long double ratio = static_cast<long double>(x) / hc;
    absRatio_ = std::fabs(ratio) * (1 + kRel);
    oneMinusRatio_ = std::fabs(1 - ratio) + 0x1p-60L * (1 + absRatio_);
  }

  long double Error(double b) const {
    const long double terms = chord_ ? 1 + absRatio_ * b / 2 : 2 + absRatio_ * b;
    return 0x1p-55L * terms * (1 + kRel);
  }

  long double Slope(double b) const {
    const long double bb = b;
    if (chord_) {
      const long double local = (oneMinusRatio_ + std::min(2.0L, bb * bb / 8)) / 2;
      return std::min((1 + absRatio_) / 2, local) * (1 + kRel);
    }
    return (absRatio_ + std::min(1.0L, bb / 2) / 2) * (1 + kRel);
  }

  long double Curvature(double b) const {
    return chord_ ? std::min(0.25L, static_cast<long double>(b) / 8) * (1 + kRel) : 0.25L;
  }

  // The allowance for both ends and the interior over [a, b].
  long double SlopeAllowance(double a, double b) const {
    return (2 * Error(b) + Slope(b) * Width(a, b)) * (1 + kRel);
  }
  long double CurveAllowance(double a, double b) const {
    const long double w = Width(a, b);
    return (2 * Error(b) + Curvature(b) * w * w / 8) * (1 + kRel);
  }

  // Whether r values whose magnitudes lie in [low - allowance, high + allowance]
  // with the sign of r(a) keep the run inert, for a run that starts at or above
  // the tolerance (atOrAbove) or below it.
  bool Inert(bool atOrAbove, long double low, long double high, long double allowance) const {
    if (atOrAbove) return SurelyAbove(low, allowance, tolerance_);
    return SurelyAbove(low, allowance, 0) && SurelyBelow(high, allowance, tolerance_);
  }

  // Whether the computed r(b) itself leaves the rules' state as r(a) did: the
  // same sign, not zero, on the same side of the tolerance.
  bool Continues(bool atOrAbove, long double ra, long double rb) const {
    if (rb == 0 || (rb < 0) != (ra < 0)) return false;
    return atOrAbove ? std::fabs(rb) >= tolerance_ : tolerance_ > std::fabs(rb);
  }

  bool SlopeProves(bool atOrAbove, double a, long double ra, double b) const {
    const long double m = std::fabs(ra);
    return Inert(atOrAbove, m, m, SlopeAllowance(a, b));
  }

  bool InterpolationProves(bool atOrAbove, double a, long double ra, double b,
                           long double rb) const {
    const long double ma = std::fabs(ra), mb = std::fabs(rb);
    return Inert(atOrAbove, std::min(ma, mb), std::max(ma, mb), CurveAllowance(a, b));
  }

  // A width b - a up to which the slope proof holds for angles up to bMax.
  long double SlopeWidth(bool atOrAbove, long double ra, double bMax) const {
    const long double m = std::fabs(ra);
    const long double e2 = 2 * Error(bMax);
    const long double room = atOrAbove ? m - tolerance_ - e2 : std::min(m, tolerance_ - m) - e2;
    if (!(room > 0)) return 0;
    return room * (1 - 0x1p-20L) / Slope(bMax);
  }

 private:
  static long double Width(double a, double b) {
    return (static_cast<long double>(b) - a) * (1 + 0x1p-60L);
  }

  bool chord_;
  long double tolerance_;
  long double absRatio_ = 0;
  long double oneMinusRatio_ = 0;
};

template <TScanKind kKind>
long double Residual(double hc, double x, double hd) {
  if constexpr (kKind == TScanKind::Chord) {
    return ChordResidual(hc, x, hd);
  } else {
    return HeightResidual(hc, x, hd);
  }
}

template <TScanKind kKind>
TScanOutcome FastScanOf(double hc, double x) {
  // The bounds need finite inputs and a residual without faults.
  if (!std::isfinite(hc) || !std::isfinite(x) || hc == 0) return PlainScan(kKind, hc, x);

  const TAngleSequence& seq = Sequence(kKind);
  const TScanConstants c = Constants(kKind);
  const TRunBounds bounds(kKind, hc, x, c.tolerance);
  const std::int64_t last = seq.count - 1;
  TScanOutcome out;
  auto residual = [&](double hd) {
    ++out.evaluated;
    return Residual<kKind>(hc, x, hd);
  };
  auto stop = [&out](double hd, std::int64_t index) {
    out.found = true;
    out.hd = hd;
    out.index = index;
    return out;
  };
  // Angle stretch covered by len steps at most: each rounded step is within
  // one ulp (below 2^-50 here) of the step.
  const long double stepMax = c.step * (1 + 0x1p-28L);

  std::int64_t k = 0;
  double a = seq.Angle(0);
  long double ra = residual(a);
  if (ra == 0) return stop(a, 0);
  bool above = std::fabs(ra) >= c.tolerance;
  std::int64_t guess = 2;  // length of the next speculative run

  while (k < last) {
    const bool atOrAbove = std::fabs(ra) >= c.tolerance;
    // A run from a is only possible at or above the tolerance, or below it
    // before anything was above (below it after, rule 3 has stopped at a).
    if (atOrAbove || !above) {
      const std::int64_t room = last - k;
      // Speculate only with residuals to spare: a failed try must not take the
      // count past the plain scan's.
      const bool mayGuess = out.evaluated <= k;
      const double bMax =
          static_cast<double>(std::min<long double>(2.0L * a + 16 * c.step, kBound + 1));
      const long double width =
          std::min<long double>(bounds.SlopeWidth(atOrAbove, ra, bMax), bMax - a);
      const std::int64_t sure =
          width >= stepMax * room ? room : static_cast<std::int64_t>(std::floor(width / stepMax));
      const std::int64_t len = std::min(room, std::max(sure, mayGuess ? guess : std::int64_t{1}));
      if (len >= 2) {
        const double b = seq.Angle(k + len);
        const bool bySlope = bounds.SlopeProves(atOrAbove, a, ra, b);
        if (bySlope || mayGuess) {
          const long double rb = residual(b);
          if (bounds.Continues(atOrAbove, ra, rb) &&
              (bySlope || bounds.InterpolationProves(atOrAbove, a, ra, b, rb))) {
            k += len;
            a = b;
            ra = rb;
            guess = len < room ? 2 * len : len;
            continue;
          }
          // Too long: try half as far after this step.
          guess = len / 2;
        }
      }
    }
    // One step, with the stop rules, as in the plain scan.
    const std::int64_t k1 = k + 1;
    const double b = seq.Angle(k1);
    const long double rb = residual(b);
    if (rb == 0) return stop(b, k1);
    if ((rb < 0) != (ra < 0)) return std::fabs(rb) < std::fabs(ra) ? stop(b, k1) : stop(a, k);
    if (c.tolerance > std::fabs(rb) && above) return stop(b, k1);
    if (std::fabs(rb) >= c.tolerance) above = true;
    k = k1;
    a = b;
    ra = rb;
    guess = std::max<std::int64_t>(guess, 2);
  }
  out.hd = seq.past;
  out.index = seq.count;
  return out;
}

}  // namespace

long double ChordResidualWith(long double trig, double hc, double xc, double hd) {
  return trig - (static_cast<long double>(xc) * hd) / (2.0L * hc);
}

long double HeightResidualWith(long double trig, double hc, double gg, double hd) {
  return (1.0L - (static_cast<long double>(gg) * hd) / hc) - trig;
}

long double ChordResidual(double hc, double xc, double hd) {
  return ChordResidualWith(Sin(hd / 2.0L), hc, xc, hd);
}

long double HeightResidual(double hc, double gg, double hd) {
  return HeightResidualWith(Cos(hd / 2.0L), hc, gg, hd);
}

std::int64_t ScanAngleCount(TScanKind kind) {
  return Sequence(kind).count;
}

double ScanAngle(TScanKind kind, std::int64_t index) {
  const TAngleSequence& seq = Sequence(kind);
  if (index < 0 || index > seq.count) throw std::out_of_range("ScanAngle: index out of range");
  return seq.Angle(index);
}

TScanOutcome PlainScan(TScanKind kind, double hc, double x) {
  if (kind == TScanKind::Chord) {
    return PlainScanOver(kind, [=](std::int64_t, double hd) { return ChordResidual(hc, x, hd); });
  }
  return PlainScanOver(kind, [=](std::int64_t, double hd) { return HeightResidual(hc, x, hd); });
}

TScanOutcome FastScan(TScanKind kind, double hc, double x) {
  return kind == TScanKind::Chord ? FastScanOf<TScanKind::Chord>(hc, x)
                                  : FastScanOf<TScanKind::Height>(hc, x);
}

TScanOutcome PlainScanWithTrig(TScanKind kind, double hc, double x,
                               std::span<const long double> trig) {
  auto at = [trig](std::int64_t i) {
    if (static_cast<std::size_t>(i) >= trig.size()) {
      throw std::out_of_range("PlainScanWithTrig: no value for a scanned angle");
    }
    return trig[static_cast<std::size_t>(i)];
  };
  if (kind == TScanKind::Chord) {
    return PlainScanOver(
        kind, [=](std::int64_t i, double hd) { return ChordResidualWith(at(i), hc, x, hd); });
  }
  return PlainScanOver(
      kind, [=](std::int64_t i, double hd) { return HeightResidualWith(at(i), hc, x, hd); });
}
