#pragma once

// The pane sheet: from the circle the window's solver found, every face of the
// bent pane, every ply of its build-up cut flat, straight tangent legs, the
// ordinates of a face above its chord, and the pane's area and weight.
//
// Lengths are millimetres throughout; TUnits matters only where texts are read
// (ParseSheetOptions, and the solved record handed to ComputePaneSheet) and
// where results are written (FromMm).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/arc_values.h"
#include "calc/errors.h"

enum class TFace { Concave, Mid, Convex };
enum class TUnits { Mm, In };
enum class TPlyKind { Glass, Interlayer };

inline constexpr double kMmPerInch = 25.4;

// A length in the given unit from millimetres, and back.
double FromMm(double mm, TUnits units);
double ToMm(double length, TUnits units);

// "concave", "mid", "convex"; "glass", "interlayer"; "mm", "in".
std::string_view FaceName(TFace face);
std::string_view PlyKindName(TPlyKind kind);
std::string_view UnitsName(TUnits units);
// The face's Chinese name, "凹面", "中面", "凸面"; and as the sheet and the
// templates print it, Chinese then English: "凹面 concave", "中面 mid",
// "凸面 convex".
std::string_view FaceChinese(TFace face);
std::string_view FaceCaption(TFace face);

// An option value the sheet cannot use; Message() is one line naming the
// option and the value, e.g. "option '--glass': '6+1.52' is not ...".
class ESheetOption : public Exception {
 public:
  ESheetOption(std::string option, std::string value, const std::string& why);
  const std::string& Option() const noexcept { return option_; }
  const std::string& Value() const noexcept { return value_; }
  // What is wrong with the value, e.g. "is not a number".
  const std::string& Why() const noexcept { return why_; }

 private:
  std::string option_;
  std::string value_;
  std::string why_;
};

// A curve that gives no pane: the build-up is at least as thick as the curve
// allows (concave radius <= 0), or the central angle is not above 0 and at
// most 360 degrees. Message() is one line giving the figures.
class ESheetGeometry : public Exception {
 public:
  using Exception::Exception;
};

// What the sheet is asked for, lengths in mm.
struct TSheetOptions {
  TUnits units = TUnits::Mm;
  // The face the curve's measures belong to.
  TFace face = TFace::Convex;
  // Ply thicknesses from the concave side: glass, interlayer, glass, ...
  // (an odd count); empty for a sheet of the faces alone.
  std::vector<double> buildUp;
  // The straight legs at the arc's two ends (0 for none).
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

// The option texts as typed, each unset when the option was not given.
struct TSheetOptionTexts {
  std::optional<std::string> units{};         // --units mm|in
  std::optional<std::string> face{};          // --face convex|concave|mid
  std::optional<std::string> glass{};         // --glass 6 or 6+1.52+6
  std::optional<std::string> legs{};          // --legs A or A,B
  std::optional<std::string> stations{};      // --stations STEP
  std::optional<std::string> divisions{};     // --divisions N
  std::optional<std::string> ordinateFace{};  // --ordinate-face
  std::optional<std::string> paneHeight{};    // --pane-height H
  std::optional<std::string> count{};         // --count N
};

// Reads the option texts (numbers as ParseFieldNumber reads them, the point as
// separator; lengths in the unit --units names) into options in mm. Throws
// ESheetOption for the first bad value, in the order of TSheetOptionTexts:
// an unknown word, no number, a thickness, step or pane height <= 0, a leg
// < 0, divisions not a whole number from 1 to 10000, a count not a whole
// number >= 1, --stations together with --divisions. The step's upper bound,
// the chord, is checked by ComputePaneSheet.
TSheetOptions ParseSheetOptions(const TSheetOptionTexts& texts);

// The single readers behind ParseSheetOptions, for other places that take the
// same texts (a cutting list's cells); option names the value in messages.
std::vector<double> ParseBuildUp(std::string_view option, std::string_view text, TUnits units);
std::array<double, 2> ParseLegs(std::string_view option, std::string_view text, TUnits units);
TFace ParseFace(std::string_view option, std::string_view text);

struct TFaceFigures {
  double radius = 0;
  double arc = 0;
  double chord = 0;
  double height = 0;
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
  TUnits units = TUnits::Mm;  // the unit the lengths are to be written in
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

// The sheet of a solved curve. given is the record as read from the six
// quantity texts (in options.units), solved the same record after SolveArc
// solved it. The curve is solved's radius and angle, except that for arc with
// chord and arc with height the scanned angle is refined to the nearest root
// of the given pair among the angles next to it that the scan would also have
// accepted (residual below its tolerance), so that the figures reproduce the
// pair. Throws ESheetGeometry as described there,
// and ESheetOption when the station step exceeds the ordinate face's chord.
TPaneSheet ComputePaneSheet(const TArcValues& given, const TArcValues& solved,
                            const TSheetOptions& options);
