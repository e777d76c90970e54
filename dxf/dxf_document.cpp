/*
 * Turns the stream of DXF group code and value pairs into a TDxfDocument of curve entities and
 * block definitions. TDxfParser hands each group to TDxfDocumentBuilder::Add, which follows the
 * section it is in and, inside BLOCKS and ENTITIES, opens an entity at each code 0. Add routes the
 * entity's later groups to its kind's group member, and the next code 0 finishes it through the
 * kind's end member. A POLYLINE is held back until its VERTEX records and SEQEND, or the next
 * entity, section end or EOF, complete it. Curves go to the open block or the model-space list;
 * other kinds and paper-space entities are only counted.
 */
#include "dxf/dxf_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "common/text_util.h"
#include "dxf/dxf_text.h"

namespace {

std::string Upper(std::string_view text) {
  return AsciiUpper(text);
}

// " at line 8: '1,5' (group code 10 of the LINE)": the value's line.
std::string Where(const TDxfGroupView& group, std::string_view kind) {
  return " at line " + std::to_string(group.line + 1) + ": " + DxfQuoted(group.value) +
         " (group code " + std::to_string(group.code) + " of the " + DxfShown(kind) + ")";
}

double Real(const TDxfGroupView& group, std::string_view kind) {
  // from_chars accepts a leading '-' but not '+', so the '+' is dropped first; the whole trimmed
  // text must parse, so "1,5" or "2x" fail, and "inf" or "nan", which from_chars reads, are
  // refused by the isfinite test.
  std::string_view text = Trim(group.value, " \t");
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size() ||
      !std::isfinite(value)) {
    throw EDxfFile(TDxfFault::Malformed, "has a value that is no number" + Where(group, kind));
  }
  return value;
}

long long Integer(const TDxfGroupView& group, std::string_view kind) {
  std::string_view text = Trim(group.value, " \t");
  if (text.starts_with('+')) text.remove_prefix(1);
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // " +7 " reads as 7; "7.0" stops the integer parse at the dot and is tried as a real below.
  if (!text.empty() && ec == std::errc{} && ptr == text.data() + text.size()) return value;
  // Some writers give integers as reals ("0.0"): one of a whole value is read
  // as that integer.
  double real = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), real);
  if (!text.empty() && error == std::errc{} && end == text.data() + text.size() &&
      std::isfinite(real) && real == std::trunc(real) && std::fabs(real) <= 0x1p53) {
    return static_cast<long long>(real);
  }
  throw EDxfFile(TDxfFault::Malformed, "has a value that is no integer" + Where(group, kind));
}

// Sets the coordinate of a point that codes 10 + k, 20 + k, 30 + k give.
void SetCoordinate(TDxfPoint& p, int code, double value) {
  // Callers bring the code to the 10, 20 or 30 form first, for instance a line end's code 21
  // passed as 20, so only its tens choose the axis.
  if (code < 20) {
    p.x = value;
  } else if (code < 30) {
    p.y = value;
  } else {
    p.z = value;
  }
}

// For base 11 these are the codes 11, 21 and 31.
bool IsCoordinate(int code, int base) {
  return code == base || code == base + 10 || code == base + 20;
}

// Points whose x code starts them, y and z codes filling the last one.
class TPointList {
 public:
  TPointList(std::vector<TDxfPoint>& points, int base) : points_(points), base_(base) {}
  bool Take(const TDxfGroupView& g, std::string_view kind) {
    if (!IsCoordinate(g.code, base_)) return false;
    // An x code opens a new point and a y or z code fills the latest one, so a y before any x
    // throws.
    if (g.code == base_) {
      points_.push_back({});
    } else if (points_.empty()) {
      throw EDxfFile(TDxfFault::Malformed, "has a coordinate before its point" + Where(g, kind));
    }
    // g.code - base_ + 10 maps the code onto 10, 20 or 30: fit point code 21 with base 11 gives
    // 20.
    SetCoordinate(points_.back(), g.code - base_ + 10, Real(g, kind));
    return true;
  }

 private:
  std::vector<TDxfPoint>& points_;
  int base_;
};

std::string Malformed(const TDxfEntity& e, const std::string& why) {
  return "has " + DxfKindWithArticle(e.kind) + " at line " + std::to_string(e.line) + " " + why;
}

// Refuses a spline before it is placed. One with no control points is given by fit points and
// needs two; otherwise degree p needs p + 1 control points and exactly control + p + 1 knots, so 4
// control points of degree 3 need 8 knots.
void CheckSpline(const TDxfEntity& e, const TDxfSpline& s) {
  auto fail = [&](const std::string& why) {
    throw EDxfFile(TDxfFault::Malformed, Malformed(e, why));
  };
  if (s.degree < 1 || s.degree > kMaxSplineDegree) {
    fail("of degree " + std::to_string(s.degree) + " (a spline has degree 1 to " +
         std::to_string(kMaxSplineDegree) + ")");
  }
  if (s.control.empty()) {
    if (s.fit.size() < 2) fail("with neither control points nor two fit points");
    return;
  }
  const std::size_t p = static_cast<std::size_t>(s.degree);
  if (s.control.size() < p + 1) {
    fail("with " + std::to_string(s.control.size()) + " control points for degree " +
         std::to_string(p) + " (it needs " + std::to_string(p + 1) + ")");
  }
  if (s.knots.size() != s.control.size() + p + 1) {
    fail("with " + std::to_string(s.knots.size()) + " knots for " +
         std::to_string(s.control.size()) + " control points of degree " + std::to_string(p) +
         " (it needs " + std::to_string(s.control.size() + p + 1) + ")");
  }
  for (std::size_t i = 1; i < s.knots.size(); ++i) {
    if (s.knots[i] < s.knots[i - 1]) fail("whose knots decrease");
  }
  // The curve runs from knot p to knot n, n being the control points' count; the count check above
  // makes both indices valid, and equal knots there leave no curve.
  if (!(s.knots[p] < s.knots[s.control.size()])) fail("whose knots span no curve");
  if (!s.weights.empty() && s.weights.size() != s.control.size()) {
    fail("with " + std::to_string(s.weights.size()) + " weights for " +
         std::to_string(s.control.size()) + " control points");
  }
  for (double w : s.weights) {
    if (!(w > 0)) fail("with a weight that is not above 0");
  }
}

}  // namespace

// readsSpace is false only for BLOCK and ENDBLK, whose group 67 Add does not take as the
// paper-space flag.
struct TDxfDocumentBuilder::TKindReader {
  std::string_view kind;
  void (TDxfDocumentBuilder::*group)(const TDxfGroupView&);
  void (TDxfDocumentBuilder::*end)();
  bool readsSpace = true;  // its group 67 says whether it is in paper space
};

// Each kind read, keyed by the kind; any other is counted by its kind. A
// VERTEX or SEQEND of no POLYLINE (an INSERT's attributes end with a SEQEND
// too) is the stray one: nothing of it is kept.
const TDxfDocumentBuilder::TKindReader* TDxfDocumentBuilder::ReaderOf(std::string_view kind,
                                                                      bool stray) {
  using B = TDxfDocumentBuilder;
  // A short table searched in order; CIRCLE shares ARC's group reader and becomes a circle only
  // when it ends.
  static const TKindReader kReaders[] = {
      {"LINE", &B::LineGroup, &B::PlaceRead},
      {"ARC", &B::ArcGroup, &B::PlaceRead},
      {"CIRCLE", &B::ArcGroup, &B::EndCircle},
      {"LWPOLYLINE", &B::LwPolylineGroup, &B::PlaceRead},
      {"POLYLINE", &B::PolylineGroup, &B::EndPolyline},
      {"VERTEX", &B::VertexGroup, &B::EndVertex},
      {"SEQEND", &B::NoGroup, &B::EndSeqEnd},
      {"SPLINE", &B::SplineGroup, &B::EndSpline},
      {"ELLIPSE", &B::EllipseGroup, &B::PlaceRead},
      {"INSERT", &B::InsertGroup, &B::PlaceRead},
      {"BLOCK", &B::BlockGroup, &B::EndNothing, false},
      {"ENDBLK", &B::NoGroup, &B::EndBlockDefinition, false},
  };
  // An unlisted kind keeps just its layer and extrusion; Start gives it no shape, so Place counts
  // it by kind instead of keeping it.
  static const TKindReader kOther{"", &B::CommonGroup, &B::PlaceRead};
  // The stray reader reads no group and its end does nothing, so the record leaves nothing behind.
  static const TKindReader kStray{"", &B::NoGroup, &B::EndNothing};
  if (stray) return &kStray;
  for (const TKindReader& r : kReaders) {
    if (r.kind == kind) return &r;
  }
  return &kOther;
}

void TDxfDocumentBuilder::Add(const TDxfGroupView& group) {
  // The shared flag is read only every kCancelGroups groups, keeping the cost per group low; the
  // count advances only when a flag was given.
  if (cancel_ && ++groups_ % kCancelGroups == 0 && cancel_->load(std::memory_order_relaxed)) {
    throw EDxfCancelled();
  }
  if (state_ == TState::Done) return;
  if (state_ == TState::SectionName) {
    // The group right after a SECTION's code 0 must be its name; a section other than HEADER,
    // BLOCKS or ENTITIES becomes Other, whose groups are all passed over.
    if (group.code != 2) {
      throw EDxfFile(TDxfFault::Malformed,
                     "has a SECTION without its name at line " + std::to_string(group.line));
    }
    const std::string name = Upper(Trim(group.value, " \t"));
    state_ = name == "HEADER"     ? TState::Header
             : name == "BLOCKS"   ? TState::Blocks
             : name == "ENTITIES" ? TState::Entities
                                  : TState::Other;
    return;
  }
  if (group.code == 999) return;  // a comment
  if (group.code == 0) {
    Start(group);
    return;
  }
  // A non-zero group between sections: OutsideSection always throws.
  if (state_ == TState::Start) OutsideSection(group);
  if (state_ == TState::Header) {
    // A header variable is a code 9 naming it, then its value groups; headerVariable_ keeps the
    // name for those groups.
    if (group.code == 9) {
      headerVariable_ = Upper(Trim(group.value, " \t"));
    } else if (group.code == 70 && headerVariable_ == "$INSUNITS") {
      document_.insUnits = static_cast<int>(Integer(group, "header variable $INSUNITS"));
    } else if ((group.code == 1 && headerVariable_ == "$ACADVER") ||
               (group.code == 3 && headerVariable_ == "$DWGCODEPAGE")) {
      // The header comes first: the names after it are in its code page.
      (group.code == 1 ? acadVer_ : dwgCodePage_) = group.value;
      // Recomputed from whichever of the two has been seen so far, so their order in the header
      // does not matter; every later DxfName decodes in this code page.
      document_.codePage = DxfCodePage(acadVer_, dwgCodePage_);
    }
    return;
  }
  // No entity is open: groups in HEADER-free parts of a skipped section, or between a section's
  // name and its first entity.
  if (!reader_) return;
  // Tested before the increment counts, so an entity may carry kMaxEntityGroups groups and the one
  // after throws.
  if (entityGroups_++ >= kMaxEntityGroups) {
    throw EDxfFile(TDxfFault::Bounds, "has " + DxfKindWithArticle(DxfShown(entity_.kind)) +
                                          " of more than " + std::to_string(kMaxEntityGroups) +
                                          " groups at line " + std::to_string(entity_.line) +
                                          " (the bound of a drawing read)");
  }
  // A 67 of 1 marks the entity as in paper space; the kind's group member still receives the group
  // afterwards.
  if (group.code == 67 && reader_->readsSpace) paperSpace_ = Integer(group, entity_.kind) == 1;
  (this->*reader_->group)(group);
}

void TDxfDocumentBuilder::OutsideSection(const TDxfGroupView& group) const {
  // A group outside any section before any SECTION means the file is no DXF at all; after one it
  // is a DXF with a stray group.
  if (!sawSection_) {
    throw EDxfFile(TDxfFault::NotDxf, "is not a DXF drawing: it does not begin with a SECTION");
  }
  throw EDxfFile(TDxfFault::Malformed, "has the group code " + std::to_string(group.code) +
                                           " outside any section at line " +
                                           std::to_string(group.line));
}

void TDxfDocumentBuilder::Start(const TDxfGroupView& group) {
  // Every code 0 first finishes the entity before it through its kind's end member.
  End();
  const std::string kind = Upper(Trim(group.value, " \t"));
  if (kind == "EOF") {
    // A POLYLINE still held, its SEQEND missing, is placed before reading stops.
    FlushPolyline();
    state_ = TState::Done;
    return;
  }
  if (kind == "SECTION") {
    state_ = TState::SectionName;
    sawSection_ = true;
    return;
  }
  if (state_ == TState::Start) OutsideSection(group);
  if (kind == "ENDSEC") {
    FlushPolyline();
    state_ = TState::Start;
    return;
  }
  // In HEADER and skipped sections a code 0 opens nothing, and reader_, cleared by End, keeps
  // their groups out.
  if (state_ != TState::Blocks && state_ != TState::Entities) return;
  // Every code 0 in BLOCKS or ENTITIES counts, BLOCK, ENDBLK, VERTEX and SEQEND included;
  // kMaxDxfEntities pass and the next throws.
  if (++entities_ > kMaxDxfEntities) {
    throw EDxfFile(TDxfFault::Bounds, "has more than " + std::to_string(kMaxDxfEntities) +
                                          " entities (the bound of a drawing read)");
  }
  entity_ = TDxfEntity{};
  entity_.kind = Upper(DxfName(group.value, document_.codePage));
  entity_.line = group.line;
  entityGroups_ = 0;
  paperSpace_ = false;
  // For an unlisted kind reader_->kind is empty, so no branch below matches and no shape is set.
  reader_ = ReaderOf(entity_.kind);
  // Each kind's shape, filled by its groups.
  const std::string_view k = reader_->kind;
  if (k == "LINE") {
    entity_.shape = TDxfLine{};
  } else if (k == "ARC" || k == "CIRCLE") {
    entity_.shape = TDxfArc{};
  } else if (k == "LWPOLYLINE" || k == "POLYLINE") {
    entity_.shape = TDxfPolyline{};
  } else if (k == "SPLINE") {
    entity_.shape = TDxfSpline{};
  } else if (k == "ELLIPSE") {
    TDxfEllipse el;
    // An ELLIPSE giving no code 42 ends at 2π.
    el.end = 2 * 3.14159265358979323846;
    entity_.shape = el;
  } else if (k == "INSERT") {
    entity_.shape = TDxfInsert{};
  } else if (k == "BLOCK") {
    // BLOCK fills block_ instead of a shape, and its end member places no entity.
    block_ = TDxfBlock{};
  } else if (k == "VERTEX" || k == "SEQEND") {
    // With no POLYLINE held, a VERTEX or SEQEND switches to the stray reader; either way the
    // vertex and its flags start afresh.
    if (!polyline_) reader_ = ReaderOf(k, true);
    vertex_ = {};
    vertexFlags_ = 0;
  }
}

void TDxfDocumentBuilder::End() {
  if (!reader_) return;
  // reader_ is cleared before the end member runs, so each entity is finished only once.
  const TKindReader* reader = reader_;
  reader_ = nullptr;
  (this->*reader->end)();
}

void TDxfDocumentBuilder::CountPoints(std::size_t n) {
  // One running total over polyline vertices, spline control and fit points and knots; it throws
  // as soon as it passes kMaxDxfPoints.
  points_ += n;
  if (points_ > kMaxDxfPoints) {
    throw EDxfFile(TDxfFault::Bounds, "has more than " + std::to_string(kMaxDxfPoints) +
                                          " polyline vertices and spline points (the bound of "
                                          "a drawing read)");
  }
}

// The groups every entity shares: layer, extrusion.
bool TDxfDocumentBuilder::Common(const TDxfGroupView& g) {
  switch (g.code) {
    case 8:
      entity_.layer = DxfName(g.value, document_.codePage);
      return true;
    case 210:
    case 220:
    case 230:
      // Codes 210, 220 and 230 give the extrusion; taking 200 off yields 10, 20 or 30. Returning
      // true keeps the kind's own member from reading the group.
      SetCoordinate(entity_.normal, g.code - 200, Real(g, entity_.kind));
      return true;
    default:
      return false;
  }
}

void TDxfDocumentBuilder::CommonGroup(const TDxfGroupView& g) {
  Common(g);
}

void TDxfDocumentBuilder::LineGroup(const TDxfGroupView& g) {
  if (Common(g)) return;
  // Start gave a LINE this shape, so std::get finds it.
  auto& line = std::get<TDxfLine>(entity_.shape);
  if (IsCoordinate(g.code, 10)) SetCoordinate(line.from, g.code, Real(g, entity_.kind));
  // The end point's codes 11, 21 and 31 are moved down by one.
  if (IsCoordinate(g.code, 11)) SetCoordinate(line.to, g.code - 1, Real(g, entity_.kind));
}

void TDxfDocumentBuilder::ArcGroup(const TDxfGroupView& g) {
  if (Common(g)) return;
  auto& arc = std::get<TDxfArc>(entity_.shape);
  if (IsCoordinate(g.code, 10)) SetCoordinate(arc.centre, g.code, Real(g, entity_.kind));
  if (g.code == 40) arc.radius = Real(g, entity_.kind);
  if (g.code == 50) arc.startDegrees = Real(g, entity_.kind);
  if (g.code == 51) arc.endDegrees = Real(g, entity_.kind);
}

void TDxfDocumentBuilder::EndCircle() {
  // ARC's group member filled a TDxfArc; the circle keeps its centre and radius only.
  const TDxfArc arc = std::get<TDxfArc>(entity_.shape);
  entity_.shape = TDxfCircle{arc.centre, arc.radius};
  PlaceRead();
}

void TDxfDocumentBuilder::LwPolylineGroup(const TDxfGroupView& g) {
  if (Common(g)) return;
  auto& poly = std::get<TDxfPolyline>(entity_.shape);
  const std::string_view kind = entity_.kind;
  if (g.code == 70) poly.closed = (Integer(g, kind) & 1) != 0;
  if (g.code == 38) poly.elevation = Real(g, kind);
  // Each code 10 opens a vertex with y and bulge 0; a 20 or 42 then sets them on the latest one,
  // so one before any 10 throws.
  if (g.code == 10) {
    CountPoints(1);
    poly.vertices.push_back({Real(g, kind), 0, 0, 0});
  }
  if (g.code == 20 || g.code == 42) {
    if (poly.vertices.empty()) {
      throw EDxfFile(TDxfFault::Malformed, "has a vertex value before its vertex" + Where(g, kind));
    }
    (g.code == 20 ? poly.vertices.back().y : poly.vertices.back().bulge) = Real(g, kind);
  }
}

void TDxfDocumentBuilder::PolylineGroup(const TDxfGroupView& g) {
  if (Common(g)) return;
  auto& poly = std::get<TDxfPolyline>(entity_.shape);
  if (g.code == 30) poly.elevation = Real(g, entity_.kind);
  if (g.code == 70) {
    const long long flags = Integer(g, entity_.kind);
    poly.closed = (flags & 1) != 0;
    // Bit 8 marks a 3D polyline, bits 16 and 64 a polygon or polyface mesh.
    poly.threeD = (flags & 8) != 0;
    poly.mesh = (flags & (16 | 64)) != 0;
  }
}

void TDxfDocumentBuilder::EndPolyline() {
  // The POLYLINE header ends at its first VERTEX. It is held with its own paper-space flag, as
  // each new entity resets paperSpace_; any earlier held polyline is placed first.
  FlushPolyline();
  polyline_ = std::move(entity_);
  polylinePaperSpace_ = paperSpace_;
}

void TDxfDocumentBuilder::VertexGroup(const TDxfGroupView& g) {
  if (g.code == 10) vertex_.x = Real(g, entity_.kind);
  if (g.code == 20) vertex_.y = Real(g, entity_.kind);
  if (g.code == 30) vertex_.z = Real(g, entity_.kind);
  if (g.code == 42) vertex_.bulge = Real(g, entity_.kind);
  if (g.code == 70) vertexFlags_ = static_cast<int>(Integer(g, entity_.kind));
}

void TDxfDocumentBuilder::EndVertex() {
  // A spline frame's control point and a polyface's face record are no
  // vertices of the curve.
  if ((vertexFlags_ & 16) != 0 || (vertexFlags_ & 128) != 0) return;
  // Only vertices kept are counted.
  CountPoints(1);
  // polyline_ is set here: a VERTEX reaches this end only when Start found a POLYLINE held.
  std::get<TDxfPolyline>(polyline_->shape).vertices.push_back(vertex_);
}

void TDxfDocumentBuilder::EndSeqEnd() {
  // SEQEND places the polyline it completes; the SEQEND itself is never placed.
  FlushPolyline();
}

void TDxfDocumentBuilder::SplineGroup(const TDxfGroupView& g) {
  if (Common(g)) return;
  auto& s = std::get<TDxfSpline>(entity_.shape);
  const std::string_view kind = entity_.kind;
  // A TPointList keeps no state but the vector it refers to, so one made for each group loses
  // nothing; only the x code counts a point.
  if (TPointList(s.control, 10).Take(g, kind)) {
    if (g.code == 10) CountPoints(1);
    return;
  }
  if (TPointList(s.fit, 11).Take(g, kind)) {
    if (g.code == 11) CountPoints(1);
    return;
  }
  if (g.code == 70) s.closed = (Integer(g, kind) & 1) != 0;
  // Clamped so any value fits an int; CheckSpline then refuses a degree outside 1 to
  // kMaxSplineDegree.
  if (g.code == 71) s.degree = static_cast<int>(std::clamp<long long>(Integer(g, kind), -1, 99));
  if (g.code == 40) {
    CountPoints(1);
    s.knots.push_back(Real(g, kind));
  }
  if (g.code == 41) s.weights.push_back(Real(g, kind));
  if (IsCoordinate(g.code, 12)) {
    // A tangent exists only once one of its codes appears; 12, 22 and 32 become 10, 20 and 30.
    if (!s.startTangent) s.startTangent.emplace();
    SetCoordinate(*s.startTangent, g.code - 2, Real(g, kind));
  }
  if (IsCoordinate(g.code, 13)) {
    if (!s.endTangent) s.endTangent.emplace();
    SetCoordinate(*s.endTangent, g.code - 3, Real(g, kind));
  }
}

void TDxfDocumentBuilder::EndSpline() {
  // Checked once all its groups are in, so a bad spline throws at the code 0 after it.
  CheckSpline(entity_, std::get<TDxfSpline>(entity_.shape));
  PlaceRead();
}

void TDxfDocumentBuilder::EllipseGroup(const TDxfGroupView& g) {
  if (Common(g)) return;
  auto& el = std::get<TDxfEllipse>(entity_.shape);
  if (IsCoordinate(g.code, 10)) SetCoordinate(el.centre, g.code, Real(g, entity_.kind));
  if (IsCoordinate(g.code, 11)) SetCoordinate(el.major, g.code - 1, Real(g, entity_.kind));
  if (g.code == 40) el.ratio = Real(g, entity_.kind);
  if (g.code == 41) el.start = Real(g, entity_.kind);
  if (g.code == 42) el.end = Real(g, entity_.kind);
}

void TDxfDocumentBuilder::InsertGroup(const TDxfGroupView& g) {
  if (Common(g)) return;
  auto& in = std::get<TDxfInsert>(entity_.shape);
  const std::string_view kind = entity_.kind;
  if (g.code == 2) in.block = DxfName(g.value, document_.codePage);
  if (IsCoordinate(g.code, 10)) SetCoordinate(in.at, g.code, Real(g, kind));
  if (g.code == 41) in.xScale = Real(g, kind);
  if (g.code == 42) in.yScale = Real(g, kind);
  if (g.code == 43) in.zScale = Real(g, kind);
  if (g.code == 50) in.degrees = Real(g, kind);
  // Counts are clamped to 0 to 2^20 so any value fits an int.
  if (g.code == 70)
    in.columns = static_cast<int>(std::clamp<long long>(Integer(g, kind), 0, 1 << 20));
  if (g.code == 71) in.rows = static_cast<int>(std::clamp<long long>(Integer(g, kind), 0, 1 << 20));
  if (g.code == 44) in.columnSpacing = Real(g, kind);
  if (g.code == 45) in.rowSpacing = Real(g, kind);
}

void TDxfDocumentBuilder::BlockGroup(const TDxfGroupView& g) {
  if (g.code == 2) block_->name = DxfName(g.value, document_.codePage);
  // Flag 4 marks an externally referenced block.
  if (g.code == 70) block_->external = (Integer(g, "BLOCK") & 4) != 0;
  if (IsCoordinate(g.code, 10)) SetCoordinate(block_->base, g.code, Real(g, "BLOCK"));
}

void TDxfDocumentBuilder::EndBlockDefinition() {
  // A polyline last in the block is placed while block_ is still open, so it lands in the block.
  FlushPolyline();
  if (block_) {
    const std::string key = Upper(block_->name);
    // Keyed by the upper-cased name, so names differing in case are one; a later block of that
    // name takes the index while the earlier stays in blocks. An ENDBLK with no BLOCK open adds
    // nothing.
    document_.blockIndex[key] = document_.blocks.size();
    document_.blocks.push_back(std::move(*block_));
    block_.reset();
  }
}

// The entity read, after the POLYLINE before it, if any.
void TDxfDocumentBuilder::PlaceRead() {
  // A held POLYLINE goes first, keeping the file's order.
  FlushPolyline();
  Place(std::move(entity_), paperSpace_);
}

void TDxfDocumentBuilder::FlushPolyline() {
  if (!polyline_) return;
  TDxfEntity polyline = std::move(*polyline_);
  polyline_.reset();
  Place(std::move(polyline), polylinePaperSpace_);
}

void TDxfDocumentBuilder::Place(TDxfEntity entity, bool paperSpace) {
  const bool curve = !std::holds_alternative<std::monostate>(entity.shape);
  if (state_ == TState::Blocks) {
    // In BLOCKS an entity outside a BLOCK and ENDBLK pair is dropped, and paper space is not
    // looked at.
    if (!block_) return;
    if (curve) {
      block_->entities.push_back(std::move(entity));
    } else {
      ++block_->others[entity.kind];
    }
    return;
  }
  // Paper-space entities are only counted, curves or not.
  if (paperSpace) {
    ++document_.paperSpace;
  } else if (curve) {
    document_.entities.push_back(std::move(entity));
  } else {
    ++document_.others[entity.kind];
  }
}

TDxfDocument TDxfDocumentBuilder::Finish(std::size_t lines) {
  // Done is reached only at an EOF record; a file that stops without one is cut short.
  if (state_ != TState::Done) {
    throw EDxfFile(TDxfFault::CutShort, "ends at line " + std::to_string(lines) +
                                            " before its EOF: the file is cut short");
  }
  return std::move(document_);
}

TDxfParser::TDxfParser(const std::atomic<bool>* cancel)
    : builder_(cancel), reader_([this](const TDxfGroupView& g) { builder_.Add(g); }) {}

TDxfDocument TDxfParser::Finish() {
  // The reader is finished before the builder's check, and its line count says where the file
  // stopped.
  reader_.Finish();
  return builder_.Finish(reader_.Lines());
}
