/*
 * Maps the headers of customers' cutting lists onto the tool's column roles and reads their units.
 * A header is trimmed and loses a trailing bracketed unit. It is then matched whole, or by either
 * side of its first '/', against Chinese names exactly and English names ignoring ASCII case. Unit
 * texts are looked up lowercased in fixed tables, and ReadColumnUnit checks the unit against the
 * role and gives its factor to mm. ParseColumnsOption reads explicit NAME=LETTER pairs into
 * zero-based column indices instead.
 */
#include "cli/list_columns.h"

#include <array>

#include "common/text_util.h"

namespace {

// The arrays have six slots, and unused slots stay empty; MatchName skips them.
struct TSynonyms {
  std::string_view name;
  std::array<std::string_view, 6> chinese;
  std::array<std::string_view, 6> english;
};

// The tool's columns and the names customers give them.
constexpr std::array<TSynonyms, 16> kSynonyms = {{
    {"mark", {"编号", "序号", "图号", "代号"}, {"mark", "no", "no.", "pos", "position"}},
    {"arc", {"弧长"}, {"arc", "arc length", "arc_length"}},
    {"chord", {"弦长"}, {"chord", "chord length", "chord_length"}},
    {"radius", {"半径"}, {"radius"}},
    {"height", {"拱高", "矢高"}, {"height", "arch height", "rise", "arch_height"}},
    {"degrees", {"圆心角角度", "角度", "圆心角"}, {"degrees", "angle", "deg"}},
    {"radians", {"圆心角弧度", "弧度"}, {"radians", "rad"}},
    {"cut", {"下料量", "下料"}, {"cut", "cutting length", "cut length"}},
    {"thickness", {"玻璃厚度", "厚度"}, {"thickness", "glass thickness"}},
    {"face", {"基准面"}, {"face"}},
    {"glass", {"玻璃结构", "结构"}, {"glass", "build-up", "buildup", "build up"}},
    {"legs", {"直边"}, {"legs", "leg"}},
    {"pane_height", {"玻璃高度", "高度", "板高"}, {"pane_height", "pane height"}},
    {"count", {"数量", "件数", "块数"}, {"count", "qty", "quantity", "pcs"}},
    {"profile", {"截面"}, {"profile", "section"}},
    {"remark", {"备注", "说明"}, {"remark", "remarks", "note", "notes"}},
}};

// The header without a trailing unit in (), （） or [].
std::string_view WithoutUnit(std::string_view cell, std::string_view* unit) {
  // The bracket pairs are tried in order, and the last opening bracket wins. For example, "x
  // (a)(b)" gives name "x (a)" and unit "b", while "a (b) c" has no trailing bracket and stays
  // whole with an empty unit.
  cell = Trim(cell);
  struct TBrackets {
    std::string_view open, close;
  };
  constexpr std::array<TBrackets, 3> kBrackets = {{{"(", ")"}, {"（", "）"}, {"[", "]"}}};
  for (const TBrackets& b : kBrackets) {
    if (!cell.ends_with(b.close)) continue;
    const std::size_t open = cell.rfind(b.open);
    if (open == std::string_view::npos) continue;
    if (unit != nullptr) {
      *unit = Trim(
          cell.substr(open + b.open.size(), cell.size() - b.close.size() - open - b.open.size()));
    }
    return Trim(cell.substr(0, open));
  }
  if (unit != nullptr) *unit = {};
  return cell;
}

// Table order decides which role wins, and within an entry Chinese names are tried before English
// ones; the second field is true only for a Chinese match.
std::optional<TColumnRole> MatchName(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  for (const TSynonyms& s : kSynonyms) {
    for (std::string_view c : s.chinese) {
      if (!c.empty() && text == c) return TColumnRole{s.name, true};
    }
    for (std::string_view e : s.english) {
      if (!e.empty() && EqualsIgnoringAsciiCase(text, e)) return TColumnRole{s.name, false};
    }
  }
  return std::nullopt;
}

// Only ASCII letters change, so the bytes of Chinese or symbol units pass through unchanged.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ToAsciiLower(c);
  return lower;
}

struct TUnitName {
  std::string_view text;
  double toMm;
};
// Each entry gives the factor that turns one unit into mm; for example, "cm" gives 10.
constexpr std::array<TUnitName, 12> kLengthUnits = {{
    {"mm", 1},
    {"毫米", 1},
    {"cm", 10},
    {"厘米", 10},
    {"m", 1000},
    {"米", 1000},
    {"in", 25.4},
    {"inch", 25.4},
    {"inches", 25.4},
    {"\"", 25.4},
    {"英寸", 25.4},
    {"″", 25.4},
}};
// These units carry no factor; they are only recognised as unit texts, or, for degrees and
// radians, checked against their role.
constexpr std::array<std::string_view, 5> kDegreeUnits = {"°", "deg", "degrees", "度", "º"};
constexpr std::array<std::string_view, 3> kRadianUnits = {"rad", "radians", "弧度"};
constexpr std::array<std::string_view, 8> kOtherUnits = {"kg", "公斤", "pcs",    "件",
                                                         "块", "片",   "pieces", "个"};

// Glass, legs and profile count as length roles so that their units are checked, even though only
// mm is allowed for them.
bool IsLengthRole(std::string_view role) {
  return role == "arc" || role == "chord" || role == "radius" || role == "height" ||
         role == "cut" || role == "thickness" || role == "pane_height" || role == "legs" ||
         role == "glass" || role == "profile";
}

}  // namespace

// The whole name is tried first. For "弧长 / arc (mm)", the unit is dropped, "弧长 / arc" matches
// nothing whole, and the left side "弧长" then matches arc.
std::optional<TColumnRole> MatchColumnName(std::string_view cell) {
  const std::string_view name = WithoutUnit(cell, nullptr);
  if (auto whole = MatchName(name)) return whole;
  // "弧长 / arc": either side.
  const std::size_t slash = name.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  if (auto left = MatchName(name.substr(0, slash))) return left;
  return MatchName(name.substr(slash + 1));
}

// Gives an empty string when the header has no trailing bracketed unit.
std::string UnitOfHeader(std::string_view cell) {
  std::string_view unit;
  WithoutUnit(cell, &unit);
  return std::string(unit);
}

// Accepts a unit from any table whatever the column; for example, "KG" is lowercased and found,
// while a blank text never counts.
bool IsUnitText(std::string_view text) {
  const std::string lower = Lower(Trim(text));
  if (lower.empty()) return false;
  for (const TUnitName& u : kLengthUnits) {
    if (lower == u.text) return true;
  }
  for (std::string_view u : kDegreeUnits) {
    if (lower == u) return true;
  }
  for (std::string_view u : kRadianUnits) {
    if (lower == u) return true;
  }
  for (std::string_view u : kOtherUnits) {
    if (lower == u) return true;
  }
  return false;
}

// The unit text is kept trimmed in its original case for messages. The factor stays 1 for no unit,
// for degrees and radians, and for roles outside these checks, whose units are accepted unchecked;
// for example, count with "kg" gives 1.
TColumnUnit ReadColumnUnit(std::string_view role, std::string_view unit) {
  const std::string lower = Lower(Trim(unit));
  TColumnUnit result{std::string(Trim(unit)), 1};
  if (lower.empty()) return result;
  if (IsLengthRole(role)) {
    for (const TUnitName& u : kLengthUnits) {
      if (lower != u.text) continue;
      // A build-up, legs and a profile are read in mm only.
      if (u.toMm != 1 && (role == "glass" || role == "legs" || role == "profile")) break;
      result.toMm = u.toMm;
      return result;
    }
    if (role == "glass" || role == "legs" || role == "profile") {
      throw EColumnUnit("the column " + std::string(role) + " is read in mm, not in '" +
                        result.text + "'");
    }
    throw EColumnUnit("'" + result.text + "' is no length unit (mm, cm, m, in)");
  }
  if (role == "degrees") {
    for (std::string_view u : kDegreeUnits) {
      if (lower == u) return result;
    }
    throw EColumnUnit("'" + result.text + "' is no unit of degrees (°, deg)");
  }
  if (role == "radians") {
    for (std::string_view u : kRadianUnits) {
      if (lower == u) return result;
    }
    throw EColumnUnit("'" + result.text + "' is no unit of radians (rad)");
  }
  return result;
}

// Items are split at commas and blank items are skipped. The loop also runs when at equals the
// size, so the text after the last comma is read. For example, "arc=B, radius=c" gives arc at
// index 1 and radius at index 2.
std::vector<std::pair<std::string_view, std::size_t>> ParseColumnsOption(std::string_view text) {
  std::vector<std::pair<std::string_view, std::size_t>> columns;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string_view item = Trim(text.substr(at, comma - at));
    at = comma + 1;
    if (item.empty()) continue;
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      throw EColumnUnit("'" + std::string(item) + "' is not NAME=COLUMN");
    }
    const auto role = MatchName(item.substr(0, equals));
    if (!role) {
      throw EColumnUnit("'" + std::string(Trim(item.substr(0, equals))) +
                        "' names no column of the list");
    }
    const std::string_view letters = Trim(item.substr(equals + 1));
    long column = -1;
    // Letters are read as bijective base 26: A=1, Z=26, AA=27 and XFD=24·676+6·26+4=16384. More
    // than three letters, a non-letter, or anything beyond XFD is refused.
    if (!letters.empty() && letters.size() <= 3) {
      column = 0;
      for (char c : letters) {
        if (!IsAsciiLetter(c)) {
          column = -1;
          break;
        }
        column = column * 26 + (ToAsciiLower(c) - 'a' + 1);
      }
      if (column > 16384) column = -1;
    }
    if (column <= 0) {
      throw EColumnUnit("'" + std::string(letters) + "' is no column letter (A to XFD)");
    }
    // Each new item is checked against the earlier ones, and a repeated role and a repeated column
    // letter are both refused.
    for (const auto& [name, c] : columns) {
      if (name == role->name) {
        throw EColumnUnit("the column " + std::string(name) + " is given twice");
      }
      if (c == static_cast<std::size_t>(column - 1)) {
        throw EColumnUnit("the column " + std::string(letters) + " is given twice");
      }
    }
    columns.emplace_back(role->name, static_cast<std::size_t>(column - 1));
  }
  // A text of only commas or blanks throws here instead of returning an empty list.
  if (columns.empty()) throw EColumnUnit("no column given");
  return columns;
}
