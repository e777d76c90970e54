#include "cli/pdf_module.h"

#include <string>

#ifdef BENTCALC_PDF_MODULE
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#elif defined(BENTCALC_PDF_LINKED)
extern "C" TPdfEntry bentcalc_pdf_entry(const char* name);
#else
// A build without Qt Gui: no writer at all.
static TPdfEntry bentcalc_pdf_entry(const char*) {
  return nullptr;
}
#endif

namespace {

std::string& ModuleFolder() {
  static std::string folder;
  return folder;
}

#ifdef BENTCALC_PDF_MODULE

using TLookup = TPdfEntry (*)(const char*);

// The folder of the running program, empty when it cannot be told.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// The module in the folder set for it, where it is installed relative to the
// program (BENTCALC_PDF_FOLDER), or beside the program as in the build
// folder; loaded once and kept. Only a regular file is opened.
TLookup LoadModule() {
  std::vector<std::string> folders;
  if (!ModuleFolder().empty()) folders.push_back(ModuleFolder());
  const std::string program = ProgramFolder();
  if (!program.empty()) {
    folders.push_back(program + "/" BENTCALC_PDF_FOLDER);
    folders.push_back(program);
  }
  std::string looked, errors;
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" BENTCALC_PDF_MODULE;
    looked += (looked.empty() ? "" : ", ") + folder;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      errors += std::string("; ") + dlerror();
      continue;
    }
    if (void* lookup = dlsym(module, "bentcalc_pdf_entry")) {
      return reinterpret_cast<TLookup>(lookup);
    }
    errors += std::string("; ") + path + " has no bentcalc_pdf_entry";
  }
  throw ETemplateFile(ETemplateFile::TKind::NoPdf,
                      "PDF 模块无法加载 / the PDF module " BENTCALC_PDF_MODULE
                      " cannot be loaded (looked in " +
                          looked + errors + ")");
}

TLookup Lookup() {
  static const TLookup lookup = LoadModule();
  return lookup;
}

#else

TPdfEntry (*Lookup())(const char*) {
  return &bentcalc_pdf_entry;
}

#endif

}  // namespace

TPdfEntry PdfModuleEntry(std::string_view name) {
  if (TPdfEntry entry = Lookup()(std::string(name).c_str())) return entry;
  throw ETemplateFile(ETemplateFile::TKind::NoPdf,
                      "PDF 模块没有 / the PDF module has no writer '" + std::string(name) + "'");
}

TPdfRenderer TemplatePdfRenderer() {
#ifdef BENTCALC_HAVE_PDF
  return [](const TTemplateDrawing& drawing, const TPagePlan& plan) {
    return PdfWriter<std::string(const TTemplateDrawing&, const TPagePlan&)>("template")(drawing,
                                                                                         plan);
  };
#else
  return {};
#endif
}

void SetPdfModuleFolder(std::string folder) {
  ModuleFolder() = std::move(folder);
}
