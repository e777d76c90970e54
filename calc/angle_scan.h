#pragma once

#include <cstdint>

// The linear scan of the central angle behind FindAngleByChord and
// FindAngleByHeight. FastScan proves whole runs of angles inert and skips
// them; its result is that of the plain scan (angle_scan_detail.h), which
// evaluates every scanned angle.
//
// The scanned angles start at the double nearest to 0.00001; each next one is
// the previous plus the step, added in extended precision and rounded to
// double; the scan ends at the first angle not below 6.29. At each angle, with
// r its signed residual (the value inside the absolute value):
//   1. r exactly zero: stop here;
//   2. not the first angle and r's sign differs from the previous angle's (one
//      negative, the other not): stop at whichever of the two has the smaller
//      |r|, the earlier one when equal;
//   3. the tolerance greater than |r|, after |r| was at or above it at some
//      earlier angle: stop here;
//   4. otherwise go on.

enum class TScanKind {
  Chord,   // arc with chord: step 0.000001, tolerance 0.0000001
  Height,  // arc with arch height: step 0.00001, tolerance 0.000001
};

struct TScanOutcome {
  bool found = false;
  // The angle stopped at; when none is found, the first angle not below the
  // bound, where the scan ends.
  double hd = 0;
  // Position of hd in the sequence of scanned angles, from 0.
  std::int64_t index = 0;
  // How many residuals the scan computed.
  std::int64_t evaluated = 0;

  friend bool operator==(const TScanOutcome&, const TScanOutcome&) = default;
};

// The scan over (hc, x) as the calculation runs it: x is the chord for
// TScanKind::Chord, the arch height for TScanKind::Height. Needs the
// calculation's FP state (ResetFpu: round to nearest, extended precision).
// The plain reference scan and the residuals are in angle_scan_detail.h.
TScanOutcome FastScan(TScanKind kind, double hc, double x);
