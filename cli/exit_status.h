#pragma once

#include <ostream>

// The tool's exit statuses, as the README's table lists them.
enum class TExitStatus {
  Ok = 0,                // solved; a cutting list written to the end; --help, --version
  NotSolvable = 1,       // fewer than two quantities given, or only the two angles
  TooMany = 2,           // more than two quantities given
  NoAngle = 3,           // no angle found
  Error = 4,             // a text that is no number, or a floating-point fault
  NoPane = 5,            // sheet: build-up thicker than the curve, angle not in (0°, 360°]
  TemplateTooLarge = 6,  // sheet --template: the drawing is too large for the paper
  OutOfTolerance = 7,    // check: the pane was measured and a check fails
  Incomplete = 8,        // check: the measurement does not cover the pane (verdict incomplete)
  FurnaceLimit = 9,      // --furnace (sheet, a cutting list, book import): a furnace limit fails
  Conflict = 10,         // book: a change refused, the row changed by another user since
  NotFound = 11,         // book: no such order, position or pane
  UsageError = 64,
  MalformedInput = 65,  // not a cutting list; check: a bad points or tolerance file; a furnace file
  CannotOpen = 66,      // the file cannot be opened
  NoPdfWriter = 69,     // a .pdf from a build without the PDF writer; a build without the book
  NoFont = 72,          // sheet --template: the PDF's font is missing or lacks a character
  InternalError = 70,   // an unexpected failure, such as exhausted memory
  CannotCreate = 73,    // sheet --template: the template file cannot be written
  OutputError = 74,     // the output cannot be written
};

constexpr int ExitCode(TExitStatus status) {
  return static_cast<int>(status);
}

// Flushes out and returns status, or, when out could not be written, says so
// in one line on err and returns OutputError.
inline int CheckOutput(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  if (out) return status;
  err << "bentcalc-cli: the output could not be written\n";
  return ExitCode(TExitStatus::OutputError);
}
