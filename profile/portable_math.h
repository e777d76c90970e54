#pragma once

// Elementary functions of the project's own in extended precision, built of
// +, -, *, / and the square root alone, so that every platform gets the same
// bits where C runtimes differ (the ellipse's fit searches on them, and a
// last bit's difference there moves the chain it finds). Accurate to a few
// ulps, not correctly rounded; with Sin and Cos (calc/arc_math.h) they need
// the calculation's FP state (extended precision, round to nearest).

// e^x; 0 below -11400, infinity above 11356.
long double PortableExp(long double x);

// The natural logarithm of x > 0 (finite); a quiet NaN for x <= 0.
long double PortableLog(long double x);

// The angle of (x, y) from +x in [-pi, pi], as atan2(y, x); 0 at the origin.
long double PortableAtan2(long double y, long double x);

// The real cube root.
long double PortableCbrt(long double x);

// e^x and atan2(y, x) in double (the ellipse's search), within a few ulps.
double PortableExp(double x);
double PortableAtan2(double y, double x);

// sin x and cos x in double for |x| <= 1e6 (the ellipse's search), within
// about 2 ulps; beyond, a quiet NaN.
struct TSinCos {
  double sin = 0;
  double cos = 1;
};
TSinCos PortableSinCos(double x);
