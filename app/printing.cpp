/*
 * Supplies ChoosePrinter by loading Qt's print dialog on demand. With BENTCALC_PRINTING_MODULE
 * defined, the first call searches a list of folders for the shared module, resolves its
 * bentcalc_choose_printer entry and keeps that pointer for later calls; without it, only
 * SetPrintingModuleFolder is defined here. The folder given to SetPrintingModuleFolder is held in
 * a function-local static and searched first.
 */
#include "app/printing.h"

#include "calc/errors.h"

#ifdef BENTCALC_PRINTING_MODULE
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#endif

namespace {

QString& ModuleFolder() {
  // A function-local static, so it exists on first use whatever the order of static
  // initialisation.
  static QString folder;
  return folder;
}

}  // namespace

void SetPrintingModuleFolder(const QString& folder) {
  ModuleFolder() = folder;
}

#ifdef BENTCALC_PRINTING_MODULE

namespace {

using TChoosePrinter = std::unique_ptr<QPagedPaintDevice> (*)(QWidget*, const QString&,
                                                              const char*);

// The module in the folder set for it, where it is installed relative to the
// program (BENTCALC_PRINTING_FOLDER), or beside the program as in the build
// folder; it stays loaded.
TChoosePrinter LoadModule() {
  const QString name = QStringLiteral(BENTCALC_PRINTING_MODULE);
  const QString programFolder = QCoreApplication::applicationDirPath();
  QStringList folders;
  if (!ModuleFolder().isEmpty()) folders << ModuleFolder();
  folders << QDir::cleanPath(programFolder + QStringLiteral("/" BENTCALC_PRINTING_FOLDER))
          << programFolder;
  QString errors;
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo::exists(path)) continue;
    // QLibrary's destructor does not unload the library, so the resolved entry stays callable
    // after module goes out of scope.
    QLibrary module(path);
    if (auto entry = reinterpret_cast<TChoosePrinter>(module.resolve("bentcalc_choose_printer")))
      return entry;
    errors += QStringLiteral("; ") + module.errorString();
  }
  // Reached only when no folder yields the entry; folders with no file at all add nothing to the
  // error text.
  throw Exception("打印模块无法加载 / the printing module " + name.toStdString() +
                  " cannot be loaded (looked in " +
                  folders.join(QStringLiteral(", ")).toStdString() + errors.toStdString() + ")");
}

}  // namespace

std::unique_ptr<QPagedPaintDevice> ChoosePrinter(QWidget* parent, const QString& title,
                                                 const char* accept) {
  // Set only after a successful load: a failed LoadModule throws first, so the next call searches
  // again.
  static TChoosePrinter choose = nullptr;
  if (choose == nullptr) choose = LoadModule();
  return choose(parent, title, accept);
}

#endif
