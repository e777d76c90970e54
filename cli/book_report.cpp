/*
 * Renders the order book's records as the book command's reports, each public function choosing
 * JSON, CSV or a bilingual text table by TBookFormat. JSON is built by string concatenation from
 * shared builders (OrderMembers, PositionMembers, PaneMembers) that return members without braces,
 * so a caller can append more members before closing the object; each JSON report ends with a
 * newline. CSV goes through Csv and text through Table, and both flatten positions to one row per
 * pane. Optional texts left blank become null in JSON, and a text table shows "-" for a blank due
 * date, glass or missing verdict.
 */
#include "cli/book_report.h"

#include <sstream>

#include "cli/csv_writer.h"
#include "cli/json_text.h"
#include "cli/text_table.h"
#include "inspect/inspection_record.h"

namespace {

// Writes a byte order mark first and ends each record with CRLF, built in memory so each report
// returns one string.
std::string Csv(const std::vector<std::vector<std::string>>& rows) {
  std::ostringstream out;
  TCsvWriter writer(out, "\r\n");
  writer.WriteByteOrderMark();
  for (const std::vector<std::string>& row : rows) writer.WriteRecord(row);
  return out.str();
}

// Text tables show "-" for a pane with no verdict yet; CSV writers use an empty cell instead.
std::string Verdict(const TPane& pane) {
  return pane.verdict.value_or("-");
}

// An empty text means unset here, so it is written as JSON null rather than "".
std::string JsonText(const std::string& text) {
  return text.empty() ? "null" : JsonString(text);
}

// A pair writes its two quantities as members under their own names, e.g. {"kind": ..., "arc":
// "1200", "radius": "800"}, with the values kept as the typed strings. Any other kind writes its
// text under "ellipse" for an ellipse and "profile" otherwise, plus fit_tolerance; a drawing also
// adds its file, hash and chain.
std::string ShapeJson(const TPositionInput& p) {
  std::string json = "{\"kind\": " + JsonString(ShapeKindName(p.kind));
  if (p.kind == TShapeKind::Pair) {
    json += ", " + JsonString(p.firstName) + ": " + JsonString(p.firstText) + ", " +
            JsonString(p.secondName) + ": " + JsonString(p.secondText);
  } else {
    json += std::string(", \"") + (p.kind == TShapeKind::Ellipse ? "ellipse" : "profile") +
            "\": " + JsonString(p.profile);
    json += ", \"fit_tolerance\": " + JsonText(p.fitTolerance);
  }
  if (p.kind == TShapeKind::Drawing) {
    json += ", \"drawing\": {\"file\": " + JsonString(p.drawingFile) +
            ", \"sha256\": " + JsonString(p.drawingHash) +
            ", \"chain\": " + JsonString(p.drawingChain) + "}";
  }
  return json + "}";
}

// Members only, no braces, shared by the order, pane and export reports; version, changed_at and
// changed_by expose the row version a later change is based on.
std::string PositionMembers(const TPosition& p) {
  const TPositionInput& in = p.input;
  return "\"seq\": " + std::to_string(p.seq) + ", \"mark\": " + JsonString(in.mark) +
         ", \"shape\": " + ShapeJson(in) + ", \"face\": " + JsonText(in.face) +
         ", \"glass\": " + JsonText(in.glass) + ", \"legs\": " + JsonText(in.legs) +
         ", \"pane_height\": " + JsonText(in.paneHeight) +
         ", \"quantity\": " + std::to_string(in.quantity) +
         ", \"remarks\": " + JsonText(in.remarks) + ", \"version\": " + std::to_string(p.version) +
         ", \"changed_at\": " + JsonString(p.changedAt) +
         ", \"changed_by\": " + JsonString(p.changedBy);
}

// The verdict is null only when the optional is empty; unlike JsonText, an empty verdict string is
// written as "".
std::string PaneMembers(const TPane& pane) {
  return "\"id\": " + JsonString(pane.code) + ", \"piece\": " + std::to_string(pane.piece) +
         ", \"status\": " + JsonString(PaneStateName(pane.status)) +
         ", \"verdict\": " + (pane.verdict ? JsonString(*pane.verdict) : "null") +
         ", \"version\": " + std::to_string(pane.version) +
         ", \"changed_at\": " + JsonString(pane.changedAt) +
         ", \"changed_by\": " + JsonString(pane.changedBy);
}

std::string PanesJson(const std::vector<TPane>& panes) {
  std::string json = "[";
  for (std::size_t i = 0; i < panes.size(); ++i) {
    json += (i ? ", {" : "{") + PaneMembers(panes[i]) + "}";
  }
  return json + "]";
}

std::string OrderMembers(const TOrder& order) {
  return "\"number\": " + JsonString(order.number) +
         ", \"customer\": " + JsonString(order.customer) +
         ", \"status\": " + JsonString(order.status) + ", \"due\": " + JsonText(order.due) +
         ", \"created_at\": " + JsonString(order.createdAt) +
         ", \"created_by\": " + JsonString(order.createdBy);
}

// Two-column key/value table that heads the order and export text reports; the created cell joins
// time and user with a space.
std::string OrderHead(const TOrder& order) {
  return Table({{"订单 / order", order.number},
                {"客户 / customer", order.customer},
                {"状态 / status", order.status},
                {"交期 / due", order.due.empty() ? "-" : order.due},
                {"建立 / created", order.createdAt + " " + order.createdBy}});
}

// Each ply's cut as Mm3 gives it, joined by ";" into one cell, so two plies read "a;b".
std::string PlyCuts(const TPositionSheet& sheet) {
  std::string text;
  for (const TPly& ply : sheet.Plies()) {
    if (!text.empty()) text += ";";
    text += Mm3(ply.cut);
  }
  return text;
}

std::string PliesJson(const TPositionSheet& sheet) {
  std::string json = "[";
  bool first = true;
  for (const TPly& ply : sheet.Plies()) {
    json += std::string(first ? "" : ", ") + "{\"kind\": " + JsonString(PlyKindName(ply.kind)) +
            ", \"thickness\": " + JsonNumber(ply.thickness) + ", \"cut\": " + JsonNumber(ply.cut) +
            "}";
    first = false;
  }
  return json + "]";
}

}  // namespace

// Used in CSV and text cells: a pair reads "arc=1200 radius=800", any other kind its kind name, a
// space, then its profile text.
std::string ShapeText(const TPositionInput& p) {
  if (p.kind == TShapeKind::Pair) {
    return p.firstName + "=" + p.firstText + " " + p.secondName + "=" + p.secondText;
  }
  return std::string(ShapeKindName(p.kind)) + " " + p.profile;
}

// Text and CSV differ in their heading row and in due: text shows "-" for a blank due date, CSV
// leaves the cell empty.
std::string OrderListReport(const std::vector<TOrderSummary>& orders, TBookFormat format) {
  if (format == TBookFormat::Json) {
    std::string json = "{\"orders\": [";
    for (std::size_t i = 0; i < orders.size(); ++i) {
      const TOrderSummary& o = orders[i];
      json +=
          std::string(i ? ", " : "") + "{\"number\": " + JsonString(o.number) +
          ", \"customer\": " + JsonString(o.customer) + ", \"status\": " + JsonString(o.status) +
          ", \"due\": " + JsonText(o.due) + ", \"created_at\": " + JsonString(o.createdAt) +
          ", \"positions\": " + std::to_string(o.positions) +
          ", \"panes\": " + std::to_string(o.panes) + ", \"passed\": " + std::to_string(o.passed) +
          ", \"failed\": " + std::to_string(o.failed) + "}";
    }
    return json + "]}\n";
  }
  std::vector<std::vector<std::string>> rows;
  if (format == TBookFormat::Csv) {
    rows.push_back({"order", "customer", "status", "due", "created_at", "positions", "panes",
                    "passed", "failed"});
  } else {
    rows.push_back({"订单 / order", "客户 / customer", "状态 / status", "交期 / due",
                    "建立 / created", "位置 / positions", "玻璃 / panes", "合格 / passed",
                    "不合格 / failed"});
  }
  for (const TOrderSummary& o : orders) {
    rows.push_back({o.number, o.customer, o.status,
                    format == TBookFormat::Text && o.due.empty() ? "-" : o.due, o.createdAt,
                    std::to_string(o.positions), std::to_string(o.panes), std::to_string(o.passed),
                    std::to_string(o.failed)});
  }
  return format == TBookFormat::Csv ? Csv(rows) : Table(rows);
}

// JSON nests each position's panes inside it. CSV writes one row per pane and repeats the order
// and position columns on each, so a position without panes gives no row.
std::string OrderReport(const TOrder& order, TBookFormat format) {
  if (format == TBookFormat::Json) {
    std::string json = "{" + OrderMembers(order) + ", \"positions\": [";
    for (std::size_t i = 0; i < order.positions.size(); ++i) {
      const TPosition& p = order.positions[i];
      json += std::string(i ? ", " : "") + "{" + PositionMembers(p) +
              ", \"panes\": " + PanesJson(p.panes) + "}";
    }
    return json + "]}\n";
  }
  std::vector<std::vector<std::string>> rows;
  if (format == TBookFormat::Csv) {
    rows.push_back({"order", "position", "mark", "shape", "face", "glass", "legs", "pane_height",
                    "quantity", "remarks", "pane", "status", "verdict"});
    for (const TPosition& p : order.positions) {
      for (const TPane& pane : p.panes) {
        rows.push_back({order.number, std::to_string(p.seq), p.input.mark, ShapeText(p.input),
                        p.input.face, p.input.glass, p.input.legs, p.input.paneHeight,
                        std::to_string(p.input.quantity), p.input.remarks, pane.code,
                        std::string(PaneStateName(pane.status)), pane.verdict.value_or("")});
      }
    }
    return Csv(rows);
  }
  rows.push_back({"位置 / position", "编号 / mark", "形状 / shape", "玻璃结构 / glass",
                  "数量 / quantity", "玻璃 / pane", "状态 / status", "结论 / verdict"});
  for (const TPosition& p : order.positions) {
    for (const TPane& pane : p.panes) {
      // A position's columns appear only on the row of its first pane, the one whose piece equals
      // the first pane's piece; later panes leave them blank.
      const bool first = pane.piece == p.panes.front().piece;
      rows.push_back({first ? std::to_string(p.seq) : "", first ? p.input.mark : "",
                      first ? ShapeText(p.input) : "",
                      first ? (p.input.glass.empty() ? "-" : p.input.glass) : "",
                      first ? std::to_string(p.input.quantity) : "", pane.code,
                      std::string(PaneStateName(pane.status)), Verdict(pane)});
    }
  }
  // With no positions the text report is the order head alone, without an empty table.
  if (order.positions.empty()) return OrderHead(order);
  return OrderHead(order) + "\n" + Table(rows);
}

// JSON nests the position and every inspection. CSV writes the pane row, an empty record, then an
// inspection table numbered from 1. Text adds its inspection table only when there is at least
// one.
std::string PaneReport(const TPaneDetail& d, TBookFormat format) {
  if (format == TBookFormat::Json) {
    std::string json = "{" + PaneMembers(d.pane) + ", \"order\": " + JsonString(d.order) +
                       ", \"position\": {" + PositionMembers(d.position) + "}, \"inspections\": [";
    for (std::size_t i = 0; i < d.inspections.size(); ++i) {
      const TInspectionEntry& e = d.inspections[i];
      // The record is the check's own JSON object, stored as it wrote it.
      json += std::string(i ? ", " : "") + "{\"verdict\": " + JsonString(e.verdict) +
              ", \"inspector\": " + JsonString(e.inspector) + ", \"at\": " + JsonString(e.at) +
              ", \"record\": " + (e.record.empty() ? "null" : e.record) + "}";
    }
    return json + "]}\n";
  }
  if (format == TBookFormat::Csv) {
    std::vector<std::vector<std::string>> rows = {
        {"pane", "order", "position", "mark", "status", "verdict", "version", "changed_at",
         "changed_by"},
        {d.pane.code, d.order, std::to_string(d.position.seq), d.position.input.mark,
         std::string(PaneStateName(d.pane.status)), d.pane.verdict.value_or(""),
         std::to_string(d.pane.version), d.pane.changedAt, d.pane.changedBy},
        {},
        {"inspection", "verdict", "inspector", "at"}};
    for (std::size_t i = 0; i < d.inspections.size(); ++i) {
      const TInspectionEntry& e = d.inspections[i];
      rows.push_back({std::to_string(i + 1), e.verdict, e.inspector, e.at});
    }
    return Csv(rows);
  }
  std::string text =
      Table({{"玻璃 / pane", d.pane.code},
             {"订单 / order", d.order},
             {"位置 / position", std::to_string(d.position.seq) + " " + d.position.input.mark},
             {"形状 / shape", ShapeText(d.position.input)},
             {"玻璃结构 / glass", d.position.input.glass.empty() ? "-" : d.position.input.glass},
             {"状态 / status", std::string(PaneStateName(d.pane.status))},
             {"结论 / verdict", Verdict(d.pane)},
             {"版本 / version", std::to_string(d.pane.version)},
             {"修改 / changed", d.pane.changedAt + " " + d.pane.changedBy}});
  std::vector<std::vector<std::string>> rows = {
      {"检验 / inspection", "结论 / verdict", "检验员 / inspector", "时间 / at"}};
  for (std::size_t i = 0; i < d.inspections.size(); ++i) {
    const TInspectionEntry& e = d.inspections[i];
    rows.push_back({std::to_string(i + 1), e.verdict, e.inspector, e.at});
  }
  if (d.inspections.empty()) return text;
  return text + "\n" + Table(rows);
}

// sheets is read by index in step with order.positions, so it must hold one entry for each
// position, in the same order.
std::string ExportReport(const TOrder& order, const std::vector<TExportSheet>& sheets,
                         TBookFormat format) {
  if (format == TBookFormat::Json) {
    std::string json = "{" + OrderMembers(order) + ", \"positions\": [";
    for (std::size_t i = 0; i < order.positions.size(); ++i) {
      const TPosition& p = order.positions[i];
      json += std::string(i ? ", " : "") + "{" + PositionMembers(p) + ", \"sheet\": ";
      // A position whose sheet could not be worked out gets "sheet": null and its error under
      // sheet_error in place of figures.
      if (const std::optional<TPositionSheet>& s = sheets[i].sheet) {
        const std::array<double, 3> g = s->Girths();
        json += "{\"girths\": {\"concave\": " + JsonNumber(g[0]) +
                ", \"mid\": " + JsonNumber(g[1]) + ", \"convex\": " + JsonNumber(g[2]) +
                "}, \"chord\": " + JsonNumber(s->Chord()) + ", \"plies\": " + PliesJson(*s) +
                ", \"weight_kg\": " + JsonNumber(s->WeightKg()) + "}";
      } else {
        json += "null, \"sheet_error\": " + JsonString(sheets[i].error);
      }
      json += ", \"panes\": " + PanesJson(p.panes) + "}";
    }
    return json + "]}\n";
  }
  std::vector<std::vector<std::string>> rows;
  rows.push_back(format == TBookFormat::Csv
                     ? std::vector<std::string>{"order", "position", "mark", "shape", "glass",
                                                "quantity", "concave_girth", "mid_girth",
                                                "convex_girth", "chord", "ply_cuts", "weight_kg",
                                                "pane", "status", "verdict"}
                     : std::vector<std::string>{"位置 / position", "编号 / mark", "凹面 / concave",
                                                "中面 / mid", "凸面 / convex", "弦长 / chord",
                                                "各层下料 / ply cuts", "重量 / kg", "玻璃 / pane",
                                                "状态 / status", "结论 / verdict"});
  for (std::size_t i = 0; i < order.positions.size(); ++i) {
    const TPosition& p = order.positions[i];
    // Six figure cells: the concave, mid and convex girths from Girths(), the chord, the ply cuts
    // and the weight, each "-" when missing in text.
    std::vector<std::string> figures(6, "-");
    if (const std::optional<TPositionSheet>& s = sheets[i].sheet) {
      const std::array<double, 3> g = s->Girths();
      figures = {Mm3(g[0]),       Mm3(g[1]),   Mm3(g[2]),
                 Mm3(s->Chord()), PlyCuts(*s), s->WeightKg() ? Mm3(*s->WeightKg()) : "-"};
    } else if (format == TBookFormat::Csv) {
      figures.assign(6, "");
      figures[4] = sheets[i].error;
    }
    for (const TPane& pane : p.panes) {
      if (format == TBookFormat::Csv) {
        std::vector<std::string> row = {order.number,  std::to_string(p.seq),
                                        p.input.mark,  ShapeText(p.input),
                                        p.input.glass, std::to_string(p.input.quantity)};
        // CSV wants an empty cell, not "-", for a missing weight; repeating this for later panes
        // changes nothing.
        if (figures[5] == "-") figures[5] = "";
        row.insert(row.end(), figures.begin(), figures.end());
        row.insert(row.end(),
                   {pane.code, std::string(PaneStateName(pane.status)), pane.verdict.value_or("")});
        rows.push_back(row);
        continue;
      }
      // Same first-pane rule as OrderReport, so a position's figures appear once however many
      // panes it has.
      const bool first = pane.piece == p.panes.front().piece;
      std::vector<std::string> row = {first ? std::to_string(p.seq) : "",
                                      first ? p.input.mark : ""};
      for (const std::string& f : figures) row.push_back(first ? f : "");
      row.insert(row.end(), {pane.code, std::string(PaneStateName(pane.status)), Verdict(pane)});
      rows.push_back(row);
    }
  }
  if (format == TBookFormat::Csv) return Csv(rows);
  std::string text = OrderHead(order) + "\n单位 / units mm\n\n" + Table(rows);
  // Text lists sheet errors below the table, one line for each failed position, named by its mark.
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (!sheets[i].sheet) {
      text += "\n" + order.positions[i].input.mark + ": " + sheets[i].error;
    }
  }
  return text;
}
