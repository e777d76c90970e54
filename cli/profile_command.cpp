/*
 * Turns the --profile, --ellipse and --fit-tolerance texts into a profile in mm and words its
 * later failures. ReadProfileInput first refuses bad combinations of options. It then either
 * parses the profile text, or splits the ellipse text at its first comma and fits a chain of arcs
 * to the span and rise. FaceThroughCentreMessage describes a failure found on that same profile.
 */
#include "cli/profile_command.h"

#include <cmath>

#include "calc/errors.h"
#include "calc/field_number.h"
#include "cli/long_options.h"
#include "profile/profile_text.h"

namespace {

// Empty text, a parse exception, zero, a negative value, infinity and NaN all give nullopt; NaN
// fails because value > 0 is false.
std::optional<double> PositiveNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  try {
    const double value = ParseFieldNumber(text);
    if (value > 0 && std::isfinite(value)) return value;
  } catch (const Exception&) {
  }
  return std::nullopt;
}

std::string Fixed3(double value) {
  return FormatFieldNumber(value, "0.000");
}

}  // namespace

TProfileInput ReadProfileInput(const TProfileTexts& texts, TUnits units,
                               const std::string& pairOption) {
  if (texts.fitTolerance && !texts.ellipse) {
    throw EUsageError{"option '--fit-tolerance' needs --ellipse"};
  }
  // When both options are given, a clash with pairOption is reported against --profile, before the
  // check for both.
  const char* option = texts.profile ? "--profile" : "--ellipse";
  const std::string& value = texts.profile ? *texts.profile : *texts.ellipse;
  if (!pairOption.empty())
    throw EProfileOption(option, value, "cannot go with '" + pairOption + "'");
  if (texts.profile && texts.ellipse) {
    throw EProfileOption("--ellipse", *texts.ellipse, "cannot go with '--profile'");
  }
  TProfileInput input;
  if (texts.profile) {
    try {
      input.profile = ReadProfile(*texts.profile, MmPerUnit(units));
    } catch (const EProfileText& e) {
      // Faults of the whole text quote the full option value; any other fault quotes only the
      // offending segment and its index.
      if (e.Fault() == TSegmentFault::Empty || e.Fault() == TSegmentFault::TooManySegments) {
        throw EProfileOption("--profile", *texts.profile, std::string(e.Why()));
      }
      throw EProfileOption("--profile", e.Segment(),
                           "(segment " + std::to_string(e.Index()) + ") " + std::string(e.Why()));
    }
    return input;
  }
  // With no comma, span and rise are both nullopt. "2000,600" gives span 2000 and rise 600, still
  // in units until scaled below.
  const std::size_t comma = texts.ellipse->find(',');
  const std::optional<double> span =
      comma == std::string::npos ? std::nullopt : PositiveNumber(texts.ellipse->substr(0, comma));
  const std::optional<double> rise =
      comma == std::string::npos ? std::nullopt : PositiveNumber(texts.ellipse->substr(comma + 1));
  if (!span || !rise) {
    throw EProfileOption("--ellipse", *texts.ellipse,
                         "is not a span and a rise such as 2000,600 (each above 0)");
  }
  long double tolerance = kDefaultFitTolerance;
  if (texts.fitTolerance) {
    const std::optional<double> t = PositiveNumber(*texts.fitTolerance);
    // The bound is compared in mm, so with inches 0.0005 in is tested as 0.0127 mm, not as 0.0005.
    if (!t || !(*t * MmPerUnit(units) >= kLeastFitTolerance)) {
      throw EProfileOption("--fit-tolerance", *texts.fitTolerance,
                           "is not a tolerance of at least 0.01 mm");
    }
    tolerance = *t * MmPerUnit(units);
  }
  const TEllipseArch arch =
      FitEllipseArch(*span * MmPerUnit(units), *rise * MmPerUnit(units), tolerance);
  input.profile = arch.profile;
  input.ellipse =
      TEllipseFigures{static_cast<double>(arch.span), static_cast<double>(arch.rise),
                      static_cast<double>(arch.tolerance), static_cast<double>(arch.maxDeviation)};
  return input;
}

std::string FaceThroughCentreMessage(const EFaceThroughCentre& e, const TProfile& profile,
                                     TUnits units, TFace face) {
  const std::string unit(UnitsName(units));
  auto length = [&](long double mm) {
    return Fixed3(FromMm(static_cast<double>(mm), units)) + " " + unit;
  };
  // e.Index() counts from 1, hence the - 1; at() throws out_of_range if it exceeds the profile's
  // segments.
  const TSegment& segment = profile.segments.at(e.Index() - 1);
  return "build-up too thick for the profile: segment " + std::to_string(e.Index()) + " '" +
         SegmentText(segment, MmPerUnit(units)) + "' has R = " + length(segment.radius) + " (" +
         std::string(FaceName(face)) + " face), T = " + length(e.Thickness()) +
         ": a face would pass through its centre";
}
