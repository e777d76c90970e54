/*
 * Reads the typed option texts into TSheetOptions in mm. ParseSheetOptions reads each text that is
 * set, in a fixed order, and throws ESheetInput at the first bad one, naming its field; texts that
 * are not set keep the defaults of TSheetOptions. Lengths go through ParseFieldNumber and then
 * ToMm. Whole numbers go through std::from_chars with bounds. Stations are read before divisions,
 * so when both are given, the divisions field is the one refused.
 */
#include "sheet/sheet_options.h"

#include <charconv>

#include "calc/field_number.h"
#include "sheet/pane_sheet_detail.h"

namespace {

// A number as ParseFieldNumber reads it; an empty text is no number here.
double ParseNumber(TSheetInput input, std::string_view text) {
  // An empty or unreadable text gets the same message; ParseFieldNumber's own exception is
  // dropped.
  if (!text.empty()) {
    try {
      return ParseFieldNumber(text);
    } catch (const Exception&) {
    }
  }
  throw ESheetInput(input, std::string(text), "is not a number");
}

double ParsePositiveLength(TSheetInput input, std::string_view text, TUnits units) {
  const double value = ParseNumber(input, text);
  // Written as !(value > 0) so that NaN is refused along with 0 and negatives.
  if (!(value > 0)) throw ESheetInput(input, std::string(text), "is not above 0");
  return ToMm(value, units);
}

// Digits only, from low to high.
std::optional<int> ParseWhole(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  // from_chars reads a leading '-' into an int, so the front check refuses "-0". A failed parse
  // (for example "+5" or " 5", or a value that does not fit in an int) sets ec, and trailing text
  // such as "12a" leaves ptr short of end.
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
    // A substr length of npos takes the rest: "6+1.52+6" gives "6", "1.52", "6", and an empty text
    // gives one empty piece.
    pieces.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

}  // namespace

using detail::DivisionsWhy;

TUnits ParseUnits(std::string_view text) {
  if (text == "mm") return TUnits::Mm;
  if (text == "in") return TUnits::In;
  throw ESheetInput(TSheetInput::Units, std::string(text), "is not mm or in");
}

TFace ParseFace(TSheetInput input, std::string_view text) {
  for (TFace face : {TFace::Convex, TFace::Concave, TFace::Mid}) {
    if (text == FaceName(face)) return face;
  }
  throw ESheetInput(input, std::string(text), "is not convex, concave or mid");
}

std::vector<double> ParseBuildUp(std::string_view text, TUnits units) {
  // Counted before anything is split, so that a pasted text of thousands of
  // plies costs nothing.
  const std::size_t count = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '+'));
  // The ply count is one more than the count of '+': "6+1.52+6" counts 3.
  if (count > kMaxPlies) {
    throw ESheetInput(
        TSheetInput::Glass, std::string(text),
        "has " + std::to_string(count) + " plies: at most " + std::to_string(kMaxPlies));
  }
  const std::vector<std::string_view> pieces = Split(text, '+');
  std::vector<double> plies;
  for (std::string_view piece : pieces) {
    double value = 0;
    try {
      // An empty or unreadable piece becomes 0, which ends the loop below.
      value = piece.empty() ? 0 : ParseFieldNumber(piece);
    } catch (const Exception&) {
      value = 0;
    }
    // Stopping early leaves fewer plies than pieces, which the next check reports as not a
    // build-up.
    if (!(value > 0)) break;
    plies.push_back(ToMm(value, units));
  }
  // An even count is refused as well: "6+1.52" gives 2 plies.
  if (plies.size() != pieces.size() || plies.size() % 2 == 0) {
    throw ESheetInput(TSheetInput::Glass, std::string(text),
                      "is not a build-up such as 6 or 6+1.52+6 (an odd count of thicknesses, "
                      "each above 0)");
  }
  // Compared in mm after conversion, so a build-up given in inches meets the same least thickness;
  // the ply is named from 1.
  for (std::size_t k = 0; k < plies.size(); ++k) {
    if (plies[k] < kMinPlyMm) {
      throw ESheetInput(TSheetInput::Glass, std::string(text),
                        "has ply " + std::to_string(k + 1) + " below the least ply thickness",
                        kMinPlyMm);
    }
  }
  return plies;
}

std::array<double, 2> ParseLegs(std::string_view text, TUnits units) {
  const std::vector<std::string_view> pieces = Split(text, ',');
  std::array<double, 2> legs{0, 0};
  // More than two pieces are refused at once: "50,80,10".
  bool good = pieces.size() <= 2;
  for (std::size_t i = 0; good && i < pieces.size(); ++i) {
    try {
      // An empty piece becomes -1, so "50," is refused while "0" is a valid leg.
      legs[i] = pieces[i].empty() ? -1 : ParseFieldNumber(pieces[i]);
    } catch (const Exception&) {
      legs[i] = -1;
    }
    good = legs[i] >= 0;
    // Converting -1 does no harm, because good is then false and the loop ends with a throw.
    legs[i] = ToMm(legs[i], units);
  }
  if (!good) {
    throw ESheetInput(TSheetInput::Legs, std::string(text),
                      "is not one or two lengths such as 50 or 50,80 (each 0 or more)");
  }
  // One length serves both ends: "50" gives 50 and 50.
  if (pieces.size() == 1) legs[1] = legs[0];
  return legs;
}

TSheetOptions ParseSheetOptions(const TSheetOptionTexts& texts, TUnits units) {
  TSheetOptions options;
  if (texts.face) options.face = ParseFace(TSheetInput::Face, *texts.face);
  if (texts.glass) options.buildUp = ParseBuildUp(*texts.glass, units);
  if (texts.legs) options.legs = ParseLegs(*texts.legs, units);
  if (texts.stations) {
    options.stationStep = ParsePositiveLength(TSheetInput::Stations, *texts.stations, units);
    options.stationStepText = *texts.stations;
  }
  if (texts.divisions) {
    // Gives nullopt for signs, non-digits and values outside 1 to kMaxDivisions alike, so all of
    // them get the one DivisionsWhy message.
    options.divisions = ParseWhole(*texts.divisions, 1, kMaxDivisions);
    if (!options.divisions) {
      throw ESheetInput(TSheetInput::Divisions, *texts.divisions, DivisionsWhy());
    }
    // The step is already set at this point, because stations are read first.
    if (options.stationStep) {
      throw ESheetInput(TSheetInput::Divisions, *texts.divisions, TSheetInput::Stations);
    }
  }
  if (texts.ordinateFace) {
    options.ordinateFace = ParseFace(TSheetInput::OrdinateFace, *texts.ordinateFace);
  }
  if (texts.paneHeight) {
    options.paneHeight = ParsePositiveLength(TSheetInput::PaneHeight, *texts.paneHeight, units);
  }
  if (texts.count) {
    const std::optional<int> count = ParseWhole(*texts.count, 1, kMaxCount);
    if (!count) {
      // A whole number past the cap is told the cap.
      const std::string& text = *texts.count;
      const bool digits = !text.empty() && text.find_first_not_of("0123456789") == text.npos;
      // This is true only for digits with at least one non-zero digit that are still out of range,
      // that is, too large: "99999" past the cap, or digits too long for an int. "0", "000" and
      // "abc" get the other message.
      const bool aboveCap = digits && text.find_first_not_of('0') != text.npos &&
                            ParseWhole(text, 0, kMaxCount) == std::nullopt;
      throw ESheetInput(TSheetInput::Count, text,
                        aboveCap ? "is not a whole number from 1 to " + std::to_string(kMaxCount)
                                 : "is not a whole number of 1 or more");
    }
    options.count = *count;
  }
  return options;
}
