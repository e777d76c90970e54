#pragma once

#include <string>
#include <vector>

// The process's standard streams and arguments as the platform gives them.
// While a TConsoleSession lives, standard input, output and error carry bytes
// as they are (no line-end translation on Windows), and a Windows console
// shows the UTF-8 output as such (its output code page is UTF-8, and it
// understands the progress line's escape sequence); the destructor flushes
// std::cout and std::cerr and gives the console back as it found it, as does
// Ctrl+C. Create one, before any output, in main.
class TConsoleSession {
 public:
  TConsoleSession();
  ~TConsoleSession();
  TConsoleSession(const TConsoleSession&) = delete;
  TConsoleSession& operator=(const TConsoleSession&) = delete;

  // The program's arguments, without its name, in UTF-8 (on Windows read from
  // the wide command line, whatever the ANSI code page; argc and argv are then
  // not used).
  std::vector<std::string> Arguments(int argc, char** argv) const;

  // Whether standard output, or standard error, is a terminal (a console).
  bool StdoutIsTerminal() const;
  bool StderrIsTerminal() const;
};
