#pragma once

// A pane's curve from a customer's ASCII DXF drawing: the file read into its
// chains, one chain chosen (by layer, by number, or the longest open one), and
// that chain as the profile of a face: lines and arcs exactly, splines and
// ellipses fitted by tangent arcs. Lengths in mm.

#include <cstddef>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/dxf_chains.h"
#include "profile/profile.h"

// The largest file read.
inline constexpr std::size_t kMaxDxfBytes = 256u << 20;
// Tangents meeting at a larger angle are a corner, which no pane can have.
inline constexpr long double kCornerDegrees = 0.5L;
// The fit's default tolerance for splines and ellipses.
inline constexpr long double kDefaultDxfFitTolerance = 0.1L;

struct TDxfDrawing {
  TDxfUnits units;
  std::vector<TPiece> pieces;
  std::vector<TDxfChain> chains;  // longest first
  // Where three or more ends meet (dxf_chains.h).
  std::vector<TDxfJoint> joints;
  // What was left out, by kind or reason (dxf_pieces.h), with its count;
  // "duplicates" the pieces drawn again on themselves.
  std::map<std::string, std::size_t> skipped;
};

// Reads a drawing from its bytes. Throws EDxfFile: Bounds beyond kMaxDxfBytes,
// and as TDxfParser and CollectPieces throw.
TDxfDrawing ReadDxf(std::istream& in);
TDxfDrawing ReadDxf(std::string_view bytes);

enum class TDxfChosenBy { Longest, Layer, Number };

struct TDxfChoice {
  std::optional<std::string> layer;   // only the chains on this layer (case ignored)
  std::optional<std::size_t> number;  // the chain of this number, from 1, among those
};

// The chains a choice lists: every chain, or those on its layer; indices into
// drawing.chains, longest first. Throws EDxfChoice for a layer with no chain
// ("there is no chain on layer 'X': the chains are on layers 'A', 'B'").
std::vector<std::size_t> ListedChains(const TDxfDrawing& drawing,
                                      const std::optional<std::string>& layer);

struct TChosenChain {
  std::size_t index = 0;   // in drawing.chains
  std::size_t number = 0;  // from 1, as the choice's list numbers it
  TDxfChosenBy by = TDxfChosenBy::Longest;
};

// The chain of the choice's number, else the longest open chain it lists.
// Throws EDxfChoice for a layer with no chain or a number beyond the list,
// EDxfCurve when it lists no open chain (or the drawing has none at all).
TChosenChain ChooseChain(const TDxfDrawing& drawing, const TDxfChoice& choice);

struct TDxfCorner {
  TExtPoint point;
  long double degrees = 0;  // between the tangents, 0 to 180
  std::size_t before = 0;   // the pieces it lies between, from 1 in the chain:
  std::size_t after = 0;    // equal when it lies inside one (a polyline's vertex)
};

// A chain with a corner: its pieces' kinds and the first corner in Message()
// ("chain 1 has a corner of 90.000° at (100.000, 0.000) between its pieces
// 1 (LINE) and 2 (LINE): bent glass has no corners"), every corner in
// Corners().
class EDxfCorner : public EDxfCurve {
 public:
  EDxfCorner(std::string message, std::vector<TDxfCorner> corners)
      : EDxfCurve(std::move(message)), corners_(std::move(corners)) {}
  const std::vector<TDxfCorner>& Corners() const noexcept { return corners_; }

 private:
  std::vector<TDxfCorner> corners_;
};

struct TDxfProfileOptions {
  long double tolerance = kDefaultDxfFitTolerance;  // of the fitted arcs, mm
  bool allowCorners = false;
};

struct TDxfProfile {
  // The face: its arcs bending like the arch when they all bend one way
  // however drawn; otherwise the first arc from the end read first does.
  TProfile profile;
  TChosenChain chain;
  std::string layer;
  std::size_t pieces = 0;
  long double drawnLength = 0;  // the chain's length in the drawing
  // The splines' and ellipses' fit: its arcs and their largest distance.
  bool fitted = false;
  std::size_t fittedArcs = 0;
  long double maxDeviation = 0;
  long double tolerance = 0;
  // The end read first and the heading there, in the drawing (mm): the
  // profile walked from it lies on the drawn chain unless mirrored (its arcs
  // turned over so that the first bends like the arch).
  TChainPoint start;
  bool mirrored = false;
  bool bendsBothWays = false;
  // With allowCorners, the corners taken as tangent joints.
  std::vector<TDxfCorner> corners;
  // The drawing's skipped entities and the other chains ("other chains").
  std::map<std::string, std::size_t> skipped;
};

// The kinds of a chain's pieces as a listing shows them: "LINE ARC LINE", or
// by count for one of more than four pieces ("LINE ×8, ARC ×4").
std::string ChainKinds(const TDxfDrawing& drawing, const TDxfChain& chain);

// The chosen chain as a profile. Throws EDxfCurve for a closed chain (a
// whole circle said as one), EDxfCorner for a corner beyond kCornerDegrees
// unless allowed, EDxfCurve when a fit needs more than kMaxSegments segments
// in all or meets a cusp.
TDxfProfile ChainProfile(const TDxfDrawing& drawing, const TChosenChain& chosen,
                         const TDxfProfileOptions& options);

// A point of the drawing (mm) in the profile's own frame: the profile walked
// from the origin along +x (WalkChain's default start) runs through the
// chain's points so placed, turned and moved from start, flipped when the
// profile was mirrored. A front end draws the drawing under its profile so.
TExtPoint ProfilePoint(const TDxfProfile& profile, TExtPoint drawn);

// The skipped entities in one line, most first, each by its count: "TEXT 12,
// DIMENSION 3, other chains 1"; "-" for none.
std::string SkippedSummary(const std::map<std::string, std::size_t>& skipped);
