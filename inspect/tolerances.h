#pragma once

// The inspection's tolerances, from a small text file the shop edits:
//
//   # comment
//   shape = 3        the largest normal distance from the design face (吻合度)
//   chord = 3        measured chord less the design's, either way
//   height = 3       measured height (rise) less the design's
//   girth = 3        measured girth (arc length) less the design's
//   radius = 10      fitted radius less the design's
//   coverage = 0.8   the share of the design face's girth a passing
//                    measurement spans, reaching within half of the rest of
//                    each end
//
// one `name = value` per line, lengths in mm and > 0, the coverage a share in
// (0, 1]; blanks around the parts and empty lines allowed, `#` to the line's
// end a comment. A length left out has no tolerance, and its check is not
// made; the coverage left out is kDefaultCoverage.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "calc/errors.h"

enum class TToleranceName { Shape, Radius, Chord, Height, Girth };
inline constexpr std::size_t kToleranceCount = 5;

// "shape", "radius", "chord", "height", "girth".
std::string_view ToleranceNameText(TToleranceName name);

// The coverage a verdict of pass needs when the tolerances name none.
inline constexpr double kDefaultCoverage = 0.8;

struct TTolerances {
  std::array<std::optional<double>, kToleranceCount> values{};
  std::optional<double> coverage;

  double RequiredCoverage() const { return coverage.value_or(kDefaultCoverage); }

  const std::optional<double>& operator[](TToleranceName n) const {
    return values[static_cast<std::size_t>(n)];
  }
  std::optional<double>& operator[](TToleranceName n) {
    return values[static_cast<std::size_t>(n)];
  }
};

// A tolerance file that cannot be read. Message() is one line naming the file
// and the line: "tol.txt:3: 'shape = x': 'x' is not a number".
class ETolerancesFile : public Exception {
 public:
  ETolerancesFile(std::string message, int line) : Exception(std::move(message)), line_(line) {}
  int Line() const noexcept { return line_; }

 private:
  int line_;
};

// The file's text is at most this long, and a line at most this long.
inline constexpr std::size_t kMaxTolerancesBytes = 64 * 1024;
inline constexpr std::size_t kMaxToleranceLine = 1000;

// Reads a tolerance file's text; source names it in messages. Throws
// ETolerancesFile for the first bad line: no `=`, an unknown name, a name given
// twice, a length that is no number above 0 (or beyond kMaxInspectedLength),
// a coverage that is no number in (0, 1], a line longer than
// kMaxToleranceLine, a text longer than kMaxTolerancesBytes (line 0). A
// byte-order mark and CR LF line ends are taken; comments may be any UTF-8.
TTolerances ParseTolerances(std::string_view text, std::string_view source);

// The text of the default tolerance file (inspect/default_tolerances.txt,
// installed as share/bentcalc/default_tolerances.txt), built in.
std::string_view DefaultTolerancesText();
inline constexpr std::string_view kDefaultTolerancesName = "default_tolerances.txt";

// A tolerance value as typed after an option, read as the file reads it;
// nullopt when it is no number above 0 or one beyond kMaxInspectedLength.
std::optional<double> ParseToleranceValue(std::string_view text);
// Why ParseToleranceValue refuses text, after the quoted text: "is not a
// length in mm above 0", "is beyond 10¹² mm"; empty when it takes it.
std::string ToleranceValueFault(std::string_view text);

// A coverage as typed, read as the file reads it; nullopt when it is no
// number above 0 and at most 1.
std::optional<double> ParseCoverage(std::string_view text);
inline constexpr std::string_view kCoverageFault = "is not a share above 0 and at most 1";
