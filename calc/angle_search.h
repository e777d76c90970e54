#pragma once

#include "calc/solve_arc.h"

// The two pairs without a closed form. Both scan the central angle over the
// record's own hd, then derive the other quantities.
// FindAngleByChord reads hc and xc and sets hd, jd, bj, gg;
// FindAngleByHeight reads hc and gg and sets hd, jd, bj, xc.
// When no angle is found they show "计算错误，请重输！" and return false, the
// other quantities left as they were. Floating-point faults of the derived
// formulas throw as in SolveArc.
bool FindAngleByChord(TArcValues& values, IArcDialogs& dialogs);
bool FindAngleByHeight(TArcValues& values, IArcDialogs& dialogs);
