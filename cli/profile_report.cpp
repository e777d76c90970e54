/*
 * Writes a TProfileSheet in three forms: a bilingual text sheet of stacked tables, one JSON
 * object, and a CSV of sections. Each form converts mm to the sheet's units only when writing. The
 * text adds sixteenths of an inch to every length, the JSON keeps numbers unrounded, and the CSV
 * rounds to 3 or 4 places. The source's rows and JSON members are spliced in where the profile's
 * origin belongs. Ordinates appear in full only when the note is None.
 */
#include "cli/profile_report.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include "calc/field_number.h"
#include "cli/csv_writer.h"
#include "cli/json_text.h"
#include "cli/sheet_report.h"
#include "cli/text_table.h"
#include "profile/chain.h"
#include "profile/profile_text.h"
#include "sheet/sheet_text.h"

namespace {

using TRow = std::vector<std::string>;

// Any decimals other than 3 give four places; this file passes only 3 and 4.
std::string Fixed(double value, int decimals) {
  return FormatFieldNumber(value, decimals == 3 ? "0.000" : "0.0000");
}

// Both parts start from the mm value: the first is converted to the sheet's units, while the
// sixteenths are taken from mm directly.
std::string Length(const TProfileSheet& sheet, double mm) {
  return Fixed(FromMm(mm, sheet.units), 3) + " (" + SixteenthsOfAnInch(mm) + ")";
}

std::string Optional(const std::optional<double>& value, int decimals) {
  return value ? Fixed(*value, decimals) : "-";
}

// Plies joined by " + ", then the total, e.g. 6, 1.52 and 6 mm in mm units give "6.000 + 1.520 +
// 6.000 = 13.520 mm". The total is sheet.thickness, not a sum made here.
std::string BuildUpText(const TProfileSheet& sheet) {
  if (sheet.plies.empty()) return "-";
  std::string text;
  for (const TPly& ply : sheet.plies) {
    if (!text.empty()) text += " + ";
    text += Fixed(FromMm(ply.thickness, sheet.units), 3);
  }
  return text + " = " + Fixed(FromMm(sheet.thickness, sheet.units), 3) + " " +
         std::string(UnitsName(sheet.units));
}

constexpr std::string_view kNotAFunction =
    "截面回转超过竖直方向或有竖直直段，无矢高表 / the face turns back past the vertical or "
    "has a vertical straight segment: no ordinates";

}  // namespace

std::string ProfileSheetText(const TProfileSheet& sheet, const TProfileSheetSource& source) {
  std::string text = "弯玻璃下料单 / pane sheet\n\n";
  std::vector<TRow> head = {
      {"单位 / units", std::string(UnitsName(sheet.units))},
      {"基准面 / given face", std::string(FaceCaption(sheet.face))},
      {"截面 / profile", ProfileText(sheet.profile, MmPerUnit(sheet.units))},
      {"玻璃结构 / build-up", BuildUpText(sheet)},
  };
  // Source rows follow the build-up row, so a front end's lines sit in the head before any ellipse
  // rows.
  head.insert(head.end(), source.rows.begin(), source.rows.end());
  if (sheet.ellipse) {
    const TEllipseFigures& e = *sheet.ellipse;
    head.push_back({"椭圆 / ellipse", "跨度 / span " + Length(sheet, e.span) + "  矢高 / rise " +
                                          Length(sheet, e.rise)});
    // The count is of every segment in sheet.profile.
    head.push_back({"拟合 / fit", std::to_string(sheet.profile.segments.size()) +
                                      " 段圆弧 / arcs, 最大偏差 / largest deviation " +
                                      Fixed(FromMm(e.maxDeviation, sheet.units), 3) + " ≤ " +
                                      Fixed(FromMm(e.tolerance, sheet.units), 3) + " " +
                                      std::string(UnitsName(sheet.units))});
  }
  text += Table(head) + '\n';

  std::vector<TRow> segments = {
      {"段 / segment", "种类 / kind", "长度 / length", "半径 / radius", "角度 / angle"}};
  for (std::size_t i = 0; i < sheet.profile.segments.size(); ++i) {
    const TSegment& s = sheet.profile.segments[i];
    if (s.kind == TSegmentKind::Line) {
      segments.push_back({std::to_string(i + 1), "直线 line",
                          Length(sheet, static_cast<double>(s.length)), "-", "-"});
    } else {
      // A positive radius is an arc and any other is a reverse arc; lines show s.length, while
      // arcs show SegmentLength.
      segments.push_back({std::to_string(i + 1), s.radius > 0 ? "圆弧 arc" : "反弧 reverse arc",
                          Length(sheet, static_cast<double>(SegmentLength(s))),
                          Length(sheet, static_cast<double>(s.radius)),
                          Fixed(static_cast<double>(SegmentDegrees(s)), 3) + "°"});
    }
  }
  text += Table(segments) + '\n';

  std::vector<TRow> faces = {{"面 / face", "展开长 / girth"}};
  // The girths are always listed concave, mid, convex.
  for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex}) {
    faces.push_back({std::string(FaceCaption(face)), Length(sheet, sheet.Girth(face))});
  }
  text += Table(faces) + '\n';
  text += Table({
              {"弦长 / chord", Length(sheet, sheet.chord)},
              {"总宽 / width", Length(sheet, sheet.width)},
              {"总深 / depth", Length(sheet, sheet.depth)},
          }) +
          '\n';

  // The ply table appears only when there are plies. The pane table appears only when areaM2 is
  // set, and it dereferences paneHeight, weightKg and both totals, so those must be set whenever
  // areaM2 is.
  if (!sheet.plies.empty()) {
    std::vector<TRow> plies = {{"层 / ply", "种类 / kind", "厚度 / thickness", "下料 / cut",
                                "面积 / area m²", "重量 / weight kg"}};
    for (std::size_t k = 0; k < sheet.plies.size(); ++k) {
      const TPly& ply = sheet.plies[k];
      plies.push_back({std::to_string(k + 1),
                       ply.kind == TPlyKind::Glass ? "玻璃 glass" : "胶片 interlayer",
                       Length(sheet, ply.thickness), Length(sheet, ply.cut),
                       Optional(ply.areaM2, 4), Optional(ply.weightKg, 3)});
    }
    text += Table(plies) + '\n';
  }
  if (sheet.areaM2) {
    text +=
        Table({
            {"玻璃高度 / pane height", Length(sheet, *sheet.paneHeight)},
            {"每片 / one pane", "玻璃面积 / glass area " + Fixed(*sheet.areaM2, 4) +
                                    " m²  重量 / weight " + Fixed(*sheet.weightKg, 3) + " kg"},
            {"数量 / count", std::to_string(sheet.count)},
            {"合计 / total", "玻璃面积 / glass area " + Fixed(*sheet.totalAreaM2, 4) +
                                 " m²  重量 / weight " + Fixed(*sheet.totalWeightKg, 3) + " kg"},
        }) +
        '\n';
  }

  const std::string ordinates = "矢高 / ordinates, " + std::string(FaceCaption(sheet.ordinateFace));
  // NotAsked writes nothing, NotAFunction writes only the note, and None writes the station table,
  // numbered from 1.
  switch (sheet.ordinatesNote) {
    case TProfileOrdinatesNote::NotAsked:
      break;
    case TProfileOrdinatesNote::NotAFunction:
      text += ordinates + ": " + std::string(kNotAFunction) + "\n";
      break;
    case TProfileOrdinatesNote::None: {
      std::vector<TRow> rows = {
          {"点 / station", "距端点 / from end", "距中点 / from mid", "矢高 / y"}};
      for (std::size_t i = 0; i < sheet.stations.size(); ++i) {
        const TStation& s = sheet.stations[i];
        rows.push_back({std::to_string(i + 1), Length(sheet, s.fromEnd), Length(sheet, s.fromMid),
                        Length(sheet, s.y)});
      }
      // Unlike the tables above, this last table gets no '\n' appended. Trailing blank lines from
      // earlier sections are then cut down to a single newline before returning.
      text += ordinates + "\n" + Table(rows);
      break;
    }
  }
  while (text.ends_with("\n\n")) text.pop_back();
  return text;
}

std::string ProfileSheetJson(const TProfileSheet& sheet, const TProfileSheetSource& source) {
  // length converts to the sheet's units without rounding; lengthExt first narrows the long double
  // segment figures to double.
  auto length = [&](double mm) { return JsonNumber(FromMm(mm, sheet.units)); };
  auto lengthExt = [&](long double mm) { return length(static_cast<double>(mm)); };
  std::string json = "{";
  json += "\"units\": " + JsonString(UnitsName(sheet.units));
  json += ", \"face\": " + JsonString(FaceName(sheet.face));
  json += ", \"segments\": [";
  for (std::size_t i = 0; i < sheet.profile.segments.size(); ++i) {
    const TSegment& s = sheet.profile.segments[i];
    json += i == 0 ? "" : ", ";
    // Arcs carry a signed radius and degrees but no length; lines carry only their length.
    json += s.kind == TSegmentKind::Line
                ? "{\"kind\": \"line\", \"length\": " + lengthExt(s.length) + "}"
                : "{\"kind\": \"arc\", \"radius\": " + lengthExt(s.radius) +
                      ", \"degrees\": " + JsonNumber(static_cast<double>(SegmentDegrees(s))) + "}";
  }
  json += "]";
  // jsonMembers is pasted in as it stands, so it must begin with ", " and hold complete members.
  json += source.jsonMembers;
  if (sheet.ellipse) {
    const TEllipseFigures& e = *sheet.ellipse;
    json += ", \"ellipse\": {\"span\": " + length(e.span) + ", \"rise\": " + length(e.rise) +
            ", \"tolerance\": " + length(e.tolerance) +
            ", \"max_deviation\": " + length(e.maxDeviation) + "}";
  } else {
    json += ", \"ellipse\": null";
  }
  json += ", \"thickness\": " + length(sheet.thickness);
  json += ", \"faces\": {";
  bool first = true;
  for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex}) {
    json += std::string(first ? "" : ", ") + JsonString(FaceName(face)) +
            ": {\"girth\": " + length(sheet.Girth(face)) + "}";
    first = false;
  }
  json += "}";
  json += ", \"chord\": " + length(sheet.chord);
  json += ", \"width\": " + length(sheet.width);
  json += ", \"depth\": " + length(sheet.depth);
  json += ", \"plies\": [";
  first = true;
  for (const TPly& ply : sheet.plies) {
    json += std::string(first ? "" : ", ") + "{\"kind\": " + JsonString(PlyKindName(ply.kind)) +
            ", \"thickness\": " + length(ply.thickness) + ", \"cut\": " + length(ply.cut) +
            ", \"area_m2\": " + JsonNumber(ply.areaM2) +
            ", \"weight_kg\": " + JsonNumber(ply.weightKg) + "}";
    first = false;
  }
  json += "]";
  // With stations, ordinates holds the face, its chord and the stations, and the note is null.
  // Otherwise ordinates is null and the note says why.
  if (sheet.ordinatesNote == TProfileOrdinatesNote::None) {
    json += ", \"ordinates\": {\"face\": " + JsonString(FaceName(sheet.ordinateFace)) +
            ", \"chord\": " + length(sheet.ordinateChord) + ", \"stations\": [";
    first = true;
    for (const TStation& s : sheet.stations) {
      json += std::string(first ? "" : ", ") + "{\"from_end\": " + length(s.fromEnd) +
              ", \"from_mid\": " + length(s.fromMid) + ", \"y\": " + length(s.y) + "}";
      first = false;
    }
    json += "]}, \"ordinates_note\": null";
  } else {
    json += ", \"ordinates\": null, \"ordinates_note\": ";
    json += sheet.ordinatesNote == TProfileOrdinatesNote::NotAsked
                ? JsonString("no stations asked for")
                : JsonString("the face is no function of the distance along its chord");
  }
  // A missing pane height is written as null.
  json += ", \"pane_height\": " + (sheet.paneHeight ? length(*sheet.paneHeight) : "null");
  json += ", \"area_m2\": " + JsonNumber(sheet.areaM2);
  json += ", \"weight_kg\": " + JsonNumber(sheet.weightKg);
  json += ", \"count\": " + std::to_string(sheet.count);
  json += ", \"total_area_m2\": " + JsonNumber(sheet.totalAreaM2);
  json += ", \"total_weight_kg\": " + JsonNumber(sheet.totalWeightKg);
  json += "}\n";
  return json;
}

// Records end with "\n", and the bare '\n' written between sections makes the empty line that
// separates them.
std::string ProfileSheetCsv(const TProfileSheet& sheet) {
  std::ostringstream out;
  TCsvWriter csv(out, "\n");
  auto length = [&](double mm) { return Fixed(FromMm(mm, sheet.units), 3); };
  csv.WriteRecord({"segment", "kind", "length", "radius", "degrees"});
  for (std::size_t i = 0; i < sheet.profile.segments.size(); ++i) {
    const TSegment& s = sheet.profile.segments[i];
    const bool line = s.kind == TSegmentKind::Line;
    // Line rows leave radius and degrees empty; the length is SegmentLength for both kinds, to 3
    // places.
    csv.WriteRecord({std::to_string(i + 1), line ? "line" : "arc",
                     length(static_cast<double>(SegmentLength(s))),
                     line ? "" : length(static_cast<double>(s.radius)),
                     line ? "" : Fixed(static_cast<double>(SegmentDegrees(s)), 3)});
  }
  out << '\n';
  csv.WriteRecord({"face", "girth"});
  for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex}) {
    csv.WriteRecord({std::string(FaceName(face)), length(sheet.Girth(face))});
  }
  out << '\n';
  csv.WriteRecord({"ply", "kind", "thickness", "cut", "area_m2", "weight_kg"});
  for (std::size_t k = 0; k < sheet.plies.size(); ++k) {
    const TPly& ply = sheet.plies[k];
    csv.WriteRecord({std::to_string(k + 1), std::string(PlyKindName(ply.kind)),
                     length(ply.thickness), length(ply.cut),
                     ply.areaM2 ? Fixed(*ply.areaM2, 4) : "",
                     ply.weightKg ? Fixed(*ply.weightKg, 3) : ""});
  }
  // Only the ordinate section is conditional; an empty ply list still writes its header row.
  if (sheet.ordinatesNote == TProfileOrdinatesNote::None) {
    out << '\n';
    csv.WriteRecord({"station", "from_end", "from_mid", "y"});
    for (std::size_t i = 0; i < sheet.stations.size(); ++i) {
      const TStation& s = sheet.stations[i];
      csv.WriteRecord({std::to_string(i + 1), length(s.fromEnd), length(s.fromMid), length(s.y)});
    }
  }
  return out.str();
}
