#pragma once

// The records of a CSV text as the tool's own reader reads them, for checking
// what the tool wrote.

#include <sstream>
#include <string>
#include <vector>

#include "cli/csv_reader.h"

inline std::vector<std::vector<std::string>> CsvRecords(const std::string& text) {
  std::istringstream in(text);
  TCsvReader reader(in);
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> cells;
  while (reader.ReadRecord(cells)) records.push_back(cells);
  return records;
}
