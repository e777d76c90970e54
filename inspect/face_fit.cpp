#include "inspect/face_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "inspect/levenberg_marquardt_detail.h"
#include "profile/chain.h"
#include "profile/ext_point.h"

namespace {

using TLd = long double;
constexpr TLd kPi = std::numbers::pi_v<TLd>;
constexpr TLd kInf = std::numeric_limits<TLd>::infinity();

// A piece of the face in its chord frame: a line (or an end's tangent beyond
// the chain) or an arc, with where it starts along the girth and the side its
// distances count positive on.
struct TPiece {
  bool arc = false;
  std::size_t segment = kBeyondEnd;
  TLd s0 = 0;
  // A line: its start, its unit heading and its stretch [t0, t1] from the
  // start; the convex side: +1 on the left of the walk, -1 on the right.
  TExtPoint a, w;
  TLd t0 = 0, t1 = 0;
  TLd side = 1;
  // An arc: its centre and radius, the direction from the centre to its
  // start, its turn (-1 clockwise, +1 anticlockwise) and sweep.
  TExtPoint c;
  TLd r = 0, beta0 = 0, turn = -1, sweep = 0;
};

struct TFoot {
  TLd d = kInf;  // signed
  TExtPoint n;   // d's gradient with respect to the point
  TLd s = 0;
  std::size_t segment = kBeyondEnd;
};

std::vector<TPiece> Pieces(const TProfile& face) {
  const TChordFrame frame = ChordFrame(face);
  const std::vector<TChainPoint> ends = WalkChain(face, frame.start);
  const std::size_t n = face.segments.size();
  // A line's convex side is that of the arc nearest it along the chain.
  std::vector<TLd> sides(n, 1);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t best = n, distance = n + 1;
    for (std::size_t k = 0; k < n; ++k) {
      if (face.segments[k].kind != TSegmentKind::Arc) continue;
      const std::size_t apart = k > i ? k - i : i - k;
      if (apart < distance) best = k, distance = apart;
    }
    if (best < n) sides[i] = face.segments[best].radius > 0 ? 1 : -1;
  }
  auto line = [](TExtPoint a, TLd heading, TLd t0, TLd t1, TLd s0, TLd side, std::size_t seg) {
    TPiece p;
    p.a = a;
    p.w = {std::cos(heading), std::sin(heading)};
    p.t0 = t0;
    p.t1 = t1;
    p.s0 = s0;
    p.side = side;
    p.segment = seg;
    return p;
  };
  std::vector<TPiece> pieces;
  pieces.push_back(
      line(ends.front().point, ends.front().heading, -kInf, 0, 0, sides.front(), kBeyondEnd));
  TLd s = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const TSegment& segment = face.segments[i];
    if (segment.kind == TSegmentKind::Line) {
      pieces.push_back(line(ends[i].point, ends[i].heading, 0, segment.length, s, sides[i], i));
    } else {
      TPiece p;
      p.arc = true;
      p.segment = i;
      p.s0 = s;
      p.c = CentreOf(segment, ends[i]);
      p.r = std::fabs(static_cast<TLd>(segment.radius));
      p.beta0 = Heading(ends[i].point - p.c);
      p.turn = segment.radius > 0 ? -1 : 1;
      p.sweep = segment.radians;
      pieces.push_back(p);
    }
    s += SegmentLength(segment);
  }
  pieces.push_back(
      line(ends.back().point, ends.back().heading, 0, kInf, s, sides.back(), kBeyondEnd));
  return pieces;
}

// The distance from q to one piece, its sign and gradient, and the foot.
TFoot FootOn(const TPiece& piece, TExtPoint q) {
  TFoot foot;
  foot.segment = piece.segment;
  TExtPoint at;
  TLd sign = 1;
  bool clamped = false;
  if (!piece.arc) {
    const TExtPoint v = q - piece.a;
    const TLd t = Dot(v, piece.w);
    const TLd tc = std::clamp(t, piece.t0, piece.t1);
    clamped = tc != t;
    at = piece.a + tc * piece.w;
    const TExtPoint left{-piece.w.y, piece.w.x};
    const TLd offset = Dot(q - at, left);
    foot.s = piece.s0 + tc;
    if (!clamped) {
      foot.d = piece.side * offset;
      foot.n = piece.side * left;
      return foot;
    }
    sign = piece.side * (offset < 0 ? -1 : 1);
  } else {
    const TExtPoint v = q - piece.c;
    const TLd rho = Norm(v);
    const TLd beta = Heading(v);
    // The progress along the arc, taken within half a turn of its middle.
    const TLd phi = piece.sweep / 2 +
                    std::remainder(piece.turn * (beta - piece.beta0) - piece.sweep / 2, 2 * kPi);
    if (phi >= 0 && phi <= piece.sweep) {
      foot.d = rho - piece.r;
      foot.n = rho > 0 ? (1 / rho) * v : TExtPoint{1, 0};
      foot.s = piece.s0 + piece.r * phi;
      return foot;
    }
    clamped = true;
    const TLd end = phi < 0 ? 0 : piece.sweep;
    const TLd angle = piece.beta0 + piece.turn * end;
    at = piece.c + piece.r * TExtPoint{std::cos(angle), std::sin(angle)};
    foot.s = piece.s0 + piece.r * end;
    sign = rho < piece.r ? -1 : 1;
  }
  // Off the piece's stretch: the distance to its nearer end.
  const TExtPoint off = q - at;
  const TLd distance = Norm(off);
  foot.d = sign * distance;
  foot.n = distance > 0 ? (sign / distance) * off : TExtPoint{0, 0};
  return foot;
}

TFoot Nearest(const std::vector<TPiece>& pieces, TExtPoint q) {
  TFoot best;
  for (const TPiece& piece : pieces) {
    // A piece no nearer than its line or circle is passed over unmeasured.
    const TLd bound =
        piece.arc ? std::fabs(Norm(q - piece.c) - piece.r) : std::fabs(Cross(piece.w, q - piece.a));
    if (bound >= std::fabs(best.d)) continue;
    const TFoot foot = FootOn(piece, q);
    if (std::fabs(foot.d) < std::fabs(best.d)) best = foot;
  }
  return best;
}

// The motion of the points onto the face: q = R(phi) (p - m) + m + t.
struct TMotion {
  TLd phi = 0, tx = 0, ty = 0;
};

struct TFrame {
  std::vector<TExtPoint> p;  // the points less their centroid m
  TExtPoint m;
  TLd extent = 1;  // their RMS distance from m
};

// The motion with its turn's cosine and sine, worked out once a pass.
struct TTurned {
  TLd c, s, tx, ty;
  explicit TTurned(const TMotion& x) : c(std::cos(x.phi)), s(std::sin(x.phi)), tx(x.tx), ty(x.ty) {}
  TExtPoint operator()(TExtPoint v, TExtPoint m) const {
    return {c * v.x - s * v.y + m.x + tx, s * v.x + c * v.y + m.y + ty};
  }
};

TExtPoint Move(TExtPoint v, const TMotion& x, TExtPoint m) {
  return TTurned(x)(v, m);
}

// Levenberg-Marquardt on the rigid motion; the iterations made.
int Refine(const std::vector<TPiece>& pieces, const TFrame& f, TMotion& x, int maxIterations,
           TLd& current) {
  auto linearise = [&](const lm::TVector<3>& at) {
    const TTurned move(TMotion{at[0], at[1], at[2]});
    const TLd c = move.c, s = move.s;
    lm::TNormalEquations<3> e;
    for (const TExtPoint& v : f.p) {
      const TFoot foot = Nearest(pieces, move(v, f.m));
      // d(q)/d(phi) = n . perp(R v).
      const TExtPoint turned{-(s * v.x + c * v.y), c * v.x - s * v.y};
      e.Add({Dot(foot.n, turned), foot.n.x, foot.n.y}, foot.d);
    }
    return e;
  };
  auto stepSize = [&](const lm::TVector<3>& step) {
    return std::max({std::fabs(step[0]) * f.extent, std::fabs(step[1]), std::fabs(step[2])});
  };
  auto scale = [&](const lm::TVector<3>& at) {
    return f.extent + std::fabs(at[1]) + std::fabs(at[2]);
  };
  lm::TVector<3> at{x.phi, x.tx, x.ty};
  const int iterations =
      lm::Minimise<3>(at, current, {maxIterations, 1e-14L, 1e-28L}, linearise, stepSize, scale);
  x = {at[0], at[1], at[2]};
  return iterations;
}

// The centroid and principal axis of points.
struct TAxis {
  TExtPoint m;
  TLd angle = 0;
};

TAxis AxisOf(const std::vector<TExtPoint>& points) {
  TAxis axis;
  for (const TExtPoint& p : points) axis.m = axis.m + p;
  axis.m = (1 / static_cast<TLd>(points.size())) * axis.m;
  TLd sxx = 0, sxy = 0, syy = 0;
  for (const TExtPoint& p : points) {
    const TExtPoint v = p - axis.m;
    sxx += v.x * v.x;
    sxy += v.x * v.y;
    syy += v.y * v.y;
  }
  axis.angle = std::atan2(2 * sxy, sxx - syy) / 2;
  return axis;
}

std::string Count(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " point" : " points");
}

}  // namespace

TFaceFit PlaceFace(std::span<const TFitPoint> points, const TProfile& face, bool inDesignFrame) {
  using K = EFitInput::TKind;
  if (points.size() < 3) {
    throw EFitInput(K::TooFew, Count(points.size()) + ": the face's placement needs at least 3");
  }
  if (points.size() > kMaxFitPoints) {
    throw EFitInput(K::TooMany,
                    Count(points.size()) + ": at most " + std::to_string(kMaxFitPoints));
  }
  if (points.size() * face.segments.size() > kMaxFacePairs) {
    throw EFitInput(K::TooMany, Count(points.size()) + " on a face of " +
                                    std::to_string(face.segments.size()) + " segments: at most " +
                                    std::to_string(kMaxFacePairs) + " points times segments");
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const char* bad = !std::isfinite(points[i].x)   ? "x"
                      : !std::isfinite(points[i].y) ? "y"
                                                    : nullptr;
    if (bad) {
      throw EFitInput(K::NotFinite,
                      "point " + std::to_string(i + 1) + ": " + bad + " is not a finite number");
    }
  }
  const std::vector<TPiece> pieces = Pieces(face);

  std::vector<TExtPoint> all;
  all.reserve(points.size());
  for (const TFitPoint& p : points) all.push_back({p.x, p.y});
  const TAxis measured = AxisOf(all);
  TFrame full;
  full.m = measured.m;
  TLd sum = 0;
  for (const TExtPoint& p : all) {
    full.p.push_back(p - full.m);
    sum += Dot(full.p.back(), full.p.back());
  }
  full.extent = std::max(std::sqrt(sum / static_cast<TLd>(all.size())), 1e-300L);
  // The guesses are compared on at most 200 of the points, evenly taken.
  TFrame sample;
  sample.m = full.m;
  sample.extent = full.extent;
  const std::size_t every = std::max<std::size_t>(1, all.size() / 200);
  for (std::size_t i = 0; i < all.size(); i += every) sample.p.push_back(full.p[i]);

  // The face sampled along its girth, for its centroid and principal axis.
  std::vector<TExtPoint> faceSamples;
  const TLd girth = Girth(face);
  {
    const TChordFrame frame = ChordFrame(face);
    const std::vector<TChainPoint> ends = WalkChain(face, frame.start);
    for (std::size_t i = 0; i < face.segments.size(); ++i) {
      const TLd length = SegmentLength(face.segments[i]);
      const int steps = std::max(1, static_cast<int>(std::ceil(64 * length / girth)));
      for (int k = 0; k < steps; ++k) {
        faceSamples.push_back(PointAlong(face.segments[i], ends[i], length * k / steps).point);
      }
    }
    faceSamples.push_back(ends.back().point);
  }
  const TAxis design = AxisOf(faceSamples);

  std::vector<TMotion> guesses;
  if (inDesignFrame) guesses.push_back({});
  auto onto = [&](TLd phi) {
    // Turn the points about their centroid by phi and move it onto the face's.
    return TMotion{phi, design.m.x - full.m.x, design.m.y - full.m.y};
  };
  guesses.push_back(onto(design.angle - measured.angle));
  guesses.push_back(onto(design.angle - measured.angle + kPi));
  for (int k = 0; k < 12; ++k) guesses.push_back(onto(k * kPi / 6));

  TMotion best;
  TLd bestCost = kInf;
  for (TMotion guess : guesses) {
    TLd cost = 0;
    Refine(pieces, sample, guess, 20, cost);
    if (cost < bestCost) bestCost = cost, best = guess;
  }
  TLd cost = 0;
  TFaceFit fit;
  fit.iterations = Refine(pieces, full, best, kMaxFitIterations, cost);
  fit.rms = static_cast<double>(std::sqrt(cost / static_cast<TLd>(all.size())));
  for (const TExtPoint& v : full.p) {
    const TFoot foot = Nearest(pieces, Move(v, best, full.m));
    fit.d.push_back(static_cast<double>(foot.d));
    fit.along.push_back(static_cast<double>(foot.s));
    fit.segment.push_back(foot.segment);
  }
  // The inverse motion places the face on the points: p = R(-phi) (q - m - t) + m.
  const TLd c = std::cos(-best.phi), s = std::sin(-best.phi);
  const TExtPoint shift{full.m.x + best.tx, full.m.y + best.ty};
  fit.placement.radians = static_cast<double>(std::remainder(-best.phi, 2 * kPi));
  fit.placement.dx = static_cast<double>(full.m.x - (c * shift.x - s * shift.y));
  fit.placement.dy = static_cast<double>(full.m.y - (s * shift.x + c * shift.y));
  return fit;
}
