#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "calc/calculate.h"
#include "cli/exit_status.h"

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

// Each status of a pane: the Calculate outcome it stands for (none for a
// failed calculation), its name in a cutting list's status column, and the
// exit status of a single calculation. Indexed by TPaneStatus.
struct TPaneStatusInfo {
  TPaneStatus status;
  std::optional<TCalcOutcome> outcome;
  std::string_view name;
  TExitStatus exit;
};
inline constexpr std::array<TPaneStatusInfo, 5> kPaneStatuses = {{
    {TPaneStatus::Solved, TCalcOutcome::Solved, "solved", TExitStatus::Ok},
    {TPaneStatus::NotSolvable, TCalcOutcome::NotSolvable, "not-solvable", TExitStatus::NotSolvable},
    {TPaneStatus::TooMany, TCalcOutcome::TooMany, "too-many", TExitStatus::TooMany},
    {TPaneStatus::NoAngle, TCalcOutcome::NoAngle, "no-angle", TExitStatus::NoAngle},
    {TPaneStatus::Error, std::nullopt, "error", TExitStatus::Error},
}};

constexpr const TPaneStatusInfo& PaneStatusInfo(TPaneStatus status) {
  return kPaneStatuses[static_cast<std::size_t>(status)];
}
static_assert([] {
  for (std::size_t i = 0; i < kPaneStatuses.size(); ++i)
    if (static_cast<std::size_t>(kPaneStatuses[i].status) != i) return false;
  return true;
}());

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
// (such as exhausted memory) propagates. A text that is no number is quoted
// in the message with its first maxQuoted characters (of UTF-8), followed by
// "…" when there are more.
TPaneResult CalculatePane(const TPaneTexts& given, std::size_t maxQuoted = std::string::npos);

// The first maxCharacters characters of a UTF-8 text and "…", or the whole
// text when it is not longer.
std::string Quoted(const std::string& text, std::size_t maxCharacters);
