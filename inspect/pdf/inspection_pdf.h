#pragma once

// The A4 inspection sheet of a pane, painted with Qt Gui: the pane's mark,
// order, inspector and date, the design and the best-fit circle, a plot of
// the design face and the measured points with their deviations magnified,
// the stations (or points), the checks and the verdict, and a QR code; the
// stations that do not fit on the first page go on over further pages.

#include <QPagedPaintDevice>
#include <QPainter>
#include <string>
#include <vector>

#include "inspect/inspection_record.h"

// The QR code of text (8-bit mode, error correction M) as its modules, row by
// row, true for dark; empty when text does not fit into a QR code. Throws
// Exception when libqrencode, bound when first used, cannot be loaded.
std::vector<std::vector<bool>> QrModules(const std::string& text);

// The magnification of the deviations in the plot: the largest of 1, 2, 5,
// 10, 20, 50 ... 10000 at which the largest deviation, drawn at scale (paper
// mm per pane mm), stays within limitMm of paper; 1 without deviations.
int DeviationMagnification(double maxDeviation, double scale, double limitMm);

// Paints the sheet on A4 portrait pages of device, which painter is active on
// and whose units are dotsPerMm: every station listed (at most 10001), or
// the first 10001 points, the rows beyond the first page on as many more as
// they need (about 55 a page), every page's footer listing each tolerance
// used. Throws Exception when a page cannot be begun.
void PaintInspectionSheet(QPainter& painter, QPagedPaintDevice& device, double dotsPerMm,
                          const TInspectionRecord& record);

// The sheet's PDF, A4 pages, fonts embedded. Creates a QGuiApplication on
// Qt's offscreen platform first when the program has none. Throws Exception
// when Qt cannot paint it.
std::string InspectionPdf(const TInspectionRecord& record);
