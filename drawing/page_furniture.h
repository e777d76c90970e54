#pragma once

// The page's own furniture, around the drawing: the check bar, the title
// block, and each page's frame, labels and notes (the title block and the map
// of the tiles on the first page).

#include <cstddef>
#include <vector>

#include "drawing/page_plan.h"
#include "drawing/template_drawing.h"

// The check bar, 100 mm (4 in with inches) long with 10 mm (1/2 in) fields,
// and its caption "打印后请量此尺寸 / measure after printing"; at is the bar's
// lower left corner. Its height, caption included, is kCheckBarHeight.
inline constexpr double kCheckBarHeight = 12;
TDisplayList CheckBar(TPoint at, TUnits units);
// The bar's length in mm.
double CheckBarLength(TUnits units);

// The title block's rows in a framed two-column table whose upper left corner
// is at; width in mm. Its height is TitleBlockHeight(rows).
TDisplayList TitleBlock(TPoint at, double width, const std::vector<TTitleRow>& rows);
double TitleBlockHeight(const std::vector<TTitleRow>& rows);

// The furniture of one page of the plan, in page mm: its frame, the line
// above the footer, the page label and the printing notes, the check bar; on
// the first page the title block and, when there are several tiles, their map.
TDisplayList PageFurniture(const TTemplateDrawing& drawing, const TPagePlan& plan,
                           std::size_t page);
