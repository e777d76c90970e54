/*
 * Renders one pane sheet, whose lengths are held in millimetres, in three forms: a bilingual text
 * sheet of aligned tables, one JSON object and CSV tables. Each function reads only the sheet and
 * the unit it is given, converts each length into that unit itself and returns the finished
 * string, so they share no state and can be called in any order. Text leaves out sections the
 * sheet lacks, JSON writes them as null, and CSV writes only the ply and ordinate tables.
 */
#include "cli/sheet_report.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include "cli/csv_writer.h"
#include "cli/json_text.h"
#include "cli/text_table.h"
#include "sheet/sheet_text.h"

namespace {

using TRow = std::vector<std::string>;

// A length in the sheet's unit with three decimals and, beside it, in 1/16 in.
std::string Length(TUnits units, double mm) {
  // Only SheetText uses this sixteenths form; SheetJson converts with FromMm and SheetCsv calls
  // LengthText without a form, so their numbers carry no inch fraction beside them.
  return LengthText(mm, units, TLengthForm::WithSixteenths);
}

// --- JSON -------------------------------------------------------------------

}  // namespace

// Built as a run of tables, each followed by an extra '\n' to leave a blank line; the trailing
// blank lines are trimmed before returning.
std::string SheetText(const TPaneSheet& sheet, TUnits units) {
  std::string text = "弯玻璃下料单 / pane sheet\n\n";
  std::vector<TRow> head = {
      {"单位 / units", std::string(UnitsName(units))},
      {"基准面 / given face", std::string(FaceCaption(sheet.face))},
      {"圆心角 / central angle", AngleText(sheet.degrees, sheet.radians)},
      {"玻璃结构 / build-up", BuildUpText(sheet.plies, sheet.thickness, units)},
  };
  // The note row appears only when the angle could not be refined, so a refined sheet has a
  // four-row head table.
  if (!sheet.angleRefined) {
    head.push_back({"注 / note", "圆心角取扫描所得，未能精化 / the scanned angle, not refined"});
  }
  text += Table(head) + '\n';

  std::vector<TRow> faces = {
      {"面 / face", "半径 / radius", "弧长 / arc", "弦长 / chord", "拱高 / height"}};
  // The faces are listed in the fixed order concave, mid, convex, the same order SheetJson uses
  // for its "faces" object.
  for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex}) {
    const TFaceFigures& f = sheet.Face(face);
    faces.push_back({std::string(FaceCaption(face)), Length(units, f.radius), Length(units, f.arc),
                     Length(units, f.chord), Length(units, f.height)});
  }
  text += Table(faces) + '\n';

  text += Table({
              {"直边 / legs", LegsText(sheet.legs, units, TLengthForm::WithSixteenths)},
              {"总宽 / width", Length(units, sheet.width)},
              {"总深 / depth", Length(units, sheet.depth)},
          }) +
          '\n';

  // With no plies the whole ply table is left out; a ply's area and weight may be absent and are
  // then shown through DecimalTextOrNone. Plies are numbered from 1.
  if (!sheet.plies.empty()) {
    std::vector<TRow> plies = {{"层 / ply", "种类 / kind", "厚度 / thickness", "半径 / radius",
                                "下料 / cut", "面积 / area m²", "重量 / weight kg"}};
    for (std::size_t k = 0; k < sheet.plies.size(); ++k) {
      const TPly& ply = sheet.plies[k];
      plies.push_back(
          {std::to_string(k + 1), ply.kind == TPlyKind::Glass ? "玻璃 glass" : "胶片 interlayer",
           Length(units, ply.thickness), Length(units, ply.radius), Length(units, ply.cut),
           DecimalTextOrNone(ply.areaM2, 4), DecimalTextOrNone(ply.weightKg, 3)});
    }
    text += Table(plies) + '\n';
  }

  // This block tests only areaM2 but dereferences paneHeight, weightKg, totalAreaM2 and
  // totalWeightKg too, so all of them must be set whenever areaM2 is.
  if (sheet.areaM2) {
    text += Table({
                {"玻璃高度 / pane height", Length(units, *sheet.paneHeight)},
                {"每片 / one pane", "玻璃面积 / glass area " + DecimalText(*sheet.areaM2, 4) +
                                        " m²  重量 / weight " + DecimalText(*sheet.weightKg, 3) +
                                        " kg"},
                {"数量 / count", std::to_string(sheet.count)},
                {"合计 / total", "玻璃面积 / glass area " + DecimalText(*sheet.totalAreaM2, 4) +
                                     " m²  重量 / weight " + DecimalText(*sheet.totalWeightKg, 3) +
                                     " kg"},
            }) +
            '\n';
  }

  const std::string ordinates = "矢高 / ordinates, " + std::string(FaceCaption(sheet.ordinateFace));
  // NotAsked adds nothing, OverHalfCircle adds one explaining line, and None adds the station
  // table, with stations numbered from 1.
  switch (sheet.ordinatesNote) {
    case TOrdinatesNote::NotAsked:
      break;
    case TOrdinatesNote::OverHalfCircle:
      text += ordinates + ": 圆心角大于 180°，无矢高表 / the angle is above 180°: no ordinates\n";
      break;
    case TOrdinatesNote::None: {
      std::vector<TRow> rows = {
          {"点 / station", "距端点 / from end", "距中点 / from mid", "矢高 / y"}};
      for (std::size_t i = 0; i < sheet.stations.size(); ++i) {
        const TStation& s = sheet.stations[i];
        rows.push_back({std::to_string(i + 1), Length(units, s.fromEnd), Length(units, s.fromMid),
                        Length(units, s.y)});
      }
      text += ordinates + "\n" + Table(rows);
      break;
    }
  }
  while (text.ends_with("\n\n")) text.pop_back();
  return text;
}

// Keys are written by concatenation in a fixed order, lengths converted to the unit but unrounded.
// members is appended verbatim before the closing brace, so it must be empty or begin with ", "
// and hold complete JSON members. The object ends with a newline.
std::string SheetJson(const TPaneSheet& sheet, TUnits units, std::string_view members) {
  auto length = [&](double mm) { return JsonNumber(FromMm(mm, units)); };
  // Gives the JSON literal null when the length is absent, as for a sheet without a pane height.
  auto optionalLength = [&](const std::optional<double>& mm) {
    return mm ? length(*mm) : std::string("null");
  };
  std::string json = "{";
  json += "\"units\": " + JsonString(UnitsName(units));
  json += ", \"face\": " + JsonString(FaceName(sheet.face));
  json += ", \"degrees\": " + JsonNumber(sheet.degrees);
  json += ", \"radians\": " + JsonNumber(sheet.radians);
  json += ", \"angle_refined\": " + std::string(sheet.angleRefined ? "true" : "false");
  json += ", \"thickness\": " + length(sheet.thickness);
  json += ", \"faces\": {";
  bool first = true;
  for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex}) {
    const TFaceFigures& f = sheet.Face(face);
    json += std::string(first ? "" : ", ") + JsonString(FaceName(face)) +
            ": {\"radius\": " + length(f.radius) + ", \"arc\": " + length(f.arc) +
            ", \"chord\": " + length(f.chord) + ", \"height\": " + length(f.height) +
            ", \"girth\": " + length(f.girth) + "}";
    first = false;
  }
  json += "}";
  // Reads legs[0] and legs[1] directly, so the sheet must always carry two leg lengths.
  json += ", \"legs\": [" + length(sheet.legs[0]) + ", " + length(sheet.legs[1]) + "]";
  json += ", \"width\": " + length(sheet.width);
  json += ", \"depth\": " + length(sheet.depth);
  json += ", \"plies\": [";
  first = true;
  for (const TPly& ply : sheet.plies) {
    json += std::string(first ? "" : ", ") + "{\"kind\": " + JsonString(PlyKindName(ply.kind)) +
            ", \"thickness\": " + length(ply.thickness) + ", \"radius\": " + length(ply.radius) +
            ", \"cut\": " + length(ply.cut) + ", \"area_m2\": " + JsonNumber(ply.areaM2) +
            ", \"weight_kg\": " + JsonNumber(ply.weightKg) + "}";
    first = false;
  }
  json += "]";
  // Exactly one of "ordinates" and "ordinates_note" is null: the table when stations were
  // computed, otherwise a note; any note other than NotAsked gets the 180° message.
  if (sheet.ordinatesNote == TOrdinatesNote::None) {
    json += ", \"ordinates\": {\"face\": " + JsonString(FaceName(sheet.ordinateFace)) +
            ", \"stations\": [";
    first = true;
    for (const TStation& s : sheet.stations) {
      json += std::string(first ? "" : ", ") + "{\"from_end\": " + length(s.fromEnd) +
              ", \"from_mid\": " + length(s.fromMid) + ", \"y\": " + length(s.y) + "}";
      first = false;
    }
    json += "]}, \"ordinates_note\": null";
  } else {
    json += ", \"ordinates\": null, \"ordinates_note\": ";
    json += sheet.ordinatesNote == TOrdinatesNote::NotAsked
                ? JsonString("no stations asked for")
                : JsonString("ordinates need a central angle of at most 180 degrees");
  }
  json += ", \"pane_height\": " + optionalLength(sheet.paneHeight);
  json += ", \"area_m2\": " + JsonNumber(sheet.areaM2);
  json += ", \"weight_kg\": " + JsonNumber(sheet.weightKg);
  json += ", \"count\": " + std::to_string(sheet.count);
  json += ", \"total_area_m2\": " + JsonNumber(sheet.totalAreaM2);
  json += ", \"total_weight_kg\": " + JsonNumber(sheet.totalWeightKg);
  json += members;
  json += "}\n";
  return json;
}

// The ply header row is written even when there are no plies. Missing ply areas and weights become
// empty cells rather than a placeholder.
std::string SheetCsv(const TPaneSheet& sheet, TUnits units) {
  std::ostringstream out;
  TCsvWriter csv(out, "\n");
  auto length = [&](double mm) { return LengthText(mm, units); };
  csv.WriteRecord({"ply", "kind", "thickness", "radius", "cut", "area_m2", "weight_kg"});
  for (std::size_t k = 0; k < sheet.plies.size(); ++k) {
    const TPly& ply = sheet.plies[k];
    csv.WriteRecord({std::to_string(k + 1), std::string(PlyKindName(ply.kind)),
                     length(ply.thickness), length(ply.radius), length(ply.cut),
                     ply.areaM2 ? DecimalText(*ply.areaM2, 4) : "",
                     ply.weightKg ? DecimalText(*ply.weightKg, 3) : ""});
  }
  if (sheet.ordinatesNote == TOrdinatesNote::None) {
    // Written straight to the stream the writer also uses, this yields the empty line between the
    // two tables that WriteTablesWorkbook splits on.
    out << '\n';
    csv.WriteRecord({"station", "from_end", "from_mid", "y"});
    for (std::size_t i = 0; i < sheet.stations.size(); ++i) {
      const TStation& s = sheet.stations[i];
      csv.WriteRecord({std::to_string(i + 1), length(s.fromEnd), length(s.fromMid), length(s.y)});
    }
  }
  return out.str();
}
