/*
 * Turns a finished TInspectionRecord into the three report forms the check command writes: a
 * bilingual text of aligned tables, one JSON object, and CSV. Each writer only reads the record
 * and builds one string. The design face decides between arc and profile columns, and the
 * measurement kind decides between stations and points. The fit, deviation and coverage parts are
 * written only when present, or as null in JSON. The deviation arrays d, along and segment are
 * read in step with the record's points, so each must hold at least one entry per point.
 */
#include "cli/check_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "cli/csv_writer.h"
#include "cli/json_text.h"
#include "cli/text_table.h"
#include "sheet/sheet_text.h"

namespace {

using TRow = std::vector<std::string>;

// Joins the cells with commas, passing each through EncodeCsvCell, and ends the line with a
// newline; an empty row gives a bare newline.
std::string CsvLine(const TRow& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) line += ',';
    line += EncodeCsvCell(cells[i]);
  }
  return line + "\n";
}

// Plain radians-to-degrees conversion, e.g. pi/2 gives 90.
double Degrees(double radians) {
  return radians * 180 / std::numbers::pi;
}

std::string Angle(double radians) {
  return Mm3(Degrees(radians)) + "°";
}

std::string Result(bool pass) {
  return pass ? "合格 pass" : "不合格 fail";
}

// A check's segment is appended as it stands, not plus one, unlike the zero-based segment of an
// arc fit; a zero segment adds nothing to the caption.
std::string CheckCaptionOf(const TInspectionRecord& r, const TCheck& c) {
  std::string caption = CheckCaption(c.name, r.face);
  if (c.segment) caption += "（段 / segment " + std::to_string(c.segment) + "）";
  return caption;
}

// Turns a zero-based segment index into its label, so segment 0 shows as "1"; kBeyondEnd shows as
// "-".
std::string SegmentName(std::size_t segment) {
  return segment == kBeyondEnd ? "-" : std::to_string(segment + 1);
}

// Tape, and any value outside the listed kinds, falls through to "tape".
std::string_view KindName(TMeasurementKind kind) {
  switch (kind) {
    case TMeasurementKind::Heights:
      return "heights";
    case TMeasurementKind::Points:
      return "points";
    case TMeasurementKind::Tape:
      break;
  }
  return "tape";
}

// --- JSON -------------------------------------------------------------------

std::string Point(double x, double y) {
  return "{\"x\": " + JsonNumber(x) + ", \"y\": " + JsonNumber(y) + "}";
}

}  // namespace

// Builds the report as tables in sequence: heading rows, the circles compared, the fit's
// residuals, per-segment arc fits for a profile, deviations, coverage, then the checks and the
// verdict.
std::string CheckText(const TInspectionRecord& r) {
  const TDesignFace& d = r.design;
  std::string text = "弯玻璃检验 / pane inspection\n\n";
  std::vector<TRow> head;
  // Identification rows appear only when their text is set; the measured face row is always
  // written.
  if (!r.id.empty()) head.push_back({"编号 / pane", r.id});
  if (!r.order.empty()) head.push_back({"订单 / order", r.order});
  if (!r.inspector.empty()) head.push_back({"检验员 / inspector", r.inspector});
  head.push_back({"检验面 / measured face", std::string(FaceCaption(r.face))});
  if (const std::string buildUp = BuildUpCaption(r); !buildUp.empty())
    head.push_back({"玻璃结构 / build-up", buildUp});
  const std::vector<TRow> design = DesignRows(r);
  head.insert(head.end(), design.begin(), design.end());
  text += Table(head) + "\n";

  std::vector<TRow> circles = {
      {"", "半径 / radius", "圆心角 / angle", "弦长 / chord", "拱高 / height", "弧长 / girth"}};
  // A profile design has no single radius or angle, so those two cells are dashes.
  if (d.IsArc()) {
    circles.push_back({"设计 / design", Mm3(d.radius), Angle(d.radians), Mm3(d.chord),
                       Mm3(d.height), Mm3(d.girth)});
  } else {
    circles.push_back({"设计 / design", "-", "-", Mm3(d.chord), Mm3(d.height), Mm3(d.girth)});
  }
  if (const auto& fit = r.result.fit) {
    // The fitted girth is radius times angle, e.g. R 1000 and 0.5 rad give 500.
    circles.push_back({"拟合圆 / best fit", Mm3(fit->circle.radius), Angle(fit->radians),
                       Mm3(fit->chord), Mm3(fit->height), Mm3(fit->circle.radius * fit->radians)});
  }
  const TTapeFigures& t = r.tape;
  // The tape row appears only when at least one of its three figures tests true.
  if (t.chord || t.height || t.girth) {
    circles.push_back({"卷尺 / tape", "-", "-", Mm3(t.chord), Mm3(t.height), Mm3(t.girth)});
  }
  text += Table(circles);
  if (const auto& fit = r.result.fit) {
    text += "\n" + Table({{"拟合圆偏离 / off the best fit", "RMS " + Mm3(fit->rms),
                           "最大 / largest " + Mm3(fit->maxResidual)}});
  }
  // Arc fits per segment are listed only for a profile design; their zero-based segment is shown
  // plus one.
  if (!d.IsArc() && !r.result.arcFits.empty()) {
    std::vector<TRow> arcs = {{"圆弧段 / arc segment", "设计半径 / design R", "拟合半径 / fitted R",
                               "点数 / points", "离圆 RMS / off it"}};
    for (const TSegmentFit& arc : r.result.arcFits) {
      arcs.push_back({std::to_string(arc.segment + 1), Mm3(arc.designRadius),
                      Mm3(arc.fit.circle.radius), std::to_string(arc.points), Mm3(arc.fit.rms)});
    }
    text += "\n" + Table(arcs);
  }

  if (const auto& dev = r.result.deviation) {
    text += d.IsArc()
                ? "\n偏差 / deviation: 设计圆放在测点上，正值在凸侧 / the design circle "
                  "placed on the points, positive on its convex side\n"
                : "\n偏差 / deviation: 设计面移动、转动到测点上，正值在凸侧 / the design face "
                  "moved and turned onto the points, positive on its convex side\n";
    std::vector<TRow> rows;
    // Heights are listed by station, one row for every station; other measurements are listed by
    // point, with a segment column added for a profile.
    if (r.kind == TMeasurementKind::Heights) {
      rows.push_back({"点 / station", "距中点 / from mid", "设计 / design y", "实测 / measured y",
                      "偏差 / deviation"});
      for (std::size_t i = 0; i < r.stations.size(); ++i) {
        const TStationRow& s = r.stations[i];
        rows.push_back({std::to_string(i + 1), Mm3(s.fromMid), Mm3(s.designY), Mm3(s.measuredY),
                        Mm3(s.deviation)});
      }
    } else {
      rows.push_back({"点 / point", "x", "y", "偏差 / deviation", "沿展开 / along"});
      if (!d.IsArc()) rows.front().push_back("段 / segment");
      // d and along are read at the point's own index, so the deviation must hold an entry for
      // every point.
      for (std::size_t i = 0; i < r.points.size(); ++i) {
        rows.push_back({std::to_string(i + 1), Mm3(r.points[i].x), Mm3(r.points[i].y),
                        Mm3(dev->d[i]), Mm3(dev->along[i])});
        if (!d.IsArc()) rows.back().push_back(SegmentName(dev->segment[i]));
      }
    }
    text += Table(rows);
  }
  if (const auto& coverage = r.result.coverage) {
    text += "\n" + Table({{"覆盖 / coverage", CoverageText(*coverage),
                           "需要 / required " + Percent(coverage->required),
                           coverage->complete ? "完整 complete" : "不完整 incomplete"}});
  }

  text += "\n";
  std::vector<TRow> checks = {{"检验项 / check", "实测 / measured", "设计 / design",
                               "偏差 / deviation", "公差 / tolerance", "结果 / result"}};
  for (const TCheck& c : r.result.checks) {
    // A shape check carries only a deviation, so its measured and design cells show dashes.
    const bool shape = c.name == TToleranceName::Shape;
    checks.push_back({CheckCaptionOf(r, c), shape ? "-" : Mm3(c.measured),
                      shape ? "-" : Mm3(c.design), Mm3(c.value), "±" + Mm3(c.tolerance),
                      Result(c.pass)});
  }
  text += Table(checks);
  text += "\n结论 / verdict  " + std::string(VerdictCaption(r.result.verdict)) + "\n";
  // Shortfalls are explained only when the verdict is Incomplete, each on its own indented line.
  if (r.result.verdict == TVerdict::Incomplete) {
    for (TShortfall shortfall : r.result.shortfalls) {
      text += "  " + ShortfallText(r.result, shortfall) + "\n";
    }
  }
  return text;
}

// Builds the JSON object in one pass; every top-level key is always written, with missing optional
// parts as null and empty lists as [].
std::string CheckJson(const TInspectionRecord& r) {
  const TDesignFace& d = r.design;
  std::string json = "{";
  json += "\"id\": " + JsonString(r.id) + ", \"order\": " + JsonString(r.order) +
          ", \"inspector\": " + JsonString(r.inspector);
  // For a profile, radius, radians and degrees are null; chord, height, arc and girth are always
  // numbers.
  json += ", \"design\": {\"face\": " + JsonString(FaceName(r.face)) +
          ", \"shape\": " + JsonString(d.IsArc() ? "arc" : "profile") +
          ", \"radius\": " + (d.IsArc() ? JsonNumber(d.radius) : "null") +
          ", \"radians\": " + (d.IsArc() ? JsonNumber(d.radians) : "null") +
          ", \"degrees\": " + (d.IsArc() ? JsonNumber(Degrees(d.radians)) : "null") +
          ", \"chord\": " + JsonNumber(d.chord) + ", \"height\": " + JsonNumber(d.height) +
          ", \"arc\": " + JsonNumber(d.arc) + ", \"girth\": " + JsonNumber(d.girth) + "}";
  json += ", \"measurement\": " + JsonString(KindName(r.kind));
  json += ", \"tape\": {\"chord\": " + JsonNumber(r.tape.chord) +
          ", \"height\": " + JsonNumber(r.tape.height) +
          ", \"girth\": " + JsonNumber(r.tape.girth) + "}";
  json += ", \"fit\": ";
  if (const auto& fit = r.result.fit) {
    json += "{\"radius\": " + JsonNumber(fit->circle.radius) +
            ", \"centre\": " + Point(fit->circle.cx, fit->circle.cy) +
            ", \"radians\": " + JsonNumber(fit->radians) +
            ", \"degrees\": " + JsonNumber(Degrees(fit->radians)) +
            ", \"chord\": " + JsonNumber(fit->chord) + ", \"height\": " + JsonNumber(fit->height) +
            ", \"rms\": " + JsonNumber(fit->rms) +
            ", \"max_residual\": " + JsonNumber(fit->maxResidual) +
            ", \"iterations\": " + std::to_string(fit->iterations) + "}";
  } else {
    json += "null";
  }
  json += ", \"arc_fits\": [";
  for (std::size_t i = 0; i < r.result.arcFits.size(); ++i) {
    const TSegmentFit& arc = r.result.arcFits[i];
    json += std::string(i ? ", " : "") + "{\"segment\": " + std::to_string(arc.segment + 1) +
            ", \"design_radius\": " + JsonNumber(arc.designRadius) +
            ", \"radius\": " + JsonNumber(arc.fit.circle.radius) +
            ", \"points\": " + std::to_string(arc.points) +
            ", \"rms\": " + JsonNumber(arc.fit.rms) + "}";
  }
  json += "]";
  json += ", \"deviation\": ";
  if (const auto& dev = r.result.deviation) {
    json +=
        "{\"max\": " + JsonNumber(dev->max) + ", \"max_index\": " + std::to_string(dev->maxIndex);
    // With a placement (a rotation and shift of the design face) placed_centre is null; otherwise
    // the placed circle's centre is written and placement is null, so exactly one of the two is
    // set.
    if (const auto& p = dev->placement) {
      json += ", \"placed_centre\": null, \"placement\": {\"radians\": " + JsonNumber(p->radians) +
              ", \"degrees\": " + JsonNumber(Degrees(p->radians)) +
              ", \"dx\": " + JsonNumber(p->dx) + ", \"dy\": " + JsonNumber(p->dy) + "}";
    } else {
      json +=
          ", \"placed_centre\": " + Point(dev->placed.cx, dev->placed.cy) + ", \"placement\": null";
    }
    json += ", \"points\": [";
    // With heights, the points are the measured stations in their order.
    std::vector<std::size_t> stations;
    // Collects the indexes of stations that have a measured y, so the i-th point maps to the i-th
    // of them; with stations 1 to 5 and station 3 unmeasured, point 3 reports station 4.
    for (std::size_t s = 0; s < r.stations.size(); ++s) {
      if (r.stations[s].measuredY) stations.push_back(s);
    }
    for (std::size_t i = 0; i < r.points.size(); ++i) {
      json += std::string(i ? ", " : "") + "{\"x\": " + JsonNumber(r.points[i].x) +
              ", \"y\": " + JsonNumber(r.points[i].y) + ", \"d\": " + JsonNumber(dev->d[i]) +
              ", \"along\": " + JsonNumber(dev->along[i]);
      if (!d.IsArc()) {
        // kBeyondEnd gives null; any other segment is written plus one.
        json += ", \"segment\": " + (dev->segment[i] == kBeyondEnd
                                         ? std::string("null")
                                         : std::to_string(dev->segment[i] + 1));
      }
      // The bound skips the station keys for any point past the number of measured stations.
      if (r.kind == TMeasurementKind::Heights && i < stations.size()) {
        json += ", \"station\": " + std::to_string(stations[i] + 1) +
                ", \"design_y\": " + JsonNumber(r.stations[stations[i]].designY);
      }
      json += "}";
    }
    json += "]}";
  } else {
    json += "null";
  }
  json += ", \"coverage\": ";
  if (const auto& c = r.result.coverage) {
    json += "{\"share\": " + JsonNumber(c->share) + ", \"required\": " + JsonNumber(c->required) +
            ", \"from\": " + JsonNumber(c->from) + ", \"to\": " + JsonNumber(c->to) +
            ", \"girth\": " + JsonNumber(c->girth) +
            ", \"complete\": " + (c->complete ? "true" : "false") + "}";
  } else {
    json += "null";
  }
  json += ", \"checks\": [";
  for (std::size_t i = 0; i < r.result.checks.size(); ++i) {
    const TCheck& c = r.result.checks[i];
    json += std::string(i ? ", " : "") + "{\"name\": " + JsonString(ToleranceNameText(c.name)) +
            ", \"value\": " + JsonNumber(c.value) + ", \"measured\": " + JsonNumber(c.measured) +
            ", \"design\": " + JsonNumber(c.design) +
            ", \"tolerance\": " + JsonNumber(c.tolerance) +
            ", \"pass\": " + (c.pass ? "true" : "false");
    // As in the text report, the check's segment is written unshifted and only when it is nonzero.
    if (c.segment) json += ", \"segment\": " + std::to_string(c.segment);
    json += "}";
  }
  json += "], \"shortfalls\": [";
  for (std::size_t i = 0; i < r.result.shortfalls.size(); ++i) {
    // The names are indexed by the shortfall's numeric value, so their order must match the
    // TShortfall enumerators.
    static constexpr const char* kNames[] = {"no_points", "coverage", "no_arc_measured"};
    json += std::string(i ? ", " : "") +
            JsonString(kNames[static_cast<std::size_t>(r.result.shortfalls[i])]);
  }
  json += "], \"verdict\": " + JsonString(VerdictName(r.result.verdict)) + "}\n";
  return json;
}

// Writes the checks first, then the coverage and verdict rows, then, after a blank line, the
// per-station or per-point table.
std::string CheckCsv(const TInspectionRecord& r) {
  std::string csv = CsvLine({"check", "measured", "design", "deviation", "tolerance", "pass"});
  for (const TCheck& c : r.result.checks) {
    csv += CsvLine({std::string(ToleranceNameText(c.name)), Mm3(c.measured), Mm3(c.design),
                    Mm3(c.value), Mm3(c.tolerance), c.pass ? "pass" : "fail"});
  }
  if (const auto& c = r.result.coverage) {
    // Share and requirement go through DecimalText with 4 rather than Mm3, in the measured and
    // tolerance columns; an incomplete coverage says incomplete rather than fail.
    csv += CsvLine({"coverage", DecimalText(c->share, 4), "", "", DecimalText(c->required, 4),
                    c->complete ? "pass" : "incomplete"});
  }
  csv += CsvLine({"verdict", "", "", "", "", std::string(VerdictName(r.result.verdict))});
  if (const auto& dev = r.result.deviation) {
    csv += "\n";
    if (r.kind == TMeasurementKind::Heights) {
      csv += CsvLine({"station", "from_mid", "design_y", "measured_y", "deviation"});
      // Every station gets a row; an unmeasured one leaves measured_y and deviation empty.
      for (std::size_t s = 0; s < r.stations.size(); ++s) {
        const TStationRow& row = r.stations[s];
        csv += CsvLine({std::to_string(s + 1), Mm3(row.fromMid), Mm3(row.designY),
                        row.measuredY ? Mm3(*row.measuredY) : "",
                        row.deviation ? Mm3(*row.deviation) : ""});
      }
    } else {
      TRow header = {"point", "x", "y", "deviation", "along"};
      if (!r.design.IsArc()) header.push_back("segment");
      csv += CsvLine(header);
      for (std::size_t i = 0; i < r.points.size(); ++i) {
        TRow row = {std::to_string(i + 1), Mm3(r.points[i].x), Mm3(r.points[i].y), Mm3(dev->d[i]),
                    Mm3(dev->along[i])};
        if (!r.design.IsArc()) {
          // A point at kBeyondEnd leaves the cell empty, where JSON writes null and the text
          // report writes a dash.
          row.push_back(dev->segment[i] == kBeyondEnd ? "" : std::to_string(dev->segment[i] + 1));
        }
        csv += CsvLine(row);
      }
    }
  }
  return csv;
}
