#pragma once

// The elliptical arch as benders build it: a half-ellipse of a span and a rise
// made of a symmetric chain of tangent arcs, vertical at both springings and
// level at the crown (a three-, five-, seven-centre ... arch).

#include <string>
#include <string_view>

#include "calc/errors.h"
#include "profile/profile.h"

inline constexpr long double kDefaultFitTolerance = 0.5L;
// The bounds of the fit's work: at most this many arcs, and no tolerance
// finer than the least one (a hundredth of a millimetre, below any template).
inline constexpr int kMaxEllipseArcs = 49;
inline constexpr long double kLeastFitTolerance = 0.01L;

enum class TEllipseInput { Span, Rise, Tolerance };

// A span, rise or tolerance the fit cannot use; Why() says why ("is not above
// 0"), Message() names the input too.
class EEllipseInput : public Exception {
 public:
  EEllipseInput(TEllipseInput input, std::string why);
  TEllipseInput Input() const noexcept { return input_; }
  const std::string& Why() const noexcept { return why_; }

 private:
  TEllipseInput input_;
  std::string why_;
};

// No chain of at most kMaxEllipseArcs arcs keeps within the tolerance (an
// ellipse far flatter or taller than a circle); Message() gives the figures.
class EEllipseFit : public Exception {
 public:
  using Exception::Exception;
};

struct TEllipseArch {
  long double span = 0;
  long double rise = 0;
  long double tolerance = 0;
  // The arcs from the left springing to the right one, every radius positive;
  // an odd count, the middle one the crown's.
  TProfile profile;
  // The largest normal distance of the chain from the ellipse, sampled densely.
  long double maxDeviation = 0;
};

// The chain of fewest arcs whose largest deviation from the half-ellipse of
// span and rise (mm) is at most tolerance. Throws EEllipseInput for a span or
// rise not above 0 (or not finite) and a tolerance below kLeastFitTolerance,
// EEllipseFit when no chain within the bound is close enough.
TEllipseArch FitEllipseArch(long double span, long double rise,
                            long double tolerance = kDefaultFitTolerance);

// The largest distance from the half-ellipse x^2/a^2 + y^2/b^2 = 1, y >= 0
// (a = span / 2, b = rise) of the chain walked from (-a, 0) with its tangent
// vertical, sampled at samplesPerArc equal steps along every segment.
long double EllipseDeviation(const TProfile& chain, long double span, long double rise,
                             int samplesPerArc);
