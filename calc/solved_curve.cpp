#include "calc/solved_curve.h"

#include <cmath>
#include <optional>

#include "calc/angle_scan_detail.h"
#include "calc/angle_sequence.h"
#include "calc/arc_math.h"

namespace {

using TExt = long double;

// More than any band of accepted angles next to a root holds.
constexpr long kMaxRefineSteps = 10000000;

struct TRefinedAngle {
  TExt radians = 0;
  bool refined = false;
};

// The angle at which the arc hc has the chord (or arch height) x, nearest to
// the scanned angle: a change of sign of the pair's own equation
// 2 hc sin(a/2) / a = x (or hc (1 - cos(a/2)) / a = x) sought a scan step at
// a time outwards from it, each way up to the first angle where the scan's
// residual is no longer below its tolerance (the band the scan would have
// accepted), then bisected in extended precision down to adjacent values.
// Without a change of sign there, the scanned angle unrefined.
TRefinedAngle RefineAngle(TScanKind kind, double hc, double x, double scanned) {
  // The pair's quantity at angle a minus x; 1 - cos(a/2) as 2 sin^2(a/4),
  // which keeps its digits for shallow arcs.
  auto f = [&](TExt a) {
    if (kind == TScanKind::Chord) return (2 * static_cast<TExt>(hc) * Sin(a / 2)) / a - x;
    const TExt s = Sin(a / 4);
    return (2 * static_cast<TExt>(hc) * s * s) / a - x;
  };
  auto inBand = [&](TExt a) {
    const double hd = static_cast<double>(a);
    const TExt r = kind == TScanKind::Chord ? ChordResidual(hc, x, hd) : HeightResidual(hc, x, hd);
    return ScanConstants(kind).tolerance > std::fabs(r);
  };
  const TExt step = ScanConstants(kind).step;
  const TExt mid = scanned;
  const TExt fMid = f(mid);
  if (fMid == 0) return {mid, true};

  // The nearest change of sign, one step at a time outwards both ways, each
  // way up to the first angle outside the band.
  TExt lo = 0, hi = 0;
  bool found = false;
  bool forward = true, backward = true;
  TExt fAhead = fMid, fBehind = fMid;
  for (long j = 1; !found && (forward || backward) && j <= kMaxRefineSteps; ++j) {
    if (forward) {
      const TExt a = mid + j * step;
      const TExt fA = f(a);
      if ((fA < 0) != (fAhead < 0) || fA == 0) {
        lo = a - step;
        hi = a;
        found = true;
        break;
      }
      fAhead = fA;
      forward = inBand(a);
    }
    if (backward) {
      const TExt a = mid - j * step;
      if (!(a > 0)) {
        backward = false;
        continue;
      }
      const TExt fA = f(a);
      if ((fA < 0) != (fBehind < 0) || fA == 0) {
        lo = a;
        hi = a + step;
        found = true;
        break;
      }
      fBehind = fA;
      backward = inBand(a);
    }
  }
  if (!found) return {mid, false};

  TExt fLo = f(lo), fHi = f(hi);
  for (;;) {
    if (fLo == 0) return {lo, true};
    if (fHi == 0) return {hi, true};
    const TExt m = lo + (hi - lo) / 2;
    if (m <= lo || m >= hi) break;
    const TExt fM = f(m);
    if ((fM < 0) == (fLo < 0)) {
      lo = m;
      fLo = fM;
    } else {
      hi = m;
      fHi = fM;
    }
  }
  return {std::fabs(fLo) <= std::fabs(fHi) ? lo : hi, true};
}

bool IsExactPair(const TArcValues& given, double TArcValues::*first, double TArcValues::*second) {
  return CountGiven(given) == 2 && given.*first != 0 && given.*second != 0;
}

}  // namespace

TSolvedCurve SolvedCurve(const TCalcRecords& records, double mmPerUnit) {
  const TArcValues& given = records.read;
  const TArcValues& solved = records.solved;
  TExt radians = solved.hd;
  TExt degrees = solved.jd;
  TExt radius = solved.bj;
  bool refined = true;
  std::optional<TScanKind> searched;
  double x = 0;
  if (IsExactPair(given, &TArcValues::hc, &TArcValues::xc)) {
    searched = TScanKind::Chord;
    x = given.xc;
  } else if (IsExactPair(given, &TArcValues::hc, &TArcValues::gg)) {
    searched = TScanKind::Height;
    x = given.gg;
  }
  if (searched) {
    const TRefinedAngle angle = RefineAngle(*searched, given.hc, x, solved.hd);
    refined = angle.refined;
    if (angle.refined) {
      radians = angle.radians;
      degrees = (radians * 180) / kPi;
      radius = given.hc / radians;
    }
  }
  const bool fullCircleChord = CountGiven(given) == 2 && given.xc != 0 &&
                               (given.jd != 0 || given.hd != 0) && solved.jd == 360;
  return {mmPerUnit * radius, radians, degrees, refined, fullCircleChord};
}
