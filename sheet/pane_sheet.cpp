#include "pane_sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "arc_math.h"
#include "field_number.h"
#include "pane_sheet_detail.h"

namespace {

using Ext = long double;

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

}  // namespace

double FromMm(double mm, TUnits units) {
  return units == TUnits::In ? mm / kMmPerInch : mm;
}
double ToMm(double length, TUnits units) {
  return units == TUnits::In ? length * kMmPerInch : length;
}

std::string_view FaceName(TFace face) {
  switch (face) {
    case TFace::Concave:
      return "concave";
    case TFace::Mid:
      return "mid";
    case TFace::Convex:
      break;
  }
  return "convex";
}

std::string_view PlyKindName(TPlyKind kind) {
  return kind == TPlyKind::Glass ? "glass" : "interlayer";
}

std::string SixteenthsOfAnInch(double mm) {
  const double sixteenths = std::round(mm / kMmPerInch * 16);
  if (!std::isfinite(sixteenths) || std::fabs(sixteenths) >= 0x1p62) {
    return Fixed3(mm / kMmPerInch) + "\"";
  }
  const long long n = static_cast<long long>(std::fabs(sixteenths));
  long long whole = n / 16, numerator = n % 16, denominator = 16;
  while (numerator != 0 && numerator % 2 == 0) {
    numerator /= 2;
    denominator /= 2;
  }
  std::string text = sixteenths < 0 ? "-" : "";
  if (whole != 0 || numerator == 0) text += std::to_string(whole);
  if (numerator != 0) {
    if (whole != 0) text += ' ';
    text += std::to_string(numerator) + "/" + std::to_string(denominator);
  }
  return text + "\"";
}

std::string_view UnitsName(TUnits units) {
  return units == TUnits::In ? "in" : "mm";
}

ESheetOption::ESheetOption(std::string option, std::string value, const std::string& why)
    : Exception("option '" + option + "': '" + value + "' " + why),
      option_(std::move(option)),
      value_(std::move(value)) {}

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
  if (texts.glass) options.build_up = ParseBuildUp("--glass", *texts.glass, units);
  if (texts.legs) options.legs = ParseLegs("--legs", *texts.legs, units);
  if (texts.stations) {
    options.station_step = ParsePositiveLength("--stations", *texts.stations, units);
    options.station_step_text = *texts.stations;
  }
  if (texts.divisions) {
    options.divisions = ParseWhole(*texts.divisions, 1, kMaxDivisions);
    if (!options.divisions) {
      throw ESheetOption("--divisions", *texts.divisions, "is not a whole number from 1 to 10000");
    }
    if (options.station_step) {
      throw ESheetOption("--divisions", *texts.divisions, "cannot go with '--stations'");
    }
  }
  if (texts.ordinate_face)
    options.ordinate_face = ParseFace("--ordinate-face", *texts.ordinate_face);
  if (texts.pane_height) {
    options.pane_height = ParsePositiveLength("--pane-height", *texts.pane_height, units);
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
  auto f = [&](Ext a) {
    if (kind == TScanKind::Chord) return (2 * static_cast<Ext>(hc) * Sin(a / 2)) / a - x;
    const Ext s = Sin(a / 4);
    return (2 * static_cast<Ext>(hc) * s * s) / a - x;
  };
  auto in_band = [&](Ext a) {
    const double hd = static_cast<double>(a);
    const Ext r = kind == TScanKind::Chord ? ChordResidual(hc, x, hd) : HeightResidual(hc, x, hd);
    return ScanTolerance(kind) > std::fabs(r);
  };
  const Ext step = ScanStep(kind);
  const Ext mid = scanned;
  const Ext f_mid = f(mid);
  if (f_mid == 0) return {mid, true};

  // The nearest change of sign, one step at a time outwards both ways, each
  // way up to the first angle outside the band.
  Ext lo = 0, hi = 0;
  bool found = false;
  bool forward = true, backward = true;
  Ext f_ahead = f_mid, f_behind = f_mid;
  for (long j = 1; !found && (forward || backward) && j <= kMaxRefineSteps; ++j) {
    if (forward) {
      const Ext a = mid + j * step;
      const Ext f_a = f(a);
      if ((f_a < 0) != (f_ahead < 0) || f_a == 0) {
        lo = a - step;
        hi = a;
        found = true;
        break;
      }
      f_ahead = f_a;
      forward = in_band(a);
    }
    if (backward) {
      const Ext a = mid - j * step;
      if (!(a > 0)) {
        backward = false;
        continue;
      }
      const Ext f_a = f(a);
      if ((f_a < 0) != (f_behind < 0) || f_a == 0) {
        lo = a;
        hi = a + step;
        found = true;
        break;
      }
      f_behind = f_a;
      backward = in_band(a);
    }
  }
  if (!found) return {mid, false};

  Ext f_lo = f(lo), f_hi = f(hi);
  for (;;) {
    if (f_lo == 0) return {lo, true};
    if (f_hi == 0) return {hi, true};
    const Ext m = lo + (hi - lo) / 2;
    if (m <= lo || m >= hi) break;
    const Ext f_m = f(m);
    if ((f_m < 0) == (f_lo < 0)) {
      lo = m;
      f_lo = f_m;
    } else {
      hi = m;
      f_hi = f_m;
    }
  }
  return {std::fabs(f_lo) <= std::fabs(f_hi) ? lo : hi, true};
}

TLegShape LegShape(Ext radius, Ext radians, double leg1, double leg2) {
  // The arc's apex at (0, R) above the centre; its ends at angles -+a/2 from
  // the vertical, each leg going on along the end's tangent.
  const Ext s = Sin(radians / 2);
  const Ext c = Cos(radians / 2);
  const Ext x1 = -radius * s - leg1 * c, y1 = radius * c - leg1 * s;
  const Ext x2 = radius * s + leg2 * c, y2 = radius * c - leg2 * s;
  const Ext dx = x2 - x1, dy = y2 - y1;
  const Ext width = std::hypot(dx, dy);
  // The normal of the line through the outer ends, towards the apex side.
  const Ext nx = width == 0 ? 0 : -dy / width;
  const Ext ny = width == 0 ? 1 : dx / width;
  const Ext base = x1 * nx + y1 * ny;
  // The arc's farthest point from the line: where its normal is the line's,
  // when that lies on the arc, else one of its ends.
  const Ext normal_angle = std::atan2(nx, ny);
  Ext far = std::max(radius * (-s * nx + c * ny), radius * (s * nx + c * ny));
  if (std::fabs(normal_angle) <= radians / 2) far = radius;
  return {static_cast<double>(width), static_cast<double>(std::max<Ext>(far - base, 0))};
}

std::vector<TStation> Stations(Ext radius, Ext radians, std::optional<double> step,
                               std::optional<int> divisions) {
  const Ext half = radius * Sin(radians / 2);
  const Ext cos_half = Cos(radians / 2);
  std::vector<Ext> from_mid;
  if (divisions) {
    const int n = *divisions;
    for (int k = 0; k <= n; ++k) from_mid.push_back((2 * k - n) * half / n);
  } else if (step) {
    // Outwards from the midpoint, both ways, then the ends.
    std::vector<Ext> right;
    const Ext near_end = half - 2 * half * 1e-6L;
    for (long j = 1; j * static_cast<Ext>(*step) < near_end; ++j) {
      right.push_back(j * static_cast<Ext>(*step));
    }
    for (auto it = right.rbegin(); it != right.rend(); ++it) from_mid.push_back(-*it);
    from_mid.insert(from_mid.begin(), -half);
    from_mid.push_back(0);
    for (Ext x : right) from_mid.push_back(x);
    from_mid.push_back(half);
  }
  std::vector<TStation> stations;
  stations.reserve(from_mid.size());
  for (Ext x : from_mid) {
    // sqrt(R^2 - x^2) - R cos(a/2), rewritten so that it is exactly 0 at the
    // chord's ends and keeps its digits near them.
    const Ext across = (half - x) * (half + x);
    const Ext denominator =
        std::sqrt(std::max<Ext>((radius - x) * (radius + x), 0)) + radius * cos_half;
    const Ext y = across == 0 ? 0 : across / denominator;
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
  Ext radians = solved.hd;
  Ext degrees = solved.jd;
  Ext radius = solved.bj;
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
    sheet.angle_refined = refined.refined;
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

  Ext thickness = 0;
  for (double t : options.build_up) thickness += t;
  sheet.thickness = static_cast<double>(thickness);
  Ext concave = radius;
  if (options.face == TFace::Convex) concave = radius - thickness;
  if (options.face == TFace::Mid) concave = radius - thickness / 2;
  if (!(concave > 0)) {
    const std::string unit(UnitsName(options.units));
    auto length = [&](Ext mm) {
      return Fixed3(FromMm(static_cast<double>(mm), options.units)) + " " + unit;
    };
    throw ESheetGeometry("build-up too thick for the curve: R = " + length(radius) + " (" +
                         std::string(FaceName(options.face)) + " face), T = " + length(thickness) +
                         ", concave radius " + length(concave));
  }

  std::array<Ext, 3> face_radius = {concave, concave + thickness / 2, concave + thickness};
  face_radius[static_cast<std::size_t>(options.face)] = radius;
  const Ext sin_half = Sin(radians / 2);
  const Ext sin_quarter = Sin(radians / 4);
  for (std::size_t i = 0; i < face_radius.size(); ++i) {
    const Ext r = face_radius[i];
    sheet.faces[i] = {static_cast<double>(r), static_cast<double>(r * radians),
                      static_cast<double>(2 * r * sin_half),
                      static_cast<double>(2 * r * sin_quarter * sin_quarter)};
  }
  const Ext given_radius = face_radius[static_cast<std::size_t>(options.face)];

  sheet.legs = options.legs;
  const detail::TLegShape shape =
      detail::LegShape(given_radius, radians, options.legs[0], options.legs[1]);
  sheet.width = shape.width;
  sheet.depth = shape.depth;

  const Ext legs = static_cast<Ext>(options.legs[0]) + options.legs[1];
  Ext before = 0;
  for (std::size_t k = 0; k < options.build_up.size(); ++k) {
    const double t = options.build_up[k];
    TPly ply;
    ply.kind = k % 2 == 0 ? TPlyKind::Glass : TPlyKind::Interlayer;
    ply.thickness = t;
    const Ext r = concave + before + t / 2.0L;
    ply.radius = static_cast<double>(r);
    ply.cut = static_cast<double>(r * radians + legs);
    before += t;
    sheet.plies.push_back(ply);
  }

  sheet.pane_height = options.pane_height;
  sheet.count = options.count;
  if (options.pane_height && !sheet.plies.empty()) {
    double area = 0, weight = 0;
    for (TPly& ply : sheet.plies) {
      const bool glass = ply.kind == TPlyKind::Glass;
      ply.area_m2 = ply.cut * *options.pane_height / 1e6;
      ply.weight_kg = *ply.area_m2 * ply.thickness * (glass ? kGlassDensity : kInterlayerDensity);
      if (glass) area += *ply.area_m2;
      weight += *ply.weight_kg;
    }
    sheet.area_m2 = area;
    sheet.weight_kg = weight;
    sheet.total_area_m2 = area * options.count;
    sheet.total_weight_kg = weight * options.count;
  }

  sheet.ordinate_face = options.ordinate_face.value_or(options.face);
  if (!options.station_step && !options.divisions) {
    sheet.ordinates_note = TOrdinatesNote::NotAsked;
  } else if (radians > kPi * (1 + 1e-12L)) {
    sheet.ordinates_note = TOrdinatesNote::OverHalfCircle;
  } else {
    const TFaceFigures& face = sheet.Face(sheet.ordinate_face);
    if (options.station_step && *options.station_step > face.chord) {
      throw ESheetOption("--stations", options.station_step_text,
                         "is more than the chord of the " +
                             std::string(FaceName(sheet.ordinate_face)) + " face (" +
                             Fixed3(FromMm(face.chord, options.units)) + " " +
                             std::string(UnitsName(options.units)) + ")");
    }
    sheet.ordinates_note = TOrdinatesNote::None;
    sheet.stations = detail::Stations(face_radius[static_cast<std::size_t>(sheet.ordinate_face)],
                                      radians, options.station_step, options.divisions);
  }
  return sheet;
}
