#pragma once

// What reading a customer's drawing and taking a curve from it end with.

#include <string>
#include <string_view>

#include "calc/errors.h"

enum class TDxfFault {
  Empty,       // no bytes at all
  Binary,      // a binary DXF
  Dwg,         // a DWG drawing
  NotText,     // a NUL byte, or a line beyond the bound
  NotDxf,      // no group codes, or no SECTION first
  Malformed,   // a group code or value that cannot be read, an entity that makes no sense
  CutShort,    // no EOF at the end
  Bounds,      // more bytes, entities, vertices or nested blocks than the bounds
  SelfInsert,  // a block that inserts itself
  Units        // $INSUNITS names a unit no pane is drawn in
};

// An entity's kind with its article, as a message names it: "an ARC", "a LINE".
inline std::string DxfKindWithArticle(const std::string& kind) {
  const bool vowel =
      !kind.empty() && std::string_view("AEIOU").find(kind.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + kind;
}

// The file cannot be read as an ASCII DXF drawing. Message() reads after the
// file's name: "is a DWG drawing: save it as ASCII DXF and read that".
class EDxfFile : public Exception {
 public:
  EDxfFile(TDxfFault fault, std::string message) : Exception(std::move(message)), fault_(fault) {}
  TDxfFault Fault() const noexcept { return fault_; }

 private:
  TDxfFault fault_;
};

// A layer or chain number that names no chain of the drawing: "there is no
// chain 7: the drawing has 3".
class EDxfChoice : public Exception {
 public:
  using Exception::Exception;
};

// The chosen chain, or the lack of one, gives no pane: a closed chain, a whole
// circle, a corner, no open chain at all, a curve no chain of arcs fits.
class EDxfCurve : public Exception {
 public:
  using Exception::Exception;
};
