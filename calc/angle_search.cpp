#include "calc/angle_search.h"

#include "calc/angle_scan.h"
#include "calc/arc_math.h"
#include "calc/errors.h"
#include "calc/fpu.h"
#include "calc/messages.h"

namespace {

// Scans for the angle into values.hd; without one, tells the operator and
// returns false.
bool ScanAngleInto(TScanKind kind, double x, TArcValues& values, IArcDialogs& dialogs) {
  const TScanOutcome outcome = FastScan(kind, values.hc, x);
  values.hd = outcome.hd;
  if (!outcome.found) dialogs.ShowInformation(msg::kCalculationError, msg::kInputErrorTitle);
  return outcome.found;
}

// Degrees from the found radians, then the radius from the stored degrees.
void DegreesAndRadius(TArcValues& v) {
  v.jd = Formula([&] { return (v.hd * 180.0L) / kPi; });
  v.bj = Formula([&] { return ((v.hc * 180.0L) / v.jd) / kPi; });
}

}  // namespace

bool FindAngleByChord(TArcValues& values, IArcDialogs& dialogs) {
  if (!ScanAngleInto(TScanKind::Chord, values.xc, values, dialogs)) return false;
  TArcValues& v = values;
  DegreesAndRadius(v);
  v.gg = Formula([&] { return v.bj - (Cos((v.hc / 2.0L) / v.bj) * v.bj); });
  return true;
}

bool FindAngleByHeight(TArcValues& values, IArcDialogs& dialogs) {
  if (!ScanAngleInto(TScanKind::Height, values.gg, values, dialogs)) return false;
  TArcValues& v = values;
  DegreesAndRadius(v);
  v.xc = Formula([&] { return (Sin((v.hc / 2.0L) / v.bj) * v.bj) * 2; });
  return true;
}
