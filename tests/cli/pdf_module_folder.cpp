// The cli tests write PDFs in their own process: the PDF module is found in
// the build folder where CMake puts it, not beside the test program.
#include "cli/pdf_module.h"

namespace {

#ifdef BENTCALC_TEST_PDF_MODULE_FOLDER
const bool kFolderSet = [] {
  SetPdfModuleFolder(BENTCALC_TEST_PDF_MODULE_FOLDER);
  return true;
}();
#endif

}  // namespace
