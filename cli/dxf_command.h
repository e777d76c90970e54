#pragma once

// A customer's DXF drawing on the command line: `bentcalc-cli dxf FILE` lists
// its chains and the one `sheet --dxf FILE` takes, and the options of `sheet
// --dxf` (--layer, --chain, --allow-corners, --fit-tolerance) read into the
// profile of a face and the sheet's lines about the drawing.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "calc/errors.h"
#include "cli/exit_status.h"
#include "cli/profile_report.h"
#include "profile/profile.h"
#include "sheet/pane_sheet.h"

struct TDxfTexts {
  std::optional<std::string> file;          // --dxf FILE
  std::optional<std::string> layer;         // --layer NAME
  std::optional<std::string> chain;         // --chain N
  std::optional<std::string> fitTolerance;  // --fit-tolerance MM
  bool allowCorners = false;                // --allow-corners
};

// A drawing the command cannot use; Status() is its exit status, Message()
// the line for standard error without the program's name.
class EDxfCommand : public Exception {
 public:
  EDxfCommand(TExitStatus status, std::string message)
      : Exception(std::move(message)), status_(status) {}
  TExitStatus Status() const noexcept { return status_; }

 private:
  TExitStatus status_;
};

struct TDxfSheetInput {
  TProfile profile;  // the given face's, in mm
  TProfileSheetSource source;
};

// The profile of the chain the texts choose, lengths written in units.
// Throws EDxfCommand: 66 a file that cannot be opened; 65 one that is no
// ASCII DXF (a binary DXF, a DWG, empty, cut short, beyond the reader's
// bounds); 64 a --chain that is no number, a --fit-tolerance below 0.01 mm,
// a layer or number that names no chain; 5 a chain that gives no pane (none
// open, closed, a whole circle, a corner, no fit).
TDxfSheetInput ReadDxfInput(const TDxfTexts& texts, TUnits units);

// `bentcalc-cli dxf`, given the arguments after "dxf": FILE and --layer,
// --chain, --fit-tolerance, --allow-corners, --units, --format text|json.
// The listing on out and 0 (also when no chain gives a pane: the listing
// says why); otherwise one message on err and the status as ReadDxfInput's
// (64 with the usage for a command line that cannot be run). --help: the
// help on out, 0.
int RunDxfCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The help of the command, also part of `bentcalc-cli --help`.
std::string_view DxfHelp();
