#pragma once

#include <array>
#include <string>
#include <string_view>

#include "calculate.h"

// The order in which the tool prints the fields and adds missing CSV columns:
// the window's reading order.
inline constexpr const std::array<TField, kFieldCount>& kPrintOrder = kReadOrder;

// The eight field texts of one pane, indexed by TField.
using TPaneTexts = std::array<std::string, kFieldCount>;

inline std::string& At(TPaneTexts& texts, TField field) {
  return texts[FieldIndex(field)];
}
inline const std::string& At(const TPaneTexts& texts, TField field) {
  return texts[FieldIndex(field)];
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
