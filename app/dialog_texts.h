#pragma once

#include <QTranslator>

// Qt's own texts in Chinese (Debian's qt6-translations-l10n; on Windows built
// into the program) while one of its dialogs is open, so that its every label
// and button is Chinese; the rest of the program keeps its texts as they are.
class TChineseQtTexts {
 public:
  TChineseQtTexts();
  ~TChineseQtTexts();
  TChineseQtTexts(const TChineseQtTexts&) = delete;
  TChineseQtTexts& operator=(const TChineseQtTexts&) = delete;

 private:
  QTranslator translator_;
  bool installed_ = false;
};
