#pragma once

// A smooth plane curve (a spline, an ellipse or part of one) as a chain of
// tangent arcs: biarcs between points of the curve that share its tangent
// there, each as long as keeps within the tolerance.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "calc/errors.h"
#include "profile/chain.h"

// A curve on the parameters [t0, t1]: its point and first derivative at t. The
// derivative may vanish at the ends (the fit then takes the tangent from just
// inside), nowhere else. breaks are interior parameters where the curve's
// pieces meet (a spline's knots): the fit samples every piece between them.
struct TPlaneCurve {
  std::function<TExtPoint(long double)> point;
  std::function<TExtPoint(long double)> derivative;
  long double t0 = 0;
  long double t1 = 1;
  std::vector<long double> breaks;
};

struct TArcFit {
  // The curve's first point and its tangent's heading there.
  TChainPoint start;
  // Walked from start: arcs, and lines where an arc would turn by less than a
  // billionth of a radian; consecutive lines in one direction are one line.
  TProfile profile;
  // The largest distance of the curve's samples (1024 on every biarc) from
  // the chain, at most the tolerance.
  long double maxDeviation = 0;
  std::size_t arcs = 0;  // the profile's arcs, its lines not counted
};

// The curve cannot be fitted: it needs more than the segments allowed, or it
// turns too sharply for any biarc (a cusp).
class ECurveFit : public Exception {
 public:
  ECurveFit(bool tooManySegments, std::string message)
      : Exception(std::move(message)), tooManySegments_(tooManySegments) {}
  // True for more than maxSegments, false for a cusp.
  bool TooManySegments() const noexcept { return tooManySegments_; }

 private:
  bool tooManySegments_;
};

// The chain of biarcs within tolerance (mm, > 0) of the curve, of at most
// maxSegments segments. Throws ECurveFit as above. poll, when given, is called
// before every biarc tried: it may throw to stop the fit.
TArcFit FitTangentArcs(const TPlaneCurve& curve, long double tolerance, std::size_t maxSegments,
                       const std::function<void()>& poll = {});
