#pragma once

// Extended-precision sine and cosine of the project's own, so that every
// platform gets the same bits: C runtimes differ here (glibc's sinl is a
// polynomial; MinGW-w64's is the x87 fsin instruction, off by thousands of
// ulps near pi). Results are correctly rounded to nearest, short of
// arguments within about 2^-90 relative of a rounding boundary.
//
// Both need the calculation's FP state (ResetFpu: extended precision, round to
// nearest). For |x| below 2^63; larger magnitudes and infinities give a quiet
// NaN, a NaN gives a NaN. Neither raises an invalid operation, division by
// zero or overflow.
long double ExtendedSin(long double x);
long double ExtendedCos(long double x);
