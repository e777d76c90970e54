#pragma once

#include <cfloat>

// The solver's figures are those of the x87 80-bit extended format (64-bit
// significand, round to nearest); refuse to build anywhere else.
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended format");
static_assert(sizeof(long double) == 16, "long double must be the x86-64 80-bit extended format");
static_assert(LDBL_MAX_EXP == 16384, "long double must be the x87 80-bit extended format");

// The eight numbers of one calculation; lengths in millimetres. The first six
// are the geometric quantities; a quantity is given when it is not exactly 0.
struct TArcValues {
  double hc = 0;    // arc length
  double xc = 0;    // chord length
  double bj = 0;    // radius
  double gg = 0;    // arch height
  double jd = 0;    // central angle, degrees
  double hd = 0;    // central angle, radians
  double blhd = 0;  // glass thickness (input only)
  double xll = 0;   // cutting length

  friend bool operator==(const TArcValues&, const TArcValues&) = default;
};

// How many of hc, xc, bj, gg, jd, hd are given (not exactly zero): 0 to 6.
int CountGiven(const TArcValues& values);
