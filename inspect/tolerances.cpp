/*
 * Reads the shop's tolerance file, and single option values by the same rules. ParseTolerances
 * hands each line from ReadKeyValueLines to a lambda that matches the name, ignoring ASCII case,
 * against coverage or the entries of kNames. It refuses a repeat, then parses the value with
 * ParseCoverage or ParseToleranceValue. Every refusal throws ETolerancesFile with a "source:line:
 * " prefix.
 */
#include "inspect/tolerances.h"

#include <cmath>
#include <string>

#include "common/key_value_lines.h"
#include "common/text_util.h"
#include "inspect/number_text.h"

namespace {

// The order must match TToleranceName, since ToleranceNameText and TTolerances::operator[] index
// by the enum's value.
constexpr std::array<std::string_view, kToleranceCount> kNames = {"shape", "radius", "chord",
                                                                  "height", "girth"};

}  // namespace

std::string_view ToleranceNameText(TToleranceName name) {
  return kNames[static_cast<std::size_t>(name)];
}

std::optional<double> ParseToleranceValue(std::string_view text) {
  const std::optional<double> value = ParseLength(Trim(text));
  // The negated test also refuses a NaN, which compares false with everything.
  if (!value || !(*value > 0)) return std::nullopt;
  return value;
}

std::string ToleranceValueFault(std::string_view text) {
  if (ParseToleranceValue(text)) return "";
  // Only the Beyond fault has its own text; zero, negative and non-numeric text all get the
  // generic one.
  if (ReadNumber(Trim(text)).fault == TNumberFault::Beyond) {
    return std::string(NumberFaultText(TNumberFault::Beyond));
  }
  return "is not a length in mm above 0";
}

std::optional<double> ParseCoverage(std::string_view text) {
  const std::optional<double> value = ParseLength(Trim(text));
  if (!value || !(*value > 0) || !(*value <= 1)) return std::nullopt;
  return value;
}

TTolerances ParseTolerances(std::string_view text, std::string_view source) {
  const std::string where(source);
  if (text.size() > kMaxTolerancesBytes) {
    throw ETolerancesFile(where + ": longer than " + std::to_string(kMaxTolerancesBytes) +
                              " bytes: not a tolerance file",
                          0);
  }
  TTolerances tolerances;
  auto read = [&](const TKeyValueLine& l) {
    const int lineNo = l.number;
    const std::string at = where + ":" + std::to_string(lineNo) + ": ";
    const std::string quoted = "'" + std::string(l.line) + "'";
    const std::string_view name = l.name;
    const std::string_view value = l.value;
    if (EqualsIgnoringAsciiCase(name, "coverage")) {
      // Checked before the value is parsed, so a second coverage line is reported as a repeat even
      // when its value is bad.
      if (tolerances.coverage) throw ETolerancesFile(at + "'coverage' given twice", lineNo);
      tolerances.coverage = ParseCoverage(value);
      if (!tolerances.coverage) {
        throw ETolerancesFile(
            at + quoted + ": '" + std::string(value) + "' " + std::string(kCoverageFault), lineNo);
      }
      return;
    }
    // kToleranceCount marks no match. The names are distinct, so at most one index is set.
    std::size_t index = kToleranceCount;
    for (std::size_t i = 0; i < kToleranceCount; ++i) {
      if (EqualsIgnoringAsciiCase(name, kNames[i])) index = i;
    }
    if (index == kToleranceCount) {
      throw ETolerancesFile(
          at + "'" + std::string(name) + "' is not shape, radius, chord, height, girth or coverage",
          lineNo);
    }
    if (tolerances.values[index]) {
      throw ETolerancesFile(at + "'" + std::string(kNames[index]) + "' given twice", lineNo);
    }
    const std::optional<double> number = ParseToleranceValue(value);
    if (!number) {
      throw ETolerancesFile(
          at + quoted + ": '" + std::string(value) + "' " + ToleranceValueFault(value), lineNo);
    }
    tolerances.values[index] = number;
  };
  try {
    ReadKeyValueLines(text, kMaxToleranceLine, read);
  } catch (const EKeyValueLine& e) {
    // Adds the file name to the line reader's error and keeps its line number.
    throw ETolerancesFile(where + ":" + std::to_string(e.Line()) + ": " + e.what(), e.Line());
  }
  return tolerances;
}
