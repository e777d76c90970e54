#pragma once

// The command line's PDF writers, the only part of it that needs Qt Gui.
// Where Qt is a shared library they are a module of their own
// (libbentcalc_pdf.so, installed in the library folder's bentcalc/, beside the
// program in the build folder), loaded when a PDF is first asked for, so that
// every other command starts without loading Qt; with a static Qt (Windows)
// they are linked into the program.
//
// A writer is a function of the module's table (cli/pdf_module_entries.cpp),
// found by its name and called through the type it is listed with:
//   auto* write = PdfWriter<std::string(const TInspectionRecord&)>("inspection");
//   WriteFileAtomically(file, write(record));
// A new writer is one line in the table and a name its callers use.

#include <string>
#include <string_view>

#include "drawing/template_file.h"

// The table's entry of that name, as a plain function pointer. Throws
// ETemplateFile (NoPdf, exit status 69 in every command) when the module
// cannot be loaded, naming it, where it was looked for and why, or has no
// such entry.
using TPdfEntry = void (*)();
TPdfEntry PdfModuleEntry(std::string_view name);

// The writer of that name, of the function type F it is listed with.
template <class F>
F* PdfWriter(std::string_view name) {
  return reinterpret_cast<F*>(PdfModuleEntry(name));
}

// A folder where the module is looked for before the program's own places
// (the tests', whose programs are built elsewhere); empty for none.
void SetPdfModuleFolder(std::string folder);

// The template's PDF writer for WriteTemplateFile, loading the module when
// first called; empty in a build without Qt Gui.
TPdfRenderer TemplatePdfRenderer();
