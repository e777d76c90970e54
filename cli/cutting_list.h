#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "cli/list_output.h"
#include "cli/list_rows.h"
#include "furnace/furnace_file.h"

// Computes a cutting list, one pane a row, streaming: the header names the
// quantity columns (arc ... thickness, or the window's captions 弧长 ... 玻璃厚度,
// or their usual synonyms (cli/list_columns.h), each at most once, a unit in
// the header or in a unit row below it); it is the first of the first 20
// rows that names a quantity or a profile (title rows above it are left out).
// The output has the input's columns, then the quantity columns the input
// lacked, then status and message. A row with fewer cells than the header
// has the rest empty; the message column quotes at most the first 200
// characters of a text that is no number. The header may also name the pane
// sheet's columns face, glass, legs, pane_height, count (基准面, 玻璃结构, 直边,
// 玻璃高度, 数量); then the output adds ply_cuts, weight_kg and total_weight_kg
// (各层下料量, 单片重量, 总重量) before status, filled for the rows that have any
// sheet cell, with the thickness as the one ply when glass is empty; a bad
// sheet cell or a curve that gives no pane is that row's error, named by the
// cell's column in a CSV and by its place (订单!D7) in a workbook. Returns 0
// when every row has been written (whatever the rows' statuses), 65 for input
// that is not such a list, 74 when the output cannot be written (the run stops
// at the first write that failed, reading no further row); 65 and 74 with one
// line on err, "bentcalc-cli: <where>: ..." for 65. With showProgress, a count
// of the panes done is kept on err. What the rows left out (hidden rows and
// sheets) is a note on err. With a furnace every row's pane (the thickness as
// the one ply when there is no glass) is checked against it: a column furnace
// (炉子) before status holds "pass" or the failures' messages, empty for a row
// in error, and 9 is returned in place of 0 when a row's limit fails.
struct TListOptions {
  std::string columns;  // --columns "mark=B,chord=D": the columns by letter
  bool showProgress = false;
  const TFurnace* furnace = nullptr;  // --furnace
};
int RunCuttingList(IListRows& rows, IListOutput& output, std::ostream& err,
                   const TListOptions& options);

// A CSV list from in, its results as CSV on out (a byte-order mark, the
// input's line break).
int RunCuttingList(std::istream& in, const std::string& inputName, std::ostream& out,
                   std::ostream& err, bool showProgress, const TFurnace* furnace = nullptr);
