#pragma once

// The profile options of `bentcalc-cli sheet`: --profile TEXT, --ellipse
// SPAN,RISE and --fit-tolerance MM, read into the given face's profile in mm,
// and the messages of the profile's failures.

#include <optional>
#include <string>
#include <string_view>

#include "calc/errors.h"
#include "common/text_shorten.h"
#include "profile/chain.h"
#include "sheet/profile_sheet.h"

// A value of a profile option the command cannot use: "option '--ellipse':
// '2000' is not a span and a rise ...".
class EProfileOption : public Exception {
 public:
  EProfileOption(std::string_view option, const std::string& value, std::string_view why)
      : Exception("option '" + std::string(option) + "': '" + ShortenedText(value) + "' " +
                  std::string(why)) {}
};

struct TProfileTexts {
  std::optional<std::string> profile{};       // --profile "L50 A700/90 L50"
  std::optional<std::string> ellipse{};       // --ellipse 2000,600
  std::optional<std::string> fitTolerance{};  // --fit-tolerance 0.5
  bool Given() const { return profile || ellipse || fitTolerance; }
};

struct TProfileInput {
  TProfile profile;
  std::optional<TEllipseFigures> ellipse;
};

// Reads the texts, lengths in units: throws EProfileOption for a bad segment
// ("option '--profile': 'A0/90' (segment 3) has a radius of 0"), a span or
// rise not a positive length, a tolerance below 0.01 mm, --profile with
// --ellipse, or either with one of the curve's quantities (pairOption, the
// first one given, or empty); EUsageError for --fit-tolerance alone.
// Throws EEllipseFit when no chain is close enough.
TProfileInput ReadProfileInput(const TProfileTexts& texts, TUnits units,
                               const std::string& pairOption);

// The line for a build-up too thick for one of the profile's arcs, lengths in
// units: "build-up too thick for the profile: segment 2 'A10/90' has R =
// 10.000 mm (convex face), T = 13.520 mm: a face would pass through its
// centre".
// profile is the one the sheet was computed on (legs added).
std::string FaceThroughCentreMessage(const EFaceThroughCentre& e, const TProfile& profile,
                                     TUnits units, TFace face);
