/*
 * Writes a template drawing as a standalone SVG page measured in millimetres. The viewBox uses the
 * same numbers as the mm width and height, so one user unit is one mm and the curve prints 1:1.
 * TemplateSvg sizes the page from the drawing's extent and the footer. It then has Write emit the
 * drawing's display list, then a footer list of check bar and title block. Each list goes through
 * its own map from y-up mm to SVG's y-down units.
 */
#include <cmath>
#include <functional>

#include "drawing/geometry_detail.h"
#include "drawing/page_furniture.h"
#include "drawing/page_plan.h"
#include "drawing/template_writers.h"

using namespace template_detail;

namespace {

// Fixed four decimals, a ten-thousandth of a mm, for every number written.
std::string Num(double v) {
  return Fixed(v, 4);
}

// Escapes the characters that are special in XML text and in double-quoted attributes, byte by
// byte, so UTF-8 text passes through unchanged.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

const char* Colour(TLayer layer) {
  return layer == TLayer::Ordinates ? "#0060b0" : layer == TLayer::Chord ? "#303030" : "#000000";
}

using TMap = std::function<TPoint(TPoint)>;  // y-up mm to SVG user units

// Both callers' maps are a translation with a y flip, so widths, heights, radii and font sizes are
// written unmapped.
void Write(std::string& svg, const TDisplayList& list, const TMap& map) {
  for (const TRectItem& r : list.rects) {
    // The box's top-left corner is the one mapped, because an SVG rect extends downward from its x
    // and y.
    const TPoint a = map({r.box.left, r.box.top});
    svg += "<rect x=\"" + Num(a.x) + "\" y=\"" + Num(a.y) + "\" width=\"" + Num(r.box.Width()) +
           "\" height=\"" + Num(r.box.Height()) + "\" ";
    if (r.filled) {
      // A grey from 0 to 1 becomes one 0–255 channel used for all three colours; for example, 0.5
      // gives lround(127.5) = 128.
      const int g = static_cast<int>(std::lround(r.grey * 255));
      svg += "fill=\"rgb(" + std::to_string(g) + "," + std::to_string(g) + "," + std::to_string(g) +
             ")\" stroke=\"none\"/>\n";
    } else {
      svg += "fill=\"none\" stroke=\"#000000\" stroke-width=\"" + Num(PenWidth(r.layer)) + "\"/>\n";
    }
  }
  for (const TLineItem& l : list.lines) {
    const TPoint a = map(l.from), b = map(l.to);
    svg += "<line class=\"" + std::string(LayerName(l.layer)) + "\" x1=\"" + Num(a.x) + "\" y1=\"" +
           Num(a.y) + "\" x2=\"" + Num(b.x) + "\" y2=\"" + Num(b.y) + "\" stroke=\"" +
           Colour(l.layer) + "\" stroke-width=\"" + Num(PenWidth(l.layer)) + "\"" +
           (l.dashed ? " stroke-dasharray=\"3 1.5\"" : "") + "/>\n";
  }
  for (const TArcItem& arc : list.arcs) {
    // Counter-clockwise with y up is sweep-flag 0 with SVG's y down; a whole
    // circle as two halves.
    // A nearly flat arc as the cubic through its ends, as a reader would
    // place an arc command's far centre no better than the drawing does.
    const double sweep = arc.endDegrees - arc.startDegrees;
    // A single SVG arc command whose ends coincide draws nothing, so a full circle is split. For
    // example, a sweep of 360 gives two 180° parts, each with large-arc flag 0 since 180 is not
    // above 180, while a sweep of 270 gives one part with flag 1.
    const int parts = sweep >= 359.999 ? 2 : 1;
    const TPoint start = map(ArcStart(arc));
    std::string d = "M " + Num(start.x) + " " + Num(start.y);
    if (NearlyFlat(arc)) {
      const auto [c1, c2] = FlatArcControls(*arc.ends);
      const TPoint p1 = map(c1), p2 = map(c2), end = map(ArcEnd(arc));
      d += " C " + Num(p1.x) + " " + Num(p1.y) + " " + Num(p2.x) + " " + Num(p2.y) + " " +
           Num(end.x) + " " + Num(end.y);
    }
    // For a nearly flat arc this loop never runs, so the path holds only the cubic written above.
    for (int i = 1; i <= parts && !NearlyFlat(arc); ++i) {
      const TPoint end =
          map(i == parts ? ArcEnd(arc) : ArcPoint(arc, arc.startDegrees + sweep * i / parts));
      d += " A " + Num(arc.radius) + " " + Num(arc.radius) + " 0 " +
           (sweep / parts > 180 ? "1" : "0") + " 0 " + Num(end.x) + " " + Num(end.y);
    }
    svg += "<path class=\"" + std::string(LayerName(arc.layer)) + "\" d=\"" + d +
           "\" fill=\"none\" stroke=\"" + Colour(arc.layer) + "\" stroke-width=\"" +
           Num(PenWidth(arc.layer)) + "\"/>\n";
  }
  for (const TTextItem& t : list.texts) {
    const TPoint a = map(t.at);
    const char* anchor = t.align == THAlign::Left     ? "start"
                         : t.align == THAlign::Centre ? "middle"
                                                      : "end";
    svg += "<text x=\"" + Num(a.x) + "\" y=\"" + Num(a.y) + "\" font-size=\"" + Num(t.height) +
           "\" text-anchor=\"" + anchor + "\"";
    if (t.angle != 0) {
      // The angle is negated because y is flipped: a counter-clockwise turn with y up is a
      // negative rotate with SVG's y down, made about the text's own anchor.
      svg += " transform=\"rotate(" + Num(-t.angle) + " " + Num(a.x) + " " + Num(a.y) + ")\"";
    }
    svg += ">" + Escape(t.text) + "</text>\n";
  }
}

}  // namespace

std::string TemplateSvg(const TTemplateDrawing& drawing) {
  CheckDrawingSize(drawing, "SVG");
  const TBox& e = drawing.extent;
  // The footer's width is the check bar, a 6 mm gap and the 84 mm title block.
  const double footerWidth = CheckBarLength(drawing.units) + 6 + 84;
  const double width = std::max(e.Width(), footerWidth + 2 * kPageMargin);
  const double height = e.Height() + kFooterHeight + kPageMargin;
  // The page is at least as wide as the footer plus both margins, and dx centres the drawing on
  // it; for example, a 200 mm page with a 150 mm extent gives dx = 25.
  const double dx = (width - e.Width()) / 2;
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
      Num(width) + "mm\" height=\"" + Num(height) + "mm\" viewBox=\"0 0 " + Num(width) + " " +
      Num(height) + "\" font-family=\"" + kTemplateFontFamily + "\" stroke-linecap=\"round\">\n";
  svg += "<title>1:1 template, units " + std::string(UnitsName(drawing.units)) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<g id=\"drawing\">\n";
  // Puts the extent's left edge at dx and its top at y 0, so the drawing fills the page above the
  // footer band.
  Write(svg, drawing.curve, [&](TPoint p) { return TPoint{p.x - e.left + dx, e.top - p.y}; });
  svg += "</g>\n<g id=\"footer\">\n";
  TDisplayList footer = CheckBar({kPageMargin, kPageMargin}, drawing.units);
  const double titleWidth = 84;
  // The title block ends at the right margin. Its anchor is given in the footer's y-up
  // coordinates, measured from the page's bottom edge.
  footer.Append(TitleBlock({width - kPageMargin - titleWidth, kFooterHeight + kPageMargin - 2},
                           titleWidth, drawing.title));
  Write(svg, footer, [&](TPoint p) { return TPoint{p.x, height - p.y}; });
  svg += "</g>\n</svg>\n";
  return svg;
}
