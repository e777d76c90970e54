/*
 * Writes the sheet's figures as text. DecimalText is the base for all of them: it hands the value
 * to FormatFieldNumber with a fixed pattern for 3 or 4 decimals. Lengths are converted from mm by
 * FromMm and then get a unit or the 1/16-inch form added. Face names come from a table indexed by
 * TFace's integer value.
 */
#include "sheet/sheet_text.h"

#include <cmath>
#include <stdexcept>

#include "calc/field_number.h"

std::string DecimalText(double value, int decimals) {
  if (decimals == 3) return FormatFieldNumber(value, "0.000");
  if (decimals == 4) return FormatFieldNumber(value, "0.0000");
  // Any count other than 3 or 4 throws.
  throw std::invalid_argument("unsupported count of decimals: " + std::to_string(decimals));
}

std::string DecimalTextOrNone(const std::optional<double>& value, int decimals) {
  return value ? DecimalText(*value, decimals) : std::string(kNoValue);
}

std::string LengthText(double mm, TUnits units, TLengthForm form) {
  std::string text = DecimalText(FromMm(mm, units), 3);
  switch (form) {
    case TLengthForm::Plain:
      break;
    case TLengthForm::WithUnit:
      text += ' ';
      text += UnitsName(units);
      break;
    case TLengthForm::WithSixteenths:
      // Built from the millimetres, so the 1/16-inch form is the same whatever the sheet's unit.
      text += " (" + SixteenthsOfAnInch(mm) + ")";
      break;
  }
  return text;
}

std::string SixteenthsOfAnInch(double mm) {
  // For 100 mm: 100 / 25.4 * 16 = 62.99, which rounds to 63 sixteenths and is written 3 15/16".
  const double sixteenths = std::round(mm / kMmPerInch * 16);
  // Beyond 2^62, or for a value that is not finite, decimal inches are written instead, which
  // keeps the cast to long long in range.
  if (!std::isfinite(sixteenths) || std::fabs(sixteenths) >= 0x1p62) {
    return DecimalText(mm / kMmPerInch, 3) + "\"";
  }
  const long long n = static_cast<long long>(std::fabs(sixteenths));
  long long whole = n / 16, numerator = n % 16, denominator = 16;
  // Reduces the fraction: 8/16 becomes 1/2 and 4/16 becomes 1/4.
  while (numerator != 0 && numerator % 2 == 0) {
    numerator /= 2;
    denominator /= 2;
  }
  // The sign comes from the rounded value, and std::round(-0.3) is -0.0, which is not below 0, so
  // it is written 0".
  std::string text = sixteenths < 0 ? "-" : "";
  // The whole part is written when it is non-zero or when there is no fraction: 0 gives 0", while
  // 4 sixteenths give 1/4" alone.
  if (whole != 0 || numerator == 0) text += std::to_string(whole);
  if (numerator != 0) {
    if (whole != 0) text += ' ';
    text += std::to_string(numerator) + "/" + std::to_string(denominator);
  }
  return text + "\"";
}

std::string BuildUpText(const std::vector<TPly>& plies, double thickness, TUnits units) {
  if (plies.empty()) return std::string(kNoValue);
  std::string text;
  for (const TPly& ply : plies) {
    if (!text.empty()) text += " + ";
    text += LengthText(ply.thickness, units);
  }
  return text + " = " + LengthText(thickness, units, TLengthForm::WithUnit);
}

std::string LegsText(const std::array<double, 2>& legs, TUnits units, TLengthForm form) {
  // With WithUnit, only the right leg gets the unit, so it appears once at the end.
  const TLengthForm first = form == TLengthForm::WithUnit ? TLengthForm::Plain : form;
  return LengthText(legs[0], units, first) + " + " + LengthText(legs[1], units, form);
}

bool HasLegs(const std::array<double, 2>& legs) {
  return legs[0] != 0 || legs[1] != 0;
}

std::string DegreesText(double degrees) {
  return DecimalText(degrees, 3) + "°";
}

std::string AngleText(double degrees, double radians) {
  return DegreesText(degrees) + "  " + DecimalText(radians, 4) + " rad";
}

namespace {

// Indexed by TFace.
struct TFaceNames {
  std::string_view name, chinese, caption;
};
// The entries must stay in TFace's value order, because NamesOf indexes this array by the enum's
// integer value.
constexpr TFaceNames kFaceNames[] = {{"concave", "凹面", "凹面 concave"},
                                     {"mid", "中面", "中面 mid"},
                                     {"convex", "凸面", "凸面 convex"}};

const TFaceNames& NamesOf(TFace face) {
  return kFaceNames[static_cast<std::size_t>(face)];
}

}  // namespace

std::string_view FaceName(TFace face) {
  return NamesOf(face).name;
}
std::string_view FaceChinese(TFace face) {
  return NamesOf(face).chinese;
}
std::string_view FaceCaption(TFace face) {
  return NamesOf(face).caption;
}

std::string_view PlyKindName(TPlyKind kind) {
  return kind == TPlyKind::Glass ? "glass" : "interlayer";
}
