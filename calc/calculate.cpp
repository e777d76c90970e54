#include "calculate.h"

#include "errors.h"
#include "field_number.h"
#include "fpu.h"
#include "messages.h"

namespace {
constexpr const char* kLengthMask = "0.000";
constexpr const char* kRadiansMask = "0.0000";
}  // namespace

TArcValues ReadArcValues(const ICalcHost& host) {
  const std::string separator = host.DecimalSeparator();
  auto read = [&](TEditField field) { return ParseFieldNumber(host.FieldText(field), separator); };
  TArcValues v;
  // The cutting length is read before the thickness.
  v.hc = read(TEditField::hcedit);
  v.xc = read(TEditField::xcedit);
  v.bj = read(TEditField::bjedit);
  v.gg = read(TEditField::ggedit);
  v.jd = read(TEditField::jdedit);
  v.hd = read(TEditField::hdedit);
  v.xll = read(TEditField::xlledit);
  v.blhd = read(TEditField::blhdedit);
  return v;
}

void WriteArcValues(ICalcHost& host, const TArcValues& v) {
  const std::string separator = host.DecimalSeparator();
  auto write = [&](TEditField field, double value, const char* mask) {
    host.SetFieldText(field, FormatFieldNumber(value, mask, separator));
  };
  write(TEditField::hcedit, v.hc, kLengthMask);
  write(TEditField::xcedit, v.xc, kLengthMask);
  write(TEditField::bjedit, v.bj, kLengthMask);
  write(TEditField::ggedit, v.gg, kLengthMask);
  write(TEditField::jdedit, v.jd, kLengthMask);
  write(TEditField::hdedit, v.hd, kRadiansMask);
  write(TEditField::xlledit, v.xll, kLengthMask);
}

TCalcOutcome Calculate(ICalcHost& host) {
  TCalcRecords ignored;
  return Calculate(host, ignored);
}

TCalcOutcome Calculate(ICalcHost& host, TCalcRecords& records) {
  ResetFpu();
  try {
    TArcValues values = ReadArcValues(host);
    records.read = values;
    if (CountGiven(values) > 2) {
      if (host.AskYesNo(msg::kTooManyGiven, msg::kQuestionTitle)) host.PerformClear();
      return TCalcOutcome::TooMany;
    }
    host.FetchNotice();
    // The fetch may leave floating-point state behind; the solver starts clean.
    ResetFpu();
    TSolveResult solved;
    try {
      solved = SolveArc(values, host);
    } catch (const EAbort&) {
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
