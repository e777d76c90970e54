// The templates at the edges of what the sheet accepts: nearly flat arcs at
// their true size, drawings too large for an SVG or DXF refused, and the
// same bytes whatever the process's locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "drawing/geometry_detail.h"
#include "drawing/page_plan.h"
#include "drawing/template_file.h"
#include "drawing/template_writers.h"
#include "sheet/sheet_text.h"
#include "tests/drawing/drawing_test_files.h"
#include "tests/support/named_rows.h"

using namespace drawing_test;

namespace {

// buildUp {6} by default; DrawingSize passes an empty list.
TTemplateDrawing Drawing(const TArcValues& given, std::vector<double> buildUp = {6}) {
  TSheetOptions options;
  options.buildUp = std::move(buildUp);
  options.divisions = 4;
  return BuildTemplateDrawing(SheetOf(given, options), kInfo);
}

// Runs a Python reader script from BENTCALC_TEST_SCRIPTS on the file and returns its output, which
// Records splits into words.
std::string Read(const char* script, const std::string& file) {
  return Output(std::string("/usr/bin/python3 '") + BENTCALC_TEST_SCRIPTS + "/" + script + "' '" +
                file + "'");
}

// The numbers after the first n words of a record.
std::vector<double> NumbersOf(const std::vector<std::string>& record, std::size_t skip) {
  // The words M, A and C (SVG path commands) are skipped wherever they fall; any other word must
  // parse as a number, or std::stod throws.
  std::vector<double> numbers;
  for (std::size_t i = skip; i < record.size(); ++i) {
    if (record[i] != "M" && record[i] != "A" && record[i] != "C") {
      numbers.push_back(std::stod(record[i]));
    }
  }
  return numbers;
}

struct TFlatRow {
  const char* name;
  double degrees;
  bool polyline;  // drawn from its ends (bulge below kFlatBulge)
};

class FlatArc : public testing::TestWithParam<TFlatRow> {};

// Chord 1000 mm: whatever the angle, the ordinate face runs from -500 to 500
// on the chord, in the SVG (Python's XML parser) and the DXF (ezdxf), and the
// PDF's plan has as few pages as at a plainly drawable small angle.
TEST_P(FlatArc, IsDrawnAtItsTrueSize) {
  const TFlatRow& row = GetParam();
  const TTemplateDrawing d = Drawing({.xc = 1000, .jd = row.degrees});
  // The DXF bulge of an arc through θ is tan(θ/4): at 1e-9° about 4.4e-12, at 1e-20° about
  // 4.4e-23.
  const double bulge = std::tan(row.degrees * std::numbers::pi / 180 / 4);
  // A 1000 mm chord, a little margin added, at most 1100 wide; an arc this flat stays under 60 mm
  // high.
  EXPECT_GT(d.extent.Width(), 1000);
  EXPECT_LT(d.extent.Width(), 1100);
  EXPECT_LT(d.extent.Height(), 60);

  TScratch scratch;
  const std::string svg = scratch.Path("t.svg"), dxf = scratch.Path("t.dxf");
  // An empty PDF writer is enough, because neither SVG nor DXF needs one.
  WriteTemplateFile(svg, TTemplateFormat::Svg, d, ParsePaper("A4", TUnits::Mm), TOrientation::Auto,
                    {});
  WriteTemplateFile(dxf, TTemplateFormat::Dxf, d, ParsePaper("A4", TUnits::Mm), TOrientation::Auto,
                    {});
  int arcs = 0;
  for (const auto& r : Records(Read("read_svg.py", svg))) {
    if (r.size() < 3 || r[0] != "path" || r[1] != "ARC") continue;
    ++arcs;
    const std::vector<double> n = NumbersOf(r, 2);
    ASSERT_GE(n.size(), 4u);
    // Start and end, SVG user units: the chord's length apart, level.
    EXPECT_NEAR(n[0] - n[n.size() - 2], 1000, 1e-3);
    EXPECT_NEAR(n[1], n[n.size() - 1], 1e-3);
    // r[5] is the command after "M x y": "C" means the arc was drawn with curves from its ends,
    // not with an SVG arc command.
    EXPECT_EQ(r[2 + 3] == "C", row.polyline) << testing::PrintToString(r);
  }
  EXPECT_EQ(arcs, 1);
  arcs = 0;
  for (const auto& r : Records(Read("read_dxf.py", dxf))) {
    // Only records whose second word is ARC count, and layer records are skipped.
    if (r.size() < 2 || r[0] == "layer" || r[1] != "ARC") continue;
    ++arcs;
    if (row.polyline) {
      ASSERT_EQ(r[0], "POLYLINE");
      const std::vector<double> n = NumbersOf(r, 2);
      // Two vertices of three numbers each, x, y and bulge, running from x = 500 to x = -500.
      ASSERT_EQ(n.size(), 6u);
      EXPECT_NEAR(n[0], 500, 1e-6);
      EXPECT_NEAR(n[3], -500, 1e-6);
      EXPECT_NEAR(n[1], n[4], 1e-9);
      // The tolerance is relative, because the bulge can be as small as about 4.4e-23.
      EXPECT_NEAR(n[2], bulge, bulge * 1e-12);
    } else {
      ASSERT_EQ(r[0], "ARC");
      const std::vector<double> n = NumbersOf(r, 2);  // cx cy r start end
      ASSERT_EQ(n.size(), 5u);
      const double a = n[3] * std::numbers::pi / 180, b = n[4] * std::numbers::pi / 180;
      // Endpoints at angles a and b lie r·cos a and r·cos b from the centre in x, so their
      // difference must be the 1000 mm chord.
      EXPECT_NEAR(n[2] * (std::cos(a) - std::cos(b)), 1000, 1e-3);
    }
  }
  EXPECT_EQ(arcs, 1);

  // At 0.5° the arc is plainly drawable; equal page counts show the flat arc's extent is not
  // inflated.
  const TTemplateDrawing plain = Drawing({.xc = 1000, .jd = 0.5});
  const TPaper a4 = ParsePaper("A4", TUnits::Mm);
  EXPECT_EQ(PlanPages(d, a4, TOrientation::Auto).pages.size(),
            PlanPages(plain, a4, TOrientation::Auto).pages.size());
}

// The rows on either side of kFlatBulge: up to 2e-4° the arc is drawn from its ends, from 3e-4° as
// an arc.
INSTANTIATE_TEST_SUITE_P(Template, FlatArc,
                         testing::Values(TFlatRow{"TenToTheMinus20Degrees", 1e-20, true},
                                         TFlatRow{"TenToTheMinus9Degrees", 1e-9, true},
                                         TFlatRow{"JustFlat", 2e-4, true},
                                         TFlatRow{"JustAnArc", 3e-4, false},
                                         TFlatRow{"AThousandthOfADegree", 1e-3, false}),
                         TRowName());

struct TSizeRow {
  const char* name;
  TArcValues given;
  std::string message;  // empty: written
};

class DrawingSize : public testing::TestWithParam<TSizeRow> {};

TEST_P(DrawingSize, BeyondAHundredMetresIsRefusedForSvgAndDxf) {
  const TSizeRow& row = GetParam();
  const TTemplateDrawing d = Drawing(row.given, {});
  TScratch scratch;
  for (const char* format : {"SVG", "DXF"}) {
    // Upper-case extensions, and the same word goes into the expected message in place of "<F>".
    const std::string file = scratch.Path(std::string("t.") + format);
    try {
      WriteTemplateFile(file, TemplateFormatOf(file), d, ParsePaper("A4", TUnits::Mm),
                        TOrientation::Auto, {});
      EXPECT_EQ(row.message, "") << format;
    } catch (const ETemplateSize& e) {
      std::string message = row.message;
      if (const std::size_t at = message.find("<F>"); at != std::string::npos) {
        message.replace(at, 3, format);
      }
      EXPECT_EQ(e.Message(), message);
    }
  }
  if (row.message.empty()) {
    // Both files exist, and the listing holds them in this order.
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"t.DXF", "t.SVG"}));
  } else {
    // A refused drawing leaves no file and no temporary for either format.
    EXPECT_TRUE(scratch.Names().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Template, DrawingSize,
    testing::Values(
        TSizeRow{"FiftyMetres", {.bj = 50000, .jd = 60}, ""},
        TSizeRow{"RadiusTenToThe100",
                 {.bj = 1e100, .jd = 60},
                 "the drawing is 1E100 mm wide and 1.33974596215561E99 mm high; <F> templates are "
                 "at most 100000.0 mm each way"},
        TSizeRow{"AKilometre",
                 {.bj = 1e6, .jd = 60},
                 "the drawing is 1000015.125 mm wide and 134014.296 mm high; <F> templates are "
                 "at most 100000.0 mm each way"}),
    TRowName());

TEST(TemplateNumbers, AreWrittenWholeAtAnySize) {
  // Every digit of the largest doubles, none cut off by a buffer.
  const std::string huge = template_detail::Fixed(-1e300, 6);
  EXPECT_EQ(huge.size(), 1u + 301 + 7);
  EXPECT_TRUE(huge.starts_with("-10000000000000000525047602552044202487")) << huge;
  EXPECT_TRUE(huge.ends_with(".000000"));
  // The largest double has 309 integer digits, plus the point and 4 decimals: 314.
  EXPECT_EQ(template_detail::Fixed(1.7976931348623157e308, 4).size(), 309u + 5);
  // -0.00001 rounds to zero at four places and is written without a minus sign.
  EXPECT_EQ(template_detail::Fixed(-0.00001, 4), "0.0000");
}

TEST(TemplateNumbers, AreTheSameBytesUnderACommaDecimalLocale) {
  // A build-up of {6, 1.52, 6} puts decimals into the drawing, so the decimal separator shows in
  // its numbers.
  const TTemplateDrawing d = Drawing({.xc = 1000, .jd = 90}, {6, 1.52, 6});
  // The reference bytes are made under the starting locale, before the switch.
  const std::string svg = TemplateSvg(d), dxf = TemplateDxf(d);
  const std::string label = LengthText(2726.555, TUnits::Mm, TLengthForm::WithUnit);
  TScratch scratch;
  if (!SetGermanLocale(scratch.Path("locales"))) {
    GTEST_SKIP() << kNoGermanLocale;
  }
  char probe[16];
  // snprintf follows the C locale, so "0,5" confirms the comma-decimal locale is in force.
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  const std::string german = probe;
  // The drawing is rebuilt under the comma locale too, so its construction is covered as well as
  // its writers.
  const TTemplateDrawing again = Drawing({.xc = 1000, .jd = 90}, {6, 1.52, 6});
  const std::string svgHere = TemplateSvg(again), dxfHere = TemplateDxf(again);
  const std::string labelHere = LengthText(2726.555, TUnits::Mm, TLengthForm::WithUnit);
  // The "C" locale is restored before any assertion, so a failing check cannot leave later tests
  // under a comma-decimal locale.
  std::setlocale(LC_ALL, "C");
  ASSERT_EQ(german, "0,5") << "the locale is not comma-decimal";
  EXPECT_EQ(label, "2726.555 mm");
  EXPECT_EQ(labelHere, label);
  EXPECT_EQ(svgHere, svg);
  EXPECT_EQ(dxfHere, dxf);
}

}  // namespace
