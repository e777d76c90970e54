#include "inspect/inspection.h"

#include <cmath>
#include <string>

#include "calc/c_number.h"
#include "common/text_shorten.h"
#include "common/text_util.h"
#include "inspect/inspection_record.h"
#include "sheet/pane_sheet.h"
#include "sheet/sheet_text.h"

// A list of heights answers a table of the sheet's, so it takes as many values.
static_assert(kMaxHeights == kMaxStations);

namespace {

TCheck Check(TToleranceName name, double measured, double design, double tolerance) {
  TCheck check;
  check.name = name;
  check.measured = measured;
  check.design = design;
  check.value = measured - design;
  check.tolerance = tolerance;
  check.pass = std::fabs(check.value) <= tolerance;
  return check;
}

TDeviation DeviationOf(std::span<const TFitPoint> points, const TDesignFace& design,
                       const TCircleFit& fit) {
  const TCircleFit placed = PlaceCircle(points, design.radius, fit.circle);
  TDeviation deviation;
  deviation.placed = placed.circle;
  deviation.d = placed.residuals;
  for (std::size_t i = 0; i < deviation.d.size(); ++i) {
    if (std::fabs(deviation.d[i]) > std::fabs(deviation.max)) {
      deviation.max = deviation.d[i];
      deviation.maxIndex = i;
    }
  }
  return deviation;
}

}  // namespace

TInspection Inspect(const TInspectionInput& input) {
  TInspection result;
  const TTolerances& tol = input.tolerances;
  if (!input.points.empty()) {
    result.fit = FitCircle(input.points);
    result.deviation = DeviationOf(input.points, input.design, *result.fit);
    if (const auto& t = tol[TToleranceName::Shape]) {
      TCheck shape = Check(TToleranceName::Shape, result.deviation->max, 0, *t);
      result.checks.push_back(shape);
    }
    if (const auto& t = tol[TToleranceName::Radius]) {
      result.checks.push_back(
          Check(TToleranceName::Radius, result.fit->circle.radius, input.design.radius, *t));
    }
  }
  const std::pair<TToleranceName, std::pair<const std::optional<double>*, double>> tape[] = {
      {TToleranceName::Chord, {&input.tape.chord, input.design.chord}},
      {TToleranceName::Height, {&input.tape.height, input.design.height}},
      {TToleranceName::Girth, {&input.tape.girth, input.design.arc}},
  };
  for (const auto& [name, figure] : tape) {
    const auto& [measured, design] = figure;
    if (*measured && tol[name])
      result.checks.push_back(Check(name, **measured, design, *tol[name]));
  }
  for (const TCheck& check : result.checks) result.pass = result.pass && check.pass;
  return result;
}

TStationPoints StationPoints(std::span<const double> fromMid,
                             std::span<const std::optional<double>> heights) {
  TStationPoints result;
  for (std::size_t i = 0; i < fromMid.size() && i < heights.size(); ++i) {
    if (!heights[i]) continue;
    result.points.push_back({fromMid[i], *heights[i]});
    result.stations.push_back(i);
  }
  return result;
}

std::optional<double> ParseLength(std::string_view text) {
  if (text.empty() || text.size() > 64) return std::nullopt;
  std::string_view body = text;
  if (body.front() == '-' || body.front() == '+') body.remove_prefix(1);
  int digits = 0, points = 0;
  for (char c : body) {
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

std::vector<std::optional<double>> ParseHeights(std::string_view text) {
  std::vector<std::optional<double>> values;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t,", pos);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find_first_of(" \t,", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(start, end - start);
    pos = end;
    if (values.size() == kMaxHeights) {
      throw EHeightList("more than " + std::to_string(kMaxHeights) + " values");
    }
    if (item == "-") {
      values.emplace_back();
      continue;
    }
    const std::optional<double> value = ParseLength(item);
    if (!value) {
      throw EHeightList("value " + std::to_string(values.size() + 1) + ": '" + ShortText(item) +
                        "' is not a number");
    }
    values.push_back(value);
  }
  return values;
}

std::string_view CheckCaption(TToleranceName name) {
  switch (name) {
    case TToleranceName::Shape:
      return "吻合度 shape";
    case TToleranceName::Radius:
      return "半径 radius";
    case TToleranceName::Chord:
      return "弦长 chord";
    case TToleranceName::Height:
      return "拱高 height";
    case TToleranceName::Girth:
      return "弧长 girth";
  }
  return "";
}

std::string Mm3(double mm) {
  return DecimalText(mm, 3);
}

std::string Mm3(const std::optional<double>& mm) {
  return DecimalTextOrNone(mm, 3);
}

std::string InspectionQrText(const TInspectionRecord& record) {
  std::string text = "bentcalc inspection\nid: " + (record.id.empty() ? "-" : record.id) +
                     "\nverdict: " + (record.result.pass ? "pass" : "fail") + "\nmax deviation: ";
  text += record.result.deviation ? Mm3(record.result.deviation->max) + " mm" : "-";
  return text + "\n";
}

std::string ShortText(std::string_view text) {
  return ShortenedText(text, 40);
}
