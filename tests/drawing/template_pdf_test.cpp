// The PDF as a printer would print it: rendered by poppler's pdftoppm at a
// known resolution, the curve's pixels against the textbook ordinates
// √(R² − x²) − (R − h), the check bar measured, the overlaps of tiled pages
// compared, the font embedded (pdffonts); and the preview painted on an image.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "drawing/pdf/template_paint.h"
#include "drawing/template_file.h"
#include "sheet/sheet_text.h"
#include "tests/drawing/drawing_test_files.h"
#include "tests/support/named_rows.h"

using namespace drawing_test;

namespace {

constexpr int kDpi = 400;
constexpr double kPxPerMm = kDpi / 25.4;
constexpr double kTolerance = 0.2;  // mm

struct TGrey {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Page `page` (from 1) of a PDF file as poppler renders it in grey.
TGrey Render(const std::string& pdf, int page, const TScratch& scratch) {
  const std::string prefix = scratch.Path("page" + std::to_string(page));
  Output("pdftoppm -gray -r " + std::to_string(kDpi) + " -f " + std::to_string(page) + " -l " +
         std::to_string(page) + " -singlefile '" + pdf + "' '" + prefix + "'");
  const std::string data = ReadFile(prefix + ".pgm");
  TGrey image;
  int maxval = 0;
  std::size_t pos = 0;
  char magic[3] = {};
  int consumed = 0;
  std::sscanf(data.c_str(), "%2s %d %d %d%n", magic, &image.width, &image.height, &maxval,
              &consumed);
  EXPECT_EQ(std::string(magic), "P5");
  pos = static_cast<std::size_t>(consumed) + 1;
  image.pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(pos), data.end());
  EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
  return image;
}

// The centres (in mm from the page's top or left edge) of the dark runs along
// a column (vertical) or a row of the image, between two positions in mm;
// each centre weighted by the darkness of its pixels.
std::vector<double> Runs(const TGrey& image, bool vertical, double atMm, double fromMm,
                         double toMm) {
  std::vector<double> centres;
  const int fixed = static_cast<int>(atMm * kPxPerMm);
  const int first = std::max(0, static_cast<int>(fromMm * kPxPerMm));
  const int last =
      std::min(vertical ? image.height : image.width, static_cast<int>(toMm * kPxPerMm));
  double sum = 0, weight = 0;
  for (int i = first; i <= last; ++i) {
    const int v = i < last ? (vertical ? image.At(fixed, i) : image.At(i, fixed)) : 255;
    const double dark = 255.0 - v;
    if (v < 200) {
      sum += dark * (i + 0.5);
      weight += dark;
    } else if (weight > 0) {
      centres.push_back(sum / weight / kPxPerMm);
      sum = weight = 0;
    }
  }
  return centres;
}

// The run nearest to expected, if one lies within a millimetre of it.
std::optional<double> Nearest(const std::vector<double>& runs, double expected) {
  std::optional<double> best;
  for (double r : runs) {
    if (std::fabs(r - expected) < 1 &&
        (!best || std::fabs(r - expected) < std::fabs(*best - expected))) {
      best = r;
    }
  }
  return best;
}

struct TCurve {
  double radius, degrees;
  double Height() const { return radius * (1 - std::cos(degrees / 2 * kDeg)); }
  double Y(double x) const { return std::sqrt(radius * radius - x * x) - (radius - Height()); }
};

TTemplateDrawing DrawingOf(const TCurve& curve, std::vector<double> buildUp, int divisions) {
  TSheetOptions options;
  options.buildUp = std::move(buildUp);
  options.divisions = divisions;
  return BuildTemplateDrawing(SheetOf({.bj = curve.radius, .jd = curve.degrees}, options), kInfo);
}

std::string WritePdf(const TScratch& scratch, const TTemplateDrawing& d, const TPaper& paper,
                     TOrientation orientation) {
  const std::string file = scratch.Path("t.pdf");
  WriteTemplateFile(file, TemplateFormatOf(file), d, paper, orientation, TemplatePdf);
  return file;
}

// Where a drawing point lands on a page, in mm from the page's left and top.
struct TPageSpot {
  double left, down;
};
TPageSpot Spot(const TPagePlan& plan, const TTile& tile, TPoint p) {
  return {p.x - tile.window.left + plan.content.left,
          plan.pageHeight - (p.y - tile.window.bottom + plan.content.bottom)};
}

TEST(TemplatePdf, ArcPixelsWithinTwoTenthsOfAMillimetreOfTheOrdinates) {
  TScratch scratch;
  const TCurve curve{150, 60};
  const TTemplateDrawing d = DrawingOf(curve, {6}, 6);
  const TPaper a4 = ParsePaper("A4", TUnits::Mm);
  const TPagePlan plan = PlanPages(d, a4, TOrientation::Auto);
  ASSERT_EQ(plan.pages.size(), 1u);
  const TGrey page = Render(WritePdf(scratch, d, a4, TOrientation::Auto), 1, scratch);
  // The page box is the paper to the nearest point.
  ASSERT_NEAR(page.width, plan.pageWidth * kPxPerMm, 1.5);
  const TTile& tile = plan.tiles[plan.pages[0]];
  double worst = 0;
  // Between the ordinate lines (every 25 mm) and clear of their labels.
  for (double x : {-72.0, -62.0, -45.0, -37.5, -12.5, 12.5, 37.5, 45.0, 62.0, 72.0}) {
    const TPageSpot spot = Spot(plan, tile, {x, curve.Y(x)});
    const auto found =
        Nearest(Runs(page, true, spot.left, spot.down - 3, spot.down + 3), spot.down);
    ASSERT_TRUE(found.has_value()) << "no curve near x = " << x;
    worst = std::max(worst, std::fabs(*found - spot.down));
    EXPECT_NEAR(*found, spot.down, kTolerance) << "x = " << x;
  }
  RecordProperty("worst_mm", std::to_string(worst));
  std::printf("arc pixels: worst %.4f mm off the true ordinate at %d dpi\n", worst, kDpi);
}

TEST(TemplatePdf, CheckBarMeasuresTrueOnThePrintedPage) {
  TScratch scratch;
  const TTemplateDrawing d = DrawingOf({150, 60}, {6}, 6);
  const TPaper a4 = ParsePaper("A4", TUnits::Mm);
  const TGrey page = Render(WritePdf(scratch, d, a4, TOrientation::Portrait), 1, scratch);
  // Through the middle of the bar's fields: 10 fields of 10 mm from x = 12.
  const double down = 297 - (kPageMargin + 1.5 + 6.75);
  const int row = static_cast<int>(down * kPxPerMm);
  std::vector<double> edges;  // dark to light, interpolated at grey 128
  for (int x = static_cast<int>(14 * kPxPerMm); x < static_cast<int>(110 * kPxPerMm); ++x) {
    const int a = page.At(x, row), b = page.At(x + 1, row);
    if (a < 128 && b >= 128) edges.push_back((x + 0.5 + (128.0 - a) / (b - a)) / kPxPerMm);
  }
  ASSERT_EQ(edges.size(), 5u);  // at 22, 42, 62, 82, 102 mm
  EXPECT_NEAR(edges.back() - edges.front(), 80, kTolerance);
  EXPECT_NEAR(edges.front(), 22, kTolerance);
}

TEST(TemplatePdf, TiledPagesShowTheSameCurveInTheirOverlap) {
  TScratch scratch;
  const TCurve curve{707.1067811865476, 90};
  const TTemplateDrawing d = DrawingOf(curve, {6, 1.52, 6}, 8);
  const TPaper a4 = ParsePaper("A4", TUnits::Mm);
  const TPagePlan plan = PlanPages(d, a4, TOrientation::Portrait);
  const std::string pdf = WritePdf(scratch, d, a4, TOrientation::Portrait);
  const auto pageOf = [&](int row, int col) {
    for (std::size_t p = 0; p < plan.pages.size(); ++p) {
      const TTile& t = plan.tiles[plan.pages[p]];
      if (t.row == row && t.col == col) return static_cast<int>(p);
    }
    return -1;
  };
  // Side by side: the first row's second and third pages, a column 3 mm off
  // the cut line (which is at the overlap's middle).
  {
    const int left = pageOf(0, 1), right = pageOf(0, 2);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    const TTile& a = plan.tiles[plan.pages[left]];
    const TTile& b = plan.tiles[plan.pages[right]];
    const double x = (b.window.left + a.window.right) / 2 + 3;
    const TGrey pa = Render(pdf, left + 1, scratch), pb = Render(pdf, right + 1, scratch);
    const double top = Spot(plan, a, {x, a.window.top}).down;
    const double bottom = Spot(plan, a, {x, a.window.bottom}).down;
    const std::vector<double> ra = Runs(pa, true, Spot(plan, a, {x, 0}).left, top, bottom);
    const std::vector<double> rb = Runs(pb, true, Spot(plan, b, {x, 0}).left, top, bottom);
    ASSERT_EQ(ra.size(), rb.size());
    for (std::size_t i = 0; i < ra.size(); ++i) EXPECT_NEAR(ra[i], rb[i], 1.5 / kPxPerMm);
    const auto arc = Nearest(ra, Spot(plan, a, {x, curve.Y(x)}).down);
    ASSERT_TRUE(arc.has_value());
    EXPECT_NEAR(*arc, Spot(plan, a, {x, curve.Y(x)}).down, kTolerance);
  }
  // One above the other: the first column's two pages, a row 3 mm below the
  // cut line; the arc crosses it where √(R² − (y + R − h)²) says.
  {
    const int upper = pageOf(0, 0), lower = pageOf(1, 0);
    ASSERT_GE(upper, 0);
    ASSERT_GE(lower, 0);
    const TTile& a = plan.tiles[plan.pages[upper]];
    const TTile& b = plan.tiles[plan.pages[lower]];
    const double y = (a.window.bottom + b.window.top) / 2 - 3;
    const TGrey pa = Render(pdf, upper + 1, scratch), pb = Render(pdf, lower + 1, scratch);
    const double from = Spot(plan, a, {a.window.left, y}).left;
    const double to = Spot(plan, a, {a.window.right, y}).left;
    const std::vector<double> ra = Runs(pa, false, Spot(plan, a, {0, y}).down, from, to);
    const std::vector<double> rb = Runs(pb, false, Spot(plan, b, {0, y}).down, from, to);
    ASSERT_EQ(ra.size(), rb.size());
    for (std::size_t i = 0; i < ra.size(); ++i) EXPECT_NEAR(ra[i], rb[i], 1.5 / kPxPerMm);
    const double r = curve.radius, h = curve.Height();
    const double x = -std::sqrt(r * r - (y + r - h) * (y + r - h));
    const auto arc = Nearest(ra, Spot(plan, a, {x, y}).left);
    ASSERT_TRUE(arc.has_value()) << "no arc at x = " << x;
    EXPECT_NEAR(*arc, Spot(plan, a, {x, y}).left, kTolerance);
  }
}

TEST(TemplatePdf, FontEmbeddedAndPagesAtPaperSize) {
  TScratch scratch;
  const TTemplateDrawing d = DrawingOf({707.1067811865476, 90}, {6, 1.52, 6}, 8);
  const std::string pdf =
      WritePdf(scratch, d, ParsePaper("A3", TUnits::Mm), TOrientation::Landscape);
  const std::string fonts = Output("pdffonts '" + pdf + "'");
  EXPECT_NE(fonts.find("WenQuanYiMicroHei"), std::string::npos) << fonts;
  for (const auto& r : Records(fonts)) {
    if (r[0].find("WenQuanYi") != std::string::npos) {
      // ... emb sub uni object generation
      ASSERT_GE(r.size(), 5u);
      EXPECT_EQ(r[r.size() - 5], "yes") << fonts;
    }
  }
  // A print dialog is asked for 100 %, through an update poppler reads
  // without complaint (2>&1: nothing on standard error either).
  EXPECT_NE(ReadFile(pdf).find("/ViewerPreferences << /PrintScaling /None >>"), std::string::npos);
  const std::string info = Output("pdfinfo '" + pdf + "' 2>&1");
  const std::size_t pages =
      PlanPages(d, ParsePaper("A3", TUnits::Mm), TOrientation::Landscape).pages.size();
  EXPECT_NE(info.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos)
      << info;
  EXPECT_EQ(info.find("rror"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       1191 x 842 pts (A3)"), std::string::npos) << info;

  const std::string roll = scratch.Path("roll.pdf");
  WriteTemplateFile(roll, TemplateFormatOf(roll), d, ParsePaper("roll:610", TUnits::Mm),
                    TOrientation::Auto, TemplatePdf);
  const std::string rollInfo = Output("pdfinfo '" + roll + "'");
  // 610 mm across the roll is 1729 points.
  EXPECT_NE(rollInfo.find(" x 1729 pts"), std::string::npos) << rollInfo;
}

// Every ordinate and station label of a sheet is on some page, however the
// drawing is tiled: a page holding only the chord and its labels is printed.
struct TLabelCase {
  const char* name;
  TArcValues given;
  std::vector<double> buildUp;
  std::array<double, 2> legs;
  std::optional<int> divisions;
  std::optional<double> stationStep;
  const char* paper;
};

class TemplateLabels : public testing::TestWithParam<TLabelCase> {};

TEST_P(TemplateLabels, EveryOrdinateAndStationIsOnAPage) {
  const TLabelCase& c = GetParam();
  TScratch scratch;
  TSheetOptions options;
  options.buildUp = c.buildUp;
  options.legs = c.legs;
  options.divisions = c.divisions;
  options.stationStep = c.stationStep;
  const TPaneSheet sheet = SheetOf(c.given, options);
  const TTemplateDrawing d = BuildTemplateDrawing(sheet, kInfo);
  const TPaper paper = ParsePaper(c.paper, TUnits::Mm);
  const std::string pdf = WritePdf(scratch, d, paper, TOrientation::Auto);
  std::vector<std::string> words;
  for (const auto& record : Records(Output("pdftotext -layout '" + pdf + "' -"))) {
    words.insert(words.end(), record.begin(), record.end());
  }
  const auto found = [&](const std::string& label) {
    return std::find(words.begin(), words.end(), label) != words.end();
  };
  ASSERT_GE(sheet.stations.size(), 3u);
  for (const TStation& st : sheet.stations) {
    EXPECT_TRUE(found(LengthText(st.fromEnd, TUnits::Mm))) << "station " << st.fromEnd;
    if (st.y > 1e-9 && std::fabs(st.fromMid) > 1e-9) {
      EXPECT_TRUE(found(LengthText(st.y, TUnits::Mm))) << "ordinate at " << st.fromEnd;
    }
  }
  // The chord's and the rise's own labels too.
  EXPECT_TRUE(found(LengthText(sheet.Face(sheet.ordinateFace).chord, TUnits::Mm)));
  EXPECT_TRUE(found(LengthText(sheet.Face(sheet.ordinateFace).height, TUnits::Mm)));
}

const TLabelCase kLabelCases[] = {
    {"LaminatedWithLegsOnA4", {.hc = 1200, .gg = 150}, {8, 1.52, 8}, {100, 100}, 12, {}, "A4"},
    {"LaminatedWithLegsOnA1", {.hc = 1200, .gg = 150}, {8, 1.52, 8}, {100, 100}, 12, {}, "A1"},
    {"LongChordOnA4", {.xc = 2000, .gg = 300}, {10}, {0, 0}, {}, 100, "A4"},
    {"LongChordOnA3", {.xc = 2000, .gg = 300}, {10}, {0, 0}, {}, 100, "A3"},
    {"FlatArchOnARoll", {.xc = 2400, .gg = 40}, {6}, {0, 0}, 16, {}, "roll:300"},
};

INSTANTIATE_TEST_SUITE_P(Sheets, TemplateLabels, testing::ValuesIn(kLabelCases), TRowName());

TEST(TemplatePaint, PreviewOnAnImageDrawsTheApexWhereThePageHasIt) {
  EnsureGuiApplication();
  const TCurve curve{150, 60};
  const TTemplateDrawing d = DrawingOf(curve, {6}, 6);
  const TPagePlan plan = PlanPages(d, ParsePaper("A4", TUnits::Mm), TOrientation::Portrait);
  const double scale = 8;  // pixels per mm
  QImage image(static_cast<int>(210 * scale), static_cast<int>(297 * scale),
               QImage::Format_Grayscale8);
  image.fill(255);
  {
    QPainter painter(&image);
    PaintPage(painter, LayOutPage(d, plan, 0), {scale, 0, 297 * scale});
  }
  const TTile& tile = plan.tiles[plan.pages[0]];
  const double x = 20;  // clear of the rise line
  const TPageSpot spot = Spot(plan, tile, {x, curve.Y(x)});
  double best = 1e9;
  for (int row = static_cast<int>((spot.down - 2) * scale); row < (spot.down + 2) * scale; ++row) {
    if (qGray(image.pixel(static_cast<int>(spot.left * scale), row)) < 128) {
      best = std::min(best, std::fabs((row + 0.5) / scale - spot.down));
    }
  }
  EXPECT_LT(best, 0.3);
}

}  // namespace
