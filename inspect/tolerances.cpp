#include "inspect/tolerances.h"

#include <cmath>
#include <string>

#include "common/text_util.h"
#include "inspect/number_text.h"

namespace {

constexpr std::array<std::string_view, kToleranceCount> kNames = {"shape", "radius", "chord",
                                                                  "height", "girth"};

}  // namespace

std::string_view ToleranceNameText(TToleranceName name) {
  return kNames[static_cast<std::size_t>(name)];
}

std::optional<double> ParseToleranceValue(std::string_view text) {
  const std::optional<double> value = ParseLength(Trim(text));
  if (!value || !(*value > 0)) return std::nullopt;
  return value;
}

std::string ToleranceValueFault(std::string_view text) {
  if (ParseToleranceValue(text)) return "";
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
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    ++lineNo;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::string at = where + ":" + std::to_string(lineNo) + ": ";
    if (line.size() > kMaxToleranceLine) {
      throw ETolerancesFile(at + "longer than " + std::to_string(kMaxToleranceLine) + " bytes",
                            lineNo);
    }
    if (lineNo == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    line = Trim(line);
    if (line.empty()) continue;
    const std::string quoted = "'" + std::string(line) + "'";
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      throw ETolerancesFile(at + quoted + " is not name = value", lineNo);
    }
    const std::string_view name = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (EqualsIgnoringAsciiCase(name, "coverage")) {
      if (tolerances.coverage) throw ETolerancesFile(at + "'coverage' given twice", lineNo);
      tolerances.coverage = ParseCoverage(value);
      if (!tolerances.coverage) {
        throw ETolerancesFile(
            at + quoted + ": '" + std::string(value) + "' " + std::string(kCoverageFault), lineNo);
      }
      continue;
    }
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
  }
  return tolerances;
}
