#pragma once

#include <QPagedPaintDevice>
#include <QString>
#include <memory>

class QWidget;

// Qt's print dialog owned by parent, titled title, its accept button accept
// (UTF-8): the printer as the operator set it up, its whole paper the paint
// area; null when cancelled. It needs Qt Print Support: where Qt is a shared
// library the dialog is a module of its own (libbentcalc_printing.so,
// installed in the library folder's bentcalc/), loaded when it is first
// opened, so that the window starts without Qt Print Support; with a static Qt
// (Windows) it is linked in. Throws Exception, naming the module, when the
// module cannot be loaded.
std::unique_ptr<QPagedPaintDevice> ChoosePrinter(QWidget* parent, const QString& title,
                                                 const char* accept);

// A folder where the module is looked for before the program's own places
// (the tests', whose programs are built elsewhere); empty for none.
void SetPrintingModuleFolder(const QString& folder);
