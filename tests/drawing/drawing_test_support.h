#pragma once

// What the template tests share: a sheet solved as the window solves it, and
// the title block's date and program.

#include <numbers>

#include "drawing/template_drawing.h"
#include "tests/sheet/solved_sheet.h"

namespace drawing_test {

inline constexpr double kDeg = std::numbers::pi / 180;
inline const TTemplateInfo kInfo{"2026-12-16", "bentcalc 1.0.0"};

}  // namespace drawing_test
