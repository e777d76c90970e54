/*
 * Turns an ASCII DXF into chains of model-space pieces, and one chosen chain into a profile of
 * line and arc segments for a pane. ReadDxf feeds the bytes to TDxfParser within kMaxDxfBytes, and
 * DrawingOf then collects the pieces and joins them into chains. ListedChains and ChooseChain pick
 * a chain by layer and number, or else the first open one. ChainProfile refuses a closed chain,
 * places every element in walk order, refuses corners and then picks the end to read first. The
 * remaining functions word chains, skipped counts and points for messages and for the profile's
 * own frame.
 */
#include "dxf/dxf_import.h"

#include <algorithm>
#include <cmath>

#include "calc/arc_math.h"
#include "calc/field_number.h"
#include "common/text_util.h"
#include "profile/curve_fit.h"
#include "profile/profile_text.h"

namespace {

using TExt = long double;

// The key under which ChainProfile counts every chain other than the chosen one among the skipped.
constexpr std::string_view kOtherChains = "other chains";

std::string Fixed3(TExt value) {
  return FormatFieldNumber(static_cast<double>(value), "0.000");
}

std::string PointText(TExtPoint p) {
  return "(" + Fixed3(p.x) + ", " + Fixed3(p.y) + ")";
}

// Used to compare layer names without regard to case.
std::string Upper(std::string_view text) {
  return AsciiUpper(text);
}

// The heading's difference from the one before, in (-pi, pi].
TExt Turn(TExt from, TExt to) {
  // fmod keeps the sign of to - from, so d lies in (-2pi, 2pi) before it is folded. For example,
  // from 170° to -170° gives -340°, which becomes 20°.
  TExt d = std::fmod(to - from, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  if (d <= -kPi) d += 2 * kPi;
  return d;
}

TChainPoint EndOf(const TPlacedElement& placed) {
  // Walks the element's whole profile from its start to reach its last point and heading.
  return WalkChain(placed.profile, placed.start).back();
}

// The element walked the other way: from its end, each segment reversed, each
// arc bending the other way.
TPlacedElement Reversed(TPlacedElement placed) {
  const TChainPoint end = EndOf(placed);
  // The walk ends facing along the end heading, so walking back starts facing the opposite way;
  // the heading is not normalized, and Turn folds it.
  placed.start = {end.point, end.heading + kPi};
  std::reverse(placed.profile.segments.begin(), placed.profile.segments.end());
  // Walked backwards, a left turn becomes a right one, so every radius changes sign.
  for (TSegment& s : placed.profile.segments) s.radius = -s.radius;
  return placed;
}

TProfile ReversedProfile(TProfile profile) {
  std::reverse(profile.segments.begin(), profile.segments.end());
  for (TSegment& s : profile.segments) s.radius = -s.radius;
  return profile;
}

std::string ChainName(const TChosenChain& chosen) {
  return "chain " + std::to_string(chosen.number);
}

std::string PieceName(const TDxfDrawing& drawing, const TDxfChain& chain, std::size_t k) {
  // k is the piece's place in the chain, counted from 0; the name counts from 1 and adds the
  // piece's kind, as in "2 (ARC)".
  return std::to_string(k + 1) + " (" + drawing.pieces[chain.pieces[k].piece].kind + ")";
}

// The segment appended to the profile, joined with the last one when both
// are lines in one direction or arcs of one radius, as one piece drawn in parts.
void Append(std::vector<TSegment>& segments, const TSegment& s, bool joint) {
  // A segment that is not a joint stays apart: the first one, or one placed after a turn that is
  // not straight on.
  if (joint && !segments.empty()) {
    TSegment& last = segments.back();
    if (last.kind == TSegmentKind::Line && s.kind == TSegmentKind::Line) {
      last.length += s.length;
      return;
    }
    // The radii must be equal within a relative 1e-12, signs included, so arcs bending opposite
    // ways never merge. The sum is kept to at most one full turn: two 90° arcs of radius 100 make
    // one arc of 180°.
    if (last.kind == TSegmentKind::Arc && s.kind == TSegmentKind::Arc &&
        std::fabs(last.radius - s.radius) <= 1e-12L * std::fabs(s.radius) &&
        last.radians + s.radians <= 2 * kPi) {
      last.radians += s.radians;
      return;
    }
  }
  segments.push_back(s);
}

}  // namespace

namespace {

// The document is let go once its pieces are collected: the chains need
// only those.
TDxfDrawing DrawingOf(TDxfDocument document, const std::atomic<bool>* cancel) {
  // The document, taken by value, is emptied once the pieces are out, so its memory is freed
  // before the join.
  TDxfPieces pieces = CollectPieces(document);
  document = {};
  if (cancel && cancel->load(std::memory_order_relaxed)) throw EDxfCancelled();
  TDxfDrawing drawing;
  drawing.units = pieces.units;
  TDxfJoined joined = JoinPieces(pieces.pieces);
  drawing.chains = std::move(joined.chains);
  drawing.joints = std::move(joined.joints);
  drawing.pieces = std::move(pieces.pieces);
  drawing.skipped = std::move(pieces.skipped);
  // The pieces that the join found drawn twice are counted as skipped under one key.
  if (!joined.duplicates.empty()) drawing.skipped["duplicates"] = joined.duplicates.size();
  return drawing;
}

EDxfFile TooLarge() {
  // The bound in whole MiB: kMaxDxfBytes shifted down by 20 bits.
  return EDxfFile(TDxfFault::Bounds, "is larger than " + std::to_string(kMaxDxfBytes >> 20) +
                                         " MiB (the bound of a drawing read)");
}

}  // namespace

TDxfDrawing ReadDxf(std::istream& in, const std::atomic<bool>* cancel) {
  TDxfParser parser(cancel);
  // One 64 KiB buffer is reused for every read; each piece is fed before the next read overwrites
  // it.
  std::string buffer(1 << 16, '\0');
  std::size_t total = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    // A short last read sets the stream's fail bit, which ends the loop after its bytes are fed.
    if (got == 0) break;
    total += got;
    // The total is checked before feeding, so bytes past the bound are never parsed.
    if (total > kMaxDxfBytes) throw TooLarge();
    parser.Feed(std::string_view(buffer.data(), got));
  }
  return DrawingOf(parser.Finish(), cancel);
}

TDxfDrawing ReadDxf(std::string_view bytes, const std::atomic<bool>* cancel) {
  // The whole buffer is refused before any parsing.
  if (bytes.size() > kMaxDxfBytes) throw TooLarge();
  TDxfParser parser(cancel);
  parser.Feed(bytes);
  return DrawingOf(parser.Finish(), cancel);
}

std::vector<std::size_t> ListedChains(const TDxfDrawing& drawing,
                                      const std::optional<std::string>& layer) {
  // Indices into drawing.chains, in its order. With no layer given, every chain is listed,
  // possibly none, without error.
  std::vector<std::size_t> listed;
  for (std::size_t i = 0; i < drawing.chains.size(); ++i) {
    if (!layer || Upper(drawing.chains[i].layer) == Upper(*layer)) listed.push_back(i);
  }
  if (layer && listed.empty()) {
    // The layers the message names: each distinct name as written (so 'A' and 'a' are both
    // listed), quoted, sorted and joined with commas.
    std::vector<std::string> names;
    for (const TDxfChain& chain : drawing.chains) {
      const std::string quoted = "'" + chain.layer + "'";
      if (std::find(names.begin(), names.end(), quoted) == names.end()) names.push_back(quoted);
    }
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    throw EDxfChoice("there is no chain on layer '" + *layer + "': " +
                     (names.empty() ? std::string("the drawing has no chains")
                                    : (names.size() == 1 ? "the chains are on layer "
                                                         : "the chains are on layers ") +
                                          list));
  }
  return listed;
}

TChosenChain ChooseChain(const TDxfDrawing& drawing, const TDxfChoice& choice) {
  const std::vector<std::size_t> listed = ListedChains(drawing, choice.layer);
  // The number counts from 1 among the listed chains, not among all of the drawing's chains.
  if (choice.number) {
    if (*choice.number < 1 || *choice.number > listed.size()) {
      const std::string where =
          choice.layer ? "layer '" + *choice.layer + "' has " : std::string("the drawing has ");
      throw EDxfChoice("there is no chain " + std::to_string(*choice.number) + ": " + where +
                       std::to_string(listed.size()));
    }
    return {listed[*choice.number - 1], *choice.number, TDxfChosenBy::Number};
  }
  // With no number, the first open chain in the list is taken, and its number is its place in the
  // list.
  for (std::size_t k = 0; k < listed.size(); ++k) {
    if (!drawing.chains[listed[k]].closed) {
      return {listed[k], k + 1, choice.layer ? TDxfChosenBy::Layer : TDxfChosenBy::Longest};
    }
  }
  // Reached only when no layer was given, since a layer with no chains has already thrown in
  // ListedChains: here the drawing has no chains at all.
  if (listed.empty()) {
    throw EDxfCurve(
        "the drawing has no lines, arcs, polylines, splines or ellipses in model space");
  }
  const std::string where = choice.layer ? "layer '" + *choice.layer + "'" : "the drawing";
  throw EDxfCurve(where + " has no open chain: " +
                  (listed.size() == 1
                       ? std::string("its one chain is closed")
                       : "its " + std::to_string(listed.size()) + " chains are closed") +
                  ", and a pane has two ends");
}

namespace {

void Poll(const std::atomic<bool>* cancel) {
  if (cancel && cancel->load(std::memory_order_relaxed)) throw EDxfCancelled();
}

// A closed chain gives no pane: said as a whole circle when it is one CIRCLE.
void RefuseClosed(const TDxfDrawing& drawing, const TDxfChain& chain, const TChosenChain& chosen) {
  if (!chain.closed) return;
  const TPiece& first = drawing.pieces[chain.pieces.front().piece];
  // Only a chain of one piece that is a whole CIRCLE gets the circle message; its first element is
  // read as an arc to give the radius.
  if (chain.pieces.size() == 1 && first.wholeCircle) {
    const auto& arc = std::get<TArcElement>(first.elements.front());
    throw EDxfClosedChain(ChainName(chosen) + " is a whole circle (the CIRCLE of radius " +
                              Fixed3(arc.radius) + " mm at line " + std::to_string(first.line) +
                              ", layer '" + first.layer +
                              "'): a pane has two ends; draw the part the pane follows as an ARC",
                          chain.layer, arc.radius);
  }
  throw EDxfClosedChain(
      ChainName(chosen) + " is closed (layer '" + chain.layer + "'): a pane has two ends",
      chain.layer, std::nullopt);
}

// The chain's ends as walked: its first point and heading, and its last.
struct TWalkEnds {
  // Both are empty until the first element is placed. first is where the walk starts, and last is
  // where it has got to.
  std::optional<TChainPoint> first, last;
};

// Every element of the chain placed one after the other, as walked: lines
// and arcs as they are, the others fitted; their segments joined where they
// continue one another, the corners between them noted, the fit's arcs and
// largest distance summed up.
TWalkEnds PlacePieces(const TDxfDrawing& drawing, const TDxfChain& chain,
                      const TChosenChain& chosen, const TDxfProfileOptions& options,
                      TDxfProfile& result) {
  const TExt cornerRadians = kCornerDegrees * kPi / 180;
  std::vector<TSegment>& segments = result.profile.segments;
  TWalkEnds ends;
  for (std::size_t k = 0; k < chain.pieces.size(); ++k) {
    const TChainPiece& cp = chain.pieces[k];
    const TPiece& piece = drawing.pieces[cp.piece];
    const std::size_t count = piece.elements.size();
    for (std::size_t j = 0; j < count; ++j) {
      Poll(options.cancel);
      // A reversed piece's elements are taken last first, and each is then reversed itself.
      const TElement& element = piece.elements[cp.reversed ? count - 1 - j : j];
      TPlacedElement placed;
      try {
        // The segments still allowed, at least 1 so that a fit is still attempted; the total is
        // checked against kMaxSegments after the loop.
        const std::size_t budget =
            kMaxSegments > segments.size() ? kMaxSegments - segments.size() : 1;
        placed = PlaceElement(element, options.tolerance, budget, options.cancel);
      } catch (const ECurveFit& e) {
        const std::string where =
            "piece " + PieceName(drawing, chain, k) + " at line " + std::to_string(piece.line);
        if (e.TooManySegments()) {
          throw EDxfCurve(ChainName(chosen) + " needs more than " + std::to_string(kMaxSegments) +
                          " segments to keep within " + Fixed3(options.tolerance) +
                          " mm of the drawing (at its " + where + ")");
        }
        throw EDxfCurve("the " + where + " of " + ChainName(chosen) +
                        " turns too sharply to be fitted by arcs (a cusp or a kink)");
      }
      // Reversed only after placing, so the fit is done on the element as it is drawn.
      if (cp.reversed) placed = Reversed(std::move(placed));
      if (!ends.first) ends.first = placed.start;
      bool joint = false;
      if (ends.last) {
        const TExt turn = Turn(ends.last->heading, placed.start.heading);
        if (std::fabs(turn) > cornerRadians) {
          result.corners.push_back(
              {placed.start.point, std::fabs(turn) * 180 / kPi, j == 0 ? k : k + 1, k + 1});
        } else {
          // A turn below the corner angle that is not straight on keeps the segments apart; only a
          // turn under 1e-9 radians lets them join.
          joint = std::fabs(turn) < 1e-9L;
        }
      }
      for (std::size_t s = 0; s < placed.profile.segments.size(); ++s) {
        // The segments within one placed element are always offered for joining.
        Append(segments, placed.profile.segments[s], s > 0 || joint);
      }
      if (placed.fitted) {
        result.fitted = true;
        result.fittedArcs += placed.arcs;
        result.maxDeviation = std::max(result.maxDeviation, placed.deviation);
      }
      ends.last = EndOf(placed);
    }
  }
  // Checked after joining, since merging can keep the count below the sum of what each element
  // placed.
  if (segments.size() > kMaxSegments) {
    throw EDxfCurve(ChainName(chosen) + " has more than " + std::to_string(kMaxSegments) +
                    " segments");
  }
  return ends;
}

// A corner refuses the chain unless corners are allowed: the first is named,
// the others counted.
void CheckCorners(const TDxfDrawing& drawing, const TDxfChain& chain, const TChosenChain& chosen,
                  const TDxfProfile& result, bool allowCorners) {
  if (result.corners.empty() || allowCorners) return;
  // A before equal to after marks a corner inside one piece; the minus one takes the numbers back
  // to PieceName's count from 0.
  const TDxfCorner& c = result.corners.front();
  std::string where = c.before == c.after
                          ? "inside its piece " + PieceName(drawing, chain, c.after - 1)
                          : "between its pieces " + PieceName(drawing, chain, c.before - 1) +
                                " and " + PieceName(drawing, chain, c.after - 1);
  std::string more;
  if (result.corners.size() > 1) {
    more = " (and " + std::to_string(result.corners.size() - 1) + " more)";
  }
  throw EDxfCorner(ChainName(chosen) + " has a corner of " + Fixed3(c.degrees) + "° at " +
                       PointText(c.point) + " " + where + more + ": bent glass has no corners",
                   result.corners);
}

// Which end is read first: a chain bending one way is walked so that its
// arcs bend like the arch; any other from its left end (least x, then least
// y), its arcs turned over when the first bends the other way.
void Orient(const TDxfChain& chain, const TWalkEnds& ends, TDxfProfile& result) {
  bool positive = false, negative = false;
  // The sign of each arc's radius tells which way it bends; lines count for neither way.
  for (const TSegment& s : result.profile.segments) {
    if (s.kind != TSegmentKind::Arc) continue;
    (s.radius > 0 ? positive : negative) = true;
  }
  result.bendsBothWays = positive && negative;
  bool fromEnd = false;
  // A chain bending only the negative way is walked from its end, where reversing turns every
  // radius positive.
  if (negative && !positive) {
    fromEnd = true;
  } else if (!(positive && !negative)) {
    // A chain bending both ways, or not at all (lines only), starts at the end with the lesser x,
    // or at the lesser y when the x values differ by no more than kJoinTolerance. For example, a
    // start of (10, 0) and an end of (0, 5) give dx = -10, so the walk runs from the end.
    const TExt dx = chain.end.x - chain.start.x;
    fromEnd = std::fabs(dx) > kJoinTolerance ? dx < 0 : chain.end.y < chain.start.y;
  }
  // From the end, the walk starts at the last point, facing back along the last heading.
  result.start = fromEnd ? TChainPoint{ends.last->point, ends.last->heading + kPi} : *ends.first;
  if (fromEnd) result.profile = ReversedProfile(std::move(result.profile));
  // Only the first arc decides: if it bends the negative way, every radius is negated, and
  // mirrored records this for ProfilePoint.
  for (const TSegment& s : result.profile.segments) {
    if (s.kind != TSegmentKind::Arc) continue;
    if (s.radius < 0) {
      result.mirrored = true;
      for (TSegment& t : result.profile.segments) t.radius = -t.radius;
    }
    break;
  }
}

}  // namespace

TDxfProfile ChainProfile(const TDxfDrawing& drawing, const TChosenChain& chosen,
                         const TDxfProfileOptions& options) {
  const TDxfChain& chain = drawing.chains.at(chosen.index);
  // A closed chain is refused before any fitting work is done.
  RefuseClosed(drawing, chain, chosen);
  TDxfProfile result;
  result.chain = chosen;
  result.layer = chain.layer;
  result.pieces = chain.pieces.size();
  result.drawnLength = chain.length;
  result.tolerance = options.tolerance;
  const TWalkEnds ends = PlacePieces(drawing, chain, chosen, options, result);
  // Corners are checked in walk order, before Orient may reverse the profile.
  CheckCorners(drawing, chain, chosen, result, options.allowCorners);
  Orient(chain, ends, result);
  // The drawing's skipped counts, plus one count for all the chains other than this one.
  result.skipped = drawing.skipped;
  if (drawing.chains.size() > 1)
    result.skipped[std::string(kOtherChains)] = drawing.chains.size() - 1;
  return result;
}

std::string ChainKinds(const TDxfDrawing& drawing, const TDxfChain& chain) {
  std::string text;
  // Up to four pieces are named in chain order, as in "LINE ARC LINE". More pieces are counted by
  // kind, in the order each kind first appears, as in "LINE ×3, ARC ×2".
  if (chain.pieces.size() <= 4) {
    for (const TChainPiece& p : chain.pieces) {
      text += (text.empty() ? "" : " ") + drawing.pieces[p.piece].kind;
    }
    return text;
  }
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (const TChainPiece& p : chain.pieces) {
    const std::string& kind = drawing.pieces[p.piece].kind;
    auto found =
        std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == kind; });
    if (found == counts.end()) {
      counts.push_back({kind, 1});
    } else {
      ++found->second;
    }
  }
  for (const auto& [kind, count] : counts) {
    text += (text.empty() ? "" : ", ") + kind + " ×" + std::to_string(count);
  }
  return text;
}

TExtPoint ProfilePoint(const TDxfProfile& profile, TExtPoint drawn) {
  // Moves the drawn point into the profile's frame: the origin at the start, x along the start
  // heading and y across it to the left. For example, a start at (0, 0) with heading pi/2 maps (0,
  // 5) to (5, 0).
  const TExt dx = drawn.x - profile.start.point.x, dy = drawn.y - profile.start.point.y;
  const TExt c = std::cos(profile.start.heading), s = std::sin(profile.start.heading);
  // Mirrored, the arcs were turned over about the heading at the start.
  const TExt across = -s * dx + c * dy;
  return {c * dx + s * dy, profile.mirrored ? -across : across};
}

std::string SkippedSummary(const std::map<std::string, std::size_t>& skipped) {
  // The map gives the items in name order; the stable sort by count, largest first, keeps that
  // order among equal counts. DIMENSION 2, HATCH 5 and TEXT 2 give "HATCH 5, DIMENSION 2, TEXT 2",
  // and an empty map gives "-".
  std::vector<std::pair<std::string, std::size_t>> items(skipped.begin(), skipped.end());
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string text;
  for (const auto& [label, count] : items) {
    text += (text.empty() ? "" : ", ") + label + " " + std::to_string(count);
  }
  return text.empty() ? "-" : text;
}
