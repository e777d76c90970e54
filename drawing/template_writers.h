#pragma once

// The template as an SVG or an AutoCAD R12 DXF document, at true size.

#include <string>

#include "drawing/template_drawing.h"

// One SVG document: width, height and viewBox in mm, the drawing above a
// footer with the check bar and the title block; arcs as exact arc commands
// (A; a nearly flat arc as the cubic through its ends), text as text in the
// template's font. Throws ETemplateSize for a drawing beyond kMaxDrawingSize.
std::string TemplateSvg(const TTemplateDrawing& drawing);

// An AutoCAD R12 ASCII DXF: the faces as ARC entities, chord, rise, legs,
// centre mark and ordinates as LINEs, labels and the title as TEXT, on the
// layers ARC, FACE2, CHORD, ORDINATES and TEXT; the chord's midpoint at the
// origin, the chord on the x axis, coordinates in the drawing's unit (mm, or
// inches with TUnits::In), which a comment and a text note state. Text beyond
// ASCII is written as \U+XXXX. A nearly flat face is a POLYLINE of one bulged
// segment. Throws ETemplateSize for a drawing beyond kMaxDrawingSize.
std::string TemplateDxf(const TTemplateDrawing& drawing);
