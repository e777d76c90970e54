#pragma once

// A drawing's curves in model space as pieces in millimetres on the drawing's
// plane: every LINE, ARC, CIRCLE, polyline, SPLINE and ELLIPSE, in the
// ENTITIES section or in a block an INSERT places (with its scale, rotation,
// mirroring and array), each a sequence of elements: lines, circular arcs,
// elliptical arcs and splines. Everything else is counted by kind.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dxf/dxf_document.h"
#include "dxf/dxf_spline.h"
#include "profile/chain.h"

// Blocks inside blocks, and the entities the block references expand to (each
// INSERT's entities counted every time it is placed).
inline constexpr int kMaxBlockDepth = 16;
inline constexpr std::size_t kMaxPlacedEntities = 500'000;
// Pieces shorter than this, and ends this close, are one point: the tolerance
// of the drawing's joints (mm).
inline constexpr long double kJoinTolerance = 0.01L;

// The drawing's unit: $INSUNITS, millimetres when the header states none.
struct TDxfUnits {
  std::string name;  // "mm", "in", ...
  long double mmPerUnit = 1;
  bool stated = false;  // false: no $INSUNITS, or 0 (unitless), read as mm
  int code = 0;
};

// The unit of the header's $INSUNITS. Throws EDxfFile Units for a code that
// is no length a pane is drawn in (miles, kilometres, light years ...).
TDxfUnits DrawingUnits(const std::optional<int>& insUnits);

struct TLineElement {
  TExtPoint from, to;
};
// A circular arc: its start angle and its sweep (anticlockwise > 0) in radians.
struct TArcElement {
  TExtPoint centre;
  long double radius = 0;
  long double start = 0;
  long double sweep = 0;
};
// An elliptical arc: centre + u cos t + v sin t for t from t0 to t1 (either way).
struct TEllipseElement {
  TExtPoint centre, u, v;
  long double t0 = 0;
  long double t1 = 0;
};
// A spline from t0 to t1 of its knots' parameter, no kink inside; the parts
// of one SPLINE share its curve.
struct TSplineElement {
  std::shared_ptr<const TNurbs> curve;
  long double t0 = 0;
  long double t1 = 0;
};
using TElement = std::variant<TLineElement, TArcElement, TEllipseElement, TSplineElement>;

TExtPoint ElementStart(const TElement& element);
TExtPoint ElementEnd(const TElement& element);
// Exact for lines and arcs; by Gauss-Legendre quadrature for the others (to
// a part in 10^12 and better).
long double ElementLength(const TElement& element);
// The point at a fraction (0 to 1) of the element: of its length for lines
// and arcs, of its parameter for the others.
TExtPoint ElementPointAt(const TElement& element, long double fraction);

// An element walked from its start: exact for lines and arcs; the others
// fitted by tangent arcs within tolerance.
struct TPlacedElement {
  TChainPoint start;
  TProfile profile;
  bool fitted = false;
  std::size_t arcs = 0;  // the fitted arcs
  long double deviation = 0;
};
// Throws ECurveFit when a fit needs more than maxSegments segments.
TPlacedElement PlaceElement(const TElement& element, long double tolerance,
                            std::size_t maxSegments);

struct TPiece {
  std::string kind;  // its entity's: LINE, ARC, CIRCLE, LWPOLYLINE, POLYLINE, SPLINE, ELLIPSE
  std::string layer;
  std::size_t line = 0;  // its entity's line in the file
  std::vector<TElement> elements;
  bool wholeCircle = false;
};

struct TDxfPieces {
  TDxfUnits units;
  std::vector<TPiece> pieces;
  // What was left out, by kind ("TEXT", "DIMENSION") or by reason ("in paper
  // space"), with its count.
  std::map<std::string, std::size_t> skipped;
};

// The pieces of a drawing's model space. Throws EDxfFile: Units as
// DrawingUnits; SelfInsert for a block that inserts itself, directly or
// through others ("has a block that inserts itself: A > B > A (the INSERT at
// line 40)"); Bounds for blocks nested deeper than kMaxBlockDepth, more than
// kMaxPlacedEntities placed, or a curve beyond 10^12 mm of the origin or of no
// finite length.
TDxfPieces CollectPieces(const TDxfDocument& document);
