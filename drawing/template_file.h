#pragma once

// A template written to a file, its format chosen by the file's extension.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "drawing/page_plan.h"
#include "drawing/template_drawing.h"

enum class TTemplateFormat { Pdf, Svg, Dxf };

// A template that cannot be written. Message() is one line naming the file.
class ETemplateFile : public Exception {
 public:
  enum class TKind {
    UnknownFormat,  // the extension is not .pdf, .svg or .dxf
    NoPdf,          // a .pdf asked of a build without the PDF writer
    CannotWrite     // no such folder, no permission, disk full, not a file
  };
  ETemplateFile(TKind kind, std::string message) : Exception(std::move(message)), kind_(kind) {}
  TKind Kind() const noexcept { return kind_; }

 private:
  TKind kind_;
};

// The format of ".pdf", ".svg", ".dxf" (either case). Throws ETemplateFile
// (UnknownFormat): "'x.png': not a template file name (.pdf, .svg or .dxf)".
TTemplateFormat TemplateFormatOf(std::string_view path);

// The PDF of a drawing on a page plan (the Qt Gui library's TemplatePdf).
using TPdfRenderer = std::function<std::string(const TTemplateDrawing&, const TPagePlan&)>;

// Writes the template to path in the format its extension names; the paper
// and orientation matter only for a PDF, which pdf renders (an empty pdf:
// ETemplateFile NoPdf). Throws TemplateFormatOf's, PlanPages' and
// WriteFileAtomically's exceptions; the file is then untouched.
void WriteTemplateFile(const std::filesystem::path& path, const TTemplateDrawing& drawing,
                       const TPaper& paper, TOrientation orientation, const TPdfRenderer& pdf);

// Writes bytes to path through a temporary file in the same folder, renamed
// over path once complete, so that path holds either its old content or all
// of the new. A failure (no such folder, no permission, a full disk, path not
// a regular file) removes the temporary file and throws ETemplateFile
// (CannotWrite): "cannot write '<path>': <reason>". Messages give the path in
// UTF-8.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
