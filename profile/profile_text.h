#pragma once

// A profile as the operator types it: "L50 A700/90 L50", segments separated by
// spaces or commas; L<length> a straight segment, A<radius>/<degrees> an arc
// bending like the simple arch, A-<radius>/<degrees> one bending the other way.

#include <cstddef>
#include <string>
#include <string_view>

#include "calc/errors.h"
#include "profile/profile.h"

// More segments than any bent pane has; the bound of a profile's work.
inline constexpr std::size_t kMaxSegments = 1000;
// A segment's lengths (a line's, an arc's radius and its length along the
// arc) in mm: the least a printed profile states (its three decimals), the
// most a drawing's coordinates reach.
inline constexpr long double kLeastSegmentMm = 0.001L;
inline constexpr long double kMostSegmentMm = 1e12L;

enum class TSegmentFault {
  Unknown,          // neither L<length> nor A<radius>/<degrees>
  Length,           // a length not above 0
  Radius,           // a radius of 0
  Angle,            // an angle not above 0 degrees or above 360
  Empty,            // no segment at all
  TooManySegments,  // more than kMaxSegments
  Size              // a length or radius, or an arc's length, beyond kLeast/kMostSegmentMm
};

// A segment the profile cannot use. Index() is the segment's position from 1
// (0 for an empty profile), Segment() its text as typed, Why() the reason as
// a phrase ("has a radius of 0"); Message() joins them in one line.
class EProfileText : public Exception {
 public:
  EProfileText(std::size_t index, std::string segment, TSegmentFault fault);
  std::size_t Index() const noexcept { return index_; }
  const std::string& Segment() const noexcept { return segment_; }
  TSegmentFault Fault() const noexcept { return fault_; }
  std::string_view Why() const noexcept;

 private:
  std::size_t index_;
  std::string segment_;
  TSegmentFault fault_;
};

// Reads a profile; lengths and radii in the text are multiplied by mmPerUnit
// (1 for mm, 25.4 for inches). Numbers as ParseFieldNumber reads them, the
// point as separator; L and A in either case. Throws EProfileText for an
// empty profile or one of more than kMaxSegments, else for the first bad
// segment, left to right (Size for one whose length, radius or arc length
// in mm is below kLeastSegmentMm or beyond kMostSegmentMm).
TProfile ReadProfile(std::string_view text, long double mmPerUnit = 1);

// A segment and a profile written back in the reader's form, lengths divided
// by mmPerUnit: "A-700/90", "L50.5". Lengths and radii with at most three
// decimals, an arc's angle with three or as many more as keep its length
// along the arc within 0.0005 mm, so that the text read back gives the same
// sheet.
std::string SegmentText(const TSegment& segment, long double mmPerUnit = 1);
std::string ProfileText(const TProfile& profile, long double mmPerUnit = 1);

// A segment's angle in degrees.
long double SegmentDegrees(const TSegment& segment);
