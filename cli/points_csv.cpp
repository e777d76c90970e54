/*
 * Reads CSV records in order, trims each cell and turns every row into a TFitPoint. The first
 * record is either a header that locates the x and y columns, or, when its first cell parses as a
 * length, already a point read from columns 0 and 1. Every error carries the record's line.
 */
#include "cli/points_csv.h"

#include <utility>

#include "cli/csv_reader.h"
#include "common/text_util.h"
#include "inspect/inspection.h"

std::vector<TFitPoint> ReadPointsCsv(std::istream& in) {
  TCsvReader reader(in);
  std::vector<std::string> cells;
  std::vector<TFitPoint> points;
  std::size_t xColumn = 0, yColumn = 1;
  bool first = true;
  while (reader.ReadRecord(cells)) {
    const long line = reader.RecordLine();
    for (std::string& cell : cells) cell = std::string(Trim(cell));
    if (first) {
      first = false;
      // An empty first record, or one whose first cell is no length, is taken as a header. found
      // gets bit 1 for x and bit 2 for y, so only 3 means both were named; a repeated name keeps
      // its last column.
      if (cells.empty() || !ParseLength(cells[0])) {
        std::size_t found = 0;
        for (std::size_t c = 0; c < cells.size(); ++c) {
          if (EqualsIgnoringAsciiCase(cells[c], "x")) xColumn = c, found |= 1;
          if (EqualsIgnoringAsciiCase(cells[c], "y")) yColumn = c, found |= 2;
        }
        if (found != 3) {
          throw ECsvError(line, "the header names no columns x and y (nor is it a point x,y)");
        }
        continue;
      }
    }
    // Checked before the push, so the row that would be point kMaxFitPoints + 1 throws.
    if (points.size() == kMaxFitPoints) {
      throw ECsvError(line, "more than " + std::to_string(kMaxFitPoints) + " points");
    }
    TFitPoint point;
    const std::pair<std::size_t, double*> columns[] = {{xColumn, &point.x}, {yColumn, &point.y}};
    for (const auto& [column, slot] : columns) {
      const std::string name = slot == &point.x ? "x" : "y";
      if (column >= cells.size() || cells[column].empty()) {
        throw ECsvError(line, "the point has no " + name);
      }
      const TNumberReading reading = ReadNumber(cells[column]);
      if (!reading.value) {
        throw ECsvError(line, name + " '" + ShortText(cells[column]) + "' " +
                                  std::string(NumberFaultText(reading.fault)));
      }
      *slot = *reading.value;
    }
    points.push_back(point);
  }
  return points;
}
