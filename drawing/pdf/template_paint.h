#pragma once

// The template's display lists painted with QPainter: the PDF, the window's
// preview and its printing all go through Paint.

#include <QPagedPaintDevice>
#include <QPainter>
#include <string>
#include <vector>

#include "drawing/page_plan.h"
#include "drawing/template_drawing.h"

// Where millimetres (y upwards) land on the device: x_dev = x0 + x * scale,
// y_dev = y0 - y * scale; scale in device units per mm.
struct TPaintMapping {
  double scale = 1;
  double x0 = 0;
  double y0 = 0;
  // The thinnest pen in device units, so that lines stay visible on a small
  // preview; 0 for pens at their true width (paper).
  double minPen = 0;
};

// The mapping of a page of heightMm onto a device whose origin is the page's
// upper left corner, at the device's resolution.
TPaintMapping PageMapping(const QPaintDevice& device, double heightMm);

// Paints every item of list; arcs as cubic curves of at most 10 degrees each
// (off the true circle by less than 1e-9 of the radius), texts in the
// template's font at their size in mm, pens at their layer's width.
void Paint(QPainter& painter, const TDisplayList& list, const TPaintMapping& mapping);

// A page: its drawing clipped to the page's clip box, then its furniture.
void PaintPage(QPainter& painter, const TPage& page, const TPaintMapping& mapping);

// Every page of the plan on a paged device (a QPdfWriter, or a QPrinter set up
// for the plan's paper), full-page with no margins, at 100 %: sets each
// page's layout, begins and ends its own painter. Returns false when the
// device cannot be painted on.
bool PaintTemplatePages(QPagedPaintDevice& device, const TTemplateDrawing& drawing,
                        const TPagePlan& plan);

// The PDF of the plan's pages, fonts embedded, the page boxes the paper's
// size, and a viewer preference asking print dialogs for 100 % (PrintScaling
// /None) rather than fit to page. Creates a QGuiApplication on
// Qt's offscreen platform first when the program has none (the command line).
// Throws ETemplateFile (NoFont) when the template's font is not installed or
// lacks a character of the labels (which would print as blank boxes): "the
// font WenQuanYi Micro Hei is not installed (Debian: fonts-wqy-microhei);
// the labels would not print", or "... lacks 2 characters of the labels:
// U+4E00 ...". Throws Exception when Qt cannot paint the PDF.
std::string TemplatePdf(const TTemplateDrawing& drawing, const TPagePlan& plan);

// Throws ETemplateFile (NoFont) as TemplatePdf when the template's font is
// not installed or lacks a character of the texts.
void CheckTemplateFont(const std::vector<std::string>& texts);

// The advance of text in the template's font at height (the em) in mm, as
// Paint sets it, in mm.
double TemplateTextWidth(const std::string& text, double height);

// A PDF of Qt's with the viewer preference asking print dialogs for 100 %
// (PrintScaling /None) added, as TemplatePdf writes it.
std::string PdfPrintingAtActualSize(std::string pdf);

// For a program without a window: a QGuiApplication on the offscreen platform
// (QT_QPA_PLATFORM set to offscreen for the process), made once and kept.
void EnsureGuiApplication();
