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
std::string Where(const TDxfGroup& group, std::string_view kind) {
  return " at line " + std::to_string(group.line + 1) + ": " + DxfQuoted(group.value) +
         " (group code " + std::to_string(group.code) + " of the " + DxfShown(kind) + ")";
}

double Real(const TDxfGroup& group, std::string_view kind) {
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

long long Integer(const TDxfGroup& group, std::string_view kind) {
  std::string_view text = Trim(group.value, " \t");
  if (text.starts_with('+')) text.remove_prefix(1);
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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
  if (code < 20) {
    p.x = value;
  } else if (code < 30) {
    p.y = value;
  } else {
    p.z = value;
  }
}

bool IsCoordinate(int code, int base) {
  return code == base || code == base + 10 || code == base + 20;
}

// The groups every entity shares: layer, extrusion.
bool Common(const TDxfGroup& g, TDxfEntity& e, TDxfCodePage page) {
  switch (g.code) {
    case 8:
      e.layer = DxfName(g.value, page);
      return true;
    case 210:
    case 220:
    case 230:
      SetCoordinate(e.normal, g.code - 200, Real(g, e.kind));
      return true;
    default:
      return false;
  }
}

// Points whose x code starts them, y and z codes filling the last one.
class TPointList {
 public:
  TPointList(std::vector<TDxfPoint>& points, int base) : points_(points), base_(base) {}
  bool Take(const TDxfGroup& g, std::string_view kind) {
    if (!IsCoordinate(g.code, base_)) return false;
    if (g.code == base_) {
      points_.push_back({});
    } else if (points_.empty()) {
      throw EDxfFile(TDxfFault::Malformed, "has a coordinate before its point" + Where(g, kind));
    }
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

void TDxfDocumentBuilder::Add(const TDxfGroup& group) {
  if (state_ == TState::Done) return;
  if (state_ == TState::SectionName) {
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
  if (state_ == TState::Start) OutsideSection(group);
  if (state_ == TState::Header) {
    if (group.code == 9) {
      headerVariable_ = Upper(Trim(group.value, " \t"));
    } else if (group.code == 70 && headerVariable_ == "$INSUNITS") {
      document_.insUnits = static_cast<int>(Integer(group, "header variable $INSUNITS"));
    } else if ((group.code == 1 && headerVariable_ == "$ACADVER") ||
               (group.code == 3 && headerVariable_ == "$DWGCODEPAGE")) {
      // The header comes first: the names after it are in its code page.
      (group.code == 1 ? acadVer_ : dwgCodePage_) = group.value;
      document_.codePage = DxfCodePage(acadVer_, dwgCodePage_);
    }
    return;
  }
  if (!record_) return;
  if (record_->groups.size() >= kMaxEntityGroups) {
    throw EDxfFile(TDxfFault::Bounds, "has " + DxfKindWithArticle(DxfShown(record_->kind)) +
                                          " of more than " + std::to_string(kMaxEntityGroups) +
                                          " groups at line " + std::to_string(record_->line) +
                                          " (the bound of a drawing read)");
  }
  record_->groups.push_back(group);
}

void TDxfDocumentBuilder::OutsideSection(const TDxfGroup& group) const {
  if (!sawSection_) {
    throw EDxfFile(TDxfFault::NotDxf, "is not a DXF drawing: it does not begin with a SECTION");
  }
  throw EDxfFile(TDxfFault::Malformed, "has the group code " + std::to_string(group.code) +
                                           " outside any section at line " +
                                           std::to_string(group.line));
}

void TDxfDocumentBuilder::Start(const TDxfGroup& group) {
  End();
  const std::string kind = Upper(Trim(group.value, " \t"));
  if (kind == "EOF") {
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
  if (state_ == TState::Blocks || state_ == TState::Entities) {
    if (++entities_ > kMaxDxfEntities) {
      throw EDxfFile(TDxfFault::Bounds, "has more than " + std::to_string(kMaxDxfEntities) +
                                            " entities (the bound of a drawing read)");
    }
    record_ = TRecord{Upper(DxfName(group.value, document_.codePage)), group.line, {}};
  }
}

void TDxfDocumentBuilder::End() {
  if (!record_) return;
  TRecord record = std::move(*record_);
  record_.reset();
  if (record.kind == "BLOCK") {
    TDxfBlock block;
    for (const TDxfGroup& g : record.groups) {
      if (g.code == 2) block.name = DxfName(g.value, document_.codePage);
      if (g.code == 70) block.external = (Integer(g, "BLOCK") & 4) != 0;
      if (IsCoordinate(g.code, 10)) SetCoordinate(block.base, g.code, Real(g, "BLOCK"));
    }
    block_ = std::move(block);
    return;
  }
  if (record.kind == "ENDBLK") {
    FlushPolyline();
    if (block_) {
      const std::string key = Upper(block_->name);
      document_.blockIndex[key] = document_.blocks.size();
      document_.blocks.push_back(std::move(*block_));
      block_.reset();
    }
    return;
  }
  Entity(std::move(record));
}

void TDxfDocumentBuilder::Entity(TRecord record) {
  const TDxfCodePage page = document_.codePage;
  TDxfEntity e;
  e.kind = record.kind;
  e.line = record.line;
  auto countPoints = [&](std::size_t n) {
    points_ += n;
    if (points_ > kMaxDxfPoints) {
      throw EDxfFile(TDxfFault::Bounds, "has more than " + std::to_string(kMaxDxfPoints) +
                                            " polyline vertices and spline points (the bound of "
                                            "a drawing read)");
    }
  };
  const std::vector<TDxfGroup>& groups = record.groups;
  bool paperSpace = false;
  for (const TDxfGroup& g : groups) {
    if (g.code == 67) paperSpace = Integer(g, e.kind) == 1;
  }
  if (e.kind == "VERTEX" || e.kind == "SEQEND") {
    if (!polyline_) return;  // an INSERT's attributes end with a SEQEND too
    auto& poly = std::get<TDxfPolyline>(polyline_->shape);
    if (e.kind == "SEQEND") {
      FlushPolyline();
      return;
    }
    TDxfVertex v;
    int flags = 0;
    for (const TDxfGroup& g : groups) {
      if (g.code == 10) v.x = Real(g, e.kind);
      if (g.code == 20) v.y = Real(g, e.kind);
      if (g.code == 30) v.z = Real(g, e.kind);
      if (g.code == 42) v.bulge = Real(g, e.kind);
      if (g.code == 70) flags = static_cast<int>(Integer(g, e.kind));
    }
    // A spline frame's control point and a polyface's face record are no
    // vertices of the curve.
    if ((flags & 16) != 0 || (flags & 128) != 0) return;
    countPoints(1);
    poly.vertices.push_back(v);
    return;
  }
  FlushPolyline();

  if (e.kind == "LINE") {
    TDxfLine line;
    for (const TDxfGroup& g : groups) {
      if (Common(g, e, page)) continue;
      if (IsCoordinate(g.code, 10)) SetCoordinate(line.from, g.code, Real(g, e.kind));
      if (IsCoordinate(g.code, 11)) SetCoordinate(line.to, g.code - 1, Real(g, e.kind));
    }
    e.shape = line;
  } else if (e.kind == "ARC" || e.kind == "CIRCLE") {
    TDxfArc arc;
    for (const TDxfGroup& g : groups) {
      if (Common(g, e, page)) continue;
      if (IsCoordinate(g.code, 10)) SetCoordinate(arc.centre, g.code, Real(g, e.kind));
      if (g.code == 40) arc.radius = Real(g, e.kind);
      if (g.code == 50) arc.startDegrees = Real(g, e.kind);
      if (g.code == 51) arc.endDegrees = Real(g, e.kind);
    }
    if (e.kind == "ARC") {
      e.shape = arc;
    } else {
      e.shape = TDxfCircle{arc.centre, arc.radius};
    }
  } else if (e.kind == "LWPOLYLINE") {
    TDxfPolyline poly;
    for (const TDxfGroup& g : groups) {
      if (Common(g, e, page)) continue;
      if (g.code == 70) poly.closed = (Integer(g, e.kind) & 1) != 0;
      if (g.code == 38) poly.elevation = Real(g, e.kind);
      if (g.code == 10) {
        countPoints(1);
        poly.vertices.push_back({Real(g, e.kind), 0, 0, 0});
      }
      if (g.code == 20 || g.code == 42) {
        if (poly.vertices.empty()) {
          throw EDxfFile(TDxfFault::Malformed,
                         "has a vertex value before its vertex" + Where(g, e.kind));
        }
        (g.code == 20 ? poly.vertices.back().y : poly.vertices.back().bulge) = Real(g, e.kind);
      }
    }
    e.shape = std::move(poly);
  } else if (e.kind == "POLYLINE") {
    TDxfPolyline poly;
    for (const TDxfGroup& g : groups) {
      if (Common(g, e, page)) continue;
      if (g.code == 30) poly.elevation = Real(g, e.kind);
      if (g.code == 70) {
        const long long flags = Integer(g, e.kind);
        poly.closed = (flags & 1) != 0;
        poly.threeD = (flags & 8) != 0;
        poly.mesh = (flags & (16 | 64)) != 0;
      }
    }
    e.shape = std::move(poly);
    polyline_ = std::move(e);
    polylinePaperSpace_ = paperSpace;
    return;
  } else if (e.kind == "SPLINE") {
    TDxfSpline s;
    TPointList control(s.control, 10), fit(s.fit, 11);
    TDxfPoint start, end;
    bool hasStart = false, hasEnd = false;
    for (const TDxfGroup& g : groups) {
      if (Common(g, e, page)) continue;
      if (control.Take(g, e.kind)) {
        if (g.code == 10) countPoints(1);
        continue;
      }
      if (fit.Take(g, e.kind)) {
        if (g.code == 11) countPoints(1);
        continue;
      }
      if (g.code == 70) s.closed = (Integer(g, e.kind) & 1) != 0;
      if (g.code == 71)
        s.degree = static_cast<int>(std::clamp<long long>(Integer(g, e.kind), -1, 99));
      if (g.code == 40) {
        countPoints(1);
        s.knots.push_back(Real(g, e.kind));
      }
      if (g.code == 41) s.weights.push_back(Real(g, e.kind));
      if (IsCoordinate(g.code, 12)) {
        SetCoordinate(start, g.code - 2, Real(g, e.kind));
        hasStart = true;
      }
      if (IsCoordinate(g.code, 13)) {
        SetCoordinate(end, g.code - 3, Real(g, e.kind));
        hasEnd = true;
      }
    }
    if (hasStart) s.startTangent = start;
    if (hasEnd) s.endTangent = end;
    CheckSpline(e, s);
    e.shape = std::move(s);
  } else if (e.kind == "ELLIPSE") {
    TDxfEllipse el;
    el.end = 2 * 3.14159265358979323846;
    for (const TDxfGroup& g : groups) {
      if (Common(g, e, page)) continue;
      if (IsCoordinate(g.code, 10)) SetCoordinate(el.centre, g.code, Real(g, e.kind));
      if (IsCoordinate(g.code, 11)) SetCoordinate(el.major, g.code - 1, Real(g, e.kind));
      if (g.code == 40) el.ratio = Real(g, e.kind);
      if (g.code == 41) el.start = Real(g, e.kind);
      if (g.code == 42) el.end = Real(g, e.kind);
    }
    e.shape = el;
  } else if (e.kind == "INSERT") {
    TDxfInsert in;
    for (const TDxfGroup& g : groups) {
      if (Common(g, e, page)) continue;
      if (g.code == 2) in.block = DxfName(g.value, page);
      if (IsCoordinate(g.code, 10)) SetCoordinate(in.at, g.code, Real(g, e.kind));
      if (g.code == 41) in.xScale = Real(g, e.kind);
      if (g.code == 42) in.yScale = Real(g, e.kind);
      if (g.code == 43) in.zScale = Real(g, e.kind);
      if (g.code == 50) in.degrees = Real(g, e.kind);
      if (g.code == 70)
        in.columns = static_cast<int>(std::clamp<long long>(Integer(g, e.kind), 0, 1 << 20));
      if (g.code == 71)
        in.rows = static_cast<int>(std::clamp<long long>(Integer(g, e.kind), 0, 1 << 20));
      if (g.code == 44) in.columnSpacing = Real(g, e.kind);
      if (g.code == 45) in.rowSpacing = Real(g, e.kind);
    }
    e.shape = std::move(in);
  } else {
    for (const TDxfGroup& g : groups) Common(g, e, page);
  }
  Place(std::move(e), paperSpace);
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
    if (!block_) return;
    if (curve) {
      block_->entities.push_back(std::move(entity));
    } else {
      ++block_->others[entity.kind];
    }
    return;
  }
  if (paperSpace) {
    ++document_.paperSpace;
  } else if (curve) {
    document_.entities.push_back(std::move(entity));
  } else {
    ++document_.others[entity.kind];
  }
}

TDxfDocument TDxfDocumentBuilder::Finish(std::size_t lines) {
  if (state_ != TState::Done) {
    throw EDxfFile(TDxfFault::CutShort, "ends at line " + std::to_string(lines) +
                                            " before its EOF: the file is cut short");
  }
  return std::move(document_);
}

TDxfParser::TDxfParser() : reader_([this](const TDxfGroup& g) { builder_.Add(g); }) {}

TDxfDocument TDxfParser::Finish() {
  reader_.Finish();
  return builder_.Finish(reader_.Lines());
}
