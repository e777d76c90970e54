/*
 * Turns measured points and tape figures into checks and a verdict, and formats the results as
 * text. Inspect picks its path by the design. A single arc gets a free circle fit, then the design
 * radius is placed on the points. A compound face is placed by a rigid motion, then each arc with
 * at least 3 feet is fitted alone. Both paths fill the same deviation, whose largest value and
 * feet along the girth feed the shape check and the coverage. Any failed check makes the verdict
 * Fail; otherwise any shortfall makes it Incomplete.
 */
#include "inspect/inspection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "common/text_shorten.h"
#include "common/text_util.h"
#include "inspect/inspection_record.h"
#include "profile/profile_text.h"
#include "sheet/pane_sheet.h"
#include "sheet/sheet_text.h"

// A list of heights answers a table of the sheet's, so it takes as many values.
static_assert(kMaxHeights == kMaxStations);

namespace {

// A check passes when the measured value lies within tolerance of the design on either side, and a
// NaN value never passes. For example, measured 1002.4, design 1000 and tolerance 2 give a value
// of 2.4, which fails.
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

// The design circle placed on the points; the feet along the design arc,
// whose ends are the design frame's (its top at +y from the centre) or, in
// any other frame, turned to the middle of the points' span.
TDeviation ArcDeviation(std::span<const TFitPoint> points, const TDesignFace& design,
                        const TCircleFit& fit, bool inDesignFrame) {
  // Starting from the free fit's circle keeps the placed centre on the same side of the points.
  const TCircleFit placed = PlaceCircle(points, design.radius, fit.circle);
  TDeviation deviation;
  deviation.placed = placed.circle;
  deviation.d = placed.residuals;
  const long double middle = inDesignFrame ? std::numbers::pi_v<long double> / 2 : placed.middle;
  for (const TFitPoint& p : points) {
    const long double angle = std::atan2(static_cast<long double>(p.y) - placed.circle.cy,
                                         static_cast<long double>(p.x) - placed.circle.cx);
    // remainder brings the angle to within half a turn of the middle, so along runs from 0 at the
    // anticlockwise end to the arc length at the clockwise end. For example, with radius 1000,
    // radians 0.5 and the design frame, a point straight above the centre gives from 0.25 and
    // along 250, the arc's middle.
    const long double from =
        design.radians / 2.0L - std::remainder(angle - middle, 2 * std::numbers::pi_v<long double>);
    deviation.along.push_back(static_cast<double>(design.radius * from));
  }
  return deviation;
}

TDeviation FaceDeviation(std::span<const TFitPoint> points, const TDesignFace& design,
                         bool inDesignFrame) {
  TFaceFit fit = PlaceFace(points, design.profile, inDesignFrame);
  TDeviation deviation;
  deviation.placement = fit.placement;
  deviation.d = std::move(fit.d);
  deviation.along = std::move(fit.along);
  deviation.segment = std::move(fit.segment);
  return deviation;
}

void FindLargest(TDeviation& deviation) {
  for (std::size_t i = 0; i < deviation.d.size(); ++i) {
    // The comparison is strictly greater, so a tie keeps the earlier point; max keeps the
    // deviation's sign.
    if (std::fabs(deviation.d[i]) > std::fabs(deviation.max)) {
      deviation.max = deviation.d[i];
      deviation.maxIndex = i;
    }
  }
}

TCoverage CoverageOf(const std::vector<double>& along, double girth, double required) {
  TCoverage coverage;
  coverage.girth = girth;
  coverage.required = required;
  coverage.from = girth;
  coverage.to = 0;
  for (double s : along) {
    // Feet beyond either end count as at that end, so the span never leaves [0, girth].
    const double held = std::clamp(s, 0.0, girth);
    coverage.from = std::min(coverage.from, held);
    coverage.to = std::max(coverage.to, held);
  }
  // With no feet, from stays at girth and to at 0; this makes the span empty and the share 0.
  if (coverage.to < coverage.from) coverage.to = coverage.from;
  coverage.share = girth > 0 ? (coverage.to - coverage.from) / girth : 0;
  // Rounding of the feet is no shortfall.
  const double gap = (1 - required) / 2 * girth + 1e-9 * girth;
  coverage.complete = coverage.from <= gap && girth - coverage.to <= gap;
  return coverage;
}

// Every arc segment of a compound face with at least 3 feet on it, and the
// circle of those points; an arc whose points give no circle is left out.
std::vector<TSegmentFit> ArcFits(std::span<const TFitPoint> points, const TDesignFace& design,
                                 const TDeviation& deviation) {
  std::vector<TSegmentFit> fits;
  for (std::size_t k = 0; k < design.profile.segments.size(); ++k) {
    const TSegment& segment = design.profile.segments[k];
    if (segment.kind != TSegmentKind::Arc) continue;
    std::vector<TFitPoint> on;
    for (std::size_t i = 0; i < points.size(); ++i)
      if (deviation.segment[i] == k) on.push_back(points[i]);
    if (on.size() < 3) continue;
    // FitCircle throws EFitInput for points on a straight line, among other cases; only that arc
    // is skipped, not the inspection.
    try {
      fits.push_back({k, static_cast<double>(std::fabs(segment.radius)), on.size(), FitCircle(on)});
    } catch (const EFitInput&) {
      // Points of a flat stretch of a large arc: no radius to give.
    }
  }
  return fits;
}

}  // namespace

TInspection Inspect(const TInspectionInput& input) {
  TInspection result;
  const TTolerances& tol = input.tolerances;
  const TDesignFace& design = input.design;
  if (!input.points.empty()) {
    // Only the arc path sets fit, and the radius check below uses it to choose between the
    // whole-face circle and the per-arc fits.
    if (design.IsArc()) {
      result.fit = FitCircle(input.points);
      result.deviation = ArcDeviation(input.points, design, *result.fit, input.inDesignFrame);
    } else {
      result.deviation = FaceDeviation(input.points, design, input.inDesignFrame);
      result.arcFits = ArcFits(input.points, design, *result.deviation);
    }
    FindLargest(*result.deviation);
    result.coverage = CoverageOf(result.deviation->along, design.arc, tol.RequiredCoverage());
    if (const auto& t = tol[TToleranceName::Shape]) {
      result.checks.push_back(Check(TToleranceName::Shape, result.deviation->max, 0, *t));
    }
    if (const auto& t = tol[TToleranceName::Radius]) {
      if (result.fit) {
        result.checks.push_back(
            Check(TToleranceName::Radius, result.fit->circle.radius, design.radius, *t));
      } else if (!result.arcFits.empty()) {
        // The arc whose fitted radius is furthest from its design's answers.
        const TSegmentFit* worst = &result.arcFits.front();
        // A tie keeps the first arc in the face's order.
        for (const TSegmentFit& arc : result.arcFits) {
          if (std::fabs(arc.fit.circle.radius - arc.designRadius) >
              std::fabs(worst->fit.circle.radius - worst->designRadius))
            worst = &arc;
        }
        TCheck radius =
            Check(TToleranceName::Radius, worst->fit.circle.radius, worst->designRadius, *t);
        // The check counts segments from 1.
        radius.segment = worst->segment + 1;
        result.checks.push_back(radius);
      } else {
        // A radius tolerance with no arc fitted cannot be checked, so the result is incomplete
        // rather than a pass.
        result.shortfalls.push_back(TShortfall::NoArcMeasured);
      }
    }
    if (!result.coverage->complete) result.shortfalls.push_back(TShortfall::Coverage);
  } else if (tol[TToleranceName::Shape]) {
    result.shortfalls.push_back(TShortfall::NoPoints);
  }
  const std::pair<TToleranceName, std::pair<const std::optional<double>*, double>> tape[] = {
      {TToleranceName::Chord, {&input.tape.chord, design.chord}},
      {TToleranceName::Height, {&input.tape.height, design.height}},
      {TToleranceName::Girth, {&input.tape.girth, design.girth}},
  };
  for (const auto& [name, figure] : tape) {
    const auto& [measured, value] = figure;
    // A tape figure is checked only when it was both measured and given a tolerance.
    if (*measured && tol[name]) result.checks.push_back(Check(name, **measured, value, *tol[name]));
  }
  const bool failed = std::any_of(result.checks.begin(), result.checks.end(),
                                  [](const TCheck& check) { return !check.pass; });
  // Fail outranks Incomplete: a failed check decides the verdict even when something went
  // unmeasured.
  result.verdict = failed                       ? TVerdict::Fail
                   : !result.shortfalls.empty() ? TVerdict::Incomplete
                                                : TVerdict::Pass;
  return result;
}

std::string_view VerdictName(TVerdict verdict) {
  switch (verdict) {
    case TVerdict::Pass:
      return "pass";
    case TVerdict::Fail:
      return "fail";
    case TVerdict::Incomplete:
      break;
  }
  // Any value other than Pass or Fail, in range or not, ends here.
  return "incomplete";
}

TStationPoints StationPoints(std::span<const double> fromMid,
                             std::span<const std::optional<double>> heights) {
  TStationPoints result;
  // Pairs run up to the shorter list, and each point's station index is kept in stations.
  for (std::size_t i = 0; i < fromMid.size() && i < heights.size(); ++i) {
    if (!heights[i]) continue;
    result.points.push_back({fromMid[i], *heights[i]});
    result.stations.push_back(i);
  }
  return result;
}

// Values are split on spaces, tabs and commas, with a run of them counting as one, and '-' marks
// an unmeasured station. For example, "1.5, -,2" gives 1.5, unset, 2, and empty text gives no
// values.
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
    // The count is checked before a value is added, so exactly kMaxHeights values are accepted and
    // one more throws.
    if (values.size() == kMaxHeights) {
      throw EHeightList("more than " + std::to_string(kMaxHeights) + " values");
    }
    if (item == "-") {
      values.emplace_back();
      continue;
    }
    const TNumberReading reading = ReadNumber(item);
    if (!reading.value) {
      // The message numbers values from 1.
      throw EHeightList("value " + std::to_string(values.size() + 1) + ": '" + ShortText(item) +
                        "' " + std::string(NumberFaultText(reading.fault)));
    }
    values.push_back(reading.value);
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
  // Reached only for a value outside the enum.
  return "";
}

std::string CheckCaption(TToleranceName name, TFace face) {
  // Only girth is named per face; the other captions are the same for every face.
  if (name != TToleranceName::Girth) return std::string(CheckCaption(name));
  return std::string(FaceChinese(face)) + "弧长 " + std::string(FaceName(face)) + " girth";
}

std::vector<std::vector<std::string>> DesignRows(const TInspectionRecord& record) {
  std::vector<std::vector<std::string>> rows;
  // Only compound faces describe their design in rows: the ellipse if any, then the profile, then
  // the source rows.
  if (record.design.IsArc()) return rows;
  if (const std::optional<TEllipseFigures>& e = record.ellipse) {
    rows.push_back({"椭圆拱 / elliptical arch",
                    "跨度 / span " + Mm3(e->span) + "，矢高 / rise " + Mm3(e->rise)});
  }
  rows.push_back({"截面 / profile", ProfileText(record.design.profile)});
  rows.insert(rows.end(), record.sourceRows.begin(), record.sourceRows.end());
  return rows;
}

std::string BuildUpCaption(const TInspectionRecord& record) {
  return record.plies.empty() ? "" : BuildUpText(record.plies, record.thickness, TUnits::Mm);
}

std::string Mm3(double mm) {
  return DecimalText(mm, 3);
}

std::string Mm3(const std::optional<double>& mm) {
  return DecimalTextOrNone(mm, 3);
}

// Finds C0 controls, DEL and the two-byte UTF-8 forms of U+0080 to U+009F, and returns npos when
// there are none.
std::size_t ControlCharacterAt(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return i;
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return i;
    }
  }
  return std::string_view::npos;
}

std::string EscapeControls(std::string_view text) {
  std::string escaped;
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto escape = [&](unsigned char c) {
    escaped += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // This looks at two bytes from i, where 0 means a control starts here; any other answer, a
    // following control or none, keeps this byte as is. For example, "a\n" gives 1, so 'a' is kept
    // and '\n' becomes \x0A on the next pass.
    if (ControlCharacterAt(text.substr(i, 2)) != 0) {
      escaped += text[i];
    } else if (c == 0xC2) {
      escape(c);
      escape(static_cast<unsigned char>(text[++i]));
    } else {
      escape(c);
    }
  }
  return escaped;
}

std::string InspectionQrText(const TInspectionRecord& record) {
  // Escaping keeps a control character in the id from breaking the one-field-per-line text.
  const std::string id = EscapeControls(record.id);
  std::string text = "bentcalc inspection\nid: " + (id.empty() ? "-" : id) +
                     "\nverdict: " + std::string(VerdictName(record.result.verdict)) +
                     "\nmax deviation: ";
  text += record.result.deviation ? Mm3(record.result.deviation->max) + " mm" : "-";
  return text + "\n";
}

std::string_view VerdictCaption(TVerdict verdict) {
  switch (verdict) {
    case TVerdict::Pass:
      return "合格 PASS";
    case TVerdict::Fail:
      return "不合格 FAIL";
    case TVerdict::Incomplete:
      break;
  }
  return "不完整 INCOMPLETE";
}

std::string Percent(double share) {
  // One decimal, the point as separator whatever the locale.
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, 100 * share + 0.0, std::chars_format::fixed, 1);
  // On a formatting error the number is shown as '-'.
  return (error == std::errc{} ? std::string(buffer, end) : std::string("-")) + " %";
}

std::string CoverageText(const TCoverage& coverage) {
  return Percent(coverage.share) + "（" + Mm3(coverage.from) + "–" + Mm3(coverage.to) + " / " +
         Mm3(coverage.girth) + " mm）";
}

std::string ShortfallText(const TInspection& result, TShortfall shortfall) {
  switch (shortfall) {
    case TShortfall::NoPoints:
      return "未测形状 / the shape was not measured: no points, the tape's figures only";
    case TShortfall::Coverage: {
      const TCoverage& c = *result.coverage;
      // Each end may fall short by (1 - required) / 2 of the girth, as CoverageOf allows.
      return "覆盖不足 / the points cover " + Percent(c.share) + " of the girth, " +
             Percent(c.required) + " needed, reaching within " + Percent((1 - c.required) / 2) +
             " of each end";
    }
    case TShortfall::NoArcMeasured:
      return "未测半径 / no arc has 3 points on it: its radius was not measured";
  }
  return "";
}

std::string ShortText(std::string_view text) {
  return ShortenedText(text, 40);
}
