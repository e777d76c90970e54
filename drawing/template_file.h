#pragma once

// A template written to a file in one of its formats.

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
    CannotWrite,    // no such folder, no permission, disk full, not a file
    NoFont          // the PDF's font is missing or lacks a character of the labels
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

// Writes the template to path in the format the caller chose (the command
// line by the extension, TemplateFormatOf; a dialog by its button); the paper
// and orientation matter only for a PDF, which pdf renders (an empty pdf:
// ETemplateFile NoPdf). Throws PlanPages', the PDF writer's (NoFont, which
// gets "'<path>': " before its message) and WriteFileAtomically's
// exceptions; the file is then untouched.
void WriteTemplateFile(const std::string& path, TTemplateFormat format,
                       const TTemplateDrawing& drawing, const TPaper& paper,
                       TOrientation orientation, const TPdfRenderer& pdf);

// Writes bytes to path as a careful editor saves: through a temporary file
// of a short name of its own in the same folder, synced and renamed over the
// target once complete, so that the target holds either its old content or
// all of the new. A symbolic link is followed and its target replaced; an
// existing target keeps its permission bits (and its owner and group where
// the process may set them); a hard-linked target's other names keep the
// old content. What a plain write could not touch is refused: a file the
// user may not write, a path that is not a regular file, a writable file in
// a folder the user may not write. Interrupted by SIGINT, SIGTERM or SIGHUP
// (POSIX) the temporary file is removed before the signal takes its course;
// a file size limit fails the save. A failure throws ETemplateFile
// (CannotWrite): "cannot write '<path>': <reason>", the target untouched and
// no temporary left.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
