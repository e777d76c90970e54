#pragma once

// The inspection of a bent pane: measured points of one face (or heights at
// the design's stations) and tape figures against the design face, each check
// with its tolerance, and the verdict. Lengths in mm.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/errors.h"
#include "inspect/circle_fit.h"
#include "inspect/face_fit.h"
#include "inspect/number_text.h"
#include "inspect/tolerances.h"
#include "profile/profile.h"

// The design's figures of the face that was measured: one arc, or a compound
// face (a profile, an elliptical arch, a drawing's chain).
struct TDesignFace {
  double radius = 0;   // one arc's; 0 for a compound face
  double radians = 0;  // one arc's central angle; 0 for a compound face
  double chord = 0;
  double height = 0;  // the face's greatest distance from its chord
  double arc = 0;     // the length of the face the points are placed on
  // The girth a tape laid on the whole face reads: one arc's with its straight
  // legs; a compound face's, which holds its legs, is its arc.
  double girth = 0;
  // A compound face's segments, placed in its chord frame (ChordFrame); none
  // for one arc.
  TProfile profile;
  bool IsArc() const { return profile.segments.empty(); }
};

// Single figures as a tape or rule measures them; unset when not measured.
struct TTapeFigures {
  std::optional<double> chord;
  std::optional<double> height;
  std::optional<double> girth;
};

struct TInspectionInput {
  TDesignFace design;
  std::vector<TFitPoint> points;  // none, or at least 3
  TTapeFigures tape;
  TTolerances tolerances;
  // The points were measured in the design face's chord frame (heights at its
  // stations): the design's ends are where its stations put them. Otherwise
  // one arc is turned to the middle of the points' span.
  bool inDesignFrame = false;
};

// The design face placed on the points by least squares, and every point's
// signed normal distance from it, positive on the face's convex side at the
// foot point (away from an arc's centre), in the points' order. One arc is
// the design circle of its own radius moved onto the points; a compound face
// is moved and turned.
struct TDeviation {
  TCircle placed;                           // one arc
  std::optional<TFacePlacement> placement;  // a compound face
  std::vector<double> d;
  // The foot point's distance along the design face's girth from its first
  // end, below 0 or above the girth beyond an end.
  std::vector<double> along;
  // A compound face: the foot's segment, from 0, or kBeyondEnd.
  std::vector<std::size_t> segment;
  double max = 0;  // the distance largest in size, with its sign
  std::size_t maxIndex = 0;
};

// How much of the design face the points span: their feet's first and last
// distance along the girth (held within the face), the share of the girth
// between them, and whether each end has a foot within half of the share
// not required, (1 - required) / 2 of the girth; that implies share >=
// required.
struct TCoverage {
  double girth = 0;
  double from = 0;
  double to = 0;
  double share = 0;
  double required = 0;
  bool complete = false;
};

// A compound face's arc segment with at least 3 points on it (their feet) and
// the circle fitted to them.
struct TSegmentFit {
  std::size_t segment = 0;  // from 0
  double designRadius = 0;  // the segment's, unsigned
  std::size_t points = 0;
  TCircleFit fit;
};

struct TCheck {
  TToleranceName name = TToleranceName::Shape;
  // Measured less design (for the shape: the deviation's max).
  double value = 0;
  double measured = 0;
  double design = 0;
  double tolerance = 0;
  bool pass = false;  // |value| <= tolerance
  // A compound face's radius: the arc segment it is of, from 1; 0 otherwise.
  std::size_t segment = 0;
};

enum class TVerdict { Pass, Fail, Incomplete };

// What keeps a verdict from passing when no check fails.
enum class TShortfall {
  NoPoints,      // a shape tolerance, and no points measured (the tape only)
  Coverage,      // the points do not cover the face (TCoverage)
  NoArcMeasured  // a radius tolerance, and no arc of a compound face has 3 points
};

struct TInspection {
  std::optional<TCircleFit> fit;  // one arc, with points
  std::optional<TDeviation> deviation;
  std::vector<TSegmentFit> arcFits;   // a compound face, with points
  std::optional<TCoverage> coverage;  // with points
  // shape, radius (with points), chord, height, girth (when taped), each only
  // where it has a tolerance.
  std::vector<TCheck> checks;
  std::vector<TShortfall> shortfalls;
  // Fail when a check fails; else Incomplete with a shortfall; else Pass.
  TVerdict verdict = TVerdict::Pass;
  bool Passed() const { return verdict == TVerdict::Pass; }
};

// Fits and checks. Throws EFitInput for points that give no circle (one arc,
// see CheckFitPoints) or no placement (a compound face, see PlaceFace); an
// empty point list fits nothing and checks the tape only.
TInspection Inspect(const TInspectionInput& input);

// "pass", "fail", "incomplete".
std::string_view VerdictName(TVerdict verdict);

// Heights of the face above the design face's chord, measured at the design's
// stations, as points: (the station's distance from the chord's midpoint, the
// height); stations not measured are left out, stations names the station
// each point is from.
struct TStationPoints {
  std::vector<TFitPoint> points;
  std::vector<std::size_t> stations;
};
TStationPoints StationPoints(std::span<const double> fromMid,
                             std::span<const std::optional<double>> heights);

// A list of measured heights that cannot be read. Message() is one line:
// "value 3: 'x' is not a number", "5 values for 4 stations".
class EHeightList : public Exception {
 public:
  using Exception::Exception;
};

// The most values a list of heights takes (the sheet's most stations).
inline constexpr std::size_t kMaxHeights = 10001;

// Reads "12.5 30 - 31.2": values separated by blanks or commas, `-` for a
// station not measured; a value is read by ReadNumber ("value 3: '1e308' is
// beyond 10¹² mm").
std::vector<std::optional<double>> ParseHeights(std::string_view text);

// text as a message quotes it: at most its first 40 bytes, cut at a UTF-8
// character's start, then "…" when there was more.
std::string ShortText(std::string_view text);
