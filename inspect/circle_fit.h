#pragma once

// Circles fitted to measured points of a bent face: the best-fit circle of
// free radius, and a circle of given radius placed on the points. Both
// minimise the sum of squared geometric distances (a point's distance from
// the circle, not the algebraic residual). Lengths in mm, any plane frame.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "calc/errors.h"

struct TFitPoint {
  double x = 0;
  double y = 0;
};

// The most points a fit takes (each iteration is one pass over them), and the
// most iterations a fit makes before it keeps the best circle so far.
inline constexpr std::size_t kMaxFitPoints = 100000;
inline constexpr int kMaxFitIterations = 100;

// Points that give no circle. Message() is one line naming what and why:
// "2 points: a circle needs at least 3", "the points lie on a straight line
// ...", "point 4: y is not a finite number", "100001 points: at most 100000".
class EFitInput : public Exception {
 public:
  enum class TKind { TooFew, TooMany, NotFinite, Collinear };
  EFitInput(TKind kind, std::string message) : Exception(std::move(message)), kind_(kind) {}
  TKind Kind() const noexcept { return kind_; }

 private:
  TKind kind_;
};

// Points whose largest distance from their own best straight line is at most
// this fraction of their extent are taken for collinear: the circle through
// them would have a radius of roughly 125,000 times their span or more
// (rise = span^2 / 8R).
inline constexpr double kCollinearFraction = 1e-6;

struct TCircle {
  double cx = 0;
  double cy = 0;
  double radius = 0;
};

struct TCircleFit {
  TCircle circle;
  // The measured span: the shortest arc of the circle that holds every point
  // (as seen from the centre), its central angle, chord and height.
  double radians = 0;
  double chord = 0;
  double height = 0;
  double middle = 0;  // the span's middle direction from the centre, anticlockwise from +x
  // Every point's signed distance from the circle, in the points' order:
  // positive outside (away from the centre).
  std::vector<double> residuals;
  double rms = 0;
  double maxResidual = 0;  // the largest in size, unsigned
  int iterations = 0;
};

// Checks points for a fit: at least 3, at most kMaxFitPoints, every
// coordinate finite, not collinear. Throws EFitInput.
void CheckFitPoints(std::span<const TFitPoint> points);

// The circle nearest the points in the geometric least-squares sense: the
// algebraic (Kasa) fit on the centred, scaled points as the start, refined by
// Levenberg-Marquardt on the distances. Points exactly on a circle give it to
// rounding in any frame; three points give their circumcircle. Throws
// EFitInput (see CheckFitPoints).
TCircleFit FitCircle(std::span<const TFitPoint> points);

// A circle of the given radius (> 0) moved onto the points: its centre
// minimises the sum of squared distances of the points from it, starting on
// the side of the points where start (a fitted circle) has its centre. The
// residuals as FitCircle's: positive outside the circle, the convex side.
TCircleFit PlaceCircle(std::span<const TFitPoint> points, double radius, const TCircle& start);
