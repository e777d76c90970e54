#pragma once

// The lines of a small `name = value` settings file (the tolerances, a
// furnace): a UTF-8 byte order mark on the first line, CR LF ends, `#`
// comments and blank lines are allowed.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// A line with text on it: its number from 1, the line without its comment
// and outer blanks, and its name and value, trimmed.
struct TKeyValueLine {
  int number = 0;
  std::string_view line;
  std::string_view name;
  std::string_view value;
};

// A line that is not name = value. what() is why, for the reader to put after
// its source and line: "longer than 200 bytes", "'x' is not name = value".
class EKeyValueLine : public std::runtime_error {
 public:
  EKeyValueLine(int line, const std::string& why) : std::runtime_error(why), line_(line) {}
  int Line() const noexcept { return line_; }

 private:
  int line_;
};

// Calls each for every line of text with text on it, in order. Throws
// EKeyValueLine for a line longer than maxLine bytes (before it is read) or
// one without '='; each may throw what it likes.
void ReadKeyValueLines(std::string_view text, std::size_t maxLine,
                       const std::function<void(const TKeyValueLine&)>& each);
