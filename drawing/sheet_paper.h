#pragma once

// The pane sheet (加工单) as it goes on paper: its head and its tables as
// text, in the order they are printed; the PDF painter and the printing lay
// them out. Plain text only, so that a test reads what the paper says.

#include <string>
#include <vector>

#include "drawing/template_drawing.h"
#include "sheet/pane_sheet.h"
#include "sheet/profile_sheet.h"

// One table: a title above it, its column headings and its rows (each as
// many cells as there are headings).
struct TPaperTable {
  std::string title;  // Chinese / English
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
};

struct TSheetPaper {
  std::vector<TTitleRow> head;  // pane mark, order, quantity, date, the curve's figures
  std::vector<TPaperTable> tables;
  std::vector<std::string> notes;  // lines under the tables (no ordinates above 180°, ...)
  // In every page's footer: the pane's mark ("-" for none), the date, the
  // program's name and version.
  std::string mark, date, program;
};

// The sheet on paper, lengths in info.units with their 1/16-inch form
// beside them in inches. The quantity is the sheet's count; the date, the
// program, the pane mark and the order are info's.
TSheetPaper BuildSheetPaper(const TPaneSheet& sheet, const TTemplateInfo& info);
TSheetPaper BuildSheetPaper(const TProfileSheet& sheet, const TTemplateInfo& info);
