/*
 * Turns a drawing into printed pages. It parses the paper and orientation, tiles the drawing's
 * extent into overlapping windows the size of a page's content area, keeps the tiles the curve
 * reaches, and lays out one page at a time. PlanPages runs Tile, which sets each tile's kept flag
 * through HoldsCurve and the Meets overloads, and then MakePlan, which lists the kept tiles as
 * pages. LayOutPage needs that plan: it culls the curve and the join marks with the same Meets
 * tests, shifts them from drawing to page millimetres, and adds the furniture.
 */
#include "drawing/page_plan.h"

#include <algorithm>
#include <cmath>

#include "calc/field_number.h"
#include "common/text_util.h"
#include "drawing/geometry_detail.h"
#include "drawing/page_furniture.h"
#include "sheet/sheet_text.h"

using namespace template_detail;

namespace {

struct TSheetSize {
  const char* name;
  double width, height;
};
// The ISO A sheets in mm, short side first and smallest first. PlanPages also uses the first one's
// width as a roll page's minimum length.
constexpr TSheetSize kSheets[] = {
    {"A4", 210, 297}, {"A3", 297, 420}, {"A2", 420, 594}, {"A1", 594, 841}, {"A0", 841, 1189},
};

struct TGrid {
  int rows = 1, cols = 1;
  std::vector<TTile> tiles;
  std::size_t kept = 0;
};

// n windows overlapping by o cover n(w − o) + o, so n is the smallest count that reaches length:
// 370 mm on 190 mm windows gives 360 / 180 = 2. The 1e-9 keeps an exact quotient from rounding up,
// and the result stays a double so Tile checks it before any int conversion.
double TileCount(double length, double window) {
  if (length <= window) return 1;
  return std::ceil((length - kTileOverlap) / (window - kTileOverlap) - 1e-9);
}

bool Overlaps(const TBox& a, const TBox& b) {
  // The intervals are closed, so boxes that only touch count as overlapping.
  return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

// Whether an item reaches the window: what a page is clipped to and what
// decides whether it is printed at all, so that a label is never lost.
bool Meets(const TArcItem& arc, const TBox& window) {
  return ArcMeetsBox(arc, window);
}
bool Meets(const TLineItem& line, const TBox& window) {
  return SegmentMeetsBox(line.from, line.to, window);
}
bool Meets(const TTextItem& text, const TBox& window) {
  // A text is tested by its estimated box, so a label whose glyphs reach the window keeps the
  // page.
  return Overlaps(TextBox(text), window);
}
bool Meets(const TRectItem& rect, const TBox& window) {
  return Overlaps(rect.box, window);
}

// A page is left out only when nothing of the curve's list is drawn on it:
// faces and legs, chord, rise, ordinates, centre mark and every label.
bool HoldsCurve(const TTemplateDrawing& drawing, const TBox& window) {
  const TDisplayList& d = drawing.curve;
  const auto any = [&](const auto& items) {
    return std::any_of(items.begin(), items.end(),
                       [&](const auto& item) { return Meets(item, window); });
  };
  return any(d.arcs) || any(d.lines) || any(d.texts) || any(d.rects);
}

// The drawing's extent over windows of the given size, centred on it. A grid
// of more than kMaxPages² tiles holds more than kMaxPages pages of the curve
// (which spans the grid's rows or columns), and is not made.
TGrid Tile(const TTemplateDrawing& drawing, double windowWidth, double windowHeight,
           const std::string& paper) {
  TGrid grid;
  const TBox& e = drawing.extent;
  const double cols = TileCount(e.Width(), windowWidth);
  const double rows = TileCount(e.Height(), windowHeight);
  // The product is checked as a double before the int casts, so a huge extent throws instead of
  // overflowing.
  if (cols * rows > static_cast<double>(kMaxPages * kMaxPages)) {
    throw ETemplateSize("the drawing needs more than " + std::to_string(kMaxPages) + " pages of " +
                        paper + " (choose a larger paper or a roll)");
  }
  grid.cols = static_cast<int>(cols);
  grid.rows = static_cast<int>(rows);
  const double stepX = windowWidth - kTileOverlap, stepY = windowHeight - kTileOverlap;
  const double gridWidth = grid.cols * stepX + kTileOverlap;
  const double gridHeight = grid.rows * stepY + kTileOverlap;
  // The grid's excess over the extent is split equally on both sides. A 300 mm extent on 190 mm
  // windows gives 2 columns covering 370 mm, so the grid starts 35 mm left of the extent.
  const double left = e.left - (gridWidth - e.Width()) / 2;
  const double top = e.top + (gridHeight - e.Height()) / 2;
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.cols; ++c) {
      TTile tile;
      tile.row = r;
      tile.col = c;
      tile.window.left = left + c * stepX;
      tile.window.right = tile.window.left + windowWidth;
      // Rows step downwards from the top, and neighbours share kTileOverlap.
      tile.window.top = top - r * stepY;
      tile.window.bottom = tile.window.top - windowHeight;
      tile.kept = HoldsCurve(drawing, tile.window);
      grid.kept += tile.kept ? 1 : 0;
      grid.tiles.push_back(tile);
    }
  }
  return grid;
}

TPagePlan MakePlan(std::string paper, double width, double height, TGrid grid) {
  TPagePlan plan;
  plan.paper = std::move(paper);
  plan.pageWidth = width;
  plan.pageHeight = height;
  // The content box is the page less its margins and footer, the same size PlanPages passes to
  // Tile as the window. Each window therefore maps onto it by a pure shift.
  plan.content = {kPageMargin, kPageMargin + kFooterHeight, width - kPageMargin,
                  height - kPageMargin};
  plan.rows = grid.rows;
  plan.cols = grid.cols;
  plan.tiles = std::move(grid.tiles);
  for (std::size_t i = 0; i < plan.tiles.size(); ++i) {
    // Pages are the kept tiles in row-major order. Left-out tiles keep their place in tiles for
    // the page map.
    if (plan.tiles[i].kept) plan.pages.push_back(i);
  }
  return plan;
}

std::string Mm(double mm) {
  return Fixed(mm, 1) + " mm";
}

}  // namespace

void CheckDrawingSize(const TTemplateDrawing& drawing, std::string_view format) {
  const double width = drawing.extent.Width(), height = drawing.extent.Height();
  // The test is written to pass good sizes, so a NaN width or height fails it and throws.
  if (width <= kMaxDrawingSize && height <= kMaxDrawingSize) return;
  throw ETemplateSize("the drawing is " + FormatFieldNumber(width, "0.000") + " mm wide and " +
                      FormatFieldNumber(height, "0.000") + " mm high; " + std::string(format) +
                      " templates are at most " + Mm(kMaxDrawingSize) + " each way");
}

TPaper ParsePaper(std::string_view text, TUnits units) {
  for (const TSheetSize& s : kSheets) {
    if (EqualsIgnoringAsciiCase(text, s.name)) return {s.name, s.width, s.height, false};
  }
  if (StartsWithIgnoringAsciiCase(text, "roll:")) {
    const std::string width(text.substr(5));
    double value = 0;
    try {
      // Any parse failure becomes -1, which the range test rejects with the same message.
      value = ToMm(static_cast<double>(ParseFieldNumber(width)), units);
    } catch (const EConvertError&) {
      value = -1;
    }
    // The negated test also rejects NaN, and the 1e-9 tolerates rounding at either end of the
    // range.
    if (!(value >= kMinRollWidth - 1e-9 && value <= kPdfPageLimit + 1e-9)) {
      throw ETemplateInput(TTemplateInput::Paper, std::string(text),
                           "is no roll width: from " +
                               LengthText(kMinRollWidth, units, TLengthForm::WithUnit) + " to " +
                               LengthText(kPdfPageLimit, units, TLengthForm::WithUnit));
    }
    // The name stays as typed, and the height is 0 because the drawing sets the roll page's
    // length.
    return {std::string(text), value, 0, true};
  }
  throw ETemplateInput(TTemplateInput::Paper, std::string(text),
                       "is not A4, A3, A2, A1, A0 or roll:WIDTH");
}

std::vector<TPaper> SheetPapers() {
  std::vector<TPaper> papers;
  for (const TSheetSize& s : kSheets) papers.push_back({s.name, s.width, s.height, false});
  return papers;
}

TOrientation ParseOrientation(std::string_view text) {
  if (text == "portrait") return TOrientation::Portrait;
  if (text == "landscape") return TOrientation::Landscape;
  if (text == "auto") return TOrientation::Auto;
  throw ETemplateInput(TTemplateInput::Orientation, std::string(text),
                       "is not portrait, landscape or auto");
}

TPagePlan PlanPages(const TTemplateDrawing& drawing, const TPaper& paper,
                    TOrientation orientation) {
  // A page loses 20 mm across to the margins, and 66 mm up the page to the margins and the footer.
  const double frameX = 2 * kPageMargin, frameY = 2 * kPageMargin + kFooterHeight;
  TPagePlan plan;
  if (paper.roll) {
    // Along the roll as far as the drawing is wide; across it, rows.
    const double length = std::max(drawing.extent.Width() + frameX, kSheets[0].width);
    if (length > kPdfPageLimit) {
      throw ETemplateSize("the drawing needs a page " + Mm(length) + " long on " + paper.name +
                          "; a PDF page is at most " + Mm(kPdfPageLimit));
    }
    plan = MakePlan(paper.name, length, paper.width,
                    Tile(drawing, length - frameX, paper.width - frameY, paper.name));
  } else {
    const auto portrait = [&] {
      const std::string name = paper.name + " portrait";
      return MakePlan(name, paper.width, paper.height,
                      Tile(drawing, paper.width - frameX, paper.height - frameY, name));
    };
    const auto landscape = [&] {
      const std::string name = paper.name + " landscape";
      return MakePlan(name, paper.height, paper.width,
                      Tile(drawing, paper.height - frameX, paper.width - frameY, name));
    };
    if (orientation == TOrientation::Portrait) {
      plan = portrait();
    } else if (orientation == TOrientation::Landscape) {
      plan = landscape();
    } else {
      TPagePlan p = portrait(), l = landscape();
      const bool wide = drawing.extent.Width() >= drawing.extent.Height();
      // Auto takes the orientation that needs fewer pages. On a tie it takes portrait for a taller
      // drawing and landscape for a wider or square one.
      plan = p.pages.size() < l.pages.size() || (p.pages.size() == l.pages.size() && !wide)
                 ? std::move(p)
                 : std::move(l);
    }
  }
  // Tile only rejects grids beyond kMaxPages² tiles, so this check bounds the kept pages
  // themselves.
  if (plan.pages.size() > kMaxPages) {
    throw ETemplateSize("the drawing needs " + std::to_string(plan.pages.size()) + " pages of " +
                        plan.paper + "; at most " + std::to_string(kMaxPages) +
                        " (choose a larger paper or a roll)");
  }
  return plan;
}

namespace {

TPoint Shift(TPoint p, TPoint by) {
  return {p.x + by.x, p.y + by.y};
}

// The drawing's items that reach the window, moved by offset.
TDisplayList Cull(const TDisplayList& list, const TBox& window, TPoint offset) {
  TDisplayList out;
  for (TArcItem arc : list.arcs) {
    if (!Meets(arc, window)) continue;
    // With scale 1, Moved is a pure shift. Items that meet the window are kept whole, and the
    // page's clip trims them.
    out.arcs.push_back(Moved(arc, 1, offset));
  }
  for (TLineItem line : list.lines) {
    if (!Meets(line, window)) continue;
    line.from = Shift(line.from, offset);
    line.to = Shift(line.to, offset);
    out.lines.push_back(line);
  }
  for (TTextItem text : list.texts) {
    if (!Meets(text, window)) continue;
    text.at = Shift(text.at, offset);
    out.texts.push_back(text);
  }
  for (TRectItem rect : list.rects) {
    if (!Meets(rect, window)) continue;
    rect.box = {rect.box.left + offset.x, rect.box.bottom + offset.y, rect.box.right + offset.x,
                rect.box.top + offset.y};
    out.rects.push_back(rect);
  }
  return out;
}

void Cross(TDisplayList& list, TPoint at) {
  const double arm = 4;
  list.lines.push_back({TLayer::Frame, {at.x - arm, at.y}, {at.x + arm, at.y}});
  list.lines.push_back({TLayer::Frame, {at.x, at.y - arm}, {at.x, at.y + arm}});
  // Each cross is two 8 mm strokes and a full circle of radius 2.4 mm.
  list.arcs.push_back({TLayer::Frame, at, arm * 0.6, 0, 360, std::nullopt});
}

// The cut lines and registration crosses of the overlaps, in drawing mm: at
// the middle of every overlap the page shares with a neighbour, the same on
// both pages.
TDisplayList Joins(const TPagePlan& plan, const TTile& tile) {
  TDisplayList list;
  const TBox& w = tile.window;
  const double half = kTileOverlap / 2;
  const auto verticalJoin = [&](double x) {
    list.lines.push_back({TLayer::Frame, {x, w.bottom}, {x, w.top}, true});
    for (double f : {0.15, 0.5, 0.85}) Cross(list, {x, w.bottom + f * w.Height()});
  };
  const auto horizontalJoin = [&](double y) {
    list.lines.push_back({TLayer::Frame, {w.left, y}, {w.right, y}, true});
    for (double f : {0.15, 0.5, 0.85}) Cross(list, {w.left + f * w.Width(), y});
  };
  // Joins sit half the overlap in from a shared edge. Windows step by width − 10, so tile c's line
  // at right − 5 and tile c + 1's line at left + 5 fall on the same drawing x.
  if (tile.col > 0) verticalJoin(w.left + half);
  if (tile.col + 1 < plan.cols) verticalJoin(w.right - half);
  if (tile.row > 0) horizontalJoin(w.top - half);
  if (tile.row + 1 < plan.rows) horizontalJoin(w.bottom + half);
  return list;
}

}  // namespace

TPage LayOutPage(const TTemplateDrawing& drawing, const TPagePlan& plan, std::size_t page) {
  const TTile& tile = plan.tiles.at(plan.pages.at(page));
  // The offset moves the window's lower left corner onto the content's: a window left of 100 and a
  // content left of 10 give an x offset of −90.
  const TPoint offset{plan.content.left - tile.window.left,
                      plan.content.bottom - tile.window.bottom};
  TPage out;
  out.clip = plan.content;
  out.drawing = Cull(drawing.curve, tile.window, offset);
  // The joins go through the same cull and offset as the curve, so they land with it and share its
  // clip.
  out.drawing.Append(Cull(Joins(plan, tile), tile.window, offset));

  out.furniture = PageFurniture(drawing, plan, page);
  return out;
}
