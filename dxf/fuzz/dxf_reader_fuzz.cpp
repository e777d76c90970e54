// libFuzzer target of the DXF reader and import. The last input byte picks how
// the rest is fed (in one piece or in pieces of a size), how a chain is chosen
// and the fit's tolerance; the rest is the file. The reader must give the same
// document or the same failure however the bytes arrive, fail only with its
// own error types and messages fit to print, and hold its contract on what it
// returns: names in UTF-8, the bounds on entities, points, splines and block
// nesting, pieces finite and within 10^12 mm, chains of the pieces whose ends
// meet, and a profile of finite segments within the fit's tolerance.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "dxf/dxf_import.h"
#include "profile/profile_text.h"

namespace {

using TExt = long double;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// Every byte starts a character UTF-8 allows: no overlong form, surrogate or
// code point beyond U+10FFFF.
bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const TUtf8Character c = FirstUtf8Character(text);
    const std::size_t least = c.code < 0x80 ? 1 : c.code < 0x800 ? 2 : c.code < 0x10000 ? 3 : 4;
    const bool replaced = c.code == kReplacementCharacter && !text.starts_with("\xEF\xBF\xBD");
    if (replaced || c.size != least || (c.code >= 0xD800 && c.code < 0xE000) || c.code > 0x10FFFF) {
      return false;
    }
    text.remove_prefix(c.size);
  }
  return true;
}

// A message is shown after the file's name: UTF-8, one line, not empty; and
// short whatever the file holds unless it names a layer or block, which the
// file may name at any length.
void CheckMessage(const std::string& message, bool naming = true) {
  Check(!message.empty() && (naming || message.size() <= 600), "a message's length");
  Check(IsUtf8(message), "a message in UTF-8");
  Check(std::none_of(message.begin(), message.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
        "a message without control characters");
}

bool Finite(TExtPoint p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

TExt Distance(TExtPoint a, TExtPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The document's bytes, for comparing two readings of one file.
class TDescription {
 public:
  std::string text;
  void Add(std::string_view s) {
    Add(s.size());
    text.append(s);
  }
  void Add(std::size_t n) { text.append(reinterpret_cast<const char*>(&n), sizeof n); }
  void Add(double v) { text.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void Add(const TDxfPoint& p) {
    Add(p.x);
    Add(p.y);
    Add(p.z);
  }
};

void Describe(TDescription& d, const TDxfEntity& e) {
  d.Add(e.kind);
  d.Add(e.layer);
  d.Add(e.line);
  d.Add(e.normal);
  d.Add(e.shape.index());
  if (const auto* line = std::get_if<TDxfLine>(&e.shape)) {
    d.Add(line->from);
    d.Add(line->to);
  } else if (const auto* arc = std::get_if<TDxfArc>(&e.shape)) {
    d.Add(arc->centre);
    d.Add(arc->radius);
    d.Add(arc->startDegrees);
    d.Add(arc->endDegrees);
  } else if (const auto* circle = std::get_if<TDxfCircle>(&e.shape)) {
    d.Add(circle->centre);
    d.Add(circle->radius);
  } else if (const auto* poly = std::get_if<TDxfPolyline>(&e.shape)) {
    d.Add(poly->vertices.size());
    for (const TDxfVertex& v : poly->vertices) {
      d.Add(v.x);
      d.Add(v.y);
      d.Add(v.z);
      d.Add(v.bulge);
    }
    d.Add(std::size_t{poly->closed} + 2 * poly->threeD + 4 * poly->mesh);
    d.Add(poly->elevation);
  } else if (const auto* s = std::get_if<TDxfSpline>(&e.shape)) {
    d.Add(static_cast<std::size_t>(s->degree));
    d.Add(std::size_t{s->closed});
    for (double k : s->knots) d.Add(k);
    for (double w : s->weights) d.Add(w);
    for (const TDxfPoint& p : s->control) d.Add(p);
    for (const TDxfPoint& p : s->fit) d.Add(p);
  } else if (const auto* el = std::get_if<TDxfEllipse>(&e.shape)) {
    d.Add(el->centre);
    d.Add(el->major);
    d.Add(el->ratio);
    d.Add(el->start);
    d.Add(el->end);
  } else if (const auto* in = std::get_if<TDxfInsert>(&e.shape)) {
    d.Add(in->block);
    d.Add(in->at);
    d.Add(in->xScale);
    d.Add(in->yScale);
    d.Add(in->degrees);
    d.Add(static_cast<std::size_t>(in->columns));
    d.Add(static_cast<std::size_t>(in->rows));
  }
}

std::string Describe(const TDxfDocument& document) {
  TDescription d;
  d.Add(static_cast<std::size_t>(document.insUnits.value_or(-1)));
  d.Add(document.paperSpace);
  for (const TDxfEntity& e : document.entities) Describe(d, e);
  for (const auto& [kind, count] : document.others) {
    d.Add(kind);
    d.Add(count);
  }
  for (const TDxfBlock& b : document.blocks) {
    d.Add(b.name);
    d.Add(b.base);
    d.Add(std::size_t{b.external});
    for (const TDxfEntity& e : b.entities) Describe(d, e);
  }
  return d.text;
}

// The document within the reader's bounds, its names in UTF-8, its numbers
// finite and its splines whole.
void CheckDocument(const TDxfDocument& document) {
  std::size_t entities = document.paperSpace, points = 0;
  auto names = [](const std::map<std::string, std::size_t>& counts) {
    std::size_t n = 0;
    for (const auto& [kind, count] : counts) {
      Check(IsUtf8(kind), "an entity's kind in UTF-8");
      n += count;
    }
    return n;
  };
  auto entity = [&](const TDxfEntity& e) {
    ++entities;
    Check(IsUtf8(e.kind) && IsUtf8(e.layer), "an entity's kind and layer in UTF-8");
    if (const auto* poly = std::get_if<TDxfPolyline>(&e.shape)) {
      points += poly->vertices.size();
      // Each VERTEX is an entity of the file too.
      if (e.kind == "POLYLINE") entities += poly->vertices.size();
    } else if (const auto* s = std::get_if<TDxfSpline>(&e.shape)) {
      points += s->control.size() + s->fit.size() + s->knots.size();
      Check(s->degree >= 1 && s->degree <= kMaxSplineDegree, "a spline's degree");
      if (s->control.empty()) {
        Check(s->fit.size() >= 2, "a spline's fit points");
      } else {
        const auto p = static_cast<std::size_t>(s->degree);
        Check(s->control.size() >= p + 1, "a spline's control points");
        Check(s->knots.size() == s->control.size() + p + 1, "a spline's knots");
        Check(std::is_sorted(s->knots.begin(), s->knots.end()), "a spline's knots in order");
        Check(s->weights.empty() || s->weights.size() == s->control.size(), "a spline's weights");
        for (double w : s->weights) Check(w > 0 && std::isfinite(w), "a spline's weight");
      }
    } else if (const auto* in = std::get_if<TDxfInsert>(&e.shape)) {
      Check(IsUtf8(in->block), "an INSERT's block name in UTF-8");
    }
  };
  for (const TDxfEntity& e : document.entities) entity(e);
  entities += names(document.others);
  for (const TDxfBlock& b : document.blocks) {
    Check(IsUtf8(b.name), "a block's name in UTF-8");
    for (const TDxfEntity& e : b.entities) entity(e);
    entities += names(b.others);
  }
  Check(entities <= kMaxDxfEntities, "the bound of entities");
  Check(points <= kMaxDxfPoints, "the bound of points");
  for (const auto& [key, index] : document.blockIndex) {
    Check(index < document.blocks.size() && Upper(document.blocks[index].name) == key,
          "the block index");
  }
}

// How deep the INSERTs that the reader surely follows nest (an existing,
// internal block placed flat on the drawing's plane at a scale other than 0),
// the copies they place, and whether they come back to a block on the way.
struct TNesting {
  std::size_t depth = 0;
  std::size_t placed = 0;
  bool cycle = false;
};

class TNestingWalk {
 public:
  TNestingWalk(const TDxfDocument& document, bool strict) : document_(document), strict_(strict) {}

  TNesting Walk() {
    TNesting n;
    Visit(document_.entities, 0, 1, n);
    return n;
  }

 private:
  void Visit(const std::vector<TDxfEntity>& entities, std::size_t depth, std::size_t copies,
             TNesting& n) {
    n.depth = std::max(n.depth, depth);
    if (n.cycle || n.depth > kMaxBlockDepth || n.placed > kMaxPlacedEntities) return;
    for (const TDxfEntity& e : entities) {
      n.placed = std::min(n.placed + copies, kMaxPlacedEntities + 1);
      const auto* in = std::get_if<TDxfInsert>(&e.shape);
      if (!in) continue;
      const auto found = document_.blockIndex.find(Upper(in->block));
      if (found == document_.blockIndex.end()) continue;
      const TDxfBlock& block = document_.blocks[found->second];
      if (strict_ && (block.external || e.normal.x != 0 || e.normal.y != 0 || !(e.normal.z > 0) ||
                      in->xScale == 0 || in->yScale == 0)) {
        continue;
      }
      if (std::find(path_.begin(), path_.end(), found->second) != path_.end()) {
        n.cycle = true;
        return;
      }
      const std::size_t array = static_cast<std::size_t>(std::max(1, in->columns)) *
                                static_cast<std::size_t>(std::max(1, in->rows));
      n.placed = std::min(n.placed + copies * array, kMaxPlacedEntities + 1);
      if (n.placed > kMaxPlacedEntities) return;
      path_.push_back(found->second);
      Visit(block.entities, depth + 1, copies * array, n);
      path_.pop_back();
      if (n.cycle || n.depth > kMaxBlockDepth || n.placed > kMaxPlacedEntities) return;
    }
  }

  const TDxfDocument& document_;
  bool strict_;
  std::vector<std::size_t> path_;
};

// The pieces finite, within 10^12 mm, of their known kinds, and no more than
// the bound; their chains holding each piece once (copies none), on its
// layer, joined end to end within the joints' tolerance, longest first; a
// closed piece a chain of its own; no chain through a joint of three ends.
void CheckDrawing(const TDxfDrawing& drawing) {
  static const std::set<std::string> kKinds = {"LINE",     "ARC",    "CIRCLE", "LWPOLYLINE",
                                               "POLYLINE", "SPLINE", "ELLIPSE"};
  Check(drawing.pieces.size() <= kMaxPlacedEntities, "the bound of placed entities");
  for (const auto& [why, count] : drawing.skipped) {
    Check(IsUtf8(why) && count > 0, "a skipped kind in UTF-8");
  }
  std::vector<TExt> lengths;
  for (const TPiece& piece : drawing.pieces) {
    Check(kKinds.count(piece.kind) == 1, "a piece's kind");
    Check(IsUtf8(piece.layer), "a piece's layer in UTF-8");
    Check(!piece.elements.empty(), "a piece's elements");
    TExt length = 0;
    for (const TElement& e : piece.elements) {
      for (TExtPoint p : {ElementStart(e), ElementEnd(e)}) {
        Check(Finite(p) && std::fabs(p.x) <= 1e12L && std::fabs(p.y) <= 1e12L,
              "a piece's ends finite and within 10^12 mm");
      }
      const TExt l = ElementLength(e);
      Check(std::isfinite(l) && l >= 0, "an element's length");
      length += l;
      if (const auto* arc = std::get_if<TArcElement>(&e)) {
        Check(std::isfinite(arc->radius) && arc->radius > 0 && std::isfinite(arc->sweep),
              "an arc's radius and sweep");
        // Every point of an arc within the bound: a polyline's bulge arc too.
        Check(arc->radius <= 1e12L && std::fabs(arc->centre.x) <= 1e12L &&
                  std::fabs(arc->centre.y) <= 1e12L,
              "an arc's centre and radius within 10^12 mm");
      } else if (const auto* s = std::get_if<TSplineElement>(&e)) {
        Check(s->curve->degree >= 1 && s->curve->degree <= kMaxSplineDegree &&
                  s->curve->knots.size() == s->curve->control.size() + s->curve->degree + 1,
              "a spline element's curve");
      }
    }
    Check(length >= kJoinTolerance, "a piece at least the joints' tolerance long");
    lengths.push_back(length);
  }

  std::vector<int> seen(drawing.pieces.size(), 0);
  for (std::size_t c = 0; c < drawing.chains.size(); ++c) {
    const TDxfChain& chain = drawing.chains[c];
    Check(!chain.pieces.empty(), "a chain's pieces");
    Check(std::isfinite(chain.length) && Finite(chain.start) && Finite(chain.end),
          "a chain's length and ends finite");
    if (c > 0) Check(drawing.chains[c - 1].length >= chain.length, "the chains longest first");
    TExt sum = 0;
    std::optional<TExtPoint> last;
    for (const TChainPiece& cp : chain.pieces) {
      Check(cp.piece < drawing.pieces.size(), "a chain's piece index");
      ++seen[cp.piece];
      const TPiece& piece = drawing.pieces[cp.piece];
      Check(Upper(piece.layer) == Upper(chain.layer), "a chain's pieces on its layer");
      sum += lengths[cp.piece];
      TExtPoint from = ElementStart(piece.elements.front());
      TExtPoint to = ElementEnd(piece.elements.back());
      if (cp.reversed) std::swap(from, to);
      if (last) {
        Check(Distance(*last, from) <= kJoinTolerance * (1 + 1e-9L), "a chain's joints meet");
      } else {
        Check(Distance(chain.start, from) == 0, "a chain's start");
      }
      last = to;
    }
    Check(Distance(chain.end, *last) == 0, "a chain's end");
    if (chain.closed) {
      Check(Distance(chain.end, chain.start) <= kJoinTolerance * (1 + 1e-9L),
            "a closed chain's ends meet");
    }
    Check(std::fabs(sum - chain.length) <= 1e-9L * sum, "a chain's length is its pieces'");
  }
  // Every piece in one chain but the copies, each on a piece of its layer
  // with the same ends.
  std::size_t copies = 0;
  for (std::size_t p = 0; p < seen.size(); ++p) {
    Check(seen[p] <= 1, "a piece in one chain at most");
    if (seen[p] == 1) continue;
    ++copies;
    const TPiece& copy = drawing.pieces[p];
    const TExtPoint a = ElementStart(copy.elements.front()), b = ElementEnd(copy.elements.back());
    bool found = false;
    for (std::size_t q = 0; q < seen.size() && !found; ++q) {
      const TPiece& other = drawing.pieces[q];
      if (q == p || Upper(other.layer) != Upper(copy.layer)) continue;
      const TExtPoint c = ElementStart(other.elements.front());
      const TExtPoint d = ElementEnd(other.elements.back());
      found = std::min(std::max(Distance(a, c), Distance(b, d)),
                       std::max(Distance(a, d), Distance(b, c))) <= 2 * kJoinTolerance;
    }
    Check(found, "a copy lies on another piece of its layer");
  }
  const auto dup = drawing.skipped.find("duplicates");
  Check(copies == (dup == drawing.skipped.end() ? 0 : dup->second), "the copies counted");

  // The ends at a point, counting neither copies nor closed pieces.
  std::vector<TExtPoint> ends;
  std::vector<std::string> endLayers;
  for (std::size_t p = 0; p < seen.size(); ++p) {
    const TPiece& piece = drawing.pieces[p];
    const TExtPoint a = ElementStart(piece.elements.front()), b = ElementEnd(piece.elements.back());
    if (seen[p] == 0 || Distance(a, b) <= kJoinTolerance) continue;
    for (TExtPoint e : {a, b}) {
      ends.push_back(e);
      endLayers.push_back(Upper(piece.layer));
    }
  }
  auto endsNear = [&](TExtPoint at, const std::string& layer) {
    std::size_t near = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      if (endLayers[i] == layer && Distance(ends[i], at) <= kJoinTolerance) ++near;
    }
    return near;
  };
  for (const TDxfChain& chain : drawing.chains) {
    const std::string layer = Upper(chain.layer);
    for (std::size_t k = 0; k < chain.pieces.size(); ++k) {
      const TPiece& piece = drawing.pieces[chain.pieces[k].piece];
      const TExtPoint a = ElementStart(piece.elements.front());
      const TExtPoint b = ElementEnd(piece.elements.back());
      if (Distance(a, b) <= kJoinTolerance) {
        Check(chain.pieces.size() == 1 && chain.closed, "a closed piece is a closed chain");
      } else if (k > 0) {
        const TExtPoint at = chain.pieces[k].reversed ? b : a;
        Check(endsNear(at, layer) <= 2, "no chain walks through a joint of three ends");
      }
    }
  }
  for (const TDxfJoint& joint : drawing.joints) {
    Check(joint.ends >= 3 && endsNear(joint.point, Upper(joint.layer)) >= 1,
          "a joint of three or more ends reported at an end");
  }
}

void CheckProfile(const TDxfDrawing& drawing, const TDxfProfile& p,
                  const TDxfProfileOptions& options) {
  const TDxfChain& chain = drawing.chains.at(p.chain.index);
  const std::vector<TSegment>& segments = p.profile.segments;
  Check(!chain.closed, "a profile of an open chain");
  Check(!segments.empty() && segments.size() <= kMaxSegments, "the bound of segments");
  for (const TSegment& s : segments) {
    if (s.kind == TSegmentKind::Line) {
      Check(std::isfinite(s.length) && s.length >= 0, "a line's length");
    } else {
      Check(std::isfinite(s.radius) && s.radius != 0 && std::isfinite(s.radians) && s.radians > 0 &&
                s.radians <= 2 * 3.14159265358979323846L + 1e-15L,
            "an arc's radius and angle");
    }
  }
  Check(std::isfinite(p.drawnLength) && p.drawnLength == chain.length, "the drawn length");
  Check(Finite(p.start.point) && std::isfinite(p.start.heading), "the profile's start");
  if (p.fitted) {
    Check(p.maxDeviation >= 0 && p.maxDeviation <= options.tolerance * (1 + 1e-9L),
          "a fit within its tolerance");
  }
  Check(options.allowCorners || p.corners.empty(), "corners only when allowed");
  for (const TDxfCorner& c : p.corners) {
    Check(Finite(c.point) && c.degrees >= kCornerDegrees && c.degrees <= 180,
          "a corner's point and angle");
  }
  // Walked from its start, a profile not mirrored and without corners read as
  // joints ends at the chain's other end: off by no more than the fits'
  // tolerance and the joints' gaps, and what the turns below a corner at the
  // joints, taken as tangent, add up to over the girth.
  std::size_t elements = 0, fitted = 0;
  for (const TChainPiece& cp : chain.pieces) {
    for (const TElement& e : drawing.pieces[cp.piece].elements) {
      ++elements;
      fitted +=
          std::holds_alternative<TSplineElement>(e) || std::holds_alternative<TEllipseElement>(e);
    }
  }
  const TExt girth = Girth(p.profile);
  if (fitted == 0) {
    Check(std::fabs(girth - chain.length) <= 1e-9L * chain.length, "the girth of lines and arcs");
  }
  if (!p.mirrored && p.corners.empty()) {
    const TExtPoint end = WalkChain(p.profile, p.start).back().point;
    const bool fromStart =
        Distance(p.start.point, chain.start) <= Distance(p.start.point, chain.end);
    const TExtPoint other = fromStart ? chain.end : chain.start;
    const TExt joints = static_cast<TExt>(elements - 1);
    const TExt scale = std::max({std::fabs(other.x), std::fabs(other.y), girth, TExt{1}});
    const TExt allowed = options.tolerance * static_cast<TExt>(fitted) + kJoinTolerance * joints +
                         joints * kCornerDegrees * 3.14159265358979323846L / 180 * girth +
                         1e-9L * scale;
    Check(Distance(end, other) <= allowed, "the profile walked ends at the chain's end");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The last byte, so that a seed is a whole drawing and its line end the mode.
  const std::uint8_t mode = data[size - 1];
  const std::string_view bytes(reinterpret_cast<const char*>(data), size - 1);
  const std::size_t piece = mode & 0x0f;

  // The document fed in pieces; the same bytes read whole must agree.
  std::optional<TDxfDocument> document;
  std::optional<TDxfFault> fault;
  std::string message;
  try {
    TDxfParser parser;
    const std::size_t step = piece == 0 ? bytes.size() + 1 : piece;
    for (std::size_t at = 0; at < bytes.size(); at += step) parser.Feed(bytes.substr(at, step));
    document = parser.Finish();
  } catch (const EDxfFile& e) {
    fault = e.Fault();
    message = e.Message();
    CheckMessage(message, false);
  }
  std::optional<TDxfDrawing> drawing;
  if (document) {
    CheckDocument(*document);
    const TNesting followed = TNestingWalk(*document, true).Walk();
    try {
      TDxfPieces pieces = CollectPieces(*document);
      TDxfDrawing d;
      d.units = pieces.units;
      TDxfJoined joined = JoinPieces(pieces.pieces);
      d.chains = std::move(joined.chains);
      d.joints = std::move(joined.joints);
      d.pieces = std::move(pieces.pieces);
      d.skipped = std::move(pieces.skipped);
      if (!joined.duplicates.empty()) d.skipped["duplicates"] = joined.duplicates.size();
      drawing = std::move(d);
      Check(!followed.cycle, "a block that inserts itself refused");
      Check(followed.depth <= kMaxBlockDepth, "the bound of nested blocks");
      Check(followed.placed <= kMaxPlacedEntities, "the bound of placed entities");
    } catch (const EDxfFile& e) {
      fault = e.Fault();
      message = e.Message();
      CheckMessage(message);
      if (e.Fault() == TDxfFault::SelfInsert) {
        Check(TNestingWalk(*document, false).Walk().cycle, "a self-insert refused only for one");
      }
    }
  }
  try {
    const TDxfDrawing whole = ReadDxf(bytes);
    Check(drawing.has_value(), "the same outcome whole and in pieces");
    Check(whole.pieces.size() == drawing->pieces.size() &&
              whole.chains.size() == drawing->chains.size() && whole.skipped == drawing->skipped,
          "the same drawing whole and in pieces");
  } catch (const EDxfFile& e) {
    Check(!drawing && fault == e.Fault() && message == e.Message(),
          "the same failure whole and in pieces");
  }
  if (document && !drawing) {
    // The failure came after the document: the document read whole is the same.
    TDxfParser parser;
    parser.Feed(bytes);
    Check(Describe(parser.Finish()) == Describe(*document),
          "the same document whole and in pieces");
  }
  if (!drawing) return 0;
  CheckDrawing(*drawing);

  // A chain chosen as the mode says, and its profile.
  TDxfChoice choice;
  switch (mode >> 6) {
    case 1:
      choice.number = 1;
      break;
    case 2:
      choice.number = 2;
      break;
    case 3:
      if (!drawing->chains.empty()) choice.layer = Upper(drawing->chains.back().layer);
      break;
    default:
      break;
  }
  // The default tolerance, or a coarser one: a fine fit of a long curve
  // takes long under the sanitizers.
  TDxfProfileOptions options;
  options.tolerance = (mode & 0x10) != 0 ? kDefaultDxfFitTolerance : 1;
  options.allowCorners = (mode & 0x20) != 0;
  TChosenChain chosen;
  try {
    chosen = ChooseChain(*drawing, choice);
  } catch (const EDxfChoice& e) {
    CheckMessage(e.Message());
    Check(choice.number.has_value(), "a chain number beyond the list refused");
    return 0;
  } catch (const EDxfCurve& e) {
    CheckMessage(e.Message());
    return 0;
  }
  Check(chosen.index < drawing->chains.size(), "the chosen chain");
  try {
    CheckProfile(*drawing, ChainProfile(*drawing, chosen, options), options);
  } catch (const EDxfCurve& e) {
    CheckMessage(e.Message());
  }
  return 0;
}
