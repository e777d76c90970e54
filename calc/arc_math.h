#pragma once

// Extended-precision primitives of the solver.

// The extended value nearest to pi: significand C90FDAA22168C235 (hex).
inline constexpr long double kPi = 0xC.90FDAA22168C235p-2L;

// Sine and cosine; an argument of magnitude 2^63 or more gives 0, no fault.
long double Sin(long double x);
long double Cos(long double x);

// atan2(x, sqrt(1 - x*x)) and atan2(sqrt(1 - x*x), x): beyond +-1 the square
// root of a negative number flags an invalid operation.
long double ArcSin(long double x);
long double ArcCos(long double x);
