#pragma once

// How the commands that write templates (sheet, book sheets) end on a
// template that cannot be made.

#include <ostream>

#include "cli/exit_status.h"
#include "drawing/template_file.h"

// The status of a template file that cannot be written as asked.
TExitStatus TemplateFileStatus(ETemplateFile::TKind kind);

// Call inside a catch block: a template too large for its paper (ETemplateSize)
// or a file not made (ETemplateFile) writes its one line after
// "bentcalc-cli: " to err and gives the exit code; any other exception is
// thrown on.
int TemplateFailureExit(std::ostream& err);
