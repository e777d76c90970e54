#pragma once

// What the tests and the benchmark check the fast scan with: the residuals,
// the scanned angles and the plain reference scan.

#include <cstdint>
#include <span>

#include "calc/angle_scan.h"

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

// The plain scan, FastScan's reference: it evaluates every scanned angle. Both
// give the same outcome, index and hd for every input in the calculation's FP
// state; FastScan never computes more residuals than PlainScan.
TScanOutcome PlainScan(TScanKind kind, double hc, double x);

// PlainScan with the trigonometric term of each scanned angle taken from trig
// (trig[i] in place of Sin or Cos of ScanAngle(kind, i) / 2) instead of being
// computed: the same loop and, with those values, the same outcome at a
// fraction of the cost, for checking the fast scan in bulk. Throws
// std::out_of_range when the scan reaches an angle beyond trig.
TScanOutcome PlainScanWithTrig(TScanKind kind, double hc, double x,
                               std::span<const long double> trig);
