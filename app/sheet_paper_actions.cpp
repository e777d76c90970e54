/*
 * Carries the pane sheet out of the dialog, as a PDF written to a chosen file or as pages on a
 * chosen printer, each through the platform's dialog. Both return the text for the status line, or
 * an empty status when the dialog was cancelled.
 */
#include "app/sheet_paper_actions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPagedPaintDevice>

#include "drawing/pdf/sheet_paper_paint.h"
#include "drawing/template_file.h"

namespace {

// Looked up under the dialog's translation context, so these texts share its translations.
QString Tr(const char* text) {
  return QCoreApplication::translate("TSheetDialog", text);
}

}  // namespace

// Example: stem 加工单, mark " A/../1 " is trimmed to "A/../1", separators become "A_.._1", and ".."
// gives "A___1", so the result is "加工单 A___1.pdf".
QString SuggestedFileName(const QString& stem, const QString& mark, const QString& suffix) {
  QString safe = mark.trimmed();
  safe.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  safe.replace(QStringLiteral(".."), QStringLiteral("_"));
  return (safe.isEmpty() ? stem : stem + QLatin1Char(' ') + safe) + QLatin1Char('.') + suffix;
}

TActionStatus ExportSheetPaper(ISheetDialogPlatform& platform, QWidget* parent,
                               const TSheetPaper& paper) {
  // A mark of "-" is taken as no mark, so no "-" ends up in the suggested name.
  const QString mark = paper.mark == "-" ? QString() : QString::fromStdString(paper.mark);
  QString path =
      platform.SaveFileName(parent, Tr("导出加工单"), Tr("PDF 文件 (*.pdf)"),
                            SuggestedFileName(Tr("加工单"), mark, QStringLiteral("pdf")));
  if (path.isEmpty()) return {};
  // A name typed without a suffix gets ".pdf"; one with any suffix, such as "x.txt", is kept as it
  // is.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
  WriteFileAtomically(path.toStdString(), SheetPaperPdf(paper));
  return {Tr("加工单已写入 / pane sheet written: ") + path, false};
}

TActionStatus PrintSheetPaper(ISheetDialogPlatform& platform, QWidget* parent,
                              const TSheetPaper& paper) {
  const std::unique_ptr<QPagedPaintDevice> printer =
      platform.ChoosePrinter(parent, Tr("打印加工单"));
  if (!printer) return {};
  // A device that the painting reports it could not use gives an error status rather than the
  // printed one.
  if (!PaintSheetPaperPages(*printer, paper)) {
    return {Tr("打印机无法打印 / the printer cannot print"), true};
  }
  return {Tr("加工单已打印，A4 / pane sheet printed on A4"), false};
}
