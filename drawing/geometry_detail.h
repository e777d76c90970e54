#pragma once

// The geometry kit of the display list, shared by the drawing, the tiling,
// the page furniture and the writers; not for callers.

#include <string>
#include <string_view>

#include "drawing/template_drawing.h"

namespace template_detail {

// The point of an arc at an angle in degrees.
TPoint ArcPoint(const TArcItem& arc, double degrees);
// The arc's ends, from its TArcEnds where it has them.
TPoint ArcStart(const TArcItem& arc);
TPoint ArcEnd(const TArcItem& arc);
// The arc scaled by scale about the origin and then moved by offset.
TArcItem Moved(TArcItem arc, double scale, TPoint offset);
// The arc's box, and a box grown to hold a point or another box.
TBox ArcBox(const TArcItem& arc);
void Grow(TBox& box, TPoint p);
void Grow(TBox& box, const TBox& other);
// A rough box of a text (its advance estimated from the characters).
TBox TextBox(const TTextItem& text);
// Whether a segment, or an arc, has a point inside the box.
bool SegmentMeetsBox(TPoint a, TPoint b, const TBox& box);
bool ArcMeetsBox(const TArcItem& arc, const TBox& box);
// A coordinate with a fixed count of decimals, "-0" written "0", the point the
// separator whatever the locale (the SVG and DXF writers' own exact format;
// labels use sheet/sheet_text.h).
std::string Fixed(double value, int decimals);

}  // namespace template_detail
