#pragma once

// A position of the order book as the pane sheet takes it: its shape and
// options, stored as typed, computed as `bentcalc-cli sheet` computes the
// same options.

#include <optional>
#include <string>
#include <vector>

#include "book/order_book.h"
#include "cli/exit_status.h"
#include "sheet/pane_sheet.h"
#include "sheet/profile_sheet.h"

// A position that gives no sheet: the message as `sheet` words it, and the
// status `sheet` would end with (1 to 5, 64).
class EPositionShape : public Exception {
 public:
  EPositionShape(TExitStatus status, std::string message)
      : Exception(std::move(message)), status_(status) {}
  TExitStatus Status() const noexcept { return status_; }

 private:
  TExitStatus status_;
};

// The sheet of one pane of the position (count 1): the simple arch of a pair,
// or a profile's (a profile, an ellipse, a drawing's chain). Lengths in mm.
struct TPositionSheet {
  std::optional<TPaneSheet> arch;
  std::optional<TProfileSheet> profile;
  // The figures both give: the faces' girths (by TFace), the given face's
  // chord, each ply's cut from the concave side, one pane's weight.
  std::array<double, 3> Girths() const;
  double Chord() const;
  const std::vector<TPly>& Plies() const;
  std::optional<double> WeightKg() const;
};

// Throws EPositionShape.
TPositionSheet ComputePositionSheet(const TPositionInput& position);

// The shape as the options of `sheet` and `check` give it: "--arc", "1000",
// "--height", "200"; "--profile", "L50 A700/90 L50"; "--ellipse", …
std::vector<std::string> ShapeOptions(const TPositionInput& position);
