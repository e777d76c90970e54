#pragma once

// The pane sheet (加工单) leaving the dialog: 导出加工单… and 打印加工单…,
// and the names the file dialogs suggest, which carry the pane's mark.

#include <QString>
#include <QWidget>

#include "app/sheet_dialog_platform.h"
#include "drawing/sheet_paper.h"

// "<stem> <mark>.<suffix>", or "<stem>.<suffix>" without a mark; a separator
// or ".." in the mark becomes "_", so that the name stays in the folder chosen.
QString SuggestedFileName(const QString& stem, const QString& mark, const QString& suffix);

// What an action leaves in the status line; empty when it was cancelled.
struct TActionStatus {
  QString text;
  bool error = false;
};

// The sheet's PDF written where the save dialog says (".pdf" added to a name
// without a suffix). Throws ETemplateFile (NoFont, CannotWrite), the file
// then untouched.
TActionStatus ExportSheetPaper(ISheetDialogPlatform& platform, QWidget* parent,
                               const TSheetPaper& paper);
// The sheet on the printer the print dialog gives, A4 portrait at 100 %.
TActionStatus PrintSheetPaper(ISheetDialogPlatform& platform, QWidget* parent,
                              const TSheetPaper& paper);
