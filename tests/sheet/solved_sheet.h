#pragma once

// A pane sheet on a curve solved as the window solves it, for the tests of
// the sheet and of what is built on it.

#include <gtest/gtest.h>

#include <string>

#include "calc/fpu.h"
#include "calc/solve_arc.h"
#include "calc/solved_curve.h"
#include "sheet/pane_sheet.h"

// The solver's boxes answered without a word (the pairs given never raise one
// that matters).
class TSilentDialogs final : public IArcDialogs {
 public:
  void ShowInformation(const std::string&, const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
};

// given after SolveArc in the calculation's FP state; fails the test when the
// pair does not solve.
inline TArcValues Solved(const TArcValues& given) {
  ResetFpu();
  TArcValues solved = given;
  TSilentDialogs dialogs;
  EXPECT_EQ(SolveArc(solved, dialogs), TSolveResult::Solved);
  return solved;
}

// The sheet of given's curve, given in a unit of mmPerUnit mm.
inline TPaneSheet SheetOf(const TArcValues& given, const TSheetOptions& options,
                          double mmPerUnit = 1) {
  return ComputePaneSheet(SolvedCurve({given, Solved(given)}, mmPerUnit), options);
}
