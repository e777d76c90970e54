#include <unistd.h>

#include <iostream>

#include "cli/console.h"

// POSIX streams are bytes already, and a terminal takes UTF-8 as the locale
// says; nothing to set up.
TConsoleSession::TConsoleSession() = default;

TConsoleSession::~TConsoleSession() {
  std::cout.flush();
  std::cerr.flush();
}

std::vector<std::string> TConsoleSession::Arguments(int argc, char** argv) const {
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool TConsoleSession::StdoutIsTerminal() const {
  return isatty(STDOUT_FILENO) == 1;
}

bool TConsoleSession::StderrIsTerminal() const {
  return isatty(STDERR_FILENO) == 1;
}
