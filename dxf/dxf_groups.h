#pragma once

// The group-code pairs of an ASCII DXF file: a line holding an integer code,
// then a line holding its value. The bytes are fed in pieces of any size as
// they arrive; every whole pair goes to the sink at once, its value a view
// into the bytes given (copied only for a line cut between two pieces).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dxf/dxf_errors.h"

// The longest line read (a DXF string holds at most a few thousand bytes).
inline constexpr std::size_t kMaxDxfLineBytes = 65536;

// A group as the reader hands it over: its value a view of the bytes read,
// valid while the sink runs.
struct TDxfGroupView {
  int code = 0;
  std::string_view value;  // the value line as written, its line end removed
  std::size_t line = 0;    // the code's line, from 1
};

// A group kept: its value copied.
struct TDxfGroup {
  int code = 0;
  std::string value;
  std::size_t line = 0;
  TDxfGroup() = default;
  TDxfGroup(const TDxfGroupView& g) : code(g.code), value(g.value), line(g.line) {}  // NOLINT
};

class TDxfGroupReader {
 public:
  using TSink = std::function<void(const TDxfGroupView&)>;
  explicit TDxfGroupReader(TSink sink) : sink_(std::move(sink)) {}

  // Reads the next bytes. Throws EDxfFile: Binary and Dwg for the first bytes
  // of those formats, NotText for a NUL byte or a line longer than
  // kMaxDxfLineBytes, NotDxf for a first code line that is no integer,
  // Malformed for a later one; whatever the sink throws.
  void Feed(std::string_view bytes);
  // The end of the bytes: the last line may lack its line end. Throws EDxfFile
  // Empty for no bytes at all, Malformed for a code without its value.
  void Finish();

  std::size_t Lines() const noexcept { return lines_; }

 private:
  void Sniff();
  void Take(std::string_view bytes);
  void Line(std::string_view line);

  TSink sink_;
  bool sniffed_ = false;
  std::string head_;  // the first bytes, until their format is known
  std::string line_;  // the current line's bytes so far
  std::size_t lines_ = 0;
  std::optional<int> code_;
  std::size_t codeLine_ = 0;
  bool any_ = false;
};
