#pragma once

// The pane sheet (加工单) on A4 portrait pages, painted with Qt Gui in the
// template's font: the head, every table (a long one flows onto further
// pages, its headings repeated), and each page's footer with the pane mark,
// the date and the page's number.

#include <QPagedPaintDevice>
#include <string>
#include <vector>

#include "drawing/sheet_paper.h"
#include "drawing/template_drawing.h"

// The pages of the sheet, each a display list in page mm (origin at the
// lower left corner, y upwards) on A4 portrait. Rows are at most 10001 a
// table (the stations' bound), about 50 a page.
std::vector<TDisplayList> LayOutSheetPaper(const TSheetPaper& paper);

// Every page on a paged device (a QPdfWriter, or a printer), A4 portrait
// full page at 100 %: sets the page layout, begins and ends its own painter.
// Returns false when the device cannot be painted on.
bool PaintSheetPaperPages(QPagedPaintDevice& device, const TSheetPaper& paper);

// The sheet's PDF, fonts embedded, a print dialog asked for 100 %. Creates a
// QGuiApplication on Qt's offscreen platform first when the program has none
// (the command line). Throws ETemplateFile (NoFont) as TemplatePdf does, and
// Exception when Qt cannot paint it.
std::string SheetPaperPdf(const TSheetPaper& paper);
