/*
 * Reads the operator's profile text into segments in mm and writes segments back in the same form.
 * Tokens splits the text on spaces, commas and tabs. ReadProfile checks the token count, then each
 * token left to right, scaling by mmPerUnit and turning degrees into radians. It throws
 * EProfileText at the first fault, whose message MessageOf builds from the 1-based index, the
 * token and the fault's phrase. SegmentText and ProfileText reverse this: Short trims lengths to
 * three decimals, and AngleText lengthens the angle until its text, read back, moves the arc end
 * by under 0.0005 mm.
 */
#include "profile/profile_text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "calc/arc_math.h"
#include "calc/field_number.h"
#include "common/text_shorten.h"

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t';
}

// The runs of text between separators.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  // Each pass skips a run of separators, then takes the run after it; trailing separators leave an
  // empty run, which is not kept, so "L50,, A700/90 " gives two tokens.
  while (at < text.size()) {
    while (at < text.size() && IsSeparator(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !IsSeparator(text[at])) ++at;
    if (at > start) tokens.push_back(text.substr(start, at - start));
  }
  return tokens;
}

// A number of the segment, or nothing when the text is none (ParseFieldNumber
// would read an empty text as 0, and spaces cannot reach here).
std::optional<long double> Number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  try {
    const double value = ParseFieldNumber(text);
    // An infinite or NaN value counts as no number, so the caller reports it as Unknown.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// Up to three decimals, trailing zeros dropped; never "-0".
std::string Short(long double value) {
  std::string text = FormatFieldNumber(static_cast<double>(value), "0.000");
  // Zeros are trimmed only after a point and without an exponent, so "50.500" becomes "50.5" and
  // "12.000" becomes "12".
  if (text.find('.') != std::string::npos && text.find('E') == std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A small negative such as -0.0001 formats as "-0.000" and trims to "-0".
  return text == "-0" ? "0" : text;
}

bool InBounds(long double mm) {
  return mm >= kLeastSegmentMm && mm <= kMostSegmentMm;
}

// The angle with three decimals, or as many more (up to 15 significant
// digits) as keep the arc's length within 0.0005 mm of its own.
std::string AngleText(long double degrees, long double radiusMm) {
  // On a 700 mm radius one thousandth of a degree is about 0.0122 mm of arc, so an angle not exact
  // to three decimals needs more digits.
  for (int decimals = 3; decimals <= 20; ++decimals) {
    char digits[64];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, static_cast<double>(degrees),
                      std::chars_format::fixed, decimals);
    // When the digits do not fit the buffer, the three-decimal form is used.
    if (error != std::errc{}) return Short(degrees);
    std::string text(digits, end);
    const std::optional<long double> back = Number(text);
    if (!back) return Short(degrees);
    // The angle's error in radians times the absolute radius is the distance the arc's end moves
    // along the arc.
    const bool enough = std::fabs(*back - degrees) * kPi / 180 * std::fabs(radiusMm) < 0.0005L;
    if (enough || decimals == 20) {
      if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
      }
      return text;
    }
  }
  return Short(degrees);
}

std::string_view WhyOf(TSegmentFault fault) {
  switch (fault) {
    case TSegmentFault::Unknown:
      return "is not a segment such as L50, A700/90 or A-700/90";
    case TSegmentFault::Length:
      return "has a length that is not above 0";
    case TSegmentFault::Radius:
      return "has a radius of 0";
    case TSegmentFault::Angle:
      return "has an angle that is not above 0° and at most 360°";
    case TSegmentFault::Empty:
      return "has no segments";
    case TSegmentFault::TooManySegments:
      return "has more than 1000 segments";
    case TSegmentFault::Size:
      return "has a length, radius or arc length beyond its bounds (0.001 mm to 10^12 mm)";
  }
  // A fault value outside the listed ones gets an empty phrase.
  return "";
}

// "segment 2 'A0/90' has a radius of 0"; the whole profile for the faults
// that belong to no one segment.
std::string MessageOf(std::size_t index, const std::string& segment, TSegmentFault fault) {
  // These two faults name the whole profile, not a segment.
  const bool whole = fault == TSegmentFault::Empty || fault == TSegmentFault::TooManySegments;
  const std::string subject =
      whole ? std::string("the profile")
            : "segment " + std::to_string(index) + " '" + ShortenedText(segment) + "'";
  return subject + " " + std::string(WhyOf(fault));
}

}  // namespace

EProfileText::EProfileText(std::size_t index, std::string segment, TSegmentFault fault)
    : Exception(MessageOf(index, segment, fault)),
      index_(index),
      segment_(std::move(segment)),
      fault_(fault) {}

std::string_view EProfileText::Why() const noexcept {
  return WhyOf(fault_);
}

TProfile ReadProfile(std::string_view text, long double mmPerUnit) {
  const std::vector<std::string_view> tokens = Tokens(text);
  if (tokens.empty()) throw EProfileText(0, "", TSegmentFault::Empty);
  // The count is checked before any token is parsed, so the 1001st token is reported even when
  // earlier ones are bad.
  if (tokens.size() > kMaxSegments) {
    throw EProfileText(kMaxSegments + 1, std::string(tokens[kMaxSegments]),
                       TSegmentFault::TooManySegments);
  }
  TProfile profile;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    auto fail = [&](TSegmentFault fault) { return EProfileText(i + 1, std::string(token), fault); };
    // Tokens never yields an empty token, so front() has a character.
    const char kind = token.front();
    const std::string_view rest = token.substr(1);
    if (kind == 'L' || kind == 'l') {
      const std::optional<long double> length = Number(rest);
      if (!length) throw fail(TSegmentFault::Unknown);
      if (!(*length > 0)) throw fail(TSegmentFault::Length);
      // Bounds are checked after scaling to mm: L0.0001 fails in mm, but in inches it is 0.00254
      // mm and passes.
      if (!InBounds(*length * mmPerUnit)) throw fail(TSegmentFault::Size);
      profile.segments.push_back({TSegmentKind::Line, *length * mmPerUnit, 0, 0});
    } else if (kind == 'A' || kind == 'a') {
      const std::size_t slash = rest.find('/');
      if (slash == std::string_view::npos) throw fail(TSegmentFault::Unknown);
      const std::optional<long double> radius = Number(rest.substr(0, slash));
      const std::optional<long double> degrees = Number(rest.substr(slash + 1));
      if (!radius || !degrees) throw fail(TSegmentFault::Unknown);
      // The radius keeps its sign, which gives the bend's direction; only 0 is refused.
      if (*radius == 0) throw fail(TSegmentFault::Radius);
      if (!(*degrees > 0 && *degrees <= 360)) throw fail(TSegmentFault::Angle);
      // A700/90 gives 700 mm of radius and about 1099.557 mm of arc, and both must lie within the
      // bounds.
      const long double mm = std::fabs(*radius * mmPerUnit), radians = *degrees * kPi / 180;
      if (!InBounds(mm) || !InBounds(mm * radians)) throw fail(TSegmentFault::Size);
      profile.segments.push_back({TSegmentKind::Arc, 0, *radius * mmPerUnit, radians});
    } else {
      throw fail(TSegmentFault::Unknown);
    }
  }
  return profile;
}

long double SegmentDegrees(const TSegment& segment) {
  return segment.radians * 180 / kPi;
}

std::string SegmentText(const TSegment& segment, long double mmPerUnit) {
  if (segment.kind == TSegmentKind::Line) return "L" + Short(segment.length / mmPerUnit);
  // AngleText takes the radius in mm because its 0.0005 tolerance is in mm, while the radius is
  // written in units.
  return "A" + Short(segment.radius / mmPerUnit) + "/" +
         AngleText(SegmentDegrees(segment), segment.radius);
}

std::string ProfileText(const TProfile& profile, long double mmPerUnit) {
  std::string text;
  for (const TSegment& segment : profile.segments) {
    // Segments are joined by one space, which Tokens splits on when the text is read back.
    if (!text.empty()) text += ' ';
    text += SegmentText(segment, mmPerUnit);
  }
  return text;
}
