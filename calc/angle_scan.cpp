#include "calc/angle_scan.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "calc/angle_scan_detail.h"
#include "calc/angle_sequence.h"
#include "calc/arc_math.h"
#include "calc/fpu.h"

namespace {

// ---------------------------------------------------------------------------
// The stop rules, the same for the plain and the fast scan.

// A scanned angle, its position in the sequence and its residual.
struct TScanPoint {
  double hd = 0;
  std::int64_t index = 0;
  long double r = 0;
};

class TStopRules {
 public:
  explicit TStopRules(long double tolerance) : tolerance_(tolerance) {}

  // Rules 1 to 3 (angle_scan.h) at point, before being the angle just before
  // it (not looked at for the first angle). Returns the angle the scan stops
  // at, or nothing to go on.
  std::optional<TScanPoint> At(const TScanPoint& point, const TScanPoint& before) {
    const long double magnitude = std::fabs(point.r);
    if (point.r == 0) return point;
    if (point.index > 0 && (point.r < 0) != (before.r < 0)) {
      return magnitude < std::fabs(before.r) ? point : before;
    }
    if (tolerance_ > magnitude && above_) return point;
    if (magnitude >= tolerance_) above_ = true;
    return std::nullopt;
  }

  // Whether |r| was at or above the tolerance at an angle seen so far.
  bool Above() const { return above_; }

 private:
  long double tolerance_;
  bool above_ = false;
};

TScanOutcome Stopped(TScanOutcome out, const TScanPoint& at) {
  out.found = true;
  out.hd = at.hd;
  out.index = at.index;
  return out;
}

// ---------------------------------------------------------------------------
// The plain scan, with the residual at (index, angle) supplied.

template <class Residual>
TScanOutcome PlainScanOver(TScanKind kind, Residual&& residual) {
  const TScanConstants c = ScanConstants(kind);
  TStopRules rules(c.tolerance);
  TScanOutcome out;
  TScanPoint before;
  double hd = kScanStart;
  std::int64_t index = 0;
  while (hd < kScanBound) {
    const TScanPoint point{hd, index, residual(index, hd)};
    ++out.evaluated;
    if (const std::optional<TScanPoint> stop = rules.At(point, before)) return Stopped(out, *stop);
    before = point;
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
// - |r - R| <= Error(b): Sin/Cos are correctly rounded, short of ties (absolute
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

// The fast scan: from each angle it tries to skip a run of angles that the
// bounds prove inert, and otherwise takes one step under the stop rules.
template <TScanKind kKind>
class TFastScan {
 public:
  TFastScan(double hc, double x)
      : hc_(hc),
        x_(x),
        seq_(AngleSequence(kKind)),
        c_(ScanConstants(kKind)),
        bounds_(kKind, hc, x, c_.tolerance),
        rules_(c_.tolerance),
        last_(seq_.count - 1),
        // Angle stretch covered by len steps at most: each rounded step is
        // within one ulp (below 2^-50 here) of the step.
        stepMax_(c_.step * (1 + 0x1p-28L)) {}

  TScanOutcome Run() {
    at_ = Point(0);
    if (const std::optional<TScanPoint> stop = rules_.At(at_, at_)) return Stopped(out_, *stop);
    while (at_.index < last_) {
      if (SkipRun()) continue;
      const TScanPoint next = Point(at_.index + 1);
      if (const std::optional<TScanPoint> stop = rules_.At(next, at_)) return Stopped(out_, *stop);
      at_ = next;
      guess_ = std::max<std::int64_t>(guess_, 2);
    }
    out_.hd = seq_.past;
    out_.index = seq_.count;
    return out_;
  }

 private:
  // The index-th angle with its residual, counted as evaluated.
  TScanPoint Point(std::int64_t index) { return Point(index, seq_.Angle(index)); }
  TScanPoint Point(std::int64_t index, double hd) {
    ++out_.evaluated;
    return {hd, index, Residual<kKind>(hc_, x_, hd)};
  }

  // Moves past a run of angles when the bounds prove that none of them can
  // stop the scan; false when it did not move.
  bool SkipRun() {
    const double a = at_.hd;
    const long double ra = at_.r;
    const std::int64_t k = at_.index;
    const bool atOrAbove = std::fabs(ra) >= c_.tolerance;
    // A run from a is only possible at or above the tolerance, or below it
    // before anything was above (below it after, rule 3 has stopped at a).
    if (!atOrAbove && rules_.Above()) return false;

    const std::int64_t room = last_ - k;
    // Speculate only with residuals to spare: a failed try must not take the
    // count past the plain scan's.
    const bool mayGuess = out_.evaluated <= k;
    const double bMax =
        static_cast<double>(std::min<long double>(2.0L * a + 16 * c_.step, kScanBound + 1));
    const long double width =
        std::min<long double>(bounds_.SlopeWidth(atOrAbove, ra, bMax), bMax - a);
    const std::int64_t sure =
        width >= stepMax_ * room ? room : static_cast<std::int64_t>(std::floor(width / stepMax_));
    const std::int64_t len = std::min(room, std::max(sure, mayGuess ? guess_ : std::int64_t{1}));
    if (len < 2) return false;

    const double bHd = seq_.Angle(k + len);
    const bool bySlope = bounds_.SlopeProves(atOrAbove, a, ra, bHd);
    if (!bySlope && !mayGuess) return false;
    const TScanPoint b = Point(k + len, bHd);
    if (bounds_.Continues(atOrAbove, ra, b.r) &&
        (bySlope || bounds_.InterpolationProves(atOrAbove, a, ra, b.hd, b.r))) {
      at_ = b;
      guess_ = len < room ? 2 * len : len;
      return true;
    }
    // Too long: try half as far after this step.
    guess_ = len / 2;
    return false;
  }

  const double hc_;
  const double x_;
  const TAngleSequence& seq_;
  const TScanConstants c_;
  const TRunBounds bounds_;
  TStopRules rules_;
  const std::int64_t last_;
  const long double stepMax_;
  TScanOutcome out_;
  TScanPoint at_;           // the angle the scan has reached
  std::int64_t guess_ = 2;  // length of the next speculative run
};

template <TScanKind kKind>
TScanOutcome FastScanOf(double hc, double x) {
  // The bounds need finite inputs and a residual without faults.
  if (!std::isfinite(hc) || !std::isfinite(x) || hc == 0) return PlainScan(kKind, hc, x);
  return TFastScan<kKind>(hc, x).Run();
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
  return AngleSequence(kind).count;
}

double ScanAngle(TScanKind kind, std::int64_t index) {
  const TAngleSequence& seq = AngleSequence(kind);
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
