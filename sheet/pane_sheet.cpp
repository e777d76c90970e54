#include "sheet/pane_sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "calc/angle_scan_detail.h"
#include "calc/angle_sequence.h"
#include "calc/arc_math.h"
#include "calc/field_number.h"
#include "sheet/pane_sheet_detail.h"

namespace {

using TExt = long double;

// kg per m2 per mm of thickness.
constexpr double kGlassDensity = 2.5;
constexpr double kInterlayerDensity = 1.07;
constexpr int kMaxDivisions = 10000;
constexpr int kMaxCount = 1000000000;
// More than any band of accepted angles next to a root holds.
constexpr long kMaxRefineSteps = 10000000;

std::string Fixed3(double value) {
  return FormatFieldNumber(value, "0.000");
}

// A number as ParseFieldNumber reads it; an empty text is no number here.
double ParseNumber(std::string_view option, std::string_view text) {
  if (!text.empty()) {
    try {
      return ParseFieldNumber(text);
    } catch (const Exception&) {
    }
  }
  throw ESheetOption(std::string(option), std::string(text), "is not a number");
}

double ParsePositiveLength(std::string_view option, std::string_view text, TUnits units) {
  const double value = ParseNumber(option, text);
  if (!(value > 0)) throw ESheetOption(std::string(option), std::string(text), "is not above 0");
  return ToMm(value, units);
}

// Digits only, from low to high.
std::optional<int> ParseWhole(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || text.front() == '-' || ec != std::errc() || ptr != end) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Splits at every separator; "a" gives one piece, "a,," three.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    pieces.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

bool IsExactPair(const TArcValues& given, double TArcValues::*first, double TArcValues::*second) {
  return CountGiven(given) == 2 && given.*first != 0 && given.*second != 0;
}

// Indexed by TFace.
struct TFaceNames {
  std::string_view name, chinese, caption;
};
constexpr TFaceNames kFaceNames[] = {{"concave", "凹面", "凹面 concave"},
                                     {"mid", "中面", "中面 mid"},
                                     {"convex", "凸面", "凸面 convex"}};

const TFaceNames& NamesOf(TFace face) {
  return kFaceNames[static_cast<std::size_t>(face)];
}

}  // namespace

double FromMm(double mm, TUnits units) {
  return units == TUnits::In ? mm / kMmPerInch : mm;
}
double ToMm(double length, TUnits units) {
  return units == TUnits::In ? length * kMmPerInch : length;
}

std::string_view FaceName(TFace face) {
  return NamesOf(face).name;
}
std::string_view FaceChinese(TFace face) {
  return NamesOf(face).chinese;
}
std::string_view FaceCaption(TFace face) {
  return NamesOf(face).caption;
}

std::string_view PlyKindName(TPlyKind kind) {
  return kind == TPlyKind::Glass ? "glass" : "interlayer";
}

std::string_view UnitsName(TUnits units) {
  return units == TUnits::In ? "in" : "mm";
}

ESheetOption::ESheetOption(std::string option, std::string value, const std::string& why)
    : Exception("option '" + option + "': '" + value + "' " + why),
      option_(std::move(option)),
      value_(std::move(value)),
      why_(why) {}

TFace ParseFace(std::string_view option, std::string_view text) {
  for (TFace face : {TFace::Convex, TFace::Concave, TFace::Mid}) {
    if (text == FaceName(face)) return face;
  }
  throw ESheetOption(std::string(option), std::string(text), "is not convex, concave or mid");
}

std::vector<double> ParseBuildUp(std::string_view option, std::string_view text, TUnits units) {
  const std::vector<std::string_view> pieces = Split(text, '+');
  std::vector<double> plies;
  for (std::string_view piece : pieces) {
    double value = 0;
    try {
      value = piece.empty() ? 0 : ParseFieldNumber(piece);
    } catch (const Exception&) {
      value = 0;
    }
    if (!(value > 0)) break;
    plies.push_back(ToMm(value, units));
  }
  if (plies.size() != pieces.size() || plies.size() % 2 == 0) {
    throw ESheetOption(std::string(option), std::string(text),
                       "is not a build-up such as 6 or 6+1.52+6 (an odd count of thicknesses, "
                       "each above 0)");
  }
  return plies;
}

std::array<double, 2> ParseLegs(std::string_view option, std::string_view text, TUnits units) {
  const std::vector<std::string_view> pieces = Split(text, ',');
  std::array<double, 2> legs{0, 0};
  bool good = pieces.size() <= 2;
  for (std::size_t i = 0; good && i < pieces.size(); ++i) {
    try {
      legs[i] = pieces[i].empty() ? -1 : ParseFieldNumber(pieces[i]);
    } catch (const Exception&) {
      legs[i] = -1;
    }
    good = legs[i] >= 0;
    legs[i] = ToMm(legs[i], units);
  }
  if (!good) {
    throw ESheetOption(std::string(option), std::string(text),
                       "is not one or two lengths such as 50 or 50,80 (each 0 or more)");
  }
  if (pieces.size() == 1) legs[1] = legs[0];
  return legs;
}

TSheetOptions ParseSheetOptions(const TSheetOptionTexts& texts) {
  TSheetOptions options;
  if (texts.units) {
    if (*texts.units == "mm") {
      options.units = TUnits::Mm;
    } else if (*texts.units == "in") {
      options.units = TUnits::In;
    } else {
      throw ESheetOption("--units", *texts.units, "is not mm or in");
    }
  }
  const TUnits units = options.units;
  if (texts.face) options.face = ParseFace("--face", *texts.face);
  if (texts.glass) options.buildUp = ParseBuildUp("--glass", *texts.glass, units);
  if (texts.legs) options.legs = ParseLegs("--legs", *texts.legs, units);
  if (texts.stations) {
    options.stationStep = ParsePositiveLength("--stations", *texts.stations, units);
    options.stationStepText = *texts.stations;
  }
  if (texts.divisions) {
    options.divisions = ParseWhole(*texts.divisions, 1, kMaxDivisions);
    if (!options.divisions) {
      throw ESheetOption("--divisions", *texts.divisions, "is not a whole number from 1 to 10000");
    }
    if (options.stationStep) {
      throw ESheetOption("--divisions", *texts.divisions, "cannot go with '--stations'");
    }
  }
  if (texts.ordinateFace) options.ordinateFace = ParseFace("--ordinate-face", *texts.ordinateFace);
  if (texts.paneHeight) {
    options.paneHeight = ParsePositiveLength("--pane-height", *texts.paneHeight, units);
  }
  if (texts.count) {
    const std::optional<int> count = ParseWhole(*texts.count, 1, kMaxCount);
    if (!count) throw ESheetOption("--count", *texts.count, "is not a whole number of 1 or more");
    options.count = *count;
  }
  return options;
}

namespace detail {

TRefinedAngle RefineAngle(TScanKind kind, double hc, double x, double scanned) {
  // The pair's quantity at angle a minus x; 1 - cos(a/2) as 2 sin^2(a/4),
  // which keeps its digits for shallow arcs.
  auto f = [&](TExt a) {
    if (kind == TScanKind::Chord) return (2 * static_cast<TExt>(hc) * Sin(a / 2)) / a - x;
    const TExt s = Sin(a / 4);
    return (2 * static_cast<TExt>(hc) * s * s) / a - x;
  };
  auto inBand = [&](TExt a) {
    const double hd = static_cast<double>(a);
    const TExt r = kind == TScanKind::Chord ? ChordResidual(hc, x, hd) : HeightResidual(hc, x, hd);
    return ScanConstants(kind).tolerance > std::fabs(r);
  };
  const TExt step = ScanConstants(kind).step;
  const TExt mid = scanned;
  const TExt fMid = f(mid);
  if (fMid == 0) return {mid, true};

  // The nearest change of sign, one step at a time outwards both ways, each
  // way up to the first angle outside the band.
  TExt lo = 0, hi = 0;
  bool found = false;
  bool forward = true, backward = true;
  TExt fAhead = fMid, fBehind = fMid;
  for (long j = 1; !found && (forward || backward) && j <= kMaxRefineSteps; ++j) {
    if (forward) {
      const TExt a = mid + j * step;
      const TExt fA = f(a);
      if ((fA < 0) != (fAhead < 0) || fA == 0) {
        lo = a - step;
        hi = a;
        found = true;
        break;
      }
      fAhead = fA;
      forward = inBand(a);
    }
    if (backward) {
      const TExt a = mid - j * step;
      if (!(a > 0)) {
        backward = false;
        continue;
      }
      const TExt fA = f(a);
      if ((fA < 0) != (fBehind < 0) || fA == 0) {
        lo = a;
        hi = a + step;
        found = true;
        break;
      }
      fBehind = fA;
      backward = inBand(a);
    }
  }
  if (!found) return {mid, false};

  TExt fLo = f(lo), fHi = f(hi);
  for (;;) {
    if (fLo == 0) return {lo, true};
    if (fHi == 0) return {hi, true};
    const TExt m = lo + (hi - lo) / 2;
    if (m <= lo || m >= hi) break;
    const TExt fM = f(m);
    if ((fM < 0) == (fLo < 0)) {
      lo = m;
      fLo = fM;
    } else {
      hi = m;
      fHi = fM;
    }
  }
  return {std::fabs(fLo) <= std::fabs(fHi) ? lo : hi, true};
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
  std::vector<TExt> fromMid;
  if (divisions) {
    const int n = *divisions;
    for (int k = 0; k <= n; ++k) fromMid.push_back((2 * k - n) * half / n);
  } else if (step) {
    // Outwards from the midpoint, both ways, then the ends.
    std::vector<TExt> right;
    const TExt nearEnd = half - 2 * half * 1e-6L;
    for (long j = 1; j * static_cast<TExt>(*step) < nearEnd; ++j) {
      right.push_back(j * static_cast<TExt>(*step));
    }
    for (auto it = right.rbegin(); it != right.rend(); ++it) fromMid.push_back(-*it);
    fromMid.insert(fromMid.begin(), -half);
    fromMid.push_back(0);
    for (TExt x : right) fromMid.push_back(x);
    fromMid.push_back(half);
  }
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

}  // namespace detail

TPaneSheet ComputePaneSheet(const TArcValues& given, const TArcValues& solved,
                            const TSheetOptions& options) {
  TPaneSheet sheet;
  sheet.units = options.units;
  sheet.face = options.face;

  // The curve of the given face, in the texts' unit.
  TExt radians = solved.hd;
  TExt degrees = solved.jd;
  TExt radius = solved.bj;
  std::optional<TScanKind> searched;
  double x = 0;
  if (IsExactPair(given, &TArcValues::hc, &TArcValues::xc)) {
    searched = TScanKind::Chord;
    x = given.xc;
  } else if (IsExactPair(given, &TArcValues::hc, &TArcValues::gg)) {
    searched = TScanKind::Height;
    x = given.gg;
  }
  if (searched) {
    const detail::TRefinedAngle refined = detail::RefineAngle(*searched, given.hc, x, solved.hd);
    sheet.angleRefined = refined.refined;
    if (refined.refined) {
      radians = refined.radians;
      degrees = (radians * 180) / kPi;
      radius = given.hc / radians;
    }
  }
  radius = ToMm(1, options.units) * radius;
  sheet.radians = static_cast<double>(radians);
  sheet.degrees = static_cast<double>(degrees);
  if (!(degrees > 0 && degrees <= 360)) {
    throw ESheetGeometry("central angle " + Fixed3(sheet.degrees) +
                         "° gives no pane: it must be above 0° and at most 360°");
  }

  TExt thickness = 0;
  for (double t : options.buildUp) thickness += t;
  sheet.thickness = static_cast<double>(thickness);
  TExt concave = radius;
  if (options.face == TFace::Convex) concave = radius - thickness;
  if (options.face == TFace::Mid) concave = radius - thickness / 2;
  if (!(concave > 0)) {
    const std::string unit(UnitsName(options.units));
    auto length = [&](TExt mm) {
      return Fixed3(FromMm(static_cast<double>(mm), options.units)) + " " + unit;
    };
    throw ESheetGeometry("build-up too thick for the curve: R = " + length(radius) + " (" +
                         std::string(FaceName(options.face)) + " face), T = " + length(thickness) +
                         ", concave radius " + length(concave));
  }

  std::array<TExt, 3> faceRadius = {concave, concave + thickness / 2, concave + thickness};
  faceRadius[static_cast<std::size_t>(options.face)] = radius;
  const TExt sinHalf = Sin(radians / 2);
  const TExt sinQuarter = Sin(radians / 4);
  for (std::size_t i = 0; i < faceRadius.size(); ++i) {
    const TExt r = faceRadius[i];
    sheet.faces[i] = {static_cast<double>(r), static_cast<double>(r * radians),
                      static_cast<double>(2 * r * sinHalf),
                      static_cast<double>(2 * r * sinQuarter * sinQuarter)};
  }
  const TExt givenRadius = faceRadius[static_cast<std::size_t>(options.face)];

  sheet.legs = options.legs;
  const detail::TLegShape shape =
      detail::LegShape(givenRadius, radians, options.legs[0], options.legs[1]);
  sheet.width = shape.width;
  sheet.depth = shape.depth;

  const TExt legs = static_cast<TExt>(options.legs[0]) + options.legs[1];
  TExt before = 0;
  for (std::size_t k = 0; k < options.buildUp.size(); ++k) {
    const double t = options.buildUp[k];
    TPly ply;
    ply.kind = k % 2 == 0 ? TPlyKind::Glass : TPlyKind::Interlayer;
    ply.thickness = t;
    const TExt r = concave + before + t / 2.0L;
    ply.radius = static_cast<double>(r);
    ply.cut = static_cast<double>(r * radians + legs);
    before += t;
    sheet.plies.push_back(ply);
  }

  sheet.paneHeight = options.paneHeight;
  sheet.count = options.count;
  if (options.paneHeight && !sheet.plies.empty()) {
    double area = 0, weight = 0;
    for (TPly& ply : sheet.plies) {
      const bool glass = ply.kind == TPlyKind::Glass;
      ply.areaM2 = ply.cut * *options.paneHeight / 1e6;
      ply.weightKg = *ply.areaM2 * ply.thickness * (glass ? kGlassDensity : kInterlayerDensity);
      if (glass) area += *ply.areaM2;
      weight += *ply.weightKg;
    }
    sheet.areaM2 = area;
    sheet.weightKg = weight;
    sheet.totalAreaM2 = area * options.count;
    sheet.totalWeightKg = weight * options.count;
  }

  sheet.ordinateFace = options.ordinateFace.value_or(options.face);
  if (!options.stationStep && !options.divisions) {
    sheet.ordinatesNote = TOrdinatesNote::NotAsked;
  } else if (radians > kPi * (1 + 1e-12L)) {
    sheet.ordinatesNote = TOrdinatesNote::OverHalfCircle;
  } else {
    const TFaceFigures& face = sheet.Face(sheet.ordinateFace);
    if (options.stationStep && *options.stationStep > face.chord) {
      throw ESheetOption("--stations", options.stationStepText,
                         "is more than the chord of the " +
                             std::string(FaceName(sheet.ordinateFace)) + " face (" +
                             Fixed3(FromMm(face.chord, options.units)) + " " +
                             std::string(UnitsName(options.units)) + ")");
    }
    sheet.ordinatesNote = TOrdinatesNote::None;
    sheet.stations = detail::Stations(faceRadius[static_cast<std::size_t>(sheet.ordinateFace)],
                                      radians, options.stationStep, options.divisions);
  }
  return sheet;
}
