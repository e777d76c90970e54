#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// `bentcalc-cli sheet`, given the arguments after "sheet": the curve from two
// of --arc, --chord, --radius, --height, --degrees, --radians (texts as the
// window's fields take them), the sheet's options, --format text|csv|json.
// The sheet on out and 0; otherwise one message on err, nothing on out, and
// - 1, 2, 3, 4 as a single calculation (the window's message);
// - 5 a curve that gives no pane (build-up too thick, angle not in (0, 360]);
// - 65, 66 a --furnace file that is no furnace, or cannot be opened;
// - 64 a bad option value (one line naming option and value), or an unknown
//   option, a missing value, an option given twice (a line and the usage).
// With --furnace the sheet has its furnace section, and 9 is returned in
// place of 0 when a limit fails.
// --help: the sheet's help on out, 0.
// 74 with one line on err, whatever else, when out cannot be written.
int RunSheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The help of the sheet's options, also part of `bentcalc-cli --help`.
std::string_view SheetHelp();
