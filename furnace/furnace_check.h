#pragma once

// A pane checked against a furnace's limits before its glass is cut: every
// limit the furnace file sets, one result each, from the pane sheet of a simple
// arch or of a compound profile. Lengths in mm, angles in degrees.
//
// What is measured, for the pane's bodies: with bend_as = plies each glass ply
// (its thickness, the flat cut of its mid-surface, its two faces), with
// bend_as = whole the build-up as one (its total thickness, the mid face's
// girth, the concave and convex faces):
// - thickness: the thinnest and the thickest body;
// - min_radius: of every arc, on every body's inner face (the tighter of its
//   two), against the least radius at that body's thickness; max_radius on the
//   outer face; the worst of all is reported;
// - girth: the longest and the shortest body's flat length; height: the pane
//   height;
// - depth: the sheet's depth across its chord, on the given face;
// - max_angle: the largest central angle of any arc; max_arch_height: the
//   largest height of any arc above its own chord, on its outer face;
//   max_leg: the longest straight segment, legs included.
// A figure the pane does not have (no build-up for a thickness, no pane height,
// a thickness outside the table) fails: it was not measured.

#include <optional>
#include <string>
#include <vector>

#include "furnace/furnace_file.h"
#include "sheet/pane_sheet.h"
#include "sheet/profile_sheet.h"

// Why a result has no value.
enum class TFurnaceMissing {
  None,
  NoBuildUp,     // the sheet has no plies: no thickness to check
  NoPaneHeight,  // the sheet has no pane height
  NoTableRow     // the thickness lies outside the least-radius table
};

struct TFurnaceResult {
  TFurnaceRule rule = TFurnaceRule::MinThickness;
  bool pass = false;
  // What was measured (mm, or degrees for MaxAngle); none when it could not be.
  std::optional<double> value;
  // The limit it was held to; none for a thickness outside the table.
  std::optional<double> limit;
  TFurnaceMissing missing = TFurnaceMissing::None;
  // The thickness the limit belongs to (thickness and radius rules).
  std::optional<double> thickness;
  // The glass ply measured, from 1 on the concave side, when the pane's
  // several glass plies are bent one by one.
  std::optional<int> ply;
  TFurnaceProcess process = TFurnaceProcess::Tempered;
  // For NoTableRow: the table's first and last thickness.
  std::optional<std::pair<double, double>> tableRange;
};

struct TFurnaceCheck {
  std::string name;                     // the furnace's
  std::vector<TFurnaceResult> results;  // in TFurnaceRule's order, the rules the file sets

  bool Pass() const;
  // The results that fail, in order.
  std::vector<TFurnaceResult> Failures() const;
};

// The pane against the furnace. A sheet is finite throughout (the sheets
// promise it), so every value is a finite number.
TFurnaceCheck CheckFurnace(const TFurnace& furnace, const TPaneSheet& sheet);
TFurnaceCheck CheckFurnace(const TFurnace& furnace, const TProfileSheet& sheet);

// One result in words, lengths in units, figures trimmed of trailing zeros
// (with as many digits as show a failure, up to nine decimals):
// "min_radius: 450 mm below 600 mm for 6 mm tempered", "max_girth: 2900 mm
// above 2800 mm", "max_angle: 120° above 90°", "max_height: no pane height
// given", "min_radius: no least radius for 4 mm tempered in the table (5 to
// 19 mm)", " (ply 3)" after one of several plies; a result that passes: "max_girth: 2800 mm
// not above 2800 mm", "min_radius: 600 mm not below 600 mm for 6 mm tempered".
std::string FurnaceResultText(const TFurnaceResult& result, TUnits units);

// A figure in units as the messages write it, trimmed: "450 mm", "17.717 in",
// "90°" for MaxAngle.
std::string FurnaceFigureText(TFurnaceRule rule, double value, TUnits units);
