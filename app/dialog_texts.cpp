/*
 * Tries Qt's Chinese translation from the program's resources first, then from Qt's translations
 * folder. It installs the translator only when one loads, and the destructor removes it only if it
 * was installed.
 */
#include "app/dialog_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

TChineseQtTexts::TChineseQtTexts() {
  if (translator_.load(QStringLiteral("qtbase_zh_CN"), QStringLiteral(":/qt-translations")) ||
      translator_.load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installed_ = QCoreApplication::installTranslator(&translator_);
}

TChineseQtTexts::~TChineseQtTexts() {
  if (installed_) QCoreApplication::removeTranslator(&translator_);
}
