#pragma once

// The columns of a customer's list: its header cells read as the tool's
// columns by their names in Chinese or English and the usual synonyms, with a
// unit in the header or in a unit row below it, or given by letter
// (--columns "mark=B,chord=D").

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The tool's name of each column it reads or keeps: the eight fields' names,
// the sheet's (face, glass, legs, pane_height, count), profile, and mark and
// remark, which are kept as they are.
struct TColumnRole {
  std::string_view name;
  bool chinese = false;  // named by a Chinese synonym
};

// How a column's cells are measured: as typed times toMm gives mm (or, for
// the angles, the column's own unit).
struct TColumnUnit {
  std::string text;  // as the header or unit row wrote it; empty: none given
  double toMm = 1;
};

// A header cell's role, or none: the text without its unit, whole or either
// side of a "/", compared with the names and synonyms (English in any case,
// blanks ignored).
std::optional<TColumnRole> MatchColumnName(std::string_view cell);

// The unit a header cell ends with: "弦长(mm)", "chord [in]", "弧长 / arc (mm)";
// empty when it has none.
std::string UnitOfHeader(std::string_view cell);

// A unit text for a column of that role as a factor to mm (or 1 for the angles
// in their own unit). Throws EColumnUnit for a unit the column cannot have.
class EColumnUnit : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
TColumnUnit ReadColumnUnit(std::string_view role, std::string_view unit);

// Whether the text is a unit, for telling a unit row: mm, cm, m, in, ", °,
// deg, rad, kg, pcs and their Chinese names.
bool IsUnitText(std::string_view text);

// --columns "mark=B,chord=D,degrees=E": each role (a name or synonym) and its
// column letter (A the first). Throws EColumnUnit with the reason for a text
// that is not such a list.
std::vector<std::pair<std::string_view, std::size_t>> ParseColumnsOption(std::string_view text);
