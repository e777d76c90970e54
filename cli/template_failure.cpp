/*
 * Turns a template-file failure into an exit status and one message on err. TemplateFailureExit
 * rethrows the current exception, so it must be called inside a catch handler; other exception
 * types propagate.
 */
#include "cli/template_failure.h"

#include <exception>

#include "drawing/page_plan.h"

// CannotWrite, and any kind not listed here, maps to CannotCreate.
TExitStatus TemplateFileStatus(ETemplateFile::TKind kind) {
  switch (kind) {
    case ETemplateFile::TKind::UnknownFormat:
      return TExitStatus::UsageError;
    case ETemplateFile::TKind::NoPdf:
      return TExitStatus::NoPdfWriter;
    case ETemplateFile::TKind::NoFont:
      return TExitStatus::NoFont;
    case ETemplateFile::TKind::CannotWrite:
      break;
  }
  return TExitStatus::CannotCreate;
}

int TemplateFailureExit(std::ostream& err) {
  try {
    throw;
  } catch (const ETemplateSize& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TExitStatus::TemplateTooLarge);
  } catch (const ETemplateFile& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(TemplateFileStatus(e.Kind()));
  }
}
