#pragma once

#include <array>
#include <string>
#include <string_view>

#include "calculate.h"

// The eight field texts of one pane, in the order the tool prints them.
enum class TQuantity { Arc, Chord, Radius, Height, Degrees, Radians, Cut, Thickness };
inline constexpr std::size_t kQuantityCount = 8;

// A quantity's names: the English one (also the option without its "--"), the
// window's caption, and the window field that holds it.
struct TQuantityName {
  TQuantity quantity;
  std::string_view english;
  std::string_view caption;
  TEditField field;
};
extern const std::array<TQuantityName, kQuantityCount> kQuantities;

// Texts indexed by TQuantity.
using TPaneTexts = std::array<std::string, kQuantityCount>;

inline std::string& At(TPaneTexts& texts, TQuantity q) {
  return texts[static_cast<std::size_t>(q)];
}
inline const std::string& At(const TPaneTexts& texts, TQuantity q) {
  return texts[static_cast<std::size_t>(q)];
}

enum class TPaneStatus { Solved, NotSolvable, TooMany, NoAngle, Error };

struct TPaneResult {
  // The texts the window's fields hold after the command: the written ones,
  // the given ones where nothing was written, the thickness always as given.
  TPaneTexts texts;
  TPaneStatus status = TPaneStatus::Solved;
  // What the window would have shown (the information box, the question, or
  // the error display's text); empty when it shows nothing.
  std::string message;
  // The numbers behind the texts, as read and as solved.
  TCalcRecords records;
};

// Runs the window's Calculate command on the given texts: the point as the
// decimal separator, no notice fetch, the question answered with No. Only
// failures of the calculation become the result's status; anything else
// (such as exhausted memory) propagates.
TPaneResult CalculatePane(const TPaneTexts& given);

// "solved", "not-solvable", "too-many", "no-angle", "error".
std::string_view StatusName(TPaneStatus status);

// The process exit status of a single calculation: 0, 1, 2, 3, 4.
int ExitStatus(TPaneStatus status);
