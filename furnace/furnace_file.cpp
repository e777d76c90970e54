/*
 * Turns a furnace file's text into a TFurnace, and answers the least radius at a thickness from
 * it. ReadFurnaceFile checks that the path names a regular file, reads its bytes and hands them to
 * ParseFurnace. ParseFurnace runs one TReader, which has ReadKeyValueLines split the text and
 * passes each line to ReadLine; that sends it to the name, process and bend keys, to ReadLimit or
 * to ReadRow. The first bad line throws EFurnaceFile with that line's number. Once every line is
 * read, name and process must have been seen, and the table is sorted by thickness, which
 * LeastRadius's binary search needs.
 */
#include "furnace/furnace_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "calc/c_number.h"
#include "common/key_value_lines.h"
#include "common/text_util.h"
#include "common/utf8.h"

namespace {

// Indexed by TFurnaceRule, and ReadLine casts a matching index back to a rule, so this order must
// stay the enum's order.
constexpr std::array<std::string_view, kFurnaceRuleCount> kRuleNames = {
    "min_thickness", "max_thickness", "min_radius", "max_radius", "min_girth",       "max_girth",
    "min_height",    "max_height",    "max_depth",  "max_angle",  "max_arch_height", "max_leg"};

// The minimum and maximum that go together, for the check that one is not
// above the other.
constexpr std::array<std::pair<TFurnaceRule, TFurnaceRule>, 4> kRanges = {{
    {TFurnaceRule::MinThickness, TFurnaceRule::MaxThickness},
    {TFurnaceRule::MinRadius, TFurnaceRule::MaxRadius},
    {TFurnaceRule::MinGirth, TFurnaceRule::MaxGirth},
    {TFurnaceRule::MinHeight, TFurnaceRule::MaxHeight},
}};

// A plain decimal: digits with at most one point; nullopt for anything else.
std::optional<double> PlainDecimal(std::string_view text) {
  // Only digits and one point are taken, with no sign or exponent: "5.", ".5" and "600" pass;
  // "-5", "1e3", "." and "1.2.3" do not. So no figure read here is negative.
  if (text.empty() || text.size() > 64) return std::nullopt;
  int digits = 0, points = 0;
  for (char c : text) {
    if (IsAsciiDigit(c)) {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  const long double value = StrtoldC(std::string(text).c_str());
  if (!std::isfinite(value)) return std::nullopt;
  return static_cast<double>(value);
}

// Case-insensitive lookup; the first matching word wins, so "Tempered" gives
// TFurnaceProcess::Tempered. The Name functions below index the same arrays by enum value, so each
// array must follow its enum's order.
template <class T, std::size_t N>
std::optional<T> Word(std::string_view text,
                      const std::array<std::pair<std::string_view, T>, N>& words) {
  for (const auto& [word, value] : words) {
    if (EqualsIgnoringAsciiCase(text, word)) return value;
  }
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, TFurnaceProcess>, 3> kProcesses = {{
    {"tempered", TFurnaceProcess::Tempered},
    {"annealed", TFurnaceProcess::Annealed},
    {"laminated", TFurnaceProcess::Laminated},
}};
constexpr std::array<std::pair<std::string_view, TBendAs>, 2> kBendAs = {{
    {"plies", TBendAs::Plies},
    {"whole", TBendAs::Whole},
}};
constexpr std::array<std::pair<std::string_view, TBendDirection>, 2> kDirections = {{
    {"along", TBendDirection::Along},
    {"across", TBendDirection::Across},
}};

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// A figure as read, in its shortest form: "600", "1.52".
std::string Figure(double value) {
  // to_chars gives the shortest text that reads back as the same double, so 600.0 prints as "600"
  // and 1.52 as "1.52".
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

// One reader per parse. Besides the furnace built so far, it keeps the line where each key first
// appeared, for the "given twice" messages.
class TReader {
 public:
  explicit TReader(std::string_view source) : source_(source) {}

  TFurnace Read(std::string_view text) {
    if (text.size() > kMaxFurnaceBytes) {
      throw EFurnaceFile(source_ + ": longer than " + std::to_string(kMaxFurnaceBytes) +
                             " bytes: not a furnace file",
                         0);
    }
    try {
      ReadKeyValueLines(text, kMaxFurnaceLine, [this](const TKeyValueLine& l) {
        lineNo_ = l.number;
        ReadLine(l.line, l.name, l.value);
      });
    } catch (const EKeyValueLine& e) {
      lineNo_ = e.Line();
      Fail(e.what());
    }
    if (!nameLine_) throw EFurnaceFile(source_ + ": no name = line: every furnace has a name", 0);
    if (!processLine_) {
      throw EFurnaceFile(source_ + ": no process = line (tempered, annealed or laminated)", 0);
    }
    // Thicknesses are unique (ReadRow refuses a repeat), so the sorted order is fully fixed.
    // rowLines_ is left unsorted; it is only read while lines are still coming in.
    std::sort(furnace_.radiusTable.begin(), furnace_.radiusTable.end(),
              [](const TRadiusRow& a, const TRadiusRow& b) { return a.thickness < b.thickness; });
    return furnace_;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    // The message starts "source:line:", and Line() reports the same line.
    throw EFurnaceFile(source_ + ":" + std::to_string(lineNo_) + ": " + why, lineNo_);
  }

  void Once(std::optional<int>& seen, std::string_view key) const {
    if (seen) Fail(Quoted(key) + " given twice (first on line " + std::to_string(*seen) + ")");
    seen = lineNo_;
  }

  void ReadLine(std::string_view line, std::string_view key, std::string_view value) {
    // `min_radius 6 = 600`: a row of the table.
    if (StartsWithIgnoringAsciiCase(key, "min_radius") && key.size() > 10 &&
        (key[10] == ' ' || key[10] == '\t')) {
      ReadRow(line, Trim(key.substr(10)), value);
      return;
    }
    if (EqualsIgnoringAsciiCase(key, "name")) {
      Once(nameLine_, "name");
      if (value.empty()) Fail("the name is empty");
      if (ValidUtf8(value) != value) Fail("the name is not UTF-8 text");
      // Counted in code points, not bytes: "南线" counts as 2.
      if (Utf8CodePoints(value).size() > kMaxFurnaceName) {
        Fail("the name is longer than " + std::to_string(kMaxFurnaceName) + " characters");
      }
      furnace_.name = std::string(value);
      return;
    }
    if (EqualsIgnoringAsciiCase(key, "process")) {
      Once(processLine_, "process");
      const auto process = Word(value, kProcesses);
      if (!process) Fail(Quoted(value) + " is not tempered, annealed or laminated");
      furnace_.process = *process;
      return;
    }
    if (EqualsIgnoringAsciiCase(key, "bend_as")) {
      Once(bendAsLine_, "bend_as");
      const auto bendAs = Word(value, kBendAs);
      if (!bendAs) Fail(Quoted(value) + " is not plies or whole");
      furnace_.bendAs = *bendAs;
      return;
    }
    if (EqualsIgnoringAsciiCase(key, "bend_direction")) {
      Once(directionLine_, "bend_direction");
      const auto direction = Word(value, kDirections);
      if (!direction) Fail(Quoted(value) + " is not along or across");
      furnace_.bendDirection = *direction;
      return;
    }
    for (std::size_t i = 0; i < kFurnaceRuleCount; ++i) {
      if (EqualsIgnoringAsciiCase(key, kRuleNames[i])) {
        ReadLimit(static_cast<TFurnaceRule>(i), line, value);
        return;
      }
    }
    Fail(Quoted(key) + " is not a furnace key (name, process, bend_as, bend_direction, " +
         "min_thickness, max_thickness, min_radius, max_radius, min_girth, max_girth, " +
         "min_height, max_height, max_depth, max_angle, max_arch_height, max_leg)");
  }

  // max_leg may be 0; max_angle must lie in (0, 360]; every other limit must be above 0.
  void ReadLimit(TFurnaceRule rule, std::string_view line, std::string_view value) {
    const std::size_t index = static_cast<std::size_t>(rule);
    Once(limitLines_[index], kRuleNames[index]);
    const std::optional<double> number = PlainDecimal(value);
    if (rule == TFurnaceRule::MaxLeg) {
      if (!number) Fail(Quoted(line) + ": " + Quoted(value) + " is not a length in mm");
    } else if (rule == TFurnaceRule::MaxAngle) {
      if (!number || !(*number > 0) || *number > 360) {
        Fail(Quoted(line) + ": " + Quoted(value) + " is not an angle above 0 and at most 360°");
      }
    } else if (!number || !(*number > 0)) {
      Fail(Quoted(line) + ": " + Quoted(value) + " is not a length in mm above 0");
    }
    furnace_.limits[index] = number;
    // Only the pair that holds this rule is tested, once both halves are known, so the failure
    // falls on whichever line comes later. For example, min_girth 3000 read after max_girth 2800
    // fails on the min_girth line.
    for (const auto& [low, high] : kRanges) {
      const auto& min = furnace_.limits[static_cast<std::size_t>(low)];
      const auto& max = furnace_.limits[static_cast<std::size_t>(high)];
      if ((rule == low || rule == high) && min && max && *min > *max) {
        Fail(std::string(kRuleNames[static_cast<std::size_t>(low)]) + " " + Figure(*min) +
             " is above " + std::string(kRuleNames[static_cast<std::size_t>(high)]) + " " +
             Figure(*max));
      }
    }
  }

  void ReadRow(std::string_view line, std::string_view thicknessText, std::string_view value) {
    const std::optional<double> thickness = PlainDecimal(thicknessText);
    if (!thickness || !(*thickness > 0)) {
      Fail(Quoted(line) + ": " + Quoted(thicknessText) + " is not a thickness in mm above 0");
    }
    const std::optional<double> radius = PlainDecimal(value);
    if (!radius || !(*radius > 0)) {
      Fail(Quoted(line) + ": " + Quoted(value) + " is not a length in mm above 0");
    }
    // Thicknesses are compared as numbers, so "6" and "6.0" count as the same row.
    for (std::size_t k = 0; k < furnace_.radiusTable.size(); ++k) {
      if (furnace_.radiusTable[k].thickness == *thickness) {
        Fail("min_radius " + Figure(*thickness) + " given twice (first on line " +
             std::to_string(rowLines_[k]) + ")");
      }
    }
    // A duplicate is reported before the row limit, so a repeat among 100 rows reads as a repeat.
    if (furnace_.radiusTable.size() == kMaxRadiusRows) {
      Fail("more than " + std::to_string(kMaxRadiusRows) + " min_radius rows");
    }
    furnace_.radiusTable.push_back({*thickness, *radius});
    rowLines_.push_back(lineNo_);
  }

  std::string source_;
  int lineNo_ = 0;
  TFurnace furnace_;
  // The first line each key was seen on; empty until then.
  std::optional<int> nameLine_, processLine_, bendAsLine_, directionLine_;
  std::array<std::optional<int>, kFurnaceRuleCount> limitLines_{};
  // Runs parallel to radiusTable, in file order, while lines are being read.
  std::vector<int> rowLines_;
};

}  // namespace

std::string_view FurnaceRuleName(TFurnaceRule rule) {
  return kRuleNames[static_cast<std::size_t>(rule)];
}

std::string_view FurnaceProcessName(TFurnaceProcess process) {
  return kProcesses[static_cast<std::size_t>(process)].first;
}

std::string_view BendAsName(TBendAs bendAs) {
  return kBendAs[static_cast<std::size_t>(bendAs)].first;
}

std::string_view BendDirectionName(TBendDirection direction) {
  return kDirections[static_cast<std::size_t>(direction)].first;
}

bool TFurnace::Sets(TFurnaceRule rule) const {
  // MinRadius counts as set by its floor or by any table row.
  return Limit(rule).has_value() || (rule == TFurnaceRule::MinRadius && !radiusTable.empty());
}

// Example with rows 5→700, 6→600, 8→500: thickness 7 finds the row at 8 (500); that is not exact,
// so the row at 6 also counts, and 600 holds. With a floor of 650 the result is 650. Thickness 6
// gives 600, and 4 gives none. With no table, the floor alone is returned, which may be none.
std::optional<double> LeastRadius(const TFurnace& furnace, double thickness) {
  const std::optional<double>& floor = furnace.Limit(TFurnaceRule::MinRadius);
  const std::vector<TRadiusRow>& table = furnace.radiusTable;
  if (table.empty()) return floor;
  if (thickness < table.front().thickness || thickness > table.back().thickness) {
    return std::nullopt;
  }
  // The row at the thickness, or the larger radius of the two around it.
  const auto above =
      std::lower_bound(table.begin(), table.end(), thickness,
                       [](const TRadiusRow& row, double t) { return row.thickness < t; });
  // The earlier range test keeps the thickness between the first and last rows. So above is never
  // end, and it is never begin unless the thickness matches the first row exactly, which makes
  // std::prev safe.
  double radius = above->radius;
  if (above->thickness != thickness) radius = std::max(radius, std::prev(above)->radius);
  return floor ? std::max(*floor, radius) : radius;
}

TFurnace ParseFurnace(std::string_view text, std::string_view source) {
  // A fresh reader per call, so no state carries over between files.
  return TReader(source).Read(text);
}

TFurnace ReadFurnaceFile(const std::string& path) {
  // The string's bytes are taken as UTF-8, so a non-ASCII path names the same file on every
  // system.
  const std::filesystem::path file(std::u8string(path.begin(), path.end()));
  std::error_code code;
  const std::filesystem::file_status status = std::filesystem::status(file, code);
  // Worded alike on every system: Windows words its own error otherwise.
  if (status.type() == std::filesystem::file_type::not_found) {
    throw EFurnaceFile("cannot open " + Quoted(path) + ": No such file or directory", 0, true);
  }
  if (code) throw EFurnaceFile("cannot open " + Quoted(path) + ": " + code.message(), 0, true);
  if (!std::filesystem::is_regular_file(status)) {
    throw EFurnaceFile("cannot open " + Quoted(path) + ": not a regular file", 0, true);
  }
  // Binary mode hands CR LF to ParseFurnace unchanged; it accepts both line endings.
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    throw EFurnaceFile("cannot open " + Quoted(path) + ": " + std::strerror(errno), 0, true);
  }
  std::string bytes;
  char buffer[8192];
  // The last read comes up short and sets fail, but gcount still holds its bytes, so the loop
  // appends them before it ends.
  while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(stream.gcount()));
    // One byte over the bound is enough for ParseFurnace to refuse it.
    if (bytes.size() > kMaxFurnaceBytes) break;
  }
  // Only bad() marks a real read error; eof and fail are the usual way the loop ends.
  if (stream.bad()) throw EFurnaceFile("cannot read " + Quoted(path), 0, true);
  return ParseFurnace(bytes, path);
}
