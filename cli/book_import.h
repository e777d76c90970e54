#pragma once

// A cutting list read as an order's positions, for `bentcalc-cli book
// import`: the rows become TPositionInput, which TOrderBook::ImportPositions
// takes (the one entry point every reader of a list feeds).

#include <istream>
#include <string>
#include <vector>

#include "book/order_book.h"
#include "cli/list_rows.h"

// Reads the CSV (as TCsvReader reads it): the header names the columns,
// English or Chinese as the cutting list's: mark (编号), two of arc chord
// radius height degrees radians (弧长 …) or profile (截面) or ellipse (椭圆)
// with fit_tolerance (拟合公差), face (基准面), glass (玻璃结构; thickness,
// 玻璃厚度, as the one ply without it), legs (直边), pane_height (玻璃高度),
// count (数量, default 1), remarks (备注); other columns are ignored. Each
// row keeps its texts as typed and its line. Throws ECsvError (the line) for
// a file that is no CSV, a header without mark or without a shape, a row
// with no shape, two shapes or a quantity that is no whole number, more than
// kMaxPositions rows.
std::vector<TPositionInput> ReadPositionsCsv(std::istream& in);

// The same from any list's rows: a CSV's, or a workbook's sheet (TWorkbookRows,
// its row numbers as the lines).
std::vector<TPositionInput> ReadPositions(IListRows& rows);
