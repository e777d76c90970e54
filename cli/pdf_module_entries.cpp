// The PDF module's table of writers (cli/pdf_module.h): its one entry point
// where the module is loaded, the table itself where it is linked in.
#include <cstring>
#include <string>

#include "cli/pdf_module.h"

#ifdef BENTCALC_HAVE_PDF
#include "drawing/pdf/sheet_paper_paint.h"
#include "drawing/pdf/template_paint.h"
#endif
#ifdef BENTCALC_HAVE_INSPECTION_PDF
#include "inspect/pdf/inspection_pdf.h"
#endif

namespace {

struct TWriter {
  const char* name;
  TPdfEntry entry;
};

// Each writer's name and the function its callers cast it back to.
const TWriter kWriters[] = {
#ifdef BENTCALC_HAVE_PDF
    // std::string(const TTemplateDrawing&, const TPagePlan&)
    {"template", reinterpret_cast<TPdfEntry>(&TemplatePdf)},
    // std::string(const TSheetPaper&)
    {"sheet_paper", reinterpret_cast<TPdfEntry>(&SheetPaperPdf)},
#endif
#ifdef BENTCALC_HAVE_INSPECTION_PDF
    // std::string(const TInspectionRecord&)
    {"inspection", reinterpret_cast<TPdfEntry>(&InspectionPdf)},
#endif
    {nullptr, nullptr},
};

}  // namespace

#ifdef BENTCALC_PDF_MODULE
#define BENTCALC_PDF_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define BENTCALC_PDF_EXPORT extern "C"
#endif

// The entry of that name, null for none.
BENTCALC_PDF_EXPORT TPdfEntry bentcalc_pdf_entry(const char* name) {
  for (const TWriter& writer : kWriters) {
    if (writer.name != nullptr && std::strcmp(writer.name, name) == 0) return writer.entry;
  }
  return nullptr;
}
