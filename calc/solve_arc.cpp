#include "calc/solve_arc.h"

#include <utility>

#include "calc/angle_search.h"
#include "calc/arc_math.h"
#include "calc/fpu.h"
#include "calc/messages.h"

namespace {

using Ext = long double;

// Each formula below is evaluated in exactly its written grouping, with every
// intermediate in extended precision (the first operand is widened, so the
// whole expression is); S::Store rounds the result to the stored double.
// TChecked raises any fault flagged on the way at once (Formula); TDeferred
// leaves the flags to be read once after a run of formulas, which is a fifth
// of a cutting list's time less: reading them waits for every FP instruction
// in flight.
struct TChecked {
  template <class F>
  static double Store(F&& f) {
    return Formula(std::forward<F>(f));
  }
};
struct TDeferred {
  template <class F>
  static double Store(F&& f) {
    return static_cast<double>(f());
  }
};

// 1: chord from arc and radius.
template <class S>
void ChordFromArcRadius(TArcValues& v) {
  v.xc = S::Store([&] { return (Sin((static_cast<Ext>(v.hc) / 2) / v.bj) * v.bj) * 2; });
}

// 2: arch height from arc and radius.
template <class S>
void HeightFromArcRadius(TArcValues& v) {
  v.gg = S::Store(
      [&] { return static_cast<Ext>(v.bj) - (Cos((static_cast<Ext>(v.hc) / 2) / v.bj) * v.bj); });
}

// 3: degrees from arc and radius.
template <class S>
void DegreesFromArcRadius(TArcValues& v) {
  v.jd = S::Store([&] { return ((static_cast<Ext>(v.hc) / v.bj) * 180) / kPi; });
}

// 4: radians from arc and radius.
template <class S>
void RadiansFromArcRadius(TArcValues& v) {
  v.hd = S::Store([&] { return static_cast<Ext>(v.hc) / v.bj; });
}

// 5: radians from degrees.
template <class S>
void RadiansFromDegrees(TArcValues& v) {
  v.hd = S::Store([&] { return (kPi * v.jd) / 180; });
}

// 6: degrees from radians.
template <class S>
void DegreesFromRadians(TArcValues& v) {
  v.jd = S::Store([&] { return (static_cast<Ext>(v.hd) * 180) / kPi; });
}

// 7: radius from arc and degrees.
template <class S>
void RadiusFromArcDegrees(TArcValues& v) {
  v.bj = S::Store([&] { return ((static_cast<Ext>(v.hc) * 180) / v.jd) / kPi; });
}

// 8: arc from chord and radius (the arc of at most half a circle).
template <class S>
void ArcFromChordRadius(TArcValues& v) {
  v.hc = S::Store([&] { return (ArcSin((static_cast<Ext>(v.xc) / 2) / v.bj) * v.bj) * 2; });
}

// 9: arc from radius and degrees.
template <class S>
void ArcFromRadiusDegrees(TArcValues& v) {
  v.hc = S::Store([&] { return ((kPi * v.bj) * v.jd) / 180; });
}

// 10: radius from chord and degrees.
template <class S>
void RadiusFromChordDegrees(TArcValues& v) {
  v.bj = S::Store([&] { return (static_cast<Ext>(v.xc) / 2) / Sin((kPi * v.jd) / 360); });
}

// 11: radius from arch height and degrees.
template <class S>
void RadiusFromHeightDegrees(TArcValues& v) {
  v.bj = S::Store([&] { return static_cast<Ext>(v.gg) / (1 - Cos((kPi * v.jd) / 360)); });
}

// 12: radius from chord and arch height.
template <class S>
void RadiusFromChordHeight(TArcValues& v) {
  v.bj = S::Store([&] {
    return (((static_cast<Ext>(v.xc) * v.xc) / v.gg) / 8) + (static_cast<Ext>(v.gg) / 2);
  });
}

// 13: arc from arch height and radius.
template <class S>
void ArcFromHeightRadius(TArcValues& v) {
  v.hc = S::Store([&] { return (ArcCos((static_cast<Ext>(v.bj) - v.gg) / v.bj) * v.bj) * 2; });
}

// 14: cutting length, the arc at mid-thickness.
template <class S>
void CuttingLength(TArcValues& v) {
  v.xll = S::Store(
      [&] { return ((static_cast<Ext>(v.bj) - (static_cast<Ext>(v.blhd) / 2)) * v.hc) / v.bj; });
}

bool Given(double q) {
  return q != 0;
}

// The pairs with closed forms, in the order of their tests, and the cutting
// length; false, nothing computed, when none matches.
template <class S>
bool SolveClosedForm(TArcValues& v) {
  if (Given(v.hc) && Given(v.bj)) {
    ChordFromArcRadius<S>(v);
    HeightFromArcRadius<S>(v);
    DegreesFromArcRadius<S>(v);
    RadiansFromArcRadius<S>(v);
  } else if (Given(v.xc) && Given(v.gg)) {
    RadiusFromChordHeight<S>(v);
    // A radius below the height means more than half a circle, which the arc
    // sine of formula 8 cannot reach.
    if (v.bj > 0 && v.bj < v.gg) {
      ArcFromHeightRadius<S>(v);
    } else {
      ArcFromChordRadius<S>(v);
    }
    DegreesFromArcRadius<S>(v);
    RadiansFromArcRadius<S>(v);
  } else if (Given(v.xc) && Given(v.bj)) {
    ArcFromChordRadius<S>(v);
    HeightFromArcRadius<S>(v);
    DegreesFromArcRadius<S>(v);
    RadiansFromArcRadius<S>(v);
  } else if (Given(v.gg) && Given(v.bj)) {
    ArcFromHeightRadius<S>(v);
    ChordFromArcRadius<S>(v);
    DegreesFromArcRadius<S>(v);
    RadiansFromArcRadius<S>(v);
  } else if (Given(v.hc) && Given(v.jd)) {
    RadiusFromArcDegrees<S>(v);
    ChordFromArcRadius<S>(v);
    HeightFromArcRadius<S>(v);
    RadiansFromDegrees<S>(v);
  } else if (Given(v.xc) && Given(v.jd)) {
    RadiusFromChordDegrees<S>(v);
    // Past half a circle the arc sine would give the other segment's arc.
    if (v.jd > 180 && v.jd < 360) {
      ArcFromRadiusDegrees<S>(v);
    } else {
      ArcFromChordRadius<S>(v);
    }
    HeightFromArcRadius<S>(v);
    RadiansFromDegrees<S>(v);
  } else if (Given(v.bj) && Given(v.jd)) {
    ArcFromRadiusDegrees<S>(v);
    ChordFromArcRadius<S>(v);
    HeightFromArcRadius<S>(v);
    RadiansFromDegrees<S>(v);
  } else if (Given(v.hc) && Given(v.hd)) {
    DegreesFromRadians<S>(v);
    RadiusFromArcDegrees<S>(v);
    ChordFromArcRadius<S>(v);
    HeightFromArcRadius<S>(v);
  } else if (Given(v.xc) && Given(v.hd)) {
    DegreesFromRadians<S>(v);
    RadiusFromChordDegrees<S>(v);
    ArcFromRadiusDegrees<S>(v);
    HeightFromArcRadius<S>(v);
  } else if (Given(v.bj) && Given(v.hd)) {
    DegreesFromRadians<S>(v);
    ArcFromRadiusDegrees<S>(v);
    ChordFromArcRadius<S>(v);
    HeightFromArcRadius<S>(v);
  } else if (Given(v.gg) && Given(v.jd)) {
    RadiusFromHeightDegrees<S>(v);
    ArcFromRadiusDegrees<S>(v);
    ChordFromArcRadius<S>(v);
    RadiansFromDegrees<S>(v);
  } else if (Given(v.gg) && Given(v.hd)) {
    DegreesFromRadians<S>(v);
    RadiusFromHeightDegrees<S>(v);
    ArcFromRadiusDegrees<S>(v);
    ChordFromArcRadius<S>(v);
  } else {
    return false;
  }
  if (v.blhd != 0) CuttingLength<S>(v);
  return true;
}

// The closed forms with the flags read once at the end; after a fault they are
// run again from the given values one formula at a time, so that the
// exception is the one the first faulting formula raises.
bool SolveClosedFormChecked(TArcValues& v) {
  const TArcValues given = v;
  ClearFpFaults();
  const bool matched = SolveClosedForm<TDeferred>(v);
  if (!FaultFlagged()) return matched;
  v = given;
  return SolveClosedForm<TChecked>(v);
}

// The pairs whose angle is scanned for; NotSolvable when none matches.
TSolveResult SolveByScan(TArcValues& v, IArcDialogs& dialogs) {
  if (Given(v.hc) && Given(v.xc)) {
    if (!FindAngleByChord(v, dialogs)) return TSolveResult::NoAngle;
  } else if (Given(v.hc) && Given(v.gg)) {
    if (!FindAngleByHeight(v, dialogs)) return TSolveResult::NoAngle;
  } else {
    return TSolveResult::NotSolvable;
  }
  return TSolveResult::Solved;
}

}  // namespace

TSolveResult SolveArc(TArcValues& values, IArcDialogs& dialogs) {
  if (SolveClosedFormChecked(values)) return TSolveResult::Solved;
  const TSolveResult result = SolveByScan(values, dialogs);
  if (result == TSolveResult::NoAngle) return result;
  if (result == TSolveResult::NotSolvable) {
    dialogs.ShowInformation(msg::kNotEnoughGiven, msg::kInputErrorTitle);
    return result;
  }
  if (values.blhd != 0) CuttingLength<TChecked>(values);
  return TSolveResult::Solved;
}
