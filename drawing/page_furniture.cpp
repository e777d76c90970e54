/*
 * Builds the display lists printed around the drawing, all on the Frame layer and in page
 * millimetres: a check bar, a two-column title block, a small map of the tiles, and each page's
 * frame, label and notes. PageFurniture puts one page together from the others through Append.
 * CheckBarLength and TitleBlockHeight also size the footer's layout, so the bar, map and block sit
 * side by side inside it. Only page 0 gets the title block and the map.
 */
#include "drawing/page_furniture.h"

#include <algorithm>
#include <string>

#include "drawing/geometry_detail.h"

double CheckBarLength(TUnits units) {
  return units == TUnits::Mm ? 100 : 4 * kMmPerInch;
}

TDisplayList CheckBar(TPoint at, TUnits units) {
  TDisplayList list;
  const double length = CheckBarLength(units);
  // The bar has ten 10 mm fields in millimetres, or eight half-inch fields in inches.
  const int fields = units == TUnits::Mm ? 10 : 8;
  const double field = length / fields;
  const double bottom = at.y + 5, top = at.y + 8.5;
  // Every other field is filled, starting with the first, and then one outline frames the whole
  // bar so the empty fields have edges.
  for (int i = 0; i < fields; i += 2) {
    list.rects.push_back(
        {TLayer::Frame, {at.x + i * field, bottom, at.x + (i + 1) * field, top}, true, 0});
  }
  list.rects.push_back({TLayer::Frame, {at.x, bottom, at.x + length, top}, false, 0});
  const std::string full = units == TUnits::Mm ? "100 mm" : "4 in";
  // The bar runs from at.y + 5 to at.y + 8.5. The 2.2 mm end labels start 1 mm above it and reach
  // at.y + 11.7, within kCheckBarHeight, while the caption sits below the bar.
  list.texts.push_back({TLayer::Frame, {at.x, top + 1}, "0", 2.2, THAlign::Centre});
  list.texts.push_back({TLayer::Frame, {at.x + length, top + 1}, full, 2.2, THAlign::Right});
  list.texts.push_back({TLayer::Frame,
                        {at.x, at.y + 0.8},
                        full + "：打印后请量此尺寸 / measure after printing",
                        2.6,
                        THAlign::Left});
  return list;
}

namespace {
// Twelve rows (the head and eleven) fill the footer's height.
constexpr double kTitleRow = 3.8;
}  // namespace

double TitleBlockHeight(const std::vector<TTitleRow>& rows) {
  // The height is one head row plus one row per entry, so eleven entries give 12 × 3.8 = 45.6 mm,
  // just inside the 46 mm footer.
  return kTitleRow * static_cast<double>(rows.size() + 1);
}

TDisplayList TitleBlock(TPoint at, double width, const std::vector<TTitleRow>& rows) {
  TDisplayList list;
  const double height = TitleBlockHeight(rows);
  // The value column starts 30 mm in, or at 40 % of a narrower block: a width of 84 gives 30, and
  // 60 gives 24.
  const double split = at.x + std::min(30.0, 0.4 * width);
  list.rects.push_back({TLayer::Frame, {at.x, at.y - height, at.x + width, at.y}, false, 0});
  list.rects.push_back({TLayer::Frame, {at.x, at.y - kTitleRow, at.x + width, at.y}, true, 0.85});
  list.texts.push_back({TLayer::Frame,
                        {at.x + 1.5, at.y - kTitleRow + 1.2},
                        "弯玻璃 1:1 样板 / bent pane 1:1 template",
                        2.8,
                        THAlign::Left});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Row i is the band i + 1 row heights below the top, under the head. Its label and value sit
    // 1.3 mm above the band's bottom.
    const double top = at.y - kTitleRow * static_cast<double>(i + 1);
    list.lines.push_back({TLayer::Frame, {at.x, top}, {at.x + width, top}});
    list.texts.push_back(
        {TLayer::Frame, {at.x + 1.5, top - kTitleRow + 1.3}, rows[i].label, 2.4, THAlign::Left});
    list.texts.push_back(
        {TLayer::Frame, {split + 1.5, top - kTitleRow + 1.3}, rows[i].value, 2.4, THAlign::Left});
  }
  // The divider starts under the head, so the head stays a single cell.
  list.lines.push_back({TLayer::Frame, {split, at.y - kTitleRow}, {split, at.y - height}});
  return list;
}

namespace {

// The tiles in a box of the given size: kept ones framed and numbered, left
// out ones grey, the faces drawn over them.
TDisplayList TileMap(const TTemplateDrawing& drawing, const TPagePlan& plan, TBox area) {
  TDisplayList list;
  // Tiles are stored row by row from the top left, so the first and last windows give the grid's
  // top left and bottom right. The plan therefore needs at least one tile.
  const TBox& first = plan.tiles.front().window;
  const TBox& last = plan.tiles.back().window;
  const TBox grid{first.left, last.bottom, last.right, first.top};
  // One scale for both axes keeps the grid's shape, and map pins the grid's top left to the area's
  // top left.
  const double scale = std::min(area.Width() / grid.Width(), area.Height() / grid.Height());
  const auto map = [&](TPoint p) {
    return TPoint{area.left + (p.x - grid.left) * scale, area.top - (grid.top - p.y) * scale};
  };
  int number = 0;
  for (const TTile& tile : plan.tiles) {
    const TPoint a = map({tile.window.left, tile.window.bottom});
    const TPoint b = map({tile.window.right, tile.window.top});
    const TBox box{a.x, a.y, b.x, b.y};
    if (!tile.kept) list.rects.push_back({TLayer::Frame, box, true, 0.85});
    list.rects.push_back({TLayer::Frame, box, false, 0});
    // Only kept tiles are numbered, counting in tile order. That is the order of plan.pages, so
    // each number is the tile's page number.
    if (tile.kept) {
      // Numbers are at most 2 mm high, and smaller on a tile drawn less than about 4.4 mm high.
      const double size = std::min(2.0, 0.45 * box.Height());
      list.texts.push_back({TLayer::Frame,
                            {box.left + 0.3 * size, box.top - 1.05 * size},
                            std::to_string(++number),
                            size,
                            THAlign::Left});
    }
  }
  for (TArcItem arc : drawing.faces) {
    // This offset is the one map uses, since map(p) = p·scale + area.left − grid.left·scale, so
    // the faces land over the tiles they cross.
    arc = template_detail::Moved(arc, scale,
                                 {area.left - grid.left * scale, area.top - grid.top * scale});
    arc.layer = TLayer::Frame;
    list.arcs.push_back(arc);
  }
  return list;
}

}  // namespace

TDisplayList PageFurniture(const TTemplateDrawing& drawing, const TPagePlan& plan,
                           std::size_t page) {
  // plan.pages maps a page to its tile index, and at() throws for a page beyond the plan.
  const TTile& tile = plan.tiles.at(plan.pages.at(page));
  TDisplayList f;
  const double m = kPageMargin;
  const double right = plan.pageWidth - m;
  const double footerTop = m + kFooterHeight;
  f.rects.push_back({TLayer::Frame, {m, m, right, plan.pageHeight - m}, false, 0});
  f.lines.push_back({TLayer::Frame, {m, footerTop}, {right, footerTop}});
  const std::string total = std::to_string(plan.pages.size());
  const std::string row = std::to_string(tile.row + 1), col = std::to_string(tile.col + 1);
  f.texts.push_back({TLayer::Frame,
                     {m + 2, footerTop - 5},
                     "第 " + row + " 行 第 " + col + " 列 / 共 " + total + " 页, row " + row +
                         " col " + col + " of " + total + "    " + plan.paper,
                     3.2,
                     THAlign::Left});
  f.texts.push_back({TLayer::Frame,
                     {m + 2, footerTop - 9.5},
                     "按实际尺寸 100% 打印，不要缩放 / print at 100 %, no fit to page",
                     2.6,
                     THAlign::Left});
  if (plan.pages.size() > 1) {
    f.texts.push_back({TLayer::Frame,
                       {m + 2, footerTop - 13.5},
                       "沿虚线剪开，对准十字拼接 / cut on the dashed line, join at the crosses",
                       2.6,
                       THAlign::Left});
  }
  f.Append(CheckBar({m + 2, m + 1.5}, drawing.units));

  if (page == 0) {
    // The block takes the width left beside the check bar, at most 84 mm; on A4 portrait, 200 − 10
    // − 100 − 6 is exactly 84. Placing its top one block height above the margin stands it on the
    // margin at the page's right edge.
    const double width = std::min(84.0, right - m - CheckBarLength(drawing.units) - 6);
    f.Append(
        TitleBlock({right - width, m + TitleBlockHeight(drawing.title)}, width, drawing.title));
    if (plan.pages.size() > 1 || plan.tiles.size() > 1) {
      const double mapLeft = m + 2 + CheckBarLength(drawing.units) * 0.55;
      // The map spans from above the bar's 55 % mark to 4 mm short of the title block. With the 10
      // mm margin it runs from 25 to 40 mm up the page, clear of the bar, whose labels end near 23
      // mm.
      const TBox area{mapLeft, m + 15, right - width - 4, footerTop - 16};
      f.Append(TileMap(drawing, plan, area));
      // pages holds only the indices of kept tiles (see MakePlan), so this count is never
      // negative.
      const std::size_t blank = plan.tiles.size() - plan.pages.size();
      f.texts.push_back({TLayer::Frame, {m + 2, m + 20}, "拼接图 / page map", 2.4, THAlign::Left});
      if (blank > 0) {
        f.texts.push_back({TLayer::Frame,
                           {m + 2, m + 16.5},
                           "灰色 " + std::to_string(blank) + " 页空白未打印 / " +
                               std::to_string(blank) + " grey blank",
                           2.2,
                           THAlign::Left});
        f.texts.push_back({TLayer::Frame, {m + 2, m + 13.5}, "pages left out", 2.2, THAlign::Left});
      }
    }
  }
  return f;
}
