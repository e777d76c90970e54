#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "sheet/pane_sheet.h"

// Writes a command's CSV tables (a pane sheet's plies; a profile's segments,
// faces and plies, the tables parted by empty lines) as one sheet of a
// workbook at path, through the safe writer: each table's header bold, in
// Chinese with English and the unit (lengths in units), its numbers as
// numbers in their decimals, on the sheet sheetName. Returns 0; 74 with one
// line on err when the file cannot be written; 69 in a build without the
// workbook writer.
int WriteTablesWorkbook(std::string_view csv, TUnits units, const std::string& path,
                        std::ostream& err, std::string_view sheetName = "下料单");
