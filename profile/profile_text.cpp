#include "profile/profile_text.h"

#include <cmath>
#include <optional>
#include <vector>

#include "calc/arc_math.h"
#include "calc/field_number.h"

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t';
}

// The runs of text between separators.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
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
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// Up to three decimals, trailing zeros dropped; never "-0".
std::string Short(long double value) {
  std::string text = FormatFieldNumber(static_cast<double>(value), "0.000");
  if (text.find('.') != std::string::npos && text.find('E') == std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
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
  }
  return "";
}

// "segment 2 'A0/90' has a radius of 0"; the whole profile for the faults
// that belong to no one segment.
std::string MessageOf(std::size_t index, const std::string& segment, TSegmentFault fault) {
  const bool whole = fault == TSegmentFault::Empty || fault == TSegmentFault::TooManySegments;
  const std::string subject = whole ? std::string("the profile")
                                    : "segment " + std::to_string(index) + " '" + segment + "'";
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
  if (tokens.size() > kMaxSegments) {
    throw EProfileText(kMaxSegments + 1, std::string(tokens[kMaxSegments]),
                       TSegmentFault::TooManySegments);
  }
  TProfile profile;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    auto fail = [&](TSegmentFault fault) { return EProfileText(i + 1, std::string(token), fault); };
    const char kind = token.front();
    const std::string_view rest = token.substr(1);
    if (kind == 'L' || kind == 'l') {
      const std::optional<long double> length = Number(rest);
      if (!length) throw fail(TSegmentFault::Unknown);
      if (!(*length > 0)) throw fail(TSegmentFault::Length);
      profile.segments.push_back({TSegmentKind::Line, *length * mmPerUnit, 0, 0});
    } else if (kind == 'A' || kind == 'a') {
      const std::size_t slash = rest.find('/');
      if (slash == std::string_view::npos) throw fail(TSegmentFault::Unknown);
      const std::optional<long double> radius = Number(rest.substr(0, slash));
      const std::optional<long double> degrees = Number(rest.substr(slash + 1));
      if (!radius || !degrees) throw fail(TSegmentFault::Unknown);
      if (*radius == 0) throw fail(TSegmentFault::Radius);
      if (!(*degrees > 0 && *degrees <= 360)) throw fail(TSegmentFault::Angle);
      profile.segments.push_back({TSegmentKind::Arc, 0, *radius * mmPerUnit, *degrees * kPi / 180});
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
  return "A" + Short(segment.radius / mmPerUnit) + "/" + Short(SegmentDegrees(segment));
}

std::string ProfileText(const TProfile& profile, long double mmPerUnit) {
  std::string text;
  for (const TSegment& segment : profile.segments) {
    if (!text.empty()) text += ' ';
    text += SegmentText(segment, mmPerUnit);
  }
  return text;
}
