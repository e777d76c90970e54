/*
 * Picks a template's format from a file name's extension, then writes the drawing in that format
 * through WriteFileAtomically. SVG and DXF come from their writers in memory. A PDF goes through
 * the renderer the caller supplies, on the pages PlanPages lays out for the paper and orientation.
 */
#include "drawing/template_file.h"

#include <filesystem>

#include "common/text_util.h"
#include "common/utf8_path.h"
#include "drawing/template_writers.h"

namespace fs = std::filesystem;

TTemplateFormat TemplateFormatOf(std::string_view path) {
  // The extension keeps its dot and its case, so "Plan.SVG" gives ".SVG", which the case-blind
  // comparisons below accept; a name with no extension matches none of them and reaches the throw.
  const std::string extension = Utf8OfPath(PathFromUtf8(path).extension());
  if (EqualsIgnoringAsciiCase(extension, ".pdf")) return TTemplateFormat::Pdf;
  if (EqualsIgnoringAsciiCase(extension, ".svg")) return TTemplateFormat::Svg;
  if (EqualsIgnoringAsciiCase(extension, ".dxf")) return TTemplateFormat::Dxf;
  throw ETemplateFile(ETemplateFile::TKind::UnknownFormat,
                      "'" + std::string(path) + "': not a template file name (.pdf, .svg or .dxf)");
}

void WriteTemplateFile(const std::string& path, TTemplateFormat format,
                       const TTemplateDrawing& drawing, const TPaper& paper,
                       TOrientation orientation, const TPdfRenderer& pdf) {
  switch (format) {
    case TTemplateFormat::Svg:
      WriteFileAtomically(path, TemplateSvg(drawing));
      return;
    case TTemplateFormat::Dxf:
      WriteFileAtomically(path, TemplateDxf(drawing));
      return;
    case TTemplateFormat::Pdf:
      if (!pdf) {
        throw ETemplateFile(ETemplateFile::TKind::NoPdf,
                            "'" + Utf8OfPath(path) +
                                "': this build writes no PDF (built without Qt Gui); "
                                "use .svg or .dxf");
      }
      std::string bytes;
      try {
        bytes = pdf(drawing, PlanPages(drawing, paper, orientation));
      } catch (const ETemplateFile& e) {
        // Any other kind is rethrown as it is; only a NoFont failure is thrown again with
        // "'<path>': " before its message, keeping its kind.
        if (e.Kind() != ETemplateFile::TKind::NoFont) throw;
        throw ETemplateFile(e.Kind(), "'" + path + "': " + e.Message());
      }
      WriteFileAtomically(path, bytes);
      return;
  }
}
