#pragma once

// The pane sheet's figures as text, one form for every front end and for the
// template: numbers with three or four decimals rounded as the calculation's
// fields are (half away from zero, never "-0"), lengths in the sheet's unit,
// the 1/16-inch form, a build-up, the legs, the angle, and the one text for a
// value that is not there. The SVG and DXF coordinates keep their own format.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/pane_sheet.h"
#include "sheet/units.h"

// "concave", "mid", "convex"; "glass", "interlayer".
std::string_view FaceName(TFace face);
std::string_view PlyKindName(TPlyKind kind);
// The face's Chinese name, "凹面", "中面", "凸面"; and as the sheet and the
// templates print it, Chinese then English: "凹面 concave", "中面 mid",
// "凸面 convex".
std::string_view FaceChinese(TFace face);
std::string_view FaceCaption(TFace face);

// What a table or a title row shows for a value the sheet does not have.
inline constexpr std::string_view kNoValue = "-";

// A number with 3 or 4 decimals: "1.5708", "207.107". Any other count is a
// programming error (std::invalid_argument).
std::string DecimalText(double value, int decimals);
// As DecimalText, or kNoValue without a value.
std::string DecimalTextOrNone(const std::optional<double>& value, int decimals);

// How a length is written.
enum class TLengthForm {
  Plain,          // "707.107"
  WithUnit,       // "707.107 mm", "27.839 in"
  WithSixteenths  // "707.107 (27 13/16")", the 1/16 in whatever the unit
};

// A length given in mm, written in the unit with three decimals.
std::string LengthText(double mm, TUnits units, TLengthForm form = TLengthForm::Plain);

// A length in inches to the nearest 1/16 in, halves away from zero, from
// millimetres: 61 1/16", 1/4", 0", -3 1/2".
std::string SixteenthsOfAnInch(double mm);

// The plies' thicknesses from the concave side and their total, in the unit:
// "6.000 + 1.520 + 6.000 = 13.520 mm"; kNoValue without plies.
std::string BuildUpText(const std::vector<TPly>& plies, double thickness, TUnits units);

// The legs, left then right, joined by " + ", each in form except that with
// WithUnit the unit is written once at the end: "50.000 + 30.000 mm".
std::string LegsText(const std::array<double, 2>& legs, TUnits units, TLengthForm form);
// Whether there is a leg at either end.
bool HasLegs(const std::array<double, 2>& legs);

// The central angle: "90.000°", and with its radians "90.000°  1.5708 rad".
std::string DegreesText(double degrees);
std::string AngleText(double degrees, double radians);
