#pragma once

// The pane sheet: from the circle the window's solver found, every face of the
// bent pane, every ply of its build-up cut flat, straight tangent legs, the
// ordinates of a face above its chord, and the pane's area and weight.
//
// Lengths are millimetres throughout; TUnits (sheet/units.h) matters only where
// the front ends read texts (sheet/sheet_options.h) and write results (FromMm).

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/errors.h"
#include "calc/solved_curve.h"
#include "profile/profile.h"
#include "sheet/units.h"

enum class TFace { Concave, Mid, Convex };
enum class TPlyKind { Glass, Interlayer };

// The bounds of what a sheet is asked for, so that no input multiplies its
// work past them: the most parts of --divisions, the most ordinate stations
// of a table (a step gives at most as many as the most divisions do), the
// most plies of a build-up and the thinnest ply, in mm; the most panes.
inline constexpr int kMaxDivisions = 10000;
inline constexpr std::size_t kMaxStations = kMaxDivisions + 1;
inline constexpr std::size_t kMaxPlies = 25;
inline constexpr double kMinPlyMm = 0.1;
inline constexpr int kMaxCount = 1000000000;

// The sheet's inputs, as its readers and ComputePaneSheet name a bad one; each
// front end words them in its own terms (an option, a column, a field).
enum class TSheetInput {
  Units,
  Face,
  Glass,
  Legs,
  Stations,
  Divisions,
  OrdinateFace,
  PaneHeight,
  Count
};

// An input value the sheet cannot use: which input, the value as given and
// why. Message() is "'<value>' <why>", e.g. "'6+1.52' is not a build-up ...",
// for the front end to put after its name of the input.
class ESheetInput : public Exception {
 public:
  ESheetInput(TSheetInput input, std::string value, std::string why);
  // A value that exceeds a length: why is followed by the length, " (1395.093 mm)".
  ESheetInput(TSheetInput input, std::string value, std::string why, double limitMm);
  // A value that cannot go with another input's.
  ESheetInput(TSheetInput input, std::string value, TSheetInput conflict);

  TSheetInput Input() const noexcept { return input_; }
  const std::string& Value() const noexcept { return value_; }
  // "'<value>' <why>" with a limit in units and the other input of a conflict
  // as nameOf words it: "'4' cannot go with '--stations'".
  std::string Reason(TUnits units, const std::function<std::string(TSheetInput)>& nameOf) const;

 private:
  TSheetInput input_;
  std::string value_;
  std::string why_;
  std::optional<double> limitMm_;
  std::optional<TSheetInput> conflict_;
};

// A curve that gives no pane: the build-up is at least as thick as the curve
// allows (concave radius <= 0), the central angle is not above 0 and at most
// 360 degrees (said with as many digits as show why, "360.0000000001°"), or a
// chord was given with a full circle, which describes none. Message() is one
// line giving the figures in mm, MessageIn() in a unit.
class ESheetGeometry : public Exception {
 public:
  static ESheetGeometry Angle(double degrees);
  static ESheetGeometry TooThick(TFace face, double radiusMm, double thicknessMm, double concaveMm);
  static ESheetGeometry FullCircleChord();
  std::string MessageIn(TUnits units) const;

 private:
  enum class TKind { Angle, TooThick, FullCircleChord };
  ESheetGeometry(TKind kind, TFace face, std::array<double, 3> figures);
  static std::string Describe(TKind kind, TFace face, const std::array<double, 3>& figures,
                              TUnits units);
  TKind kind_;
  TFace face_;                     // of TooThick
  std::array<double, 3> figures_;  // Angle: degrees; TooThick: R, T, concave radius in mm
};

// What the sheet is asked for, lengths in mm.
struct TSheetOptions {
  // The face the curve's measures belong to.
  TFace face = TFace::Convex;
  // Ply thicknesses from the concave side: glass, interlayer, glass, ...
  // (an odd count); empty for a sheet of the faces alone.
  std::vector<double> buildUp;
  // The straight legs at the simple arch's two ends (0 for none), which
  // ArchCurve puts into the face's profile.
  std::array<double, 2> legs{0, 0};
  // Ordinate stations: every stationStep along the chord from its midpoint,
  // or the chord in `divisions` equal parts; neither for no table.
  std::optional<double> stationStep;
  std::string stationStepText;  // as typed, for the message when too long
  std::optional<int> divisions;
  // The face of the ordinate table; the given face when not set.
  std::optional<TFace> ordinateFace;
  // The straight edge along the bend axis, for areas and weights.
  std::optional<double> paneHeight;
  int count = 1;
};

struct TFaceFigures {
  double radius = 0;
  double arc = 0;
  double chord = 0;
  double height = 0;
  double girth = 0;  // the arc with both legs
};

struct TPly {
  TPlyKind kind = TPlyKind::Glass;
  double thickness = 0;
  double radius = 0;  // of the ply's mid-surface
  double cut = 0;     // flat length: radius * angle + both legs
  // With a pane height: cut * height, and its weight (glass 2.5, interlayer
  // 1.07 kg per m2 per mm).
  std::optional<double> areaM2;
  std::optional<double> weightKg;
};

struct TStation {
  double fromEnd = 0;  // along the chord from its left end
  double fromMid = 0;  // from the chord's midpoint, negative to the left
  double y = 0;        // the face's arc above its chord
};

enum class TOrdinatesNote {
  None,           // the table is there
  NotAsked,       // no step and no divisions
  OverHalfCircle  // the angle is above 180 degrees
};

struct TPaneSheet {
  TFace face = TFace::Convex;
  double radians = 0;
  double degrees = 0;
  // For arc with chord or arc with height: false when no root of the pair lay
  // among the accepted angles next to the scanned one, which is then kept.
  bool angleRefined = true;
  std::array<TFaceFigures, 3> faces{};  // indexed by TFace
  double thickness = 0;                 // the build-up's total
  std::array<double, 2> legs{0, 0};
  // Between the legs' outer ends, and the shape's greatest distance from that
  // line, on the given face.
  double width = 0;
  double depth = 0;
  std::vector<TPly> plies;  // from the concave side
  TFace ordinateFace = TFace::Convex;
  std::vector<TStation> stations;  // from the chord's left end
  TOrdinatesNote ordinatesNote = TOrdinatesNote::NotAsked;
  std::optional<double> paneHeight;
  int count = 1;
  // With a pane height: the glass plies' flat area (interlayers not counted)
  // and every ply's weight, for one pane and for count panes.
  std::optional<double> areaM2;
  std::optional<double> weightKg;
  std::optional<double> totalAreaM2;
  std::optional<double> totalWeightKg;

  const TFaceFigures& Face(TFace f) const { return faces[static_cast<std::size_t>(f)]; }
};

// The face a sheet is made for, in mm: its profile walked from the left end
// and how its angle was found. The simple arch (ArchCurve) is the only chain
// the sheet takes yet: an optional line, one arc, an optional line.
struct TSheetCurve {
  TProfile profile;
  long double degrees = 0;  // the arc's central angle, as the calculation gave it
  bool angleRefined = true;
  bool fullCircleChord = false;  // as TSolvedCurve's: no circle, no sheet
};

// The simple arch of a solved curve: the arc with straight legs (0 for none).
TSheetCurve ArchCurve(const TSolvedCurve& curve, const std::array<double, 2>& legs);

// The sheet of a face's profile. The given face (options.face) is the
// profile's; the other faces lie at the build-up's offsets from it. Throws
// ESheetGeometry as described there (a chord with a full circle first), ESheetInput (Stations) when
// the station step exceeds the ordinate face's chord or gives more than kMaxStations stations on it
// (checked before any station is made), and std::invalid_argument for a profile other than the
// simple arch. Every figure of a sheet returned is a finite number: when one would not be (an input
// too large for the figures it gives, such as legs of 1e308 or a pane height whose area overflows),
// the calculation's floating-point fault is thrown instead, EOverflow or EInvalidOp
// (calc/errors.h), as a calculation's formulas throw them; its Message() is the window's text.
// options.legs are not read: the profile holds the legs.
TPaneSheet ComputePaneSheet(const TSheetCurve& curve, const TSheetOptions& options);

// The sheet of the simple arch of a solved curve with options.legs.
TPaneSheet ComputePaneSheet(const TSolvedCurve& curve, const TSheetOptions& options);

// The option texts' readers and the figures as text, which code written
// against this one header finds here too.
#include "sheet/sheet_options.h"
#include "sheet/sheet_text.h"
