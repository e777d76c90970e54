#include "calc/angle_sequence.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "calc/fpu.h"

TScanConstants ScanConstants(TScanKind kind) {
  if (kind == TScanKind::Chord) return {0.000001L, 0.0000001L};
  return {0.00001L, 0.000001L};
}

// The sequence of scanned angles, computed directly.
//
// Within one binade [2^(e-1), 2^e) a scanned angle is m * u, u its ulp, and the
// next one is round_double(round_extended(m * u + step)). As long as the exact
// sum stays below 2^e, m * u lies on both rounding grids, so the increment (in
// ulps) depends on m only through the parity of m (ties to even when rounding
// to double). With the two increments known, the j-th angle after m * u has a
// closed form. Angles too close to the top of their binade, or in binades too
// narrow for the step, are kept as runs of one angle.

namespace {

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

TAngleSequence BuildSequence(long double step) {
  constexpr std::int64_t kTwo53 = std::int64_t{1} << 53;
  TAngleSequence seq;
  double hd = kScanStart;
  std::int64_t index = 0;
  while (hd < kScanBound) {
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
    if (RunAngle(run, steps) >= kScanBound) {
      // The bound lies in this run: find the first angle not below it.
      std::int64_t lowJ = 0, highJ = steps;  // angle(lowJ) < bound <= angle(highJ)
      while (highJ - lowJ > 1) {
        const std::int64_t mid = lowJ + (highJ - lowJ) / 2;
        (RunAngle(run, mid) >= kScanBound ? highJ : lowJ) = mid;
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

}  // namespace

double TAngleSequence::Angle(std::int64_t index) const {
  if (index >= count) return past;
  auto it = std::upper_bound(runs.begin(), runs.end(), index,
                             [](std::int64_t i, const TRun& r) { return i < r.first; });
  --it;
  return RunAngle(*it, index - it->first);
}

const TAngleSequence& AngleSequence(TScanKind kind) {
  static const TAngleSequence chord =
      BuildSequenceInCalculationState(ScanConstants(TScanKind::Chord).step);
  static const TAngleSequence height =
      BuildSequenceInCalculationState(ScanConstants(TScanKind::Height).step);
  return kind == TScanKind::Chord ? chord : height;
}
