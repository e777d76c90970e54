#pragma once

#include <cstdint>
#include <vector>

#include "calc/angle_scan.h"

// The scan's constants and its sequence of angles, shared by the plain and the
// fast scan.

inline constexpr double kScanStart = 0.00001;
inline constexpr long double kScanBound = 6.29L;

struct TScanConstants {
  long double step;
  long double tolerance;
};

TScanConstants ScanConstants(TScanKind kind);

// One step of the scan: the sum in extended precision, stored as a double.
inline double NextAngle(double hd, long double step) {
  return static_cast<double>(hd + step);
}

// A run of scanned angles with a closed form (angle_sequence.cpp).
struct TRun {
  std::int64_t first = 0;    // index of the run's first angle
  std::int64_t count = 0;    // angles in the run
  std::int64_t m0 = 0;       // first angle = m0 * 2^ulpExp
  int ulpExp = 0;            // exponent of the binade's ulp
  std::int64_t incEven = 0;  // increment in ulps after an angle with even m
  std::int64_t incOdd = 0;   // ... with odd m
};

// The scanned angles of one kind, computed directly rather than stepped.
struct TAngleSequence {
  std::vector<TRun> runs;
  std::int64_t count = 0;  // angles below the bound
  double past = 0;         // the first angle not below the bound

  // The index-th angle, index from 0 to count (past); not range-checked.
  double Angle(std::int64_t index) const;
};

// The sequence of the kind, built once in the calculation's FP state whatever
// state the first caller runs in.
const TAngleSequence& AngleSequence(TScanKind kind);
