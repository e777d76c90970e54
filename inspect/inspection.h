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
#include "inspect/tolerances.h"

// The design's figures of the face that was measured.
struct TDesignFace {
  double radius = 0;
  double radians = 0;
  double chord = 0;
  double height = 0;
  double arc = 0;  // the girth a tape laid on the face reads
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
};

// The design circle of its own radius placed on the points by least squares,
// and every point's signed normal distance from it, positive on the design's
// convex side (away from its centre), in the points' order.
struct TDeviation {
  TCircle placed;
  std::vector<double> d;
  double max = 0;  // the distance largest in size, with its sign
  std::size_t maxIndex = 0;
};

struct TCheck {
  TToleranceName name = TToleranceName::Shape;
  // Measured less design (for the shape: the deviation's max).
  double value = 0;
  double measured = 0;
  double design = 0;
  double tolerance = 0;
  bool pass = false;  // |value| <= tolerance
};

struct TInspection {
  std::optional<TCircleFit> fit;  // with points
  std::optional<TDeviation> deviation;
  // shape, radius (with points), chord, height, girth (when taped), each only
  // where it has a tolerance.
  std::vector<TCheck> checks;
  bool pass = true;  // every check passes
};

// Fits and checks. Throws EFitInput for points that give no circle (see
// CheckFitPoints); an empty point list fits nothing and checks the tape only.
TInspection Inspect(const TInspectionInput& input);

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
// station not measured; a value is a plain decimal with an optional sign.
std::vector<std::optional<double>> ParseHeights(std::string_view text);

// text as a message quotes it: at most its first 40 bytes, cut at a UTF-8
// character's start, then "…" when there was more.
std::string ShortText(std::string_view text);

// A plain decimal length, "-1.5", "12", ".5": an optional sign, digits with at
// most one point, finite; nullopt otherwise.
std::optional<double> ParseLength(std::string_view text);
