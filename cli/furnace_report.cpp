/*
 * Turns one TFurnaceCheck into four command-line outputs: a bilingual text section made of two
 * tables and a verdict, a CSV table, a JSON member to append inside an enclosing object, and one
 * cutting-list cell. Every figure goes through the helpers below. They convert lengths from mm
 * into the chosen units and leave the MaxAngle rule's figure unconverted, so all formats show the
 * same numbers. An absent figure becomes kNoValue, an empty field or null, depending on the
 * format. The verdict comes from check.Pass() and the listed failures from check.Failures().
 */
#include "cli/furnace_report.h"

#include <sstream>
#include <vector>

#include "cli/csv_writer.h"
#include "cli/json_text.h"
#include "cli/text_table.h"
#include "sheet/sheet_text.h"

namespace {

using TRow = std::vector<std::string>;

// Only MaxAngle is passed through as it stands; every other rule's figure is taken as mm and
// converted with FromMm.
double InUnits(TFurnaceRule rule, double value, TUnits units) {
  return rule == TFurnaceRule::MaxAngle ? value : FromMm(value, units);
}

// FurnaceFigureText gets the raw figure and the rule and does its own formatting; a figure that
// was not measured prints as kNoValue.
std::string Figure(TFurnaceRule rule, const std::optional<double>& value, TUnits units) {
  return value ? FurnaceFigureText(rule, *value, units) : std::string(kNoValue);
}

// CSV fields are rounded to three decimals, and a missing figure leaves the field empty.
std::string Decimal(TFurnaceRule rule, const std::optional<double>& value, TUnits units) {
  return value ? DecimalText(InUnits(rule, *value, units), 3) : std::string();
}

std::string JsonFigure(TFurnaceRule rule, const std::optional<double>& value, TUnits units) {
  return value ? JsonNumber(InUnits(rule, *value, units)) : std::string("null");
}

// Pass is tested first, so a passing result never shows as not measured; a failing result with any
// missing marker counts as not measured rather than over the limit.
std::string ResultWord(const TFurnaceResult& r) {
  if (r.pass) return "✓ 合格 pass";
  if (r.missing != TFurnaceMissing::None) return "✗ 未测 not measured";
  return "✗ 超限 fails";
}

}  // namespace

std::string FurnaceText(const TFurnace& furnace, const TFurnaceCheck& check, TUnits units) {
  std::vector<TRow> head = {
      {"炉子 / furnace", furnace.name},
      {"工艺 / process", std::string(FurnaceProcessName(furnace.process)) + ", bend_as " +
                             std::string(BendAsName(furnace.bendAs))},
  };
  if (furnace.bendDirection) {
    head.push_back({"弯曲方向 / bend",
                    std::string(BendDirectionName(*furnace.bendDirection)) + " the glass flow"});
  }
  std::string text = Table(head) + '\n';
  std::vector<TRow> rows = {{"项 / rule", "值 / value", "限 / limit", "结果 / result"}};
  for (const TFurnaceResult& r : check.results) {
    rows.push_back({std::string(FurnaceRuleName(r.rule)), Figure(r.rule, r.value, units),
                    Figure(r.rule, r.limit, units), ResultWord(r)});
  }
  // With no results, the rule table and its header row are left out, but the verdict line below is
  // still written.
  if (!check.results.empty()) text += Table(rows) + '\n';
  if (check.Pass()) {
    text += "炉子 ✓ " + furnace.name + "：可弯 / within every limit\n";
  } else {
    text += "炉子 ✗ " + furnace.name + "：不能弯 / beyond the furnace's limits\n";
    for (const TFurnaceResult& r : check.Failures())
      text += "  " + FurnaceResultText(r, units) + '\n';
  }
  return text;
}

// The furnace column repeats check.name on each row, not the furnace's own name; with no results
// only the header record is written.
std::string FurnaceCsv(const TFurnaceCheck& check, TUnits units) {
  std::ostringstream out;
  TCsvWriter csv(out, "\n");
  csv.WriteRecord({"furnace", "rule", "value", "limit", "pass", "message"});
  for (const TFurnaceResult& r : check.results) {
    csv.WriteRecord({check.name, std::string(FurnaceRuleName(r.rule)),
                     Decimal(r.rule, r.value, units), Decimal(r.rule, r.limit, units),
                     r.pass ? "true" : "false", FurnaceResultText(r, units)});
  }
  return out.str();
}

std::string FurnaceJsonMember(const TFurnace& furnace, const TFurnaceCheck& check, TUnits units) {
  // The leading ", " lets the caller append this right after an existing member; the final "]}"
  // closes only the array and this member's object.
  std::string json = ", \"furnace\": {\"name\": " + JsonString(furnace.name);
  json += ", \"process\": " + JsonString(FurnaceProcessName(furnace.process));
  json += ", \"bend_as\": " + JsonString(BendAsName(furnace.bendAs));
  json += ", \"bend_direction\": " + (furnace.bendDirection
                                          ? JsonString(BendDirectionName(*furnace.bendDirection))
                                          : std::string("null"));
  json += ", \"pass\": " + std::string(check.Pass() ? "true" : "false");
  json += ", \"failed\": [";
  // The flag puts a separating comma before every array element but the first.
  bool first = true;
  for (const TFurnaceResult& r : check.Failures()) {
    json += std::string(first ? "" : ", ") + "{\"rule\": " + JsonString(FurnaceRuleName(r.rule)) +
            ", \"value\": " + JsonFigure(r.rule, r.value, units) +
            ", \"limit\": " + JsonFigure(r.rule, r.limit, units) +
            ", \"message\": " + JsonString(FurnaceResultText(r, units)) + "}";
    first = false;
  }
  return json + "]}";
}

std::string FurnaceCell(const TFurnaceCheck& check, TUnits units) {
  if (check.Pass()) return "pass";
  std::string cell;
  for (const TFurnaceResult& r : check.Failures()) {
    if (!cell.empty()) cell += "; ";
    cell += FurnaceResultText(r, units);
  }
  return cell;
}
