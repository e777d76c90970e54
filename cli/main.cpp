#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/exit_status.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const TConsoleSession console;
  try {
    const std::vector<std::string> args = console.Arguments(argc, argv);
    // The progress line only where it is seen alone: on a terminal that does
    // not also show the list itself.
    const bool progress = console.StderrIsTerminal() && !console.StdoutIsTerminal();
    return RunCommandLine(args, std::cin, std::cout, std::cerr, progress);
  } catch (const std::exception& e) {
    std::cerr << "bentcalc-cli: " << e.what() << '\n';
    return ExitCode(TExitStatus::InternalError);
  }
}
