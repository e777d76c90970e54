#pragma once

// The 1:1 template of a bent pane as a small display list: arcs, lines and
// texts in millimetres, y upwards, the ordinate face's chord on the x axis with
// its midpoint at the origin. Every output (SVG, DXF, PDF, the window's
// preview and its printing) draws this list and nothing else.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sheet/pane_sheet.h"

struct TPoint {
  double x = 0;
  double y = 0;
};

struct TBox {
  double left = 0, bottom = 0, right = 0, top = 0;
  double Width() const { return right - left; }
  double Height() const { return top - bottom; }
  bool Contains(TPoint p) const {
    return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
  }
};

// What an item is; the DXF layer of the same name, the SVG class, the pen.
// Frame is the page's own furniture (check bar, cut lines, title block).
enum class TLayer { Arc, Face2, Chord, Ordinates, Text, Frame };

// An arc's ends and midpoint found from its chord and sagitta, and its bulge
// tan(sweep / 4): a nearly flat arc's centre lies so far off that a double
// placing the arc from it would lose the arc (and its sweep is lost beside
// 90 degrees), so its writers draw it from these.
struct TArcEnds {
  TPoint start, end, mid;
  double bulge = 0;
};

// Counter-clockwise from start to end, angles in degrees from the +x axis.
struct TArcItem {
  TLayer layer = TLayer::Arc;
  TPoint centre;
  double radius = 0;
  double startDegrees = 0;
  double endDegrees = 0;
  std::optional<TArcEnds> ends;  // the template's faces have them
};

// An arc with ends whose bulge is below kFlatBulge (a sweep of a few
// microradians): every writer draws it from its ends and bulge, never from
// its centre.
inline constexpr double kFlatBulge = 1e-6;
bool NearlyFlat(const TArcItem& arc);
// A nearly flat arc as one cubic Bézier from start to end: its two control
// points.
std::pair<TPoint, TPoint> FlatArcControls(const TArcEnds& ends);

struct TLineItem {
  TLayer layer = TLayer::Chord;
  TPoint from, to;
  bool dashed = false;
};

enum class THAlign { Left, Centre, Right };

// One line of text; at is the point on its baseline given by align. height is
// the font size (the em) in mm; angle in degrees, counter-clockwise.
struct TTextItem {
  TLayer layer = TLayer::Text;
  TPoint at;
  std::string text;  // UTF-8
  double height = 3;
  THAlign align = THAlign::Left;
  double angle = 0;
};

// A filled rectangle (the check bar's black fields, a blank tile on the map).
struct TRectItem {
  TLayer layer = TLayer::Frame;
  TBox box;
  bool filled = false;
  double grey = 0;  // 0 black ... 1 white, for filled rectangles
};

struct TDisplayList {
  std::vector<TArcItem> arcs;
  std::vector<TLineItem> lines;
  std::vector<TTextItem> texts;
  std::vector<TRectItem> rects;

  void Append(const TDisplayList& other);
};

// The pen width of a layer in mm: the ordinate face thick, the rest thin.
double PenWidth(TLayer layer);
// "ARC", "FACE2", "CHORD", "ORDINATES", "TEXT", "FRAME".
const char* LayerName(TLayer layer);

// The family every text is set in (the window's Chinese font).
inline constexpr const char kTemplateFontFamily[] = "WenQuanYi Micro Hei";

// What the title block says besides the curve.
struct TTemplateInfo {
  std::string date;           // as it is to be printed, e.g. "2026-12-16"
  std::string program;        // name and version, e.g. "bentcalc 1.0.0"
  TUnits units = TUnits::Mm;  // of the labels, the check bar and a DXF's coordinates
  std::string mark{};         // the pane's mark, as typed ("" for none)
  std::string order{};        // the order it belongs to, as typed
};

// Today's local date as the title block prints it, "2026-12-16".
std::string TemplateDate();

struct TTitleRow {
  std::string label;  // Chinese / English
  std::string value;
};

// The title block's row of the pane mark and the order: "W1-017 / SO-118",
// "-" for one not given, control characters written as \xNN.
TTitleRow MarkAndOrderRow(const TTemplateInfo& info);

struct TTemplateDrawing {
  TUnits units = TUnits::Mm;
  // The curve and its annotation: the ordinate face (layer Arc) with its legs,
  // the pane's other faces (Face2), chord, rise and centre (Chord), the
  // ordinates (Ordinates) and their labels (Text).
  TDisplayList curve;
  // Where the faces and legs run (the page map draws them).
  std::vector<TArcItem> faces;
  std::vector<TLineItem> legs;
  // All of the curve and its labels with a margin; the centre mark is drawn
  // only when the centre lies inside it.
  TBox extent;
  std::optional<TPoint> centre;
  std::vector<TTitleRow> title;
};

// The template of a sheet, lengths labelled in info.units. Throws
// ESheetGeometry when the sheet's angle is above 360 degrees or not above 0.
TTemplateDrawing BuildTemplateDrawing(const TPaneSheet& sheet, const TTemplateInfo& info);
