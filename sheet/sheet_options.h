#pragma once

// The pane sheet's options as typed, read into TSheetOptions in mm: the
// command line's option texts, a cutting list's cells, the dialog's fields.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/pane_sheet.h"
#include "sheet/units.h"

// The option texts as typed, each unset when it was not given.
struct TSheetOptionTexts {
  std::optional<std::string> face{};          // --face convex|concave|mid
  std::optional<std::string> glass{};         // --glass 6 or 6+1.52+6
  std::optional<std::string> legs{};          // --legs A or A,B
  std::optional<std::string> stations{};      // --stations STEP
  std::optional<std::string> divisions{};     // --divisions N
  std::optional<std::string> ordinateFace{};  // --ordinate-face
  std::optional<std::string> paneHeight{};    // --pane-height H
  std::optional<std::string> count{};         // --count N
};

// "mm" or "in"; throws ESheetInput (Units) for any other text.
TUnits ParseUnits(std::string_view text);

// Reads the option texts (numbers as ParseFieldNumber reads them, the point as
// separator; lengths in units) into options in mm. Throws ESheetInput for the
// first bad value, in the order of TSheetOptionTexts: an unknown word, no
// number, a build-up as ParseBuildUp refuses it, a step or pane height <= 0, a
// leg < 0, divisions not a whole number from 1 to kMaxDivisions, a count not a
// whole number from 1 to kMaxCount, stations together with divisions. The
// step's bounds, at most the chord and at most kMaxStations stations on it,
// are checked by ComputePaneSheet.
TSheetOptions ParseSheetOptions(const TSheetOptionTexts& texts, TUnits units = TUnits::Mm);

// The single readers behind ParseSheetOptions, for other places that take the
// same texts (a cutting list's cells, the dialog's fields); they throw
// ESheetInput naming Glass, Legs, or input (Face or OrdinateFace). A build-up
// is an odd count of thicknesses, at most kMaxPlies of them (counted before
// any is read), each at least kMinPlyMm.
std::vector<double> ParseBuildUp(std::string_view text, TUnits units);
std::array<double, 2> ParseLegs(std::string_view text, TUnits units);
TFace ParseFace(TSheetInput input, std::string_view text);
