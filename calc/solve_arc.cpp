#include "calc/solve_arc.h"

#include "calc/angle_search.h"
#include "calc/arc_math.h"
#include "calc/fpu.h"
#include "calc/messages.h"

namespace {

using Ext = long double;

// Each formula below is evaluated in exactly its written grouping, with every
// intermediate in extended precision (the first operand is widened, so the
// whole expression is); Formula() stores the result as a double and raises
// any fault flagged on the way.

// 1: chord from arc and radius.
void ChordFromArcRadius(TArcValues& v) {
  v.xc = Formula([&] { return (Sin((static_cast<Ext>(v.hc) / 2) / v.bj) * v.bj) * 2; });
}

// 2: arch height from arc and radius.
void HeightFromArcRadius(TArcValues& v) {
  v.gg = Formula(
      [&] { return static_cast<Ext>(v.bj) - (Cos((static_cast<Ext>(v.hc) / 2) / v.bj) * v.bj); });
}

// 3: degrees from arc and radius.
void DegreesFromArcRadius(TArcValues& v) {
  v.jd = Formula([&] { return ((static_cast<Ext>(v.hc) / v.bj) * 180) / kPi; });
}

// 4: radians from arc and radius.
void RadiansFromArcRadius(TArcValues& v) {
  v.hd = Formula([&] { return static_cast<Ext>(v.hc) / v.bj; });
}

// 5: radians from degrees.
void RadiansFromDegrees(TArcValues& v) {
  v.hd = Formula([&] { return (kPi * v.jd) / 180; });
}

// 6: degrees from radians.
void DegreesFromRadians(TArcValues& v) {
  v.jd = Formula([&] { return (static_cast<Ext>(v.hd) * 180) / kPi; });
}

// 7: radius from arc and degrees.
void RadiusFromArcDegrees(TArcValues& v) {
  v.bj = Formula([&] { return ((static_cast<Ext>(v.hc) * 180) / v.jd) / kPi; });
}

// 8: arc from chord and radius (the arc of at most half a circle).
void ArcFromChordRadius(TArcValues& v) {
  v.hc = Formula([&] { return (ArcSin((static_cast<Ext>(v.xc) / 2) / v.bj) * v.bj) * 2; });
}

// 9: arc from radius and degrees.
void ArcFromRadiusDegrees(TArcValues& v) {
  v.hc = Formula([&] { return ((kPi * v.bj) * v.jd) / 180; });
}

// 10: radius from chord and degrees.
void RadiusFromChordDegrees(TArcValues& v) {
  v.bj = Formula([&] { return (static_cast<Ext>(v.xc) / 2) / Sin((kPi * v.jd) / 360); });
}

// 11: radius from arch height and degrees.
void RadiusFromHeightDegrees(TArcValues& v) {
  v.bj = Formula([&] { return static_cast<Ext>(v.gg) / (1 - Cos((kPi * v.jd) / 360)); });
}

// 12: radius from chord and arch height.
void RadiusFromChordHeight(TArcValues& v) {
  v.bj = Formula([&] {
    return (((static_cast<Ext>(v.xc) * v.xc) / v.gg) / 8) + (static_cast<Ext>(v.gg) / 2);
  });
}

// 13: arc from arch height and radius.
void ArcFromHeightRadius(TArcValues& v) {
  v.hc = Formula([&] { return (ArcCos((static_cast<Ext>(v.bj) - v.gg) / v.bj) * v.bj) * 2; });
}

// 14: cutting length, the arc at mid-thickness.
void CuttingLength(TArcValues& v) {
  v.xll = Formula(
      [&] { return ((static_cast<Ext>(v.bj) - (static_cast<Ext>(v.blhd) / 2)) * v.hc) / v.bj; });
}

bool Given(double q) {
  return q != 0;
}

// The cases in the order of their tests: NotSolvable when no pair matches.
TSolveResult SolvePair(TArcValues& v, IArcDialogs& dialogs) {
  if (Given(v.hc) && Given(v.bj)) {
    ChordFromArcRadius(v);
    HeightFromArcRadius(v);
    DegreesFromArcRadius(v);
    RadiansFromArcRadius(v);
  } else if (Given(v.xc) && Given(v.gg)) {
    RadiusFromChordHeight(v);
    // A radius below the height means more than half a circle, which the arc
    // sine of formula 8 cannot reach.
    if (v.bj > 0 && v.bj < v.gg) {
      ArcFromHeightRadius(v);
    } else {
      ArcFromChordRadius(v);
    }
    DegreesFromArcRadius(v);
    RadiansFromArcRadius(v);
  } else if (Given(v.xc) && Given(v.bj)) {
    ArcFromChordRadius(v);
    HeightFromArcRadius(v);
    DegreesFromArcRadius(v);
    RadiansFromArcRadius(v);
  } else if (Given(v.gg) && Given(v.bj)) {
    ArcFromHeightRadius(v);
    ChordFromArcRadius(v);
    DegreesFromArcRadius(v);
    RadiansFromArcRadius(v);
  } else if (Given(v.hc) && Given(v.jd)) {
    RadiusFromArcDegrees(v);
    ChordFromArcRadius(v);
    HeightFromArcRadius(v);
    RadiansFromDegrees(v);
  } else if (Given(v.xc) && Given(v.jd)) {
    RadiusFromChordDegrees(v);
    // Past half a circle the arc sine would give the other segment's arc.
    if (v.jd > 180 && v.jd < 360) {
      ArcFromRadiusDegrees(v);
    } else {
      ArcFromChordRadius(v);
    }
    HeightFromArcRadius(v);
    RadiansFromDegrees(v);
  } else if (Given(v.bj) && Given(v.jd)) {
    ArcFromRadiusDegrees(v);
    ChordFromArcRadius(v);
    HeightFromArcRadius(v);
    RadiansFromDegrees(v);
  } else if (Given(v.hc) && Given(v.hd)) {
    DegreesFromRadians(v);
    RadiusFromArcDegrees(v);
    ChordFromArcRadius(v);
    HeightFromArcRadius(v);
  } else if (Given(v.xc) && Given(v.hd)) {
    DegreesFromRadians(v);
    RadiusFromChordDegrees(v);
    ArcFromRadiusDegrees(v);
    HeightFromArcRadius(v);
  } else if (Given(v.bj) && Given(v.hd)) {
    DegreesFromRadians(v);
    ArcFromRadiusDegrees(v);
    ChordFromArcRadius(v);
    HeightFromArcRadius(v);
  } else if (Given(v.gg) && Given(v.jd)) {
    RadiusFromHeightDegrees(v);
    ArcFromRadiusDegrees(v);
    ChordFromArcRadius(v);
    RadiansFromDegrees(v);
  } else if (Given(v.gg) && Given(v.hd)) {
    DegreesFromRadians(v);
    RadiusFromHeightDegrees(v);
    ArcFromRadiusDegrees(v);
    ChordFromArcRadius(v);
  } else if (Given(v.hc) && Given(v.xc)) {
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
  const TSolveResult result = SolvePair(values, dialogs);
  if (result == TSolveResult::NoAngle) return result;
  if (result == TSolveResult::NotSolvable) {
    dialogs.ShowInformation(msg::kNotEnoughGiven, msg::kInputErrorTitle);
    return result;
  }
  if (values.blhd != 0) CuttingLength(values);
  return TSolveResult::Solved;
}
