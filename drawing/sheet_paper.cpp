/*
 * Turns either a pane sheet, whose faces are single arcs, or a profile sheet, whose face is a
 * chain of segments, into TSheetPaper: head rows, tables and notes as plain bilingual text. Both
 * BuildSheetPaper overloads start with OrderRows and take the footer's mark, date and program from
 * it and info. Each then appends its own head rows and pushes its tables in print order: figures,
 * ply cuts, weights, then ordinates. Where a table is left out, a note may stand in its place. The
 * helpers in the unnamed namespace are shared by both overloads, so a change there alters both
 * sheets.
 */
#include "drawing/sheet_paper.h"

#include "profile/chain.h"
#include "profile/profile_text.h"
#include "sheet/sheet_text.h"

namespace {

std::string Length(double mm, TUnits units) {
  return LengthText(mm, units, TLengthForm::WithSixteenths);
}

std::string PlyKind(const TPly& ply) {
  return ply.kind == TPlyKind::Glass ? "玻璃 glass" : "胶片 interlayer";
}

// The rows every sheet opens with: who the pane is for and how many.
std::vector<TTitleRow> OrderRows(int count, const TTemplateInfo& info) {
  const TTitleRow markAndOrder = MarkAndOrderRow(info);
  const std::size_t split = markAndOrder.value.find(" / ");
  return {
      {"编号 / pane mark", markAndOrder.value.substr(0, split)},
      {"订单 / order", markAndOrder.value.substr(split + 3)},
      {"数量 / quantity", std::to_string(count)},
      {"日期 / date", info.date},
      {"单位 / units", std::string(UnitsName(info.units))},
  };
}

// The weights of one pane and of all, when the pane height is given.
void AddWeights(const std::optional<double>& paneHeight, const std::optional<double>& area,
                const std::optional<double>& weight, const std::optional<double>& totalArea,
                const std::optional<double>& totalWeight, int count, TUnits units,
                TSheetPaper& paper) {
  // Without both the area and the pane height there is no weights table. The weights themselves
  // may be absent and go through DecimalTextOrNone, so a known area with an unknown weight still
  // gives the table.
  if (!area || !paneHeight) return;
  paper.tables.push_back(
      {"重量 / weights " + Length(*paneHeight, units) + " 高 / high",
       {"", "数量 / count", "玻璃面积 / glass area m²", "重量 / weight kg"},
       {{"每片 / one pane", "1", DecimalText(*area, 4), DecimalTextOrNone(weight, 3)},
        {"合计 / total", std::to_string(count), DecimalTextOrNone(totalArea, 4),
         DecimalTextOrNone(totalWeight, 3)}}});
}

TPaperTable Ordinates(const std::vector<TStation>& stations, TFace face, TUnits units) {
  TPaperTable t{"矢高 / ordinates, " + std::string(FaceCaption(face)),
                {"点 / station", "距端点 / from end", "距中点 / from mid", "矢高 / y"},
                {}};
  // Stations are numbered from 1 in the order given, each row holding its distance from the end,
  // its distance from the midpoint and its ordinate.
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const TStation& s = stations[i];
    t.rows.push_back({std::to_string(i + 1), Length(s.fromEnd, units), Length(s.fromMid, units),
                      Length(s.y, units)});
  }
  return t;
}

}  // namespace

TSheetPaper BuildSheetPaper(const TPaneSheet& sheet, const TTemplateInfo& info) {
  const TUnits u = info.units;
  TSheetPaper paper;
  paper.head = OrderRows(sheet.count, info);
  // front() is the pane-mark row that OrderRows puts first, so the footer shows the same mark as
  // the head, "-" when there is none.
  paper.mark = paper.head.front().value;
  paper.date = info.date;
  paper.program = info.program;
  paper.head.insert(
      paper.head.end(),
      {{"基准面 / given face", std::string(FaceCaption(sheet.face))},
       {"圆心角 / central angle", AngleText(sheet.degrees, sheet.radians)},
       {"玻璃结构 / build-up", BuildUpText(sheet.plies, sheet.thickness, u)},
       {"直边 / legs", HasLegs(sheet.legs) ? LegsText(sheet.legs, u, TLengthForm::WithSixteenths)
                                           : std::string(kNoValue)},
       {"总宽 × 总深 / width × depth", Length(sheet.width, u) + " × " + Length(sheet.depth, u)}});
  if (!sheet.angleRefined) {
    paper.notes.push_back("圆心角取扫描所得，未能精化 / the scanned angle, not refined");
  }

  TPaperTable faces{"面 / faces",
                    {"面 / face", "半径 / radius", "弧长 / arc", "弦长 / chord", "拱高 / height"},
                    {}};
  // All three faces get a row, in this fixed order, whichever face is the given one.
  for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex}) {
    const TFaceFigures& f = sheet.Face(face);
    faces.rows.push_back({std::string(FaceCaption(face)), Length(f.radius, u), Length(f.arc, u),
                          Length(f.chord, u), Length(f.height, u)});
  }
  paper.tables.push_back(std::move(faces));

  // With no plies the ply table is left out, but the weights table still follows when its figures
  // are present.
  if (!sheet.plies.empty()) {
    TPaperTable plies{"下料 / ply cuts",
                      {"层 / ply", "种类 / kind", "厚度 / thickness", "半径 / radius", "下料 / cut",
                       "面积 / area m²", "重量 / weight kg"},
                      {}};
    for (std::size_t k = 0; k < sheet.plies.size(); ++k) {
      const TPly& ply = sheet.plies[k];
      plies.rows.push_back({std::to_string(k + 1), PlyKind(ply), Length(ply.thickness, u),
                            Length(ply.radius, u), Length(ply.cut, u),
                            DecimalTextOrNone(ply.areaM2, 4), DecimalTextOrNone(ply.weightKg, 3)});
    }
    paper.tables.push_back(std::move(plies));
  }
  AddWeights(sheet.paneHeight, sheet.areaM2, sheet.weightKg, sheet.totalAreaM2, sheet.totalWeightKg,
             sheet.count, u, paper);

  // Only None yields the ordinates table. OverHalfCircle puts a note in its place, and NotAsked
  // leaves out both the table and the note.
  switch (sheet.ordinatesNote) {
    case TOrdinatesNote::NotAsked:
      break;
    case TOrdinatesNote::OverHalfCircle:
      paper.notes.push_back(
          "矢高 / ordinates: 圆心角大于 180°，无矢高表 / the angle is above "
          "180°: no ordinates");
      break;
    case TOrdinatesNote::None:
      paper.tables.push_back(Ordinates(sheet.stations, sheet.ordinateFace, u));
      break;
  }
  return paper;
}

TSheetPaper BuildSheetPaper(const TProfileSheet& sheet, const TTemplateInfo& info) {
  const TUnits u = info.units;
  TSheetPaper paper;
  paper.head = OrderRows(sheet.count, info);
  paper.mark = paper.head.front().value;
  paper.date = info.date;
  paper.program = info.program;
  paper.head.insert(
      paper.head.end(),
      {{"基准面 / given face", std::string(FaceCaption(sheet.face))},
       {"截面 / profile", ProfileText(sheet.profile, u == TUnits::In ? kMmPerInch : 1)},
       {"玻璃结构 / build-up", BuildUpText(sheet.plies, sheet.thickness, u)},
       {"弦长 / chord", Length(sheet.chord, u)},
       {"总宽 × 总深 / width × depth", Length(sheet.width, u) + " × " + Length(sheet.depth, u)}});
  // The ellipse row comes after the other head rows, and only when the sheet has an ellipse.
  if (sheet.ellipse) {
    paper.head.push_back({"椭圆 / ellipse", "跨度 / span " + Length(sheet.ellipse->span, u) +
                                                "  矢高 / rise " + Length(sheet.ellipse->rise, u)});
  }

  TPaperTable segments{
      "段 / segments",
      {"段 / segment", "种类 / kind", "长度 / length", "半径 / radius", "角度 / angle"},
      {}};
  for (std::size_t i = 0; i < sheet.profile.segments.size(); ++i) {
    const TSegment& s = sheet.profile.segments[i];
    // A line gets its own length and "-" for radius and angle. An arc gets SegmentLength and
    // SegmentDegrees, and a radius that is not positive is labelled a reverse arc, with its signed
    // radius printed as it is.
    if (s.kind == TSegmentKind::Line) {
      segments.rows.push_back(
          {std::to_string(i + 1), "直线 line", Length(static_cast<double>(s.length), u), "-", "-"});
    } else {
      segments.rows.push_back({std::to_string(i + 1),
                               s.radius > 0 ? "圆弧 arc" : "反弧 reverse arc",
                               Length(static_cast<double>(SegmentLength(s)), u),
                               Length(static_cast<double>(s.radius), u),
                               DegreesText(static_cast<double>(SegmentDegrees(s)))});
    }
  }
  paper.tables.push_back(std::move(segments));

  // Unlike the pane sheet's faces table, this one gives only each face's girth.
  TPaperTable faces{"面 / faces", {"面 / face", "展开长 / girth"}, {}};
  for (TFace face : {TFace::Concave, TFace::Mid, TFace::Convex}) {
    faces.rows.push_back({std::string(FaceCaption(face)), Length(sheet.Girth(face), u)});
  }
  paper.tables.push_back(std::move(faces));

  if (!sheet.plies.empty()) {
    TPaperTable plies{"下料 / ply cuts",
                      {"层 / ply", "种类 / kind", "厚度 / thickness", "下料 / cut",
                       "面积 / area m²", "重量 / weight kg"},
                      {}};
    for (std::size_t k = 0; k < sheet.plies.size(); ++k) {
      const TPly& ply = sheet.plies[k];
      plies.rows.push_back({std::to_string(k + 1), PlyKind(ply), Length(ply.thickness, u),
                            Length(ply.cut, u), DecimalTextOrNone(ply.areaM2, 4),
                            DecimalTextOrNone(ply.weightKg, 3)});
    }
    paper.tables.push_back(std::move(plies));
  }
  AddWeights(sheet.paneHeight, sheet.areaM2, sheet.weightKg, sheet.totalAreaM2, sheet.totalWeightKg,
             sheet.count, u, paper);
  // The ordinates table appears whenever there are stations, whatever ordinatesNote says. With no
  // stations, only NotAFunction adds a note, and any other value prints nothing.
  if (!sheet.stations.empty()) {
    paper.tables.push_back(Ordinates(sheet.stations, sheet.ordinateFace, u));
  } else if (sheet.ordinatesNote == TProfileOrdinatesNote::NotAFunction) {
    paper.notes.push_back(
        "矢高 / ordinates: 截面折回，无矢高表 / the face turns back: no ordinates");
  }
  return paper;
}
