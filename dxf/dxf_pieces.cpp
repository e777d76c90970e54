/*
 * Turns a parsed DXF document into drawing pieces in millimetres, and supplies the geometry of
 * those pieces' elements. TCollector walks the entities and recursively expands each INSERT's
 * block. It carries one affine map down the nesting, built from the units' scale, the entity's
 * plane and every insert's placement, and turns each shape into lines, circular arcs, elliptical
 * arcs or spline spans. Pieces that break a coordinate or count bound throw EDxfFile, while
 * entities left out are tallied by reason or kind in skipped. The element helpers give ends,
 * lengths by Gauss-Legendre quadrature, points at a parameter fraction, and an element's placement
 * as a profile: exact for lines and arcs, an arch for a half-ellipse, a tangent-arc fit otherwise.
 */
#include "dxf/dxf_pieces.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "calc/arc_math.h"
#include "common/text_util.h"
#include "profile/curve_fit.h"
#include "profile/ellipse_arch.h"
#include "profile/ext_point.h"

namespace {

using TExt = long double;

// The farthest a point of a curve may lie from the origin (mm).
constexpr TExt kMaxCoordinate = 1e12L;

// Keys of skipped for entities left out for a reason; entity kinds with no usable shape share the
// same map under their own names.
constexpr std::string_view kPaperSpace = "paper-space entities";
constexpr std::string_view kOffPlane = "entities off the drawing plane";
constexpr std::string_view kTooShort = "pieces shorter than 0.01 mm";
constexpr std::string_view kMesh = "POLYLINE meshes";
constexpr std::string_view kMissingBlock = "INSERTs of missing blocks";
constexpr std::string_view kExternal = "INSERTs of external references";
constexpr std::string_view kZeroScale = "INSERTs of scale 0";

// x' = a x + b y + e, y' = c x + d y + f.
struct TAffine {
  // The defaults are the identity, so TAffine{} places a point where it is.
  TExt a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  TExtPoint Apply(TExtPoint p) const { return {a * p.x + b * p.y + e, c * p.x + d * p.y + f}; }
  TExtPoint Linear(TExtPoint v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
};

// outer after inner.
TAffine Compose(const TAffine& outer, const TAffine& inner) {
  // Applying the result equals applying inner and then outer. For example, Translation(5, 0) after
  // a scale by 2 maps (1, 0) first to (2, 0) and then to (7, 0).
  return {outer.a * inner.a + outer.b * inner.c,
          outer.a * inner.b + outer.b * inner.d,
          outer.c * inner.a + outer.d * inner.c,
          outer.c * inner.b + outer.d * inner.d,
          outer.a * inner.e + outer.b * inner.f + outer.e,
          outer.c * inner.e + outer.d * inner.f + outer.f};
}

TAffine Translation(TExt x, TExt y) {
  return {1, 0, 0, 1, x, y};
}

// An entity's own coordinates on the drawing's plane: its extrusion along +z
// or -z (the arbitrary axis of -z turns x round); none for a tilted one.
std::optional<TAffine> PlaneOf(const TDxfPoint& n) {
  // Only a normal within 1e-9 of the z axis, relative to its length, counts as flat. A zero or NaN
  // normal fails the length test and gives none. Under -z, a point (3, 4) lands at (-3, 4).
  const TExt length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(length > 0) || !(std::fabs(n.z) >= (1 - 1e-9L) * length)) return std::nullopt;
  return n.z > 0 ? TAffine{} : TAffine{-1, 0, 0, 1, 0, 0};
}

TExtPoint Xy(const TDxfPoint& p) {
  return {p.x, p.y};
}

// centre + u cos t + v sin t from t0 to t1: a circular arc when u and v are
// perpendicular and as long, else an elliptical one.
TElement Conic(TExtPoint centre, TExtPoint u, TExtPoint v, TExt t0, TExt t1) {
  const TExt nu = Norm(u), nv = Norm(v);
  // Circular only when u and v are perpendicular and equally long to 1e-12 relative. A non-uniform
  // INSERT scale therefore makes an ellipse of a drawn arc.
  if (std::fabs(Dot(u, v)) <= 1e-12L * nu * nv && std::fabs(nu - nv) <= 1e-12L * nu) {
    const TExtPoint p0 = Cos(t0) * u + Sin(t0) * v;
    // A mirrored map leaves v clockwise of u (for u = (-r, 0) and v = (0, r) the cross product is
    // -r²), so the sweep changes sign and a counter-clockwise arc becomes clockwise.
    const TExt turn = Cross(u, v) > 0 ? 1 : -1;
    return TArcElement{centre, (nu + nv) / 2, Heading(p0), (t1 - t0) * turn};
  }
  return TEllipseElement{centre, u, v, t0, t1};
}

// A circular arc of the entity's own plane placed by m.
TElement ArcOf(const TAffine& m, TExtPoint centre, TExt radius, TExt start, TExt sweep) {
  // The radius is sent through m's linear part as two axes, so Conic decides from the placed axes
  // whether the result stays circular.
  return Conic(m.Apply(centre), m.Linear({radius, 0}), m.Linear({0, radius}), start, start + sweep);
}

// The nodes and weights of n-point Gauss-Legendre quadrature on [-1, 1].
struct TGauss {
  std::vector<TExt> nodes, weights;
};
const TGauss& Gauss() {
  // Built once on first use, then shared by every later length.
  static const TGauss rule = [] {
    constexpr int n = 12;
    TGauss g;
    for (int i = 1; i <= n; ++i) {
      // Newton's method on the 12th Legendre polynomial, started at the usual cosine estimate of
      // the i-th root.
      TExt x = Cos(kPi * (i - 0.25L) / (n + 0.5L));
      TExt dp = 1;
      for (int it = 0; it < 100; ++it) {
        TExt p0 = 1, p1 = x;
        for (int k = 2; k <= n; ++k) {
          // The three-term recurrence leaves P_n in p1 and P_(n-1) in p0.
          const TExt p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        dp = n * (x * p1 - p0) / (x * x - 1);
        const TExt dx = p1 / dp;
        x -= dx;
        if (std::fabs(dx) < 1e-19L) break;
      }
      g.nodes.push_back(x);
      // The weight uses the derivative from the last Newton step, taken at the root to rounding.
      g.weights.push_back(2 / ((1 - x * x) * dp * dp));
    }
    return g;
  }();
  return rule;
}

// The integral of speed(t) from a to b over parts equal pieces.
template <class F>
TExt Integrate(F speed, TExt a, TExt b, int parts) {
  const TGauss& g = Gauss();
  TExt sum = 0;
  for (int k = 0; k < parts; ++k) {
    // Equal subintervals, each mapped onto [-1, 1] by its midpoint and half-width.
    const TExt lo = a + (b - a) * k / parts, hi = a + (b - a) * (k + 1) / parts;
    const TExt mid = (lo + hi) / 2, half = (hi - lo) / 2;
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
      sum += g.weights[i] * half * speed(mid + half * g.nodes[i]);
    }
  }
  // The absolute value gives a positive length even when b lies below a.
  return std::fabs(sum);
}

// A knot span's length: one rule of the nodes where the derivative stays
// within a quarter of the least speed across the span (the rule is then
// exact to rounding), four parts where the span turns or slows more.
TExt SpanLength(const TNurbs& curve, TExt a, TExt b) {
  const TGauss& g = Gauss();
  const TExt mid = (a + b) / 2, half = (b - a) / 2;
  TExt sum = 0, least = INFINITY, spread = 0;
  TExtPoint first{};
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const TExtPoint d = NurbsAt(curve, mid + half * g.nodes[i]).derivative;
    const TExt speed = Norm(d);
    sum += g.weights[i] * half * speed;
    least = std::min(least, speed);
    if (i == 0) first = d;
    // Spread is how far any node's derivative vector lies from the first node's, so it catches a
    // change of direction as well as of speed.
    spread = std::max(spread, Norm(d - first));
  }
  if (spread <= least / 4) return std::fabs(sum);
  return Integrate([&](TExt t) { return Norm(NurbsAt(curve, t).derivative); }, a, b, 4);
}

TExtPoint EllipseAt(const TEllipseElement& e, TExt t) {
  return e.centre + Cos(t) * e.u + Sin(t) * e.v;
}
TExtPoint EllipseDerivative(const TEllipseElement& e, TExt t) {
  return Cos(t) * e.v - Sin(t) * e.u;
}

// The spline's distinct knots strictly inside (a, b). The knots do not
// decrease (the reader checks), so a spline cut into many pieces costs a
// search per piece, not a pass over every knot.
std::vector<TExt> InnerKnots(const TNurbs& curve, TExt a, TExt b) {
  std::vector<TExt> knots;
  // upper_bound finds the first knot above a, and the loop stops at the first knot not below b.
  // Because the knots are sorted, repeats sit next to each other and collapse. For knots 0 0 0 1 1
  // 2 3 3 3 between 0 and 3 the result is {1, 2}.
  for (auto k = std::upper_bound(curve.knots.begin(), curve.knots.end(), a);
       k != curve.knots.end() && *k < b; ++k) {
    if (knots.empty() || knots.back() != *k) knots.push_back(*k);
  }
  return knots;
}

// A half-ellipse cut along one of its axes, as the elliptical arch's fewest
// symmetric arcs; nothing for any other part of an ellipse, or when no such
// chain keeps within the tolerance.
std::optional<TPlacedElement> HalfEllipse(const TEllipseElement& e, TExt tolerance) {
  const TExt nu = Norm(e.u), nv = Norm(e.v);
  const TExt quarter = std::remainder(e.t0, kPi / 2);
  // Requires perpendicular axes, a sweep of π within 1e-12, a start at a multiple of π/2, and a
  // tolerance the arch fit accepts. Otherwise the caller falls back to the general fit.
  if (!(std::fabs(Dot(e.u, e.v)) <= 1e-12L * nu * nv) ||
      !(std::fabs(std::fabs(e.t1 - e.t0) - kPi) <= 1e-12L) || !(std::fabs(quarter) <= 1e-12L) ||
      !(tolerance >= kLeastFitTolerance)) {
    return std::nullopt;
  }
  const TExtPoint springing = Cos(e.t0) * e.u + Sin(e.t0) * e.v;
  // At a start on an axis, the derivative is the other semi-axis vector. It is reversed when the
  // parameter runs backwards, so that it points along the travel.
  TExtPoint along = EllipseDerivative(e, e.t0);
  if (e.t1 < e.t0) along = -1 * along;
  TEllipseArch arch;
  try {
    // For u = (100, 0), v = (0, 40) and t from 0 to π, this passes 200 (twice the springing's
    // distance from the centre) and 40. A fit failure drops through to the general tangent-arc
    // fit.
    arch = FitEllipseArch(2 * Norm(springing), Norm(along), tolerance);
  } catch (const EEllipseFit&) {
    return std::nullopt;
  }
  TPlacedElement placed;
  placed.start = {e.centre + springing, Heading(along)};
  placed.profile = arch.profile;
  // The arch turns clockwise from its left springing.
  if (Cross(springing, along) > 0) {
    for (TSegment& s : placed.profile.segments) s.radius = -s.radius;
  }
  placed.fitted = true;
  placed.arcs = placed.profile.segments.size();
  placed.deviation = arch.maxDeviation;
  return placed;
}

bool Within(TExtPoint p) {
  // Each coordinate is bounded separately, so the corners of the square reach √2·10^12 mm.
  return std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate;
}

EDxfFile Beyond(const TDxfEntity& e) {
  return EDxfFile(TDxfFault::Bounds, "has " + DxfKindWithArticle(e.kind) + " at line " +
                                         std::to_string(e.line) + " beyond 10^12 mm of the origin");
}

class TCollector {
 public:
  explicit TCollector(const TDxfDocument& document) : document_(document) {}

  // The starting map scales drawing units to mm, so every point downstream is in mm. Top-level
  // entities have no parent layer. The result is moved out, so each collector yields one result.
  TDxfPieces Collect() {
    result_.units = DrawingUnits(document_.insUnits);
    const TExt s = result_.units.mmPerUnit;
    std::vector<std::string> path;
    // Paper-space entities were only counted by the parser; they are tallied here and never
    // placed.
    if (document_.paperSpace > 0) Skip(kPaperSpace, document_.paperSpace);
    Visit(document_.entities, document_.others, TAffine{s, 0, 0, s, 0, 0}, "", path);
    return std::move(result_);
  }

 private:
  void Skip(std::string_view why, std::size_t count = 1) {
    result_.skipped[std::string(why)] += count;
  }

  void Count(std::size_t n) {
    // Every entity visited counts, again inside each copy of an INSERT array, and so do
    // unsupported kinds. Nested arrays cannot multiply past kMaxPlacedEntities unchecked.
    placed_ += n;
    if (placed_ > kMaxPlacedEntities) {
      throw EDxfFile(TDxfFault::Bounds, "expands to more than " +
                                            std::to_string(kMaxPlacedEntities) +
                                            " entities through its block references (the bound "
                                            "of a drawing read)");
    }
  }

  // A piece of the entity, unless it is shorter than the joints' tolerance.
  void Add(const TDxfEntity& e, const std::string& layer, std::vector<TElement> elements,
           bool wholeCircle = false) {
    TExt length = 0;
    for (const TElement& element : elements) {
      length += ElementLength(element);
      // Both ends of every element must lie within the bound, or the whole entity throws rather
      // than being skipped.
      for (TExtPoint p : {ElementStart(element), ElementEnd(element)}) {
        if (!Within(p)) throw Beyond(e);
      }
      // An arc's every point: its centre and radius within the bound too.
      if (const auto* arc = std::get_if<TArcElement>(&element)) {
        if (!(Within(arc->centre) && arc->radius <= kMaxCoordinate)) throw Beyond(e);
      }
    }
    // An infinite or NaN length throws here, before the shortness test could quietly skip it.
    if (!std::isfinite(length)) {
      throw EDxfFile(TDxfFault::Bounds, "has " + DxfKindWithArticle(e.kind) + " at line " +
                                            std::to_string(e.line) + " of no finite length");
    }
    // Empty element lists, such as a polyline whose spans all collapsed, are counted as too short
    // like any piece below kJoinTolerance.
    if (elements.empty() || !(length >= kJoinTolerance)) {
      Skip(kTooShort);
      return;
    }
    result_.pieces.push_back({e.kind, layer, e.line, std::move(elements), wholeCircle, length});
  }

  bool Flat(TExt z0, TExt z1) const {
    // The z difference is in drawing units, so it is converted to mm before the comparison with
    // the joint tolerance.
    return std::fabs(z1 - z0) * result_.units.mmPerUnit <= kJoinTolerance;
  }

  void Visit(const std::vector<TDxfEntity>& entities,
             const std::map<std::string, std::size_t>& others, const TAffine& m,
             const std::string& parentLayer, std::vector<std::string>& path) {
    // Unsupported kinds the parser already tallied count toward the entity bound once per block
    // copy.
    for (const auto& [kind, count] : others) {
      Count(count);
      Skip(kind, count);
    }
    for (const TDxfEntity& e : entities) {
      Count(1);
      // An entity on layer 0 inside a block takes the layer of the INSERT placing it. At the top
      // level the parent layer is empty, so it stays on "0".
      const std::string& layer = e.layer == "0" && !parentLayer.empty() ? parentLayer : e.layer;
      // Dispatches to the Shape overload for the shape's type.
      std::visit([&](const auto& shape) { Shape(e, shape, m, layer, path); }, e.shape);
    }
  }

  void Shape(const TDxfEntity& e, std::monostate, const TAffine&, const std::string&,
             std::vector<std::string>&) {
    // An entity with no shape is tallied under its own kind.
    Skip(e.kind);
  }

  void Shape(const TDxfEntity& e, const TDxfLine& line, const TAffine& m, const std::string& layer,
             std::vector<std::string>&) {
    // A LINE is judged by its ends' z alone and placed without any plane from its normal.
    if (!Flat(line.from.z, line.to.z)) return Skip(kOffPlane);
    Add(e, layer, {TLineElement{m.Apply(Xy(line.from)), m.Apply(Xy(line.to))}});
  }

  void Shape(const TDxfEntity& e, const TDxfArc& arc, const TAffine& m, const std::string& layer,
             std::vector<std::string>&) {
    const std::optional<TAffine> plane = PlaneOf(e.normal);
    if (!plane) return Skip(kOffPlane);
    // Reduced into (0, 360] degrees. Start 350 and end 10 give -340, then 20. Equal start and end
    // give 0, taken as a whole turn of 360.
    TExt sweep = std::fmod(arc.endDegrees - arc.startDegrees, 360.0L);
    if (sweep <= 0) sweep += 360;
    // The plane acts first, in the entity's own coordinates, then the inherited map.
    Add(e, layer,
        {ArcOf(Compose(m, *plane), Xy(arc.centre), arc.radius, arc.startDegrees * kPi / 180,
               sweep * kPi / 180)});
  }

  void Shape(const TDxfEntity& e, const TDxfCircle& circle, const TAffine& m,
             const std::string& layer, std::vector<std::string>&) {
    const std::optional<TAffine> plane = PlaneOf(e.normal);
    if (!plane) return Skip(kOffPlane);
    // A full 2π turn, flagged as a whole circle for the chain builder.
    Add(e, layer, {ArcOf(Compose(m, *plane), Xy(circle.centre), circle.radius, 0, 2 * kPi)}, true);
  }

  void Shape(const TDxfEntity& e, const TDxfPolyline& poly, const TAffine& m,
             const std::string& layer, std::vector<std::string>&) {
    if (poly.mesh) return Skip(kMesh);
    TAffine place = m;
    // 3D polylines have vertices already in drawing coordinates: they must be flat in z, use m
    // alone, and ignore bulges. 2D ones go through their normal's plane.
    if (poly.threeD) {
      for (const TDxfVertex& v : poly.vertices) {
        if (!Flat(poly.vertices.front().z, v.z)) return Skip(kOffPlane);
      }
    } else {
      const std::optional<TAffine> plane = PlaneOf(e.normal);
      if (!plane) return Skip(kOffPlane);
      place = Compose(m, *plane);
    }
    std::vector<TElement> elements;
    const std::size_t n = poly.vertices.size();
    // A closed polyline adds the span from the last vertex back to the first. No vertices give no
    // spans, and a single closed vertex gives one span of zero length that is then dropped.
    const std::size_t spans = poly.closed ? n : (n == 0 ? 0 : n - 1);
    for (std::size_t i = 0; i < spans; ++i) {
      const TDxfVertex& a = poly.vertices[i];
      const TDxfVertex& b = poly.vertices[(i + 1) % n];
      const TExtPoint p0{a.x, a.y}, p1{b.x, b.y};
      const TExtPoint chord = p1 - p0;
      const TExt length = Norm(chord);
      // Repeated vertices give spans of under 1e-9 mm, which are dropped.
      if (!(length * result_.units.mmPerUnit > 1e-9L)) continue;
      const TExt bulge = poly.threeD ? 0 : a.bulge;
      if (std::fabs(bulge) < 1e-12L) {
        elements.push_back(TLineElement{place.Apply(p0), place.Apply(p1)});
        continue;
      }
      // The arc of included angle 4 atan(bulge): its centre on the chord's
      // left for a positive bulge, at cot(angle / 2) = (1 - q^2) / 2q
      // half-chords from its middle, its radius (1 + q^2) / 2|q| of them (q the bulge) (from
      // the bulge itself: by the angle, a bulge near a whole turn loses its ends).
      const TExt q = bulge;
      // Worked cases: a bulge of 1 gives angle π, centre offset 0 and radius one half-chord (a
      // semicircle on the chord). A bulge of 0.5 gives about 106.26°, an offset of 0.75 and a
      // radius of 1.25 half-chords, and 1 + 0.75² = 1.25².
      const TExt angle = 4 * std::atan(q);
      const TExtPoint left{-chord.y / length, chord.x / length};
      const TExt halfChord = length / 2;
      const TExtPoint centre =
          0.5L * (p0 + p1) + (halfChord * ((1 - q) * (1 + q) / (2 * q))) * left;
      const TExt radius = halfChord * ((1 + q * q) / (2 * std::fabs(q)));
      // A small bulge above the line threshold can still give a huge radius or centre. That throws
      // as out of bounds instead of making an arc.
      if (!(std::isfinite(radius) && radius <= kMaxCoordinate &&
            std::fabs(centre.x) <= kMaxCoordinate && std::fabs(centre.y) <= kMaxCoordinate)) {
        throw Beyond(e);
      }
      const TExtPoint r0 = p0 - centre;
      // The start angle is the direction from centre to first vertex, in the polyline's own
      // coordinates. The signed angle sets the turn, and ArcOf places both.
      elements.push_back(ArcOf(place, centre, radius, Heading(r0), angle));
    }
    Add(e, layer, std::move(elements));
  }

  void Shape(const TDxfEntity& e, const TDxfSpline& spline, const TAffine& m,
             const std::string& layer, std::vector<std::string>&) {
    // Fit points are used only when there are no control points, and the chosen set must be flat
    // in z.
    const std::vector<TDxfPoint>& points = spline.control.empty() ? spline.fit : spline.control;
    for (const TDxfPoint& p : points) {
      if (!Flat(points.front().z, p.z)) return Skip(kOffPlane);
    }
    TNurbs curve;
    if (spline.control.empty()) {
      std::vector<TExtPoint> fit;
      for (const TDxfPoint& p : spline.fit) fit.push_back(Xy(p));
      auto tangent = [](const std::optional<TDxfPoint>& t) {
        return t ? std::optional<TExtPoint>(Xy(*t)) : std::nullopt;
      };
      TExt polygon = 0;
      for (std::size_t k = 1; k < fit.size(); ++k) polygon += Norm(fit[k] - fit[k - 1]);
      // The fit polygon's length in mm decides shortness before any interpolation is done.
      if (!(polygon * result_.units.mmPerUnit >= kJoinTolerance)) return Skip(kTooShort);
      curve = InterpolateFitPoints(fit, tangent(spline.startTangent), tangent(spline.endTangent));
    } else {
      curve.degree = spline.degree;
      curve.knots.assign(spline.knots.begin(), spline.knots.end());
      curve.weights.assign(spline.weights.begin(), spline.weights.end());
      for (const TDxfPoint& p : spline.control) curve.control.push_back(Xy(p));
    }
    // Splines skip PlaneOf. Moving the control points by an affine map moves the whole curve with
    // them, and the weights are unchanged.
    for (TExtPoint& p : curve.control) p = m.Apply(p);
    std::vector<TElement> elements;
    // A degree-1 spline is its control polygon: one line per non-repeated step. Add skips it if
    // nothing is left.
    if (curve.degree == 1) {
      for (std::size_t i = 1; i < curve.control.size(); ++i) {
        if (Norm(curve.control[i] - curve.control[i - 1]) > 1e-9L) {
          elements.push_back(TLineElement{curve.control[i - 1], curve.control[i]});
        }
      }
      return Add(e, layer, std::move(elements));
    }
    // A knot repeated degree times may be a kink: the spline's parts meet there.
    const auto shared = std::make_shared<const TNurbs>(std::move(curve));
    const TExt first = shared->First(), last = shared->Last();
    TExt from = first;
    const std::vector<TExt>& knots = shared->knots;
    for (std::size_t i = 0; i < knots.size();) {
      std::size_t j = i;
      while (j < knots.size() && knots[j] == knots[i]) ++j;
      if (knots[i] > first && knots[i] < last && static_cast<int>(j - i) >= shared->degree) {
        elements.push_back(TSplineElement{shared, from, knots[i]});
        from = knots[i];
      }
      i = j;
    }
    elements.push_back(TSplineElement{shared, from, last});
    Add(e, layer, std::move(elements));
  }

  void Shape(const TDxfEntity& e, const TDxfEllipse& ellipse, const TAffine& m,
             const std::string& layer, std::vector<std::string>&) {
    const std::optional<TAffine> plane = PlaneOf(e.normal);
    if (!plane) return Skip(kOffPlane);
    // The centre and major axis are used without the plane's mirror. A -z normal instead turns the
    // minor axis clockwise from the major, so the parameter runs clockwise on the drawing.
    const TExt nz = e.normal.z > 0 ? 1 : -1;
    const TExtPoint u = Xy(ellipse.major);
    const TExtPoint v = ellipse.ratio * TExtPoint{-nz * u.y, nz * u.x};
    // The parameters reduced by whole turns at once (exact in fmod): a file's
    // start of 1e12 must neither loop nor lose the end point to rounding.
    // The sweep runs counter-clockwise from the start, a whole turn when the
    // two are the same angle.
    const TExt t0 = std::fmod(TExt(ellipse.start), 2 * kPi);
    TExt sweep = TExt(ellipse.end) - TExt(ellipse.start);
    // A sweep already in (0, 2π] is kept as is, so 0 to 2π stays a whole turn. Start 1 and end 1
    // become 2π. Start 5 and end 1 become -4 + 2π ≈ 2.283.
    if (!(sweep > 0 && sweep <= 2 * kPi + 1e-12L)) {
      sweep = std::fmod(sweep, 2 * kPi);
      if (sweep <= 0) sweep += 2 * kPi;
    }
    // Infinite parameters and a zero or NaN axis or ratio are tallied as too short rather than
    // thrown.
    if (!std::isfinite(t0) || !std::isfinite(sweep)) return Skip(kTooShort);
    const TExt t1 = t0 + sweep;
    if (!(Norm(u) > 0) || !(ellipse.ratio > 0)) return Skip(kTooShort);
    Add(e, layer, {Conic(m.Apply(Xy(ellipse.centre)), m.Linear(u), m.Linear(v), t0, t1)});
  }

  void Shape(const TDxfEntity& e, const TDxfInsert& insert, const TAffine& m,
             const std::string& layer, std::vector<std::string>& path) {
    // Block names match case-insensitively through their ASCII upper-cased key.
    const std::string key = AsciiUpper(insert.block);
    const auto found = document_.blockIndex.find(key);
    if (found == document_.blockIndex.end()) return Skip(kMissingBlock);
    const TDxfBlock& block = document_.blocks[found->second];
    if (block.external) return Skip(kExternal);
    // The path holds the keys of the blocks being expanded. If A inserts B and B inserts A, the
    // message names "A > B > A".
    if (std::find(path.begin(), path.end(), key) != path.end()) {
      std::string chain;
      bool on = false;
      for (const std::string& name : path) {
        on = on || name == key;
        if (on) chain += name + " > ";
      }
      throw EDxfFile(TDxfFault::SelfInsert, "has a block that inserts itself: " + chain + key +
                                                " (the INSERT at line " + std::to_string(e.line) +
                                                ")");
    }
    if (static_cast<int>(path.size()) >= kMaxBlockDepth) {
      throw EDxfFile(TDxfFault::Bounds,
                     "has blocks nested more than " + std::to_string(kMaxBlockDepth) +
                         " deep (the INSERT at line " + std::to_string(e.line) + ")");
    }
    const std::optional<TAffine> plane = PlaneOf(e.normal);
    if (!plane) return Skip(kOffPlane);
    // Only a zero scale is skipped; negative scales are kept and mirror the copy.
    if (insert.xScale == 0 || insert.yScale == 0) return Skip(kZeroScale);
    // Counts below 1 mean a single copy.
    const int columns = std::max(1, insert.columns), rows = std::max(1, insert.rows);
    const TExt angle = insert.degrees * kPi / 180, c = Cos(angle), s = Sin(angle);
    const TAffine rotate{c, -s, s, c, 0, 0};
    path.push_back(key);
    for (int r = 0; r < rows; ++r) {
      for (int k = 0; k < columns; ++k) {
        Count(1);
        // The block's base point to the insertion point, each copy of an
        // array along the INSERT's own turned axes.
        TAffine place = Translation(-block.base.x, -block.base.y);
        place = Compose(TAffine{insert.xScale, 0, 0, insert.yScale, 0, 0}, place);
        place = Compose(Translation(k * insert.columnSpacing, r * insert.rowSpacing), place);
        place = Compose(rotate, place);
        place = Compose(Translation(insert.at.x, insert.at.y), place);
        place = Compose(*plane, place);
        // The INSERT's resolved layer becomes the parent layer for the block's layer-0 entities.
        Visit(block.entities, block.others, Compose(m, place), layer, path);
      }
    }
    // Popped after every copy, so sibling INSERTs may place the same block again without being
    // taken for a cycle.
    path.pop_back();
  }

  const TDxfDocument& document_;
  TDxfPieces result_;
  std::size_t placed_ = 0;
};

}  // namespace

TDxfUnits DrawingUnits(const std::optional<int>& insUnits) {
  struct TUnit {
    int code;
    const char* name;
    TExt mm;
  };
  static constexpr TUnit kUnits[] = {
      {1, "in", 25.4L},   {2, "ft", 304.8L},
      {4, "mm", 1},       {5, "cm", 10},
      {6, "m", 1000},     {9, "mil", 0.0254L},
      {10, "yd", 914.4L}, {13, "µm", 0.001L},
      {14, "dm", 100},    {21, "US survey ft", 1200000.0L / 3937},
  };
  // A missing or zero $INSUNITS is read as mm and marked as not stated, keeping the code given.
  if (!insUnits || *insUnits == 0) return {"mm", 1, false, insUnits.value_or(0)};
  for (const TUnit& unit : kUnits) {
    if (unit.code == *insUnits) return {unit.name, unit.mm, true, unit.code};
  }
  // Any code not in the table, such as 3, throws instead of guessing a scale.
  throw EDxfFile(TDxfFault::Units,
                 "states its units as $INSUNITS " + std::to_string(*insUnits) +
                     ", which is no length a pane is drawn in: set the drawing's units to "
                     "millimetres (or inches, feet, centimetres, metres) and save it again");
}

TExtPoint ElementStart(const TElement& element) {
  return std::visit(
      [](const auto& e) -> TExtPoint {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, TLineElement>) {
          return e.from;
        } else if constexpr (std::is_same_v<T, TArcElement>) {
          // The point at the start angle on the circle.
          return e.centre + e.radius * TExtPoint{Cos(e.start), Sin(e.start)};
        } else if constexpr (std::is_same_v<T, TEllipseElement>) {
          return EllipseAt(e, e.t0);
        } else {
          return NurbsAt(*e.curve, e.t0).point;
        }
      },
      element);
}

TExtPoint ElementEnd(const TElement& element) {
  return std::visit(
      [](const auto& e) -> TExtPoint {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, TLineElement>) {
          return e.to;
        } else if constexpr (std::is_same_v<T, TArcElement>) {
          const TExt end = e.start + e.sweep;
          return e.centre + e.radius * TExtPoint{Cos(end), Sin(end)};
        } else if constexpr (std::is_same_v<T, TEllipseElement>) {
          return EllipseAt(e, e.t1);
        } else {
          return NurbsAt(*e.curve, e.t1).point;
        }
      },
      element);
}

TExt ElementLength(const TElement& element) {
  return std::visit(
      [](const auto& e) -> TExt {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, TLineElement>) {
          return Norm(e.to - e.from);
        } else if constexpr (std::is_same_v<T, TArcElement>) {
          // The sweep's sign is direction only, so the length uses its absolute value.
          return e.radius * std::fabs(e.sweep);
        } else if constexpr (std::is_same_v<T, TEllipseElement>) {
          // One part per π/16 of parameter, so a whole ellipse integrates over 32 parts of 12
          // nodes each.
          const int parts =
              std::max(1, static_cast<int>(std::ceil(std::fabs(e.t1 - e.t0) / (kPi / 16))));
          return Integrate([&](TExt t) { return Norm(EllipseDerivative(e, t)); }, e.t0, e.t1,
                           parts);
        } else {
          // Cut at every inner knot, where the derivative may jump, so each span is smooth for
          // SpanLength.
          std::vector<TExt> cuts{e.t0};
          for (TExt k : InnerKnots(*e.curve, e.t0, e.t1)) cuts.push_back(k);
          cuts.push_back(e.t1);
          TExt sum = 0;
          for (std::size_t i = 1; i < cuts.size(); ++i)
            sum += SpanLength(*e.curve, cuts[i - 1], cuts[i]);
          return sum;
        }
      },
      element);
}

// The fraction is of the parameter. For lines and arcs that is also a fraction of length; for
// ellipses and splines in general it is not.
TExtPoint ElementPointAt(const TElement& element, TExt fraction) {
  return std::visit(
      [fraction](const auto& e) -> TExtPoint {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, TLineElement>) {
          return e.from + fraction * (e.to - e.from);
        } else if constexpr (std::is_same_v<T, TArcElement>) {
          const TExt at = e.start + fraction * e.sweep;
          return e.centre + e.radius * TExtPoint{Cos(at), Sin(at)};
        } else if constexpr (std::is_same_v<T, TEllipseElement>) {
          return EllipseAt(e, e.t0 + fraction * (e.t1 - e.t0));
        } else {
          return NurbsAt(*e.curve, e.t0 + fraction * (e.t1 - e.t0)).point;
        }
      },
      element);
}

TPlacedElement PlaceElement(const TElement& element, TExt tolerance, std::size_t maxSegments,
                            const std::atomic<bool>* cancel) {
  TPlacedElement placed;
  if (const auto* line = std::get_if<TLineElement>(&element)) {
    const TExtPoint d = line->to - line->from;
    placed.start = {line->from, Heading(d)};
    placed.profile.segments.push_back({TSegmentKind::Line, Norm(d), 0, 0});
    return placed;
  }
  if (const auto* arc = std::get_if<TArcElement>(&element)) {
    // The start heading is the tangent, 90° ahead of the radius angle for a counter-clockwise
    // sweep and behind it for a clockwise one. Arc start 0 with sweep +π/2 heads at π/2 with
    // radius -r.
    placed.start = {ElementStart(element), arc->start + (arc->sweep > 0 ? kPi / 2 : -kPi / 2)};
    placed.profile.segments.push_back(
        {TSegmentKind::Arc, 0, arc->sweep > 0 ? -arc->radius : arc->radius, std::fabs(arc->sweep)});
    return placed;
  }
  TPlaneCurve curve;
  if (const auto* e = std::get_if<TEllipseElement>(&element)) {
    // An exact half-ellipse on an axis becomes the elliptical arch; any other ellipse, or a failed
    // arch, is fitted.
    if (std::optional<TPlacedElement> arch = HalfEllipse(*e, tolerance)) return *arch;
    const TEllipseElement el = *e;
    // The lambdas hold their own copy of the ellipse, with s mapping t0 to t1. The derivative is
    // scaled by t1 - t0 for that change of variable.
    curve.point = [el](TExt s) { return EllipseAt(el, el.t0 + (el.t1 - el.t0) * s); };
    curve.derivative = [el](TExt s) {
      return (el.t1 - el.t0) * EllipseDerivative(el, el.t0 + (el.t1 - el.t0) * s);
    };
  } else {
    const TSplineElement& sp = std::get<TSplineElement>(element);
    const std::shared_ptr<const TNurbs> nurbs = sp.curve;
    // The spline is fitted over its own parameter, with its inner knots given as breaks, and the
    // closures keep the NURBS alive through the shared pointer.
    curve.point = [nurbs](TExt t) { return NurbsAt(*nurbs, t).point; };
    curve.derivative = [nurbs](TExt t) { return NurbsAt(*nurbs, t).derivative; };
    curve.t0 = sp.t0;
    curve.t1 = sp.t1;
    curve.breaks = InnerKnots(*nurbs, sp.t0, sp.t1);
  }
  std::function<void()> poll;
  if (cancel) {
    // With a cancel flag, each poll from the fit throws EDxfCancelled once the flag is set.
    // Without one, poll stays empty.
    poll = [cancel] {
      if (cancel->load(std::memory_order_relaxed)) throw EDxfCancelled();
    };
  }
  const TArcFit fit = FitTangentArcs(curve, tolerance, maxSegments, poll);
  placed.start = fit.start;
  placed.profile = fit.profile;
  placed.fitted = true;
  placed.arcs = fit.arcs;
  placed.deviation = fit.maxDeviation;
  return placed;
}

TDxfPieces CollectPieces(const TDxfDocument& document) {
  // A fresh collector for each document, since Collect moves its result out.
  return TCollector(document).Collect();
}
