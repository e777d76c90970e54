#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// `bentcalc-cli check`, given the arguments after "check": the design from
// two of --arc, --chord, --radius, --height, --degrees, --radians (as
// `sheet` solves it) with --face and --glass, the measurement (--ordinates at
// the --stations or --divisions of the design face, or --points FILE, `-` for
// in; and --measured-chord, --measured-height, --measured-girth), the
// tolerances (--tolerances FILE, --shape-tolerance ... over it), --format
// text|csv|json and --report FILE.pdf. The report on out and
// - 0 every check passes, 7 one fails;
// otherwise one message on err, nothing on out, and
// - 1, 2, 3, 4 as a single calculation, 5 as the sheet (no pane);
// - 64 a bad option value, no measurement, nothing to check (one line naming
//   option and value), or a command line that cannot be run (and the usage);
// - 65 a points or tolerance file that cannot be read (the line), or points
//   that give no circle; 66 a file that cannot be opened;
// - 69 a report from a build without the PDF writer; 73 the report cannot be
//   written.
// --help: the command's help on out, 0.
int RunCheckCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                    std::ostream& err);

// The help of the command's options, also part of `bentcalc-cli --help`.
std::string_view CheckHelp();
