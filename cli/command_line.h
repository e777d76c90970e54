#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

// The whole tool, given its arguments (without the program name) and its
// streams; returns the exit status.
// - Field options (--arc TEXT ... --thickness TEXT, also --arc=TEXT): one
//   calculation; out gets the eight name=text lines, err the message if any;
//   0 solved, 1 not solvable, 2 more than two given, 3 no angle found, 4 a
//   conversion error or a floating-point fault.
// - --csv FILE ("-" reads in): a cutting list, as RunCuttingList; 66 when the
//   file cannot be opened.
// - "sheet" first: the pane sheet, as RunSheetCommand on the arguments after it.
// - --help, --version: the text on out, 0.
// - 74 with one line on err, whatever else, when out cannot be written.
// - Anything else (an unknown option, a missing value, an option given twice,
//   --csv with field options): a line saying what is wrong and the usage line
//   on err, 64.
// showProgress turns on the cutting list's progress line.
int RunCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, bool showProgress);
