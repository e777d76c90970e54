#pragma once

// The template on paper: a sheet size or a plotter roll, the drawing tiled
// over as many pages as it needs with an overlap between neighbours, and each
// page's display list in page millimetres (origin at the page's lower left
// corner, y upwards).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/template_drawing.h"

enum class TOrientation { Portrait, Landscape, Auto };

struct TPaper {
  std::string name;   // "A4", or "roll:914" as typed
  double width = 0;   // mm; the short side of a sheet, the width of a roll
  double height = 0;  // mm; the long side of a sheet, 0 for a roll
  bool roll = false;
};

// The largest page a PDF reader takes (14,400 points) in mm.
inline constexpr double kPdfPageLimit = 5080;
inline constexpr double kPageMargin = 10;    // unprinted border of every page
inline constexpr double kTileOverlap = 10;   // shared by neighbouring pages
inline constexpr double kFooterHeight = 46;  // page label, check bar, title block
inline constexpr std::size_t kMaxPages = 500;
// The narrowest roll that holds the footer.
inline constexpr double kMinRollWidth = 200;

// The template's inputs, as its readers name a bad one.
enum class TTemplateInput { Paper, Orientation };

// A paper or orientation the template cannot use. Message() is
// "'<value>' <why>", for the front end to put after its name of the input.
class ETemplateInput : public Exception {
 public:
  ETemplateInput(TTemplateInput input, std::string value, const std::string& why)
      : Exception("'" + value + "' " + why), input_(input), value_(std::move(value)) {}
  TTemplateInput Input() const noexcept { return input_; }
  const std::string& Value() const noexcept { return value_; }

 private:
  TTemplateInput input_;
  std::string value_;
};

// "A4", "A3", "A2", "A1", "A0" (either case) or "roll:WIDTH" (WIDTH in units,
// from 200 mm to 5080 mm). Throws ETemplateInput (Paper).
TPaper ParsePaper(std::string_view text, TUnits units);
// The sheets of paper, A4 to A0, as ParsePaper gives them; for a chooser's
// entries.
std::vector<TPaper> SheetPapers();
// "portrait", "landscape", "auto". Throws ETemplateInput (Orientation).
TOrientation ParseOrientation(std::string_view text);

// A drawing too large for the paper: a roll page beyond kPdfPageLimit, or
// more than kMaxPages pages. Message() is one line giving the sizes.
class ETemplateSize : public Exception {
 public:
  using Exception::Exception;
};

// The widest and highest drawing an SVG or a DXF holds (100 m), which any
// pane the furnaces bend is far below.
inline constexpr double kMaxDrawingSize = 100000;

// Throws ETemplateSize when the drawing is wider or higher than
// kMaxDrawingSize (or its extent is not a number): "the drawing is 1E100 mm
// wide and 5E99 mm high; SVG templates are at most 100000.0 mm each way".
void CheckDrawingSize(const TTemplateDrawing& drawing, std::string_view format);

struct TTile {
  int row = 0, col = 0;  // from 0, rows from the top
  TBox window;           // the part of the drawing on this page, drawing mm
  bool kept = false;     // something of the curve or its labels is drawn on it
};

struct TPagePlan {
  std::string paper;     // "A4 portrait", "roll:914"
  double pageWidth = 0;  // mm, as printed
  double pageHeight = 0;
  TBox content;  // where the window lands on the page, page mm
  int rows = 0, cols = 0;
  std::vector<TTile> tiles;        // row by row
  std::vector<std::size_t> pages;  // the kept tiles' indices, in page order
};

// The tiling of a drawing on a paper. On a sheet the drawing is tiled in rows
// and columns (with Auto the orientation that needs fewer pages); on a roll the
// page is as long as the drawing is wide (width across the roll), tiled in
// rows when the drawing is higher than the roll. A tile is left out only when
// nothing of the curve's list (faces, legs, chord, ordinates, texts) reaches it. Throws
// ETemplateSize.
TPagePlan PlanPages(const TTemplateDrawing& drawing, const TPaper& paper, TOrientation orientation);

// One printed page: the drawing's items in page mm, to be clipped to clip,
// and the page's own furniture (label, check bar, cut lines, registration
// crosses; the title block and the map of the tiles on the first page).
struct TPage {
  TBox clip;
  TDisplayList drawing;
  TDisplayList furniture;
};
TPage LayOutPage(const TTemplateDrawing& drawing, const TPagePlan& plan, std::size_t page);
