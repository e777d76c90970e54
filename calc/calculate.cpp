/*
 * Runs the Calculate command against a host window: the fields are read into a TArcValues, checked
 * for at most two given quantities, solved by SolveArc and written back with their masks. The FP
 * unit is reset on entry, after the notice fetch, on a NoAngle abort, and when an exception
 * escapes, which is then rethrown unchanged.
 */
#include "calc/calculate.h"

#include "calc/errors.h"
#include "calc/field_number.h"
#include "calc/fpu.h"
#include "calc/messages.h"

TArcValues ReadArcValues(const ICalcHost& host) {
  // Fetched once and reused for every field.
  const std::string separator = host.DecimalSeparator();
  TArcValues values;
  for (TField field : kReadOrder)
    values.*FieldInfo(field).value = ParseFieldNumber(host.FieldText(field), separator);
  return values;
}

void WriteArcValues(ICalcHost& host, const TArcValues& values) {
  const std::string separator = host.DecimalSeparator();
  for (TField field : kReadOrder) {
    const TFieldInfo& info = FieldInfo(field);
    if (info.mask.empty()) continue;
    host.SetFieldText(field, FormatFieldNumber(values.*info.value, info.mask, separator));
  }
}

TCalcOutcome Calculate(ICalcHost& host) {
  TCalcRecords ignored;
  return Calculate(host, ignored);
}

TCalcOutcome Calculate(ICalcHost& host, TCalcRecords& records) {
  ResetFpu();
  try {
    TArcValues values = ReadArcValues(host);
    // Recorded before the count, so a TooMany abort still hands back the values it read.
    records.read = values;
    if (CountGiven(values) > 2) {
      if (host.AskYesNo(msg::kTooManyGiven, msg::kQuestionTitle)) host.PerformClear();
      return TCalcOutcome::TooMany;
    }
    host.FetchNotice();
    // The fetch may leave floating-point state behind; the solver starts clean.
    ResetFpu();
    const TSolveResult solved = SolveArc(values, host);
    if (solved == TSolveResult::NoAngle) {
      ResetFpu();
      return TCalcOutcome::NoAngle;
    }
    records.solved = values;
    WriteArcValues(host, values);
    return solved == TSolveResult::Solved ? TCalcOutcome::Solved : TCalcOutcome::NotSolvable;
  } catch (...) {
    ResetFpu();
    throw;
  }
}
