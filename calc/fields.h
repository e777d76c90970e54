#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "calc/arc_values.h"

// The eight fields of one calculation, by meaning, in the order of TArcValues.
enum class TField { Arc, Chord, Radius, Height, Degrees, Radians, Thickness, Cut };

enum class TFieldKind {
  Geometric,  // one of the six quantities of the arc, counted as given
  Cutting,    // the glass thickness and the cutting length found with it
};

// Everything the program knows about a field, in one row.
struct TFieldInfo {
  TField field;
  std::string_view control;  // the window's control: its member and object name
  std::string_view caption;  // the window's caption beside the control (UTF-8)
  std::string_view name;     // the command-line option without "--" and the CSV column
  std::string_view mask;     // the mask Calculate writes it with; empty: never written
  TFieldKind kind;
  double TArcValues::*value;  // where the calculation record holds it
};

// Indexed by TField.
inline constexpr std::array<TFieldInfo, 8> kFields = {{
    {TField::Arc, "hcedit", "弧长", "arc", "0.000", TFieldKind::Geometric, &TArcValues::hc},
    {TField::Chord, "xcedit", "弦长", "chord", "0.000", TFieldKind::Geometric, &TArcValues::xc},
    {TField::Radius, "bjedit", "半径", "radius", "0.000", TFieldKind::Geometric, &TArcValues::bj},
    {TField::Height, "ggedit", "拱高", "height", "0.000", TFieldKind::Geometric, &TArcValues::gg},
    {TField::Degrees, "jdedit", "圆心角角度", "degrees", "0.000", TFieldKind::Geometric,
     &TArcValues::jd},
    {TField::Radians, "hdedit", "圆心角弧度", "radians", "0.0000", TFieldKind::Geometric,
     &TArcValues::hd},
    {TField::Thickness, "blhdedit", "玻璃厚度", "thickness", "", TFieldKind::Cutting,
     &TArcValues::blhd},
    {TField::Cut, "xlledit", "下料量", "cut", "0.000", TFieldKind::Cutting, &TArcValues::xll},
}};
inline constexpr std::size_t kFieldCount = kFields.size();

constexpr std::size_t FieldIndex(TField field) {
  return static_cast<std::size_t>(field);
}

constexpr const TFieldInfo& FieldInfo(TField field) {
  return kFields[FieldIndex(field)];
}

// The order in which Calculate reads (and writes) the fields: the cutting
// length before the thickness. The command line prints in it too.
inline constexpr std::array<TField, kFieldCount> kReadOrder = {
    TField::Arc,     TField::Chord,   TField::Radius, TField::Height,
    TField::Degrees, TField::Radians, TField::Cut,    TField::Thickness};

// Every row sits at its own index.
static_assert([] {
  for (std::size_t i = 0; i < kFieldCount; ++i)
    if (FieldIndex(kFields[i].field) != i) return false;
  return true;
}());
