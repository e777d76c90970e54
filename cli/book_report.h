#pragma once

// The order book's records written out for `bentcalc-cli book`: readable
// tables in Chinese with English labels, CSV with a header row, JSON objects
// (UTF-8, texts as typed, lengths in mm unrounded).

#include <optional>
#include <string>
#include <vector>

#include "book/order_book.h"
#include "cli/book_shapes.h"

enum class TBookFormat { Text, Csv, Json };

std::string OrderListReport(const std::vector<TOrderSummary>& orders, TBookFormat format);

// The order with positions[] (seq, mark, shape, face, glass, legs,
// pane_height, quantity, remarks, version) and each one's panes[] (id,
// status, verdict, version).
std::string OrderReport(const TOrder& order, TBookFormat format);

// The pane with its position and its inspections[] (verdict, inspector, at,
// record: the check's JSON), the last one current.
std::string PaneReport(const TPaneDetail& pane, TBookFormat format);

// Every position with its sheet's figures (the faces' girths, chord, each
// ply's cut, one pane's weight; unset where the sheet could not be made,
// with its reason) and each pane's status and last verdict.
struct TExportSheet {
  std::optional<TPositionSheet> sheet;
  std::string error;
};
std::string ExportReport(const TOrder& order, const std::vector<TExportSheet>& sheets,
                         TBookFormat format);

// The shape as one short text: "arc=1000 height=200", "profile L50 A700/90 L50".
std::string ShapeText(const TPositionInput& position);
