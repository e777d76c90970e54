#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "sheet/pane_sheet.h"

// A value as its shortest text that reads back the same: 6, 1.52.
std::string ShortestText(double value);

// A length for an input field in the given unit: rounded well below what a
// shop measures (0.1 micrometre, 1e-5 in), trailing zeros dropped.
std::string InputLength(double mm, TUnits units);

// The lengths typed in fields whose unit the dialog switches, each kept with
// the unit it was typed in: a switch shows it converted, a switch back shows
// it as typed, and a computation reads the typed value, for as long as the
// field shows what the last switch wrote. Fields are told apart by address.
class TTypedLengths {
 public:
  // The text in `to` of `text` in `from`, none when it is no length.
  using TConvert =
      std::function<std::optional<std::string>(const std::string& text, TUnits from, TUnits to)>;

  // The text a field showing `shown` in `from` shows in `to`: as typed when
  // `to` is the unit it was typed in, else converted from the typed value; a
  // text that is no length stays as it is.
  std::string Switched(const void* field, const std::string& shown, TUnits from, TUnits to,
                       const TConvert& convert);
  // The text and its unit to read the field by: as typed while it shows
  // what the last switch wrote, else what it shows, in `units`.
  std::pair<std::string, TUnits> Typed(const void* field, const std::string& shown,
                                       TUnits units) const;
  // Forgets every field: the rows were written anew.
  void Clear() { typed_.clear(); }

 private:
  struct TTyped {
    std::string text;
    TUnits units = TUnits::Mm;
    std::string shown;  // what the last switch wrote
  };
  std::map<const void*, TTyped> typed_;
};
