#include "profile/curve_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "calc/arc_math.h"
#include "profile/ext_point.h"

namespace {

using TExt = long double;

// Curve samples on a biarc while its end is searched for, against a share of
// the tolerance; then on the one taken, for its distance reported, against
// the whole tolerance. At least a share of them between two breaks.
constexpr int kSearchSamples = 64;
constexpr TExt kSearchShare = 0.97L;
constexpr int kCheckSamples = 1024;
constexpr int kSamplesPerPiece = 8;
// A biarc over more pieces than kSearchSamples / kSamplesPerPiece (a spline
// of many knots) is sampled by the curve's length and turning instead: at
// least every count-th of its length, and wherever the tangent has turned by
// kSampleTurn since the last sample.
constexpr TExt kSampleTurn = kPi / 180;
// Halvings in the search for a biarc's end; none fitting after them is a cusp.
constexpr int kSearchSteps = 48;
// An arc turning by less is a line: its sagitta is below a billionth of its
// length.
constexpr TExt kStraight = 1e-9L;
// Neither arc of a biarc turns by more than a quarter turn.
constexpr TExt kMaxTurn = kPi / 2;

// One arc of a biarc: from p with the heading h, turning by `turn` (signed,
// anticlockwise positive) at the curvature k over its length.
struct TFitArc {
  TExtPoint p;
  TExt h = 0;
  TExt turn = 0;
  TExt k = 0;
  TExt length = 0;
  TExtPoint q;  // its end
  // Unless it is straight: its centre and radius, for every sample's distance.
  TExtPoint centre;
  TExt radius = 0;
};

// The arc from p leaving along the unit tangent t that ends at q.
TFitArc ArcTo(TExtPoint p, TExtPoint t, TExtPoint q) {
  const TExtPoint c = q - p;
  const TExt chord = Norm(c);
  const TExt half = AngleBetween(t, c);
  TFitArc arc{p, Heading(t), 2 * half, 2 * Sin(half) / chord, chord, q, {}, 0};
  if (std::fabs(half) > 1e-12L) arc.length = chord * half / Sin(half);
  if (!(std::fabs(arc.turn) < kStraight)) {
    arc.centre = arc.p + (1 / arc.k) * TExtPoint{-Sin(arc.h), Cos(arc.h)};
    arc.radius = 1 / std::fabs(arc.k);
  }
  return arc;
}

TExt DistanceToSegment(TExtPoint q, TExtPoint a, TExtPoint b) {
  const TExtPoint ab = b - a;
  const TExt l2 = Dot(ab, ab);
  const TExt s = l2 > 0 ? std::clamp<TExt>(Dot(q - a, ab) / l2, 0, 1) : 0;
  return Norm(q - (a + s * ab));
}

TExt DistanceToArc(TExtPoint q, const TFitArc& arc) {
  if (std::fabs(arc.turn) < kStraight) return DistanceToSegment(q, arc.p, arc.q);
  const TExtPoint a = arc.p - arc.centre, b = q - arc.centre;
  TExt along = AngleBetween(a, b);
  if (arc.k < 0) along = -along;
  if (along < 0) along += 2 * kPi;
  if (along <= std::fabs(arc.turn)) return std::fabs(Norm(b) - arc.radius);
  return std::min(Norm(q - arc.p), Norm(q - arc.q));
}

// The biarc of equal tangent lengths from p0 along t0 to p1 along t1 (unit
// tangents); nothing when there is none or an arc would turn too far.
std::optional<std::array<TFitArc, 2>> Biarc(TExtPoint p0, TExtPoint t0, TExtPoint p1,
                                            TExtPoint t1) {
  const TExtPoint v = p1 - p0, t = t0 + t1;
  const TExt vv = Dot(v, v), vt = Dot(v, t), a = 2 * (1 - Dot(t0, t1));
  // d solves a d^2 + 2 (v.t) d - v.v = 0, in the form without cancellation.
  const TExt denominator = vt + std::sqrt(vt * vt + a * vv);
  if (!(vv > 0) || !(denominator > 0)) return std::nullopt;
  const TExt d = vv / denominator;
  const TExtPoint q0 = p0 + d * t0, q1 = p1 - d * t1;
  const TExtPoint joint = 0.5L * (q0 + q1), along = q1 - q0;
  const TExt length = Norm(along);
  if (!(length > 0) || !std::isfinite(d)) return std::nullopt;
  const std::array<TFitArc, 2> arcs = {ArcTo(p0, t0, joint),
                                       ArcTo(joint, (1 / length) * along, p1)};
  // An arc's chord is 2 d cos(turn / 2): one next to nothing is a half turn
  // where the curve doubles back, which the turn taken from a chord of
  // rounding errors would hide.
  for (const TFitArc& arc : arcs) {
    if (!(std::fabs(arc.turn) <= kMaxTurn) || !std::isfinite(arc.length) ||
        !(Norm(arc.q - arc.p) > 1e-6L * d)) {
      return std::nullopt;
    }
  }
  return arcs;
}

class TFitter {
 public:
  TFitter(const TPlaneCurve& curve, TExt tolerance, std::size_t maxSegments,
          const std::function<void()>& poll)
      : curve_(curve), tolerance_(tolerance), maxSegments_(maxSegments), poll_(poll) {
    for (TExt t : curve_.breaks) {
      if (t > curve_.t0 && t < curve_.t1) breaks_.push_back(t);
    }
    std::sort(breaks_.begin(), breaks_.end());
    breaks_.erase(std::unique(breaks_.begin(), breaks_.end()), breaks_.end());
    if (breaks_.size() + 1 > kManyPieces) MakeMarks();
  }

  // From each point the longest biarc within tolerance: its end found by
  // halving between the last end that fits and the first that does not, then
  // checked densely (and searched for again with a smaller share when the
  // check fails).
  TArcFit Fit() {
    TExt a = curve_.t0;
    TExtPoint pa = curve_.point(a), ta = Tangent(a, +1);
    fit_.start = {pa, Heading(ta)};
    while (a < curve_.t1) {
      std::optional<TTry> taken;
      for (TExt share = kSearchShare; !taken && share > 0.5L; share *= 0.9L) {
        const std::optional<TTry> found = Longest(a, pa, ta, share * tolerance_);
        if (!found) break;
        taken = Try(a, pa, ta, found->b, kCheckSamples, tolerance_);
      }
      if (!taken) {
        throw ECurveFit(false,
                        "the curve turns too sharply to be fitted by arcs (a cusp or a kink)");
      }
      Accept(*taken);
      a = taken->b;
      pa = taken->pb;
      ta = taken->tb;
    }
    return fit_;
  }

 private:
  struct TTry {
    TExt b = 0;
    TExtPoint pb, tb;
    std::array<TFitArc, 2> arcs;
    TExt worst = 0;
  };

  // The unit tangent at t; where the derivative vanishes, the one just inside
  // the curve (towards t1 for inward = +1, towards t0 for -1).
  TExtPoint Tangent(TExt t, int inward) const {
    TExtPoint d = curve_.derivative(t);
    TExt n = Norm(d);
    const TExt span = curve_.t1 - curve_.t0;
    for (TExt step = 1e-9L; !(n > 0) && step < 1e-3L; step *= 10) {
      d = curve_.derivative(t + inward * step * span);
      n = Norm(d);
    }
    if (!(n > 0) || !std::isfinite(n)) {
      throw ECurveFit(false, "the curve has no tangent at a point: it cannot be fitted by arcs");
    }
    return (1 / n) * d;
  }

  static constexpr std::size_t kManyPieces = kSearchSamples / kSamplesPerPiece;

  // Points along the curve, made once for a curve of many pieces: every
  // piece's end, and enough points inside a piece that the tangent turns by
  // at most kSampleTurn from one to the next (judged from its middle).
  struct TMark {
    TExt t = 0;
    TExt along = 0;   // the length of the points' polygon from t0
    TExt turned = 0;  // the tangent's turning from t0 (radians, unsigned)
  };

  void MakeMarks() {
    TExtPoint p = curve_.point(curve_.t0), d = curve_.derivative(curve_.t0);
    marks_.push_back({curve_.t0, 0, 0});
    TExt along = 0, turned = 0, c0 = curve_.t0;
    for (std::size_t i = 0; i <= breaks_.size(); ++i) {
      const TExt c1 = i < breaks_.size() ? breaks_[i] : curve_.t1;
      const TExtPoint mid = curve_.derivative((c0 + c1) / 2);
      const TExt turn =
          std::fabs(AngleBetween(d, mid)) + std::fabs(AngleBetween(mid, curve_.derivative(c1)));
      const int parts = static_cast<int>(std::clamp<TExt>(std::ceil(turn / kSampleTurn), 1, 4096));
      for (int k = 1; k <= parts; ++k) {
        const TExt t = k == parts ? c1 : c0 + (c1 - c0) * k / parts;
        const TExtPoint q = curve_.point(t), e = curve_.derivative(t);
        along += Norm(q - p);
        turned += std::fabs(AngleBetween(d, e));
        marks_.push_back({t, along, turned});
        p = q;
        d = e;
      }
      c0 = c1;
    }
  }

  // The polygon's length and the turning at t, between the marks about it.
  TMark MarkAt(TExt t) const {
    auto after = std::upper_bound(marks_.begin(), marks_.end(), t,
                                  [](TExt v, const TMark& m) { return v < m.t; });
    if (after == marks_.end()) return marks_.back();
    if (after == marks_.begin()) return marks_.front();
    const TMark& lo = *(after - 1);
    const TExt f = (t - lo.t) / (after->t - lo.t);
    return {t, lo.along + f * (after->along - lo.along),
            lo.turned + f * (after->turned - lo.turned)};
  }

  // About count samples inside (a, b) spread by length, and more where the
  // curve turns: at least one every count-th of its length and one wherever
  // it has turned by kSampleTurn.
  std::vector<TExt> Spread(TExt a, TExt b, int count) const {
    const TMark start = MarkAt(a), end = MarkAt(b);
    const TExt step = (end.along - start.along) / count;
    auto first = std::upper_bound(marks_.begin(), marks_.end(), a,
                                  [](TExt v, const TMark& m) { return v < m.t; });
    std::vector<TExt> samples;
    TMark last = start, previous = start;
    for (auto m = first;; ++m) {
      const bool inside = m != marks_.end() && m->t < b;
      const TMark& next = inside ? *m : end;
      // A stretch between marks longer than a step, filled evenly.
      const TExt gap = next.along - previous.along;
      if (gap > step && step > 0) {
        const int parts = static_cast<int>(std::min<TExt>(std::ceil(gap / step), count));
        for (int k = 1; k < parts; ++k)
          samples.push_back(previous.t + (next.t - previous.t) * k / parts);
        last.along = previous.along + gap * (parts - 1) / parts;
      }
      if (!inside) break;
      if (next.along - last.along >= step || next.turned - last.turned >= kSampleTurn) {
        samples.push_back(next.t);
        last = next;
      }
      previous = next;
    }
    return samples;
  }

  // The parameters of the samples inside (a, b).
  std::vector<TExt> Samples(TExt a, TExt b, int count) const {
    const auto inner = std::upper_bound(breaks_.begin(), breaks_.end(), a);
    const auto beyond = std::lower_bound(inner, breaks_.end(), b);
    if (!marks_.empty() && static_cast<std::size_t>(beyond - inner) + 1 > kManyPieces) {
      return Spread(a, b, count);
    }
    std::vector<TExt> cuts{a};
    cuts.insert(cuts.end(), inner, beyond);
    cuts.push_back(b);
    const std::size_t pieces = cuts.size() - 1;
    const int each =
        std::max<int>(count / kSearchSamples * kSamplesPerPiece, count / static_cast<int>(pieces));
    std::vector<TExt> samples;
    for (std::size_t i = 0; i < pieces; ++i) {
      for (int k = 1; k < each; ++k)
        samples.push_back(cuts[i] + (cuts[i + 1] - cuts[i]) * k / each);
      if (i + 1 < pieces) samples.push_back(cuts[i + 1]);
    }
    return samples;
  }

  // The longest biarc from a within limit at the search's samples.
  std::optional<TTry> Longest(TExt a, TExtPoint pa, TExtPoint ta, TExt limit) const {
    std::optional<TTry> best = Try(a, pa, ta, curve_.t1, kSearchSamples, limit);
    if (best) return best;
    TExt lo = a, hi = curve_.t1;
    for (int i = 0; i < kSearchSteps; ++i) {
      const TExt mid = (lo + hi) / 2;
      if (std::optional<TTry> t = Try(a, pa, ta, mid, kSearchSamples, limit)) {
        best = t;
        lo = mid;
      } else {
        hi = mid;
      }
      if (best && hi - lo <= 1e-3L * (hi - a)) break;
    }
    return best;
  }

  // The biarc from a to b, when it keeps within limit of the curve at count
  // samples.
  std::optional<TTry> Try(TExt a, TExtPoint pa, TExtPoint ta, TExt b, int count, TExt limit) const {
    if (poll_) poll_();
    const TExtPoint pb = curve_.point(b), tb = Tangent(b, b == curve_.t1 ? -1 : +1);
    const std::optional<std::array<TFitArc, 2>> arcs = Biarc(pa, ta, pb, tb);
    if (!arcs) return std::nullopt;
    TExt worst = 0;
    for (TExt s : Samples(a, b, count)) {
      const TExtPoint q = curve_.point(s);
      worst = std::max(worst, std::min(DistanceToArc(q, (*arcs)[0]), DistanceToArc(q, (*arcs)[1])));
      if (!(worst <= limit)) return std::nullopt;
    }
    return TTry{b, pb, tb, *arcs, worst};
  }

  void Accept(const TTry& t) {
    fit_.maxDeviation = std::max(fit_.maxDeviation, t.worst);
    Append(t.arcs[0]);
    Append(t.arcs[1]);
  }

  void Append(const TFitArc& arc) {
    std::vector<TSegment>& segments = fit_.profile.segments;
    if (std::fabs(arc.turn) < kStraight) {
      if (!segments.empty() && segments.back().kind == TSegmentKind::Line) {
        segments.back().length += arc.length;
        return;
      }
      segments.push_back({TSegmentKind::Line, arc.length, 0, 0});
    } else {
      segments.push_back({TSegmentKind::Arc, 0, -1 / arc.k, std::fabs(arc.turn)});
      ++fit_.arcs;
    }
    if (segments.size() > maxSegments_) {
      throw ECurveFit(true, "the curve needs more than " + std::to_string(maxSegments_) +
                                " arcs to keep within the tolerance");
    }
  }

  const TPlaneCurve& curve_;
  TExt tolerance_;
  std::size_t maxSegments_;
  const std::function<void()>& poll_;
  std::vector<TExt> breaks_;  // inside (t0, t1), in order
  std::vector<TMark> marks_;  // for a curve of many pieces
  TArcFit fit_;
};

}  // namespace

TArcFit FitTangentArcs(const TPlaneCurve& curve, TExt tolerance, std::size_t maxSegments,
                       const std::function<void()>& poll) {
  return TFitter(curve, tolerance, maxSegments, poll).Fit();
}
