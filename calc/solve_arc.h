#pragma once

#include <string>

#include "calc/arc_values.h"

// The operator's dialogs as the calculation needs them; the window implements
// them with modal message boxes, the tests and the command-line tool record.
class IArcDialogs {
 public:
  virtual ~IArcDialogs() = default;
  // A modal information box owned by the main window (information icon, OK).
  virtual void ShowInformation(const std::string& text, const std::string& title) = 0;
  // The application's question box: Yes and No, Yes the default, no icon.
  // Returns true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
};

enum class TSolveResult { Solved, NotSolvable, NoAngle };

// Fills in the four missing geometric quantities of the given pair (at most
// two are given) and, with a thickness, the cutting length.
// - Solved: the record holds the results.
// - NotSolvable (fewer than two given, or only the two angles): the message
//   "已知项不够，请重输！" has been shown; the record is unchanged.
// - NoAngle (arc with chord or arc with height, and the scan finds no angle):
//   the message "计算错误，请重输！" has been shown; the record's contents are
//   unspecified and no cutting length is computed.
// Throws EInvalidOp / EZeroDivide / EOverflow on a floating-point fault; the
// record's contents are then unspecified.
TSolveResult SolveArc(TArcValues& values, IArcDialogs& dialogs);
