#include "sheet/pane_sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "calc/arc_math.h"
#include "calc/errors.h"
#include "calc/field_number.h"
#include "calc/fpu.h"
#include "profile/chain.h"
#include "sheet/pane_sheet_detail.h"

namespace {

using TExt = long double;

std::string Fixed3(double value) {
  return FormatFieldNumber(value, "0.000");
}

// An angle out of (0, 360] as the message shows it: to three decimals, or
// with every digit it has where three would round it onto a bound
// ("360.0000000001", not "360.000").
std::string AngleText(double degrees) {
  const std::string fixed = Fixed3(degrees);
  if (fixed != "360.000" && fixed != "0.000" && fixed != "-0.000") return fixed;
  if (degrees == 360 || degrees == 0) return fixed;
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, degrees).ptr;
  return std::string(digits, end);
}

// The inputs' names in the sheet's own messages, indexed by TSheetInput.
constexpr std::string_view kInputNames[] = {"units",         "face",        "glass",
                                            "legs",          "stations",    "divisions",
                                            "ordinate face", "pane height", "count"};
static_assert(std::size(kInputNames) == static_cast<std::size_t>(TSheetInput::Count) + 1);

}  // namespace

ESheetInput::ESheetInput(TSheetInput input, std::string value, std::string why)
    : Exception("'" + value + "' " + why),
      input_(input),
      value_(std::move(value)),
      why_(std::move(why)) {}

ESheetInput::ESheetInput(TSheetInput input, std::string value, std::string why, double limitMm)
    : Exception("'" + value + "' " + why + " (" + Fixed3(limitMm) + " mm)"),
      input_(input),
      value_(std::move(value)),
      why_(std::move(why)),
      limitMm_(limitMm) {}

ESheetInput::ESheetInput(TSheetInput input, std::string value, TSheetInput conflict)
    : Exception("'" + value + "' cannot go with " +
                std::string(kInputNames[static_cast<std::size_t>(conflict)])),
      input_(input),
      value_(std::move(value)),
      conflict_(conflict) {}

std::string ESheetInput::Reason(TUnits units,
                                const std::function<std::string(TSheetInput)>& nameOf) const {
  std::string why = conflict_ ? "cannot go with " + nameOf(*conflict_) : why_;
  if (limitMm_) {
    why += " (" + Fixed3(FromMm(*limitMm_, units)) + " " + std::string(UnitsName(units)) + ")";
  }
  return "'" + value_ + "' " + why;
}

ESheetGeometry::ESheetGeometry(TKind kind, TFace face, std::array<double, 3> figures)
    : Exception(Describe(kind, face, figures, TUnits::Mm)),
      kind_(kind),
      face_(face),
      figures_(figures) {}

ESheetGeometry ESheetGeometry::Angle(double degrees) {
  return ESheetGeometry(TKind::Angle, TFace::Convex, {degrees, 0, 0});
}

ESheetGeometry ESheetGeometry::TooThick(TFace face, double radiusMm, double thicknessMm,
                                        double concaveMm) {
  return ESheetGeometry(TKind::TooThick, face, {radiusMm, thicknessMm, concaveMm});
}

ESheetGeometry ESheetGeometry::FullCircleChord() {
  return ESheetGeometry(TKind::FullCircleChord, TFace::Convex, {0, 0, 0});
}

std::string ESheetGeometry::MessageIn(TUnits units) const {
  return Describe(kind_, face_, figures_, units);
}

std::string ESheetGeometry::Describe(TKind kind, TFace face, const std::array<double, 3>& figures,
                                     TUnits units) {
  if (kind == TKind::FullCircleChord) {
    return "a chord with a central angle of 360° describes no circle: every chord of a full "
           "circle is 0";
  }
  if (kind == TKind::Angle) {
    return "central angle " + AngleText(figures[0]) +
           "° gives no pane: it must be above 0° and at most 360°";
  }
  const std::string unit(UnitsName(units));
  auto length = [&](double mm) { return Fixed3(FromMm(mm, units)) + " " + unit; };
  return "build-up too thick for the curve: R = " + length(figures[0]) + " (" +
         std::string(FaceName(face)) + " face), T = " + length(figures[1]) + ", concave radius " +
         length(figures[2]);
}

namespace detail {

std::string DivisionsWhy() {
  return "is not a whole number from 1 to " + std::to_string(kMaxDivisions);
}

TLegShape LegShape(TExt radius, TExt radians, double leg1, double leg2) {
  // The arc's apex at (0, R) above the centre; its ends at angles -+a/2 from
  // the vertical, each leg going on along the end's tangent.
  const TExt s = Sin(radians / 2);
  const TExt c = Cos(radians / 2);
  const TExt x1 = -radius * s - leg1 * c, y1 = radius * c - leg1 * s;
  const TExt x2 = radius * s + leg2 * c, y2 = radius * c - leg2 * s;
  const TExt dx = x2 - x1, dy = y2 - y1;
  const TExt width = std::hypot(dx, dy);
  // The normal of the line through the outer ends, towards the apex side.
  const TExt nx = width == 0 ? 0 : -dy / width;
  const TExt ny = width == 0 ? 1 : dx / width;
  const TExt base = x1 * nx + y1 * ny;
  // The arc's farthest point from the line: where its normal is the line's,
  // when that lies on the arc, else one of its ends.
  const TExt normalAngle = std::atan2(nx, ny);
  TExt far = std::max(radius * (-s * nx + c * ny), radius * (s * nx + c * ny));
  if (std::fabs(normalAngle) <= radians / 2) far = radius;
  return {static_cast<double>(width), static_cast<double>(std::max<TExt>(far - base, 0))};
}

std::vector<TStation> Stations(TExt radius, TExt radians, std::optional<double> step,
                               std::optional<int> divisions) {
  const TExt half = radius * Sin(radians / 2);
  const TExt cosHalf = Cos(radians / 2);
  // Placed as a profile's are: half doubled and halved again is half exactly.
  const std::vector<TExt> fromMid =
      StationPositions(2 * half, step ? std::optional<TExt>(*step) : std::nullopt, divisions);
  std::vector<TStation> stations;
  stations.reserve(fromMid.size());
  for (TExt x : fromMid) {
    // sqrt(R^2 - x^2) - R cos(a/2), rewritten so that it is exactly 0 at the
    // chord's ends and keeps its digits near them.
    const TExt across = (half - x) * (half + x);
    const TExt denominator =
        std::sqrt(std::max<TExt>((radius - x) * (radius + x), 0)) + radius * cosHalf;
    const TExt y = across == 0 ? 0 : across / denominator;
    stations.push_back(
        {static_cast<double>(half + x), static_cast<double>(x), static_cast<double>(y)});
  }
  return stations;
}

void CheckOrdinateOptions(const TSheetOptions& options, TExt half, TFace face, double chordMm) {
  if (options.divisions && (*options.divisions < 1 || *options.divisions > kMaxDivisions)) {
    throw ESheetInput(TSheetInput::Divisions, std::to_string(*options.divisions), DivisionsWhy());
  }
  if (!options.stationStep) return;
  const TExt step = *options.stationStep;
  const std::string where = " the chord of the " + std::string(FaceName(face)) + " face";
  if (step > chordMm) {
    throw ESheetInput(TSheetInput::Stations, options.stationStepText, "is more than" + where,
                      chordMm);
  }
  // Each side of the midpoint gets the multiples of the step short of the
  // ends; with the midpoint and both ends, 2 j + 3 stations.
  const TExt nearEnd = half - 2 * half * 1e-6L;
  const TExt most = (static_cast<TExt>(kMaxStations) - 3) / 2;
  const TExt quotient = nearEnd / step;
  bool tooMany = !(quotient <= most + 1);
  if (!tooMany) {
    long j = std::max(0L, static_cast<long>(quotient));
    while (j > 0 && j * step >= nearEnd) --j;
    while ((j + 1) * step < nearEnd) ++j;
    tooMany = j > most;
  }
  if (tooMany) {
    throw ESheetInput(TSheetInput::Stations, options.stationStepText,
                      "gives more than " + std::to_string(kMaxStations) + " stations on" + where,
                      chordMm);
  }
}

void RequireFiniteFigures(std::span<const double> figures) {
  RaiseFpFaults();
  for (double figure : figures) {
    if (std::isnan(figure)) throw EInvalidOp();
    if (std::isinf(figure)) throw EOverflow();
  }
}

}  // namespace detail

namespace {

// Every number of the sheet, for the check that each is finite.
std::vector<double> Figures(const TPaneSheet& sheet) {
  std::vector<double> figures = {sheet.radians, sheet.degrees, sheet.thickness, sheet.legs[0],
                                 sheet.legs[1], sheet.width,   sheet.depth};
  for (const TFaceFigures& f : sheet.faces) {
    figures.insert(figures.end(), {f.radius, f.arc, f.chord, f.height, f.girth});
  }
  for (const TPly& ply : sheet.plies) {
    figures.insert(figures.end(), {ply.thickness, ply.radius, ply.cut, ply.areaM2.value_or(0),
                                   ply.weightKg.value_or(0)});
  }
  detail::AppendStationsAndWeights(figures, sheet);
  return figures;
}

// The simple arch a profile holds: its arc and the lines before and after it.
struct TArch {
  TExt radius = 0;
  TExt radians = 0;
  std::array<double, 2> legs{0, 0};
};

TArch ArchOf(const TProfile& profile) {
  const std::vector<TSegment>& s = profile.segments;
  std::size_t arc = 0;
  while (arc < s.size() && s[arc].kind == TSegmentKind::Line) ++arc;
  if (arc >= s.size() || arc > 1 || s.size() - arc > 2 ||
      (arc + 1 < s.size() && s[arc + 1].kind != TSegmentKind::Line)) {
    throw std::invalid_argument("the pane sheet takes a single arc with straight legs");
  }
  TArch a{s[arc].radius, s[arc].radians, {0, 0}};
  if (arc == 1) a.legs[0] = static_cast<double>(s[0].length);
  if (arc + 1 < s.size()) a.legs[1] = static_cast<double>(s[arc + 1].length);
  return a;
}

// The radii of the three faces, indexed by TFace, from the given face's
// radius and the build-up's thickness. Throws ESheetGeometry when the concave
// radius is not above 0.
std::array<TExt, 3> FaceRadii(TExt radius, TFace face, TExt thickness) {
  TExt concave = radius;
  if (face == TFace::Convex) concave = radius - thickness;
  if (face == TFace::Mid) concave = radius - thickness / 2;
  if (!(concave > 0)) {
    throw ESheetGeometry::TooThick(face, static_cast<double>(radius),
                                   static_cast<double>(thickness), static_cast<double>(concave));
  }
  std::array<TExt, 3> radii = {concave, concave + thickness / 2, concave + thickness};
  radii[static_cast<std::size_t>(face)] = radius;
  return radii;
}

// Every ply at its mid-surface radius from the concave face, cut flat with
// both legs.
std::vector<TPly> Plies(TExt concave, TExt radians, const std::vector<double>& buildUp,
                        const std::array<double, 2>& legs) {
  const TExt bothLegs = static_cast<TExt>(legs[0]) + legs[1];
  std::vector<TPly> plies;
  plies.reserve(buildUp.size());
  TExt before = 0;
  for (std::size_t k = 0; k < buildUp.size(); ++k) {
    const double t = buildUp[k];
    TPly ply;
    ply.kind = k % 2 == 0 ? TPlyKind::Glass : TPlyKind::Interlayer;
    ply.thickness = t;
    const TExt r = concave + before + t / 2.0L;
    ply.radius = static_cast<double>(r);
    ply.cut = static_cast<double>(r * radians + bothLegs);
    before += t;
    plies.push_back(ply);
  }
  return plies;
}

// The ordinate table of the ordinate face over the arc's own chord, or why
// there is none. Throws ESheetInput as CheckOrdinateOptions.
void Ordinates(TPaneSheet& sheet, const std::array<TExt, 3>& radii, TExt radians,
               const TSheetOptions& options) {
  sheet.ordinateFace = options.ordinateFace.value_or(options.face);
  if (!options.stationStep && !options.divisions) {
    sheet.ordinatesNote = TOrdinatesNote::NotAsked;
    return;
  }
  if (radians > kPi * (1 + 1e-12L)) {
    sheet.ordinatesNote = TOrdinatesNote::OverHalfCircle;
    return;
  }
  const TExt radius = radii[static_cast<std::size_t>(sheet.ordinateFace)];
  detail::CheckOrdinateOptions(options, radius * Sin(radians / 2), sheet.ordinateFace,
                               sheet.Face(sheet.ordinateFace).chord);
  sheet.ordinatesNote = TOrdinatesNote::None;
  sheet.stations = detail::Stations(radius, radians, options.stationStep, options.divisions);
}

}  // namespace

TSheetCurve ArchCurve(const TSolvedCurve& curve, const std::array<double, 2>& legs) {
  return {ArchProfile(curve.radius, curve.radians, legs), curve.degrees, curve.angleRefined,
          curve.fullCircleChord};
}

TPaneSheet ComputePaneSheet(const TSheetCurve& curve, const TSheetOptions& options) {
  if (curve.fullCircleChord) throw ESheetGeometry::FullCircleChord();
  ClearFpFaults();
  const TArch arch = ArchOf(curve.profile);
  const TExt radians = arch.radians;
  TPaneSheet sheet;
  sheet.face = options.face;
  sheet.angleRefined = curve.angleRefined;
  sheet.radians = static_cast<double>(radians);
  sheet.degrees = static_cast<double>(curve.degrees);
  if (!(curve.degrees > 0 && curve.degrees <= 360)) throw ESheetGeometry::Angle(sheet.degrees);

  TExt thickness = 0;
  for (double t : options.buildUp) thickness += t;
  sheet.thickness = static_cast<double>(thickness);
  const std::array<TExt, 3> radii = FaceRadii(arch.radius, options.face, thickness);
  const TExt sinHalf = Sin(radians / 2);
  const TExt sinQuarter = Sin(radians / 4);
  const TExt bothLegs = static_cast<TExt>(arch.legs[0]) + arch.legs[1];
  for (std::size_t i = 0; i < radii.size(); ++i) {
    const TExt r = radii[i];
    sheet.faces[i] = {static_cast<double>(r), static_cast<double>(r * radians),
                      static_cast<double>(2 * r * sinHalf),
                      static_cast<double>(2 * r * sinQuarter * sinQuarter),
                      static_cast<double>(r * radians + bothLegs)};
  }

  sheet.legs = arch.legs;
  const detail::TLegShape shape =
      detail::LegShape(arch.radius, radians, arch.legs[0], arch.legs[1]);
  sheet.width = shape.width;
  sheet.depth = shape.depth;

  sheet.plies =
      Plies(radii[static_cast<std::size_t>(TFace::Concave)], radians, options.buildUp, arch.legs);
  detail::Weigh(sheet, options);
  Ordinates(sheet, radii, radians, options);
  detail::RequireFiniteFigures(Figures(sheet));
  return sheet;
}

TPaneSheet ComputePaneSheet(const TSolvedCurve& curve, const TSheetOptions& options) {
  return ComputePaneSheet(ArchCurve(curve, options.legs), options);
}
