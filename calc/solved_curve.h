#pragma once

// The curve a calculation found, as the pane sheet and the templates take it.

#include "calc/calculate.h"

// The circle of a solved calculation in mm. For arc with chord and arc with
// height the scanned angle is refined to the pair's root (see SolvedCurve).
struct TSolvedCurve {
  long double radius = 0;   // mm
  long double radians = 0;  // the central angle
  long double degrees = 0;  // the same angle, as the calculation gave it when not refined
  // False only for a searched pair whose root lay not among the accepted
  // angles next to the scanned one: the scanned angle is then kept.
  bool angleRefined = true;
  // A chord given with a central angle of 360°: every chord of a full circle
  // is 0, so the pair describes no circle, and radius is no circle's.
  bool fullCircleChord = false;
};

// The curve of records (read: the quantities as typed; solved: after SolveArc
// solved them), both in a unit of mmPerUnit mm (1 for mm, 25.4 for inches).
// The curve is solved's radius and angle, except that when exactly arc and
// chord, or arc and height, were given the scanned angle is refined to the
// nearest root of the pair's own equation among the angles next to it that
// the scan would also have accepted (residual below its tolerance), and the
// radius is the arc over that angle: the curve then reproduces the pair.
TSolvedCurve SolvedCurve(const TCalcRecords& records, double mmPerUnit = 1);
