#pragma once

// A bending line's limits, from a small text file the shop keeps, one per line
// (furnace/examples/ has one per process to copy and edit):
//
//   name = 南线 tempering line      shown on the sheet (no '#')
//   process = tempered              tempered, annealed or laminated
//   bend_as = plies                 a pane of several plies: each glass ply
//                                   bent alone (plies, the default) or the
//                                   build-up as one (whole)
//   bend_direction = across         the bend against the glass flow: along or
//                                   across; stated on the sheet, not a limit
//   min_thickness = 5               glass thickness range, mm
//   max_thickness = 19
//   min_radius = 200                the least radius at any thickness
//   min_radius 6 = 600              the least radius at 6 mm: the table
//   max_radius = 2800
//   min_girth = 600                 the bed: the pane flat on it, girth
//   max_girth = 2800                (across the bend axis) by height (along it)
//   min_height = 300
//   max_height = 2650
//   max_depth = 650                 the bent pane's depth across its chord
//   max_angle = 90                  degrees, of any one arc
//   max_arch_height = 1200          of any one arc above its own chord
//   max_leg = 300                   the longest straight segment
//
// one `name = value` per line, lengths in mm, blanks around the parts and empty
// lines allowed, `#` to the line's end a comment. name and process are needed;
// a limit left out is not checked.
//
// The table is stepped, not interpolated: between two rows the larger of
// their radii holds. A line's figures are what it was seen to bend at the
// stock thicknesses; a radius between two of them was never bent, and a
// straight line between the rows would pass a pane on a figure nobody tried.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/errors.h"

enum class TFurnaceProcess { Tempered, Annealed, Laminated };
enum class TBendAs { Plies, Whole };
enum class TBendDirection { Along, Across };

// Every limit of a furnace, named as its key in the file. MinRadius is the
// table with its floor, the others one figure each.
enum class TFurnaceRule {
  MinThickness,
  MaxThickness,
  MinRadius,
  MaxRadius,
  MinGirth,
  MaxGirth,
  MinHeight,
  MaxHeight,
  MaxDepth,
  MaxAngle,
  MaxArchHeight,
  MaxLeg
};
inline constexpr std::size_t kFurnaceRuleCount = 12;

// "min_thickness", ..., "max_leg": the file's key and the report's rule.
std::string_view FurnaceRuleName(TFurnaceRule rule);
// "tempered", "annealed", "laminated"; "plies", "whole"; "along", "across".
std::string_view FurnaceProcessName(TFurnaceProcess process);
std::string_view BendAsName(TBendAs bendAs);
std::string_view BendDirectionName(TBendDirection direction);

struct TRadiusRow {
  double thickness = 0;
  double radius = 0;
};

struct TFurnace {
  std::string name;
  TFurnaceProcess process = TFurnaceProcess::Tempered;
  TBendAs bendAs = TBendAs::Plies;
  std::optional<TBendDirection> bendDirection;
  // Indexed by TFurnaceRule; for MinRadius the floor (`min_radius = R`).
  std::array<std::optional<double>, kFurnaceRuleCount> limits{};
  // `min_radius T = R` rows, by thickness.
  std::vector<TRadiusRow> radiusTable;

  const std::optional<double>& Limit(TFurnaceRule rule) const {
    return limits[static_cast<std::size_t>(rule)];
  }
  // Whether the file sets the rule: a figure, or for MinRadius a table row.
  bool Sets(TFurnaceRule rule) const;
};

// The least radius at a thickness: the floor and the table's step, the larger;
// none when there is a table and the thickness lies outside its rows (or
// there is neither).
std::optional<double> LeastRadius(const TFurnace& furnace, double thickness);

// A furnace file that cannot be read. Message() is one line naming the file
// and the line: "line1.txt:3: 'max_angle = x': 'x' is not a number above 0";
// Line() is 0 for the file as a whole. CannotOpen() tells a file that could
// not be opened (no such file, not a regular file) from one that is no furnace.
class EFurnaceFile : public Exception {
 public:
  EFurnaceFile(std::string message, int line, bool cannotOpen = false)
      : Exception(std::move(message)), line_(line), cannotOpen_(cannotOpen) {}
  int Line() const noexcept { return line_; }
  bool CannotOpen() const noexcept { return cannotOpen_; }

 private:
  int line_;
  bool cannotOpen_;
};

// The bounds of a furnace file: its bytes, a line's bytes, the table's rows,
// the name's characters.
inline constexpr std::size_t kMaxFurnaceBytes = 64 * 1024;
inline constexpr std::size_t kMaxFurnaceLine = 1000;
inline constexpr std::size_t kMaxRadiusRows = 100;
inline constexpr std::size_t kMaxFurnaceName = 100;

// Reads a furnace file's text; source names it in messages. Throws
// EFurnaceFile for the first bad line: no `=`, an unknown key, a key (or a
// table's thickness) given twice, an unknown process, bend_as or
// bend_direction, a figure that is no plain decimal number above 0 (max_leg
// may be 0; max_angle at most 360), a name that is empty, longer than
// kMaxFurnaceName characters or no UTF-8, a minimum above its maximum (at the
// later of the two lines), more than kMaxRadiusRows table rows, a line longer
// than kMaxFurnaceLine; then, at line 0, a text longer than kMaxFurnaceBytes
// or a missing name or process. A byte-order mark and CR LF are taken.
TFurnace ParseFurnace(std::string_view text, std::string_view source);

// Reads the file at path (UTF-8) with ParseFurnace, naming it as given.
// Only a regular file is opened; one that cannot be is an EFurnaceFile with
// CannotOpen(): "cannot open 'x.txt': No such file or directory", "cannot
// open 'dir': not a regular file".
TFurnace ReadFurnaceFile(const std::string& path);

// The example files (furnace/examples/, installed as
// share/bentcalc/furnaces/), built in: file name and text.
struct TFurnaceExample {
  std::string_view fileName;
  std::string_view text;
};
const std::vector<TFurnaceExample>& FurnaceExamples();
