#pragma once

#include <cstdint>
#include <span>

// The linear scan of the central angle behind FindAngleByChord and
// FindAngleByHeight, in two implementations with the same result: the plain
// scan, which evaluates every scanned angle, and the fast scan, which proves
// whole runs of angles inert and skips them. Callers use the fast scan; the
// plain one is its reference.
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

// The step and the tolerance of a scan, as above.
long double ScanStep(TScanKind kind);
long double ScanTolerance(TScanKind kind);

// The signed residuals, in extended precision and exactly this grouping:
//   chord:  sin(hd / 2) - (xc * hd) / (2 * hc)
//   height: (1 - (gg * hd) / hc) - cos(hd / 2)
long double ChordResidual(double hc, double xc, double hd);
long double HeightResidual(double hc, double gg, double hd);

// The same residuals with sin(hd / 2) (chord) or cos(hd / 2) (height) given as
// trig; equal to the above, bit for bit, when trig is that value.
long double ChordResidualWith(long double trig, double hc, double xc, double hd);
long double HeightResidualWith(long double trig, double hc, double gg, double hd);

// How many angles the scan visits when it runs to the bound: the angles below
// 6.29 (6,289,990 for the chord scan, 629,000 for the height scan).
std::int64_t ScanAngleCount(TScanKind kind);

// The index-th scanned angle, computed directly; index runs from 0 to
// ScanAngleCount(kind), the last being the first angle not below the bound.
double ScanAngle(TScanKind kind, std::int64_t index);

// The scans over (hc, x): x is the chord for TScanKind::Chord, the arch height
// for TScanKind::Height. Both give the same outcome, index and hd for every
// input, in the calculation's FP state (ResetFpu: round to nearest, extended
// precision); FastScan never computes more residuals than PlainScan.
TScanOutcome PlainScan(TScanKind kind, double hc, double x);
TScanOutcome FastScan(TScanKind kind, double hc, double x);

// PlainScan with the trigonometric term of each scanned angle taken from trig
// (trig[i] in place of Sin or Cos of ScanAngle(kind, i) / 2) instead of being
// computed: the same loop and, with those values, the same outcome at a
// fraction of the cost, for checking the fast scan in bulk. Throws
// std::out_of_range when the scan reaches an angle beyond trig.
TScanOutcome PlainScanWithTrig(TScanKind kind, double hc, double x,
                               std::span<const long double> trig);
