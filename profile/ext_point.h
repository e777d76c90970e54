#pragma once

// A point in extended precision (the drawing has its own, in double) and the
// plane arithmetic on it that the chain, the curve fits and the DXF import do.

#include <cmath>

struct TExtPoint {
  long double x = 0;
  long double y = 0;
};

inline TExtPoint operator+(TExtPoint a, TExtPoint b) {
  return {a.x + b.x, a.y + b.y};
}
inline TExtPoint operator-(TExtPoint a, TExtPoint b) {
  return {a.x - b.x, a.y - b.y};
}
inline TExtPoint operator*(long double s, TExtPoint a) {
  return {s * a.x, s * a.y};
}
inline long double Dot(TExtPoint a, TExtPoint b) {
  return a.x * b.x + a.y * b.y;
}
// Positive when b turns anticlockwise from a.
inline long double Cross(TExtPoint a, TExtPoint b) {
  return a.x * b.y - a.y * b.x;
}
inline long double Norm(TExtPoint a) {
  return std::hypot(a.x, a.y);
}

// A direction's heading, anticlockwise from +x, in (-pi, pi].
inline long double Heading(TExtPoint v) {
  return std::atan2(v.y, v.x);
}
// The signed angle from a to b, anticlockwise positive, in (-pi, pi].
inline long double AngleBetween(TExtPoint a, TExtPoint b) {
  return std::atan2(Cross(a, b), Dot(a, b));
}
