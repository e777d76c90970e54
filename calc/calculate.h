#pragma once

#include <string>

#include "calc/arc_values.h"
#include "calc/fields.h"
#include "calc/solve_arc.h"

// What the Calculate command needs of its window: the field texts (UTF-8), the
// dialogs, the regional decimal separator, the notice fetch and Clear.
class ICalcHost : public IArcDialogs {
 public:
  virtual std::string FieldText(TField field) const = 0;
  virtual void SetFieldText(TField field, const std::string& text) = 0;
  // The decimal separator of the user's regional settings, "." when none.
  virtual std::string DecimalSeparator() const = 0;
  // Refreshes the notice line; never throws.
  virtual void FetchNotice() = 0;
  // Performs Clear exactly as a click on the Clear button would.
  virtual void PerformClear() = 0;
};

// Reads the eight fields in kReadOrder (hcedit, xcedit, bjedit, ggedit, jdedit,
// hdedit, xlledit, blhdedit) with ParseFieldNumber; the first text that is no
// number throws and the fields after it are not read.
TArcValues ReadArcValues(const ICalcHost& host);

// Writes seven fields, in kReadOrder (hcedit, xcedit, bjedit, ggedit, jdedit,
// hdedit, xlledit), each with its mask: "0.000", hdedit "0.0000"; blhdedit,
// which has none, is never written.
void WriteArcValues(ICalcHost& host, const TArcValues& values);

// How a Calculate command that did not fail ended. TooMany and NoAngle are the
// command's silent aborts: the operator has been asked or told already.
enum class TCalcOutcome { Solved, NotSolvable, TooMany, NoAngle };

// The Calculate command: read, count (more than two given: the question, Clear
// on Yes, TooMany), fetch the notice, solve, write. Throws EConvertError or a
// floating-point fault's exception before anything is written; the FP unit is
// reset either way.
TCalcOutcome Calculate(ICalcHost& host);

// The numbers behind a Calculate command: as read from the fields, and as
// written back (Solved, NotSolvable); both left as they were when the command
// ends before reading or writing them.
struct TCalcRecords {
  TArcValues read;
  TArcValues solved;
};

// Calculate, also handing back its records.
TCalcOutcome Calculate(ICalcHost& host, TCalcRecords& records);
