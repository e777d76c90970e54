// The SVG read back by Python's XML parser and the DXF by ezdxf, both run as
// /usr/bin/python3; their figures against the textbook circle.
#include "drawing/template_writers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/template_file.h"
#include "tests/drawing/drawing_test_files.h"
#include "tests/support/named_rows.h"

using namespace drawing_test;

namespace {

// R 707.107 at 90 degrees: chord 1000, height 207.107, a 6 + 1.52 + 6 pane.
constexpr double kR = 707.1067811865476;
// The build-up's total thickness, 6 + 1.52 + 6, so the inner face has radius kR - kT, about
// 693.587.
constexpr double kT = 13.52;

// Builds the 8-division drawing of the laminated pane, giving the radius in the chosen units, so
// the same 707.107 mm pane is drawn whether the units are millimetres or inches.
TTemplateDrawing Laminated(TUnits units) {
  TSheetOptions options;
  options.buildUp = {6, 1.52, 6};
  options.divisions = 8;
  return BuildTemplateDrawing(SheetOf({.bj = FromMm(kR, units), .jd = 90}, options, ToMm(1, units)),
                              {kInfo.date, kInfo.program, units});
}

// Runs a script from the test scripts folder with the system Python on the written file and
// returns what it prints; both paths are single-quoted so spaces in them survive the shell.
std::string Read(const char* script, const std::string& file) {
  return Output(std::string("/usr/bin/python3 '") + BENTCALC_TEST_SCRIPTS + "/" + script + "' '" +
                file + "'");
}

// Height of the outer arc above its chord at offset x from the middle: the circle's y less the
// centre's depth below the chord, R - h = R cos 45 = 500; x = 0 gives the rise 207.107, and x =
// ±500 gives 0.
double Ordinate(double x) {
  const double h = kR * (1 - std::cos(45 * kDeg));
  return std::sqrt(kR * kR - x * x) - (kR - h);
}

// The numbers of an SVG path's d, commands dropped.
std::vector<double> PathNumbers(const std::string& d) {
  std::vector<double> numbers;
  std::istringstream in(d);
  std::string word;
  while (in >> word) {
    // Any word that is neither M nor A is taken as a number, so "M x y A r r rot large sweep x y"
    // yields nine numbers.
    if (word != "M" && word != "A") numbers.push_back(std::stod(word));
  }
  return numbers;
}

TEST(TemplateSvg, SizeInMillimetresAndExactArcCommands) {
  TScratch scratch;
  const std::string file = scratch.Path("t.svg");
  const TTemplateDrawing d = Laminated(TUnits::Mm);
  WriteTemplateFile(file, TemplateFormatOf(file), d, ParsePaper("A4", TUnits::Mm),
                    TOrientation::Auto, {});
  const auto records = Records(Read("read_svg.py", file));
  ASSERT_FALSE(records.empty());
  ASSERT_EQ(records[0].size(), 4u);
  EXPECT_EQ(records[0][0], "size");
  // width and height in mm, and a viewBox of the same numbers from 0,0.
  ASSERT_TRUE(records[0][1].ends_with("mm"));
  ASSERT_TRUE(records[0][2].ends_with("mm"));
  const double width = std::stod(records[0][1]), height = std::stod(records[0][2]);
  // The viewBox is "0,0,w,h" with the "mm" suffix stripped, so one user unit is one millimetre.
  EXPECT_EQ(records[0][3], "0,0," + records[0][1].substr(0, records[0][1].size() - 2) + "," +
                               records[0][2].substr(0, records[0][2].size() - 2));
  // Wider than the chord plus both pane ends, higher than the rise.
  EXPECT_GT(width, 1000);
  // The rise plus the pane's thickness.
  EXPECT_GT(height, 207.1 + 13.52);

  std::map<std::string, std::vector<double>> arcs;  // class: M x y A r r rot large sweep x y
  std::vector<std::vector<double>> chords;
  std::set<std::string> texts;
  for (const auto& r : records) {
    if (r[0] == "path") {
      std::string d;
      // The path's words after the class are joined again so PathNumbers can split them; a later
      // path of the same class replaces the earlier one in the map.
      for (std::size_t i = 2; i < r.size(); ++i) d += r[i] + " ";
      arcs[r[1]] = PathNumbers(d);
    }
    if (r[0] == "line" && r[1] == "CHORD") {
      chords.push_back({std::stod(r[2]), std::stod(r[3]), std::stod(r[4]), std::stod(r[5])});
    }
    if (r[0] == "text") {
      std::string t;
      // Words are rejoined with single spaces, so labels that contain spaces compare as whole
      // strings.
      for (std::size_t i = 1; i < r.size(); ++i) t += (i > 1 ? " " : "") + r[i];
      texts.insert(t);
    }
  }
  ASSERT_EQ(arcs.count("ARC"), 1u);
  ASSERT_EQ(arcs.count("FACE2"), 1u);
  // Both faces share one centre; the inner face's radius is 707.107 - 13.52 = 693.587.
  for (const auto& [layer, radius] : {std::pair{"ARC", kR}, std::pair{"FACE2", kR - kT}}) {
    const std::vector<double>& a = arcs[layer];
    ASSERT_EQ(a.size(), 9u) << layer;
    EXPECT_NEAR(a[2], radius, 1e-4) << layer;
    EXPECT_NEAR(a[3], radius, 1e-4) << layer;
    // The large-arc flag is 0 because the sweep is 90 degrees, less than 180.
    EXPECT_EQ(a[5], 0) << layer;  // the small arc
    // From one end to the other: the face's chord, level.
    EXPECT_NEAR(std::hypot(a[7] - a[0], a[8] - a[1]), 2 * radius * std::sin(45 * kDeg), 2e-4);
    EXPECT_NEAR(a[8], a[1], 1e-4);
  }
  // The convex arc ends on the chord line's ends (y down: the arc above it).
  const std::vector<double>& arc = arcs["ARC"];
  bool chordFound = false;
  for (const auto& c : chords) {
    // Only a level line at the arc's end height counts as the chord that the arc stands on.
    if (std::fabs(c[1] - c[3]) < 1e-9 && std::fabs(c[1] - arc[1]) < 1e-4) {
      chordFound = true;
      EXPECT_NEAR(std::fabs(c[2] - c[0]), 1000, 1e-4);
      // The chord's left end coincides with the arc's left end.
      EXPECT_NEAR(std::min(c[0], c[2]), std::min(arc[0], arc[7]), 1e-4);
    }
  }
  EXPECT_TRUE(chordFound);
  EXPECT_EQ(texts.count("弦长 / chord 1000.000 mm"), 1u);
  EXPECT_EQ(texts.count("矢高 / rise 207.107 mm"), 1u);
  EXPECT_EQ(texts.count("100 mm：打印后请量此尺寸 / measure after printing"), 1u);
}

// One ARC, LINE or TEXT row of the reader's output: its kind, its layer, its numbers, and for TEXT
// its words.
struct TDxfEntity {
  std::string kind, layer;
  std::vector<double> numbers;
  std::string text;
};

std::vector<TDxfEntity> Entities(const std::vector<std::vector<std::string>>& records) {
  std::vector<TDxfEntity> entities;
  for (const auto& r : records) {
    // Layer, version and insunits rows are not entities and are skipped here.
    if (r[0] != "ARC" && r[0] != "LINE" && r[0] != "TEXT") continue;
    TDxfEntity e{r[0], r[1], {}, {}};
    if (r[0] == "TEXT") {
      // A TEXT row holds one number after the layer, and all the words after it are the text.
      e.numbers.push_back(std::stod(r[2]));
      for (std::size_t i = 3; i < r.size(); ++i) e.text += (i > 3 ? " " : "") + r[i];
    } else {
      for (std::size_t i = 2; i < r.size(); ++i) e.numbers.push_back(std::stod(r[i]));
    }
    entities.push_back(e);
  }
  return entities;
}

struct TDxfRow {
  const char* name;
  TUnits units;
  // 1 for millimetres and 1/25.4 for inches, so a 1000 mm chord is written as about 39.37.
  double scale;  // drawing units per mm
  std::string insunits;
  std::string unitNote;
};

class TemplateDxf : public testing::TestWithParam<TDxfRow> {};

TEST_P(TemplateDxf, ReadByEzdxfWithLayersArcsAndOrdinates) {
  const TDxfRow& row = GetParam();
  TScratch scratch;
  // The upper-case extension must still select the DXF writer.
  const std::string file = scratch.Path("t.DXF");
  WriteTemplateFile(file, TemplateFormatOf(file), Laminated(row.units),
                    ParsePaper("A4", TUnits::Mm), TOrientation::Auto, {});
  const auto records = Records(Read("read_dxf.py", file));
  std::set<std::string> layers;
  std::string version, insunits;
  for (const auto& r : records) {
    if (r[0] == "layer") layers.insert(r[1]);
    if (r[0] == "version") version = r[1];
    if (r[0] == "insunits") insunits = r[1];
  }
  EXPECT_EQ(version, "AC1009");  // R12
  // The DXF $INSUNITS codes: 4 for millimetres, 1 for inches.
  EXPECT_EQ(insunits, row.insunits);
  for (const char* layer : {"ARC", "FACE2", "CHORD", "ORDINATES", "TEXT"}) {
    EXPECT_EQ(layers.count(layer), 1u) << layer;
  }
  const double s = row.scale;
  const double h = kR * (1 - std::cos(45 * kDeg));
  std::size_t arcs = 0, ordinates = 0, chords = 0;
  bool unitNote = false, chordLabel = false;
  for (const TDxfEntity& e : Entities(records)) {
    if (e.kind == "ARC") {
      ++arcs;
      ASSERT_EQ(e.numbers.size(), 5u);
      // The chord lies on y = 0, so the centre sits R cos 45 = 500 mm below it, that is h - R,
      // scaled to the drawing's units.
      EXPECT_NEAR(e.numbers[0], 0, 1e-6);
      EXPECT_NEAR(e.numbers[1], (h - kR) * s, 1e-6);
      EXPECT_NEAR(e.numbers[2], (e.layer == "ARC" ? kR : kR - kT) * s, 1e-6) << e.layer;
      // The arc runs counterclockwise from 45 to 135 degrees, a 90 degree sweep around the
      // vertical.
      EXPECT_NEAR(e.numbers[3], 45, 1e-6);
      EXPECT_NEAR(e.numbers[4], 135, 1e-6);
      EXPECT_TRUE(e.layer == "ARC" || e.layer == "FACE2") << e.layer;
    }
    if (e.kind == "LINE" && e.layer == "ORDINATES") {
      ++ordinates;
      // Each ordinate is vertical: it rises from the chord at y = 0 to the arc's height at its x,
      // worked out in mm and then scaled.
      EXPECT_EQ(e.numbers[0], e.numbers[2]);
      EXPECT_NEAR(e.numbers[1], 0, 1e-9);
      EXPECT_NEAR(e.numbers[3], Ordinate(e.numbers[0] / s) * s, 2e-6);
    }
    // Only chord-layer lines lying on y = 0 are counted here.
    if (e.kind == "LINE" && e.layer == "CHORD" && e.numbers[1] == 0 && e.numbers[3] == 0) {
      ++chords;
      EXPECT_NEAR(e.numbers[0], -500 * s, 1e-6);
      EXPECT_NEAR(e.numbers[2], 500 * s, 1e-6);
    }
    if (e.kind == "TEXT") {
      EXPECT_EQ(e.layer, "TEXT");
      unitNote = unitNote || e.text == row.unitNote;
      chordLabel = chordLabel || e.text.starts_with("弦长 / chord ");
    }
  }
  EXPECT_EQ(arcs, 2u);
  EXPECT_EQ(ordinates, 6u);
  EXPECT_EQ(chords, 1u);
  EXPECT_TRUE(unitNote);
  EXPECT_TRUE(chordLabel);
  // The 999 group is a DXF comment, written into the file's bytes.
  EXPECT_NE(ReadFile(file).find("999\nbentcalc 1:1 template; units: "), std::string::npos);
}

// A flat arc of a large radius reads back as long as it is: its angles
// written with the digits its length needs. The labels' style names fonts
// that CAD programs draw Chinese with.
TEST(TemplateDxf, ArcsReadBackTheirLengthAtAnyRadius) {
  struct TCase {
    double radius, length;
  };
  // Very flat arcs: radius 1e5 over 300 gives about 0.1719 degrees, and 7e7 over 2000 gives about
  // 0.001637 degrees, where 0.001 mm of length is only about 8e-10 degrees; 700 over 1100 is a
  // sweep of about 90 degrees.
  for (const TCase c : {TCase{1e5, 300}, TCase{1e7, 300}, TCase{7e7, 2000}, TCase{700, 1100}}) {
    SCOPED_TRACE(c.radius);
    TScratch scratch;
    const std::string file = scratch.Path("flat.dxf");
    TSheetOptions options;
    options.buildUp = {6};
    const double degrees = c.length / c.radius * 180 / std::numbers::pi;
    WriteTemplateFile(file, TemplateFormatOf(file),
                      BuildTemplateDrawing(SheetOf({.bj = c.radius, .jd = degrees}, options, 1),
                                           {kInfo.date, kInfo.program, TUnits::Mm}),
                      ParsePaper("A4", TUnits::Mm), TOrientation::Auto, {});
    std::size_t arcs = 0;
    for (const TDxfEntity& e : Entities(Records(Read("read_dxf.py", file)))) {
      if (e.kind != "ARC" || e.layer != "ARC") continue;
      ++arcs;
      // Adding 360 before fmod keeps the sweep positive when the end angle has wrapped below the
      // start angle.
      const double sweep = std::fmod(e.numbers[4] - e.numbers[3] + 360, 360);
      // Arc length is the radius times the sweep in radians.
      EXPECT_NEAR(e.numbers[2] * sweep * std::numbers::pi / 180, c.length, 0.001);
    }
    EXPECT_EQ(arcs, 1u);
    const std::string bytes = ReadFile(file);
    EXPECT_NE(bytes.find("2\nSTANDARD\n"), std::string::npos);
    // In the STYLE table, group 3 is the primary font and group 4 is the big font.
    EXPECT_NE(bytes.find("3\nunicode\n4\ngbcbig.shx\n"), std::string::npos);
  }
}

// One row in millimetres and one in inches, each with its expected $INSUNITS code and unit label.
INSTANTIATE_TEST_SUITE_P(
    Template, TemplateDxf,
    testing::Values(TDxfRow{"Millimetres", TUnits::Mm, 1.0, "4", "单位 / units: mm 1:1"},
                    TDxfRow{"Inches", TUnits::In, 1 / 25.4, "1", "单位 / units: in 1:1"}),
    TRowName());

}  // namespace
