// Prints the profile library's figures as JSON, for check_profile.py:
//   profile_probe chain PROFILE PLIES GIVEN_DEPTH DIVISIONS   (PLIES: 6+1.52+6 or -)
//   profile_probe ellipse SPAN RISE TOLERANCE
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "profile/chain.h"
#include "profile/ellipse_arch.h"
#include "profile/profile_text.h"

namespace {

// Writes only the "segments" member, with no braces and no leading comma, so each caller opens the
// object itself and prints this first. Each segment becomes an object whose "line" is a JSON
// boolean from its kind, and whose length, radius and radians are printed to 21 significant
// digits.
void PrintSegments(const TProfile& profile) {
  std::printf("\"segments\": [");
  for (std::size_t i = 0; i < profile.segments.size(); ++i) {
    const TSegment& s = profile.segments[i];
    std::printf("%s{\"line\": %s, \"length\": %.21Lg, \"radius\": %.21Lg, \"radians\": %.21Lg}",
                i == 0 ? "" : ", ", s.kind == TSegmentKind::Line ? "true" : "false", s.length,
                s.radius, s.radians);
  }
  std::printf("]");
}

// Prints one JSON object for a typed profile: its segments, its chord frame, then either the
// girths and plies or the index of the face through the centre, then the ordinates at the
// stations.
int Chain(const std::string& text, const std::string& plyText, long double givenDepth,
          int divisions) {
  const TProfile profile = ReadProfile(text);
  std::vector<long double> plies;
  // Splits PLIES on '+': for "6+1.52+6" the pieces start at 0, 2 and 7, and the last runs to the
  // end because find gives npos. "-" skips the loop, so the ply list is empty. Each piece goes
  // through strtold, so text that is not a number reads as 0.
  for (std::size_t at = 0; plyText != "-" && at <= plyText.size();) {
    const std::size_t plus = plyText.find('+', at);
    plies.push_back(std::strtold(plyText.substr(at, plus - at).c_str(), nullptr));
    if (plus == std::string::npos) break;
    at = plus + 1;
  }
  std::printf("{");
  PrintSegments(profile);
  const TChordFrame frame = ChordFrame(profile);
  std::printf(", \"chord\": %.21Lg, \"width\": %.21Lg, \"depth\": %.21Lg", frame.chord,
              frame.Width(), frame.Depth());
  try {
    const TGirths girths = BuildUpGirths(profile, plies, givenDepth);
    std::printf(", \"girths\": [%.21Lg, %.21Lg, %.21Lg], \"plies\": [", girths.faces[0],
                girths.faces[1], girths.faces[2]);
    for (std::size_t i = 0; i < girths.plies.size(); ++i) {
      std::printf("%s%.21Lg", i == 0 ? "" : ", ", girths.plies[i]);
    }
    std::printf("]");
  } catch (const EFaceThroughCentre& e) {
    std::printf(", \"through\": %zu", e.Index());
  }
  // An empty optional is printed as JSON null rather than an array. Each ordinate is printed as a
  // triple of its distance from the end, its distance from the middle, and its y.
  const auto ordinates = Ordinates(profile, StationPositions(frame.chord, std::nullopt, divisions));
  std::printf(", \"ordinates\": ");
  if (!ordinates) {
    std::printf("null");
  } else {
    std::printf("[");
    for (std::size_t i = 0; i < ordinates->size(); ++i) {
      const TOrdinate& o = (*ordinates)[i];
      std::printf("%s[%.21Lg, %.21Lg, %.21Lg]", i == 0 ? "" : ", ", o.fromEnd, o.fromMid, o.y);
    }
    std::printf("]");
  }
  std::printf("}\n");
  return 0;
}

// Prints the fitted arch's segments and the largest deviation the fit reports.
int Ellipse(long double span, long double rise, long double tolerance) {
  const TEllipseArch arch = FitEllipseArch(span, rise, tolerance);
  std::printf("{");
  PrintSegments(arch.profile);
  std::printf(", \"max_deviation\": %.21Lg}\n", arch.maxDeviation);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  // Each command needs an exact argument count. Any other command line gets the usage text and
  // status 64.
  if (what == "chain" && argc == 6) {
    return Chain(argv[2], argv[3], std::strtold(argv[4], nullptr), std::atoi(argv[5]));
  }
  if (what == "ellipse" && argc == 5) {
    return Ellipse(std::strtold(argv[2], nullptr), std::strtold(argv[3], nullptr),
                   std::strtold(argv[4], nullptr));
  }
  std::fprintf(stderr, "usage: profile_probe chain|ellipse ...\n");
  return 64;
}
