#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"
#include "drawing/geometry_detail.h"
#include "drawing/page_plan.h"
#include "drawing/template_writers.h"

using namespace template_detail;

namespace {

constexpr TLayer kLayers[] = {TLayer::Arc, TLayer::Face2, TLayer::Chord, TLayer::Ordinates,
                              TLayer::Text};

int LayerColour(TLayer layer) {
  switch (layer) {
    case TLayer::Arc:
      return 7;  // white/black
    case TLayer::Face2:
      return 8;  // grey
    case TLayer::Chord:
      return 3;  // green
    case TLayer::Ordinates:
      return 5;  // blue
    default:
      return 7;
  }
}

// Text beyond ASCII as \U+XXXX, which R12 readers decode.
std::string DxfText(std::string_view utf8) {
  std::string out;
  for (char32_t c : Utf8CodePoints(utf8)) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c > 0x7F && c <= 0xFFFF) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\U+%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

// The bulge, or an arc's angle, in full: a fixed count of decimals would
// make a small bulge 0, and leave a large arc's ends far from its own.
std::string FullText(double bulge) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, bulge);
  return error == std::errc{} ? std::string(buffer, end) : "0";
}

class TDxf {
 public:
  explicit TDxf(double scale) : scale_(scale) {}
  void Pair(int code, std::string_view value) {
    out_ += std::to_string(code);
    out_ += '\n';
    out_ += value;
    out_ += '\n';
  }
  void Number(int code, double value) { Pair(code, Fixed(value, 6)); }
  void Length(int code, double mm) { Number(code, mm * scale_); }
  void Point(int code, TPoint p) {
    Length(code, p.x);
    Length(code + 10, p.y);
    Number(code + 20, 0);
  }
  std::string& Text() { return out_; }

 private:
  double scale_;
  std::string out_;
};

// The title below the drawing as texts: the unit note, then a row each.
std::vector<TTextItem> TitleNotes(const TTemplateDrawing& drawing, std::string_view unit) {
  const double titleHeight = 3;
  const double titleTop = drawing.extent.bottom - 2 * titleHeight;
  std::vector<TTextItem> notes;
  notes.push_back({TLayer::Text,
                   {drawing.extent.left + 0, titleTop},
                   "单位 / units: " + std::string(unit) + "  1:1",
                   titleHeight,
                   THAlign::Left});
  for (std::size_t i = 0; i < drawing.title.size(); ++i) {
    notes.push_back(
        {TLayer::Text,
         {drawing.extent.left + 0, titleTop - 1.6 * titleHeight * static_cast<double>(i + 1)},
         drawing.title[i].label + ": " + drawing.title[i].value,
         titleHeight,
         THAlign::Left});
  }
  return notes;
}

// The header: the version, the unit and the extent.
void WriteHeader(TDxf& dxf, bool inches, const TBox& box) {
  dxf.Pair(0, "SECTION");
  dxf.Pair(2, "HEADER");
  dxf.Pair(9, "$ACADVER");
  dxf.Pair(1, "AC1009");
  dxf.Pair(9, "$INSUNITS");
  dxf.Pair(70, inches ? "1" : "4");
  dxf.Pair(9, "$MEASUREMENT");
  dxf.Pair(70, inches ? "0" : "1");
  dxf.Pair(9, "$EXTMIN");
  dxf.Point(10, {box.left, box.bottom});
  dxf.Pair(9, "$EXTMAX");
  dxf.Point(10, {box.right, box.top});
  dxf.Pair(0, "ENDSEC");
}

// The tables: the one line type, the layers with their colours, the text style.
void WriteTables(TDxf& dxf) {
  dxf.Pair(0, "SECTION");
  dxf.Pair(2, "TABLES");
  dxf.Pair(0, "TABLE");
  dxf.Pair(2, "LTYPE");
  dxf.Pair(70, "1");
  dxf.Pair(0, "LTYPE");
  dxf.Pair(2, "CONTINUOUS");
  dxf.Pair(70, "0");
  dxf.Pair(3, "Solid line");
  dxf.Pair(72, "65");
  dxf.Pair(73, "0");
  dxf.Number(40, 0);
  dxf.Pair(0, "ENDTAB");
  dxf.Pair(0, "TABLE");
  dxf.Pair(2, "LAYER");
  dxf.Pair(70, std::to_string(std::size(kLayers)));
  for (TLayer layer : kLayers) {
    dxf.Pair(0, "LAYER");
    dxf.Pair(2, LayerName(layer));
    dxf.Pair(70, "0");
    dxf.Pair(62, std::to_string(LayerColour(layer)));
    dxf.Pair(6, "CONTINUOUS");
  }
  dxf.Pair(0, "ENDTAB");
  dxf.Pair(0, "TABLE");
  dxf.Pair(2, "STYLE");
  dxf.Pair(70, "1");
  dxf.Pair(0, "STYLE");
  dxf.Pair(2, "STANDARD");
  dxf.Pair(70, "0");
  dxf.Number(40, 0);
  dxf.Number(41, 1);
  dxf.Number(50, 0);
  dxf.Pair(71, "0");
  dxf.Number(42, 2.5);
  // LibreCAD's font of the Unicode glyphs, and AutoCAD's Chinese big font
  // (the others' too): the labels' characters drawn, not missing.
  dxf.Pair(3, "unicode");
  dxf.Pair(4, "gbcbig.shx");
  dxf.Pair(0, "ENDTAB");
  dxf.Pair(0, "ENDSEC");
}

// The entities: arcs, lines, and the texts with the title notes after them.
void WriteEntities(TDxf& dxf, const TDisplayList& curve, const std::vector<TTextItem>& notes) {
  dxf.Pair(0, "SECTION");
  dxf.Pair(2, "ENTITIES");
  for (const TArcItem& arc : curve.arcs) {
    if (NearlyFlat(arc)) {
      // Its centre is beyond what a reader places the arc from: a polyline
      // of one bulged segment, the arc from its ends.
      dxf.Pair(0, "POLYLINE");
      dxf.Pair(8, LayerName(arc.layer));
      dxf.Pair(66, "1");
      dxf.Point(10, {0, 0});
      dxf.Pair(70, "0");
      dxf.Pair(0, "VERTEX");
      dxf.Pair(8, LayerName(arc.layer));
      dxf.Point(10, arc.ends->start);
      dxf.Pair(42, FullText(arc.ends->bulge));
      dxf.Pair(0, "VERTEX");
      dxf.Pair(8, LayerName(arc.layer));
      dxf.Point(10, arc.ends->end);
      dxf.Pair(0, "SEQEND");
      dxf.Pair(8, LayerName(arc.layer));
      continue;
    }
    dxf.Pair(0, "ARC");
    dxf.Pair(8, LayerName(arc.layer));
    dxf.Point(10, arc.centre);
    dxf.Length(40, arc.radius);
    dxf.Pair(50, FullText(arc.startDegrees));
    dxf.Pair(51, FullText(arc.endDegrees));
  }
  for (const TLineItem& line : curve.lines) {
    dxf.Pair(0, "LINE");
    dxf.Pair(8, LayerName(line.layer));
    dxf.Point(10, line.from);
    dxf.Point(11, line.to);
  }
  std::vector<TTextItem> texts = curve.texts;
  texts.insert(texts.end(), notes.begin(), notes.end());
  for (const TTextItem& text : texts) {
    dxf.Pair(0, "TEXT");
    dxf.Pair(8, LayerName(TLayer::Text));
    dxf.Point(10, text.at);
    // DXF's text height is the capital height, about 0.7 of the em.
    dxf.Length(40, 0.7 * text.height);
    dxf.Pair(1, DxfText(text.text));
    if (text.angle != 0) dxf.Number(50, text.angle);
    if (text.align != THAlign::Left) {
      dxf.Pair(72, text.align == THAlign::Centre ? "1" : "2");
      dxf.Point(11, text.at);
    }
  }
  dxf.Pair(0, "ENDSEC");
}

}  // namespace

std::string TemplateDxf(const TTemplateDrawing& drawing) {
  CheckDrawingSize(drawing, "DXF");
  const bool inches = drawing.units == TUnits::In;
  TDxf dxf(inches ? 1 / kMmPerInch : 1.0);
  dxf.Pair(999, "bentcalc 1:1 template; units: " + std::string(inches ? "inches" : "millimetres") +
                    "; origin at the chord's midpoint, chord on the x axis");
  const std::vector<TTextItem> notes = TitleNotes(drawing, inches ? "in" : "mm");
  TBox box = drawing.extent;
  Grow(box, TPoint{drawing.extent.left, notes.back().at.y - notes.back().height});
  WriteHeader(dxf, inches, box);
  WriteTables(dxf);
  WriteEntities(dxf, drawing.curve, notes);
  dxf.Pair(0, "EOF");
  return std::move(dxf.Text());
}
