#pragma once

#include <QDialog>

class IFormPlatform;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TComponentsModel;

// 关于 bentcalc (F1): the program's version and licence, the components it is
// built with and their licences, where its source is, and Qt's own About box.
// Its links and Qt's box go through the window's platform.
class TAboutDialog : public QDialog {
  Q_OBJECT
 public:
  TAboutDialog(IFormPlatform& platform, QWidget* parent);

  QLabel* Title() const { return title_; }
  QPlainTextEdit* LicenceText() const { return licenceText_; }
  QTableView* Components() const { return components_; }
  QLabel* Source() const { return source_; }
  QPushButton* AboutQtButton() const { return aboutQt_; }
  QPushButton* CloseButton() const { return close_; }

 private:
  IFormPlatform& platform_;
  QLabel* title_;
  QPlainTextEdit* licenceText_;
  TComponentsModel* model_;
  QTableView* components_;
  QLabel* source_;
  QPushButton* aboutQt_;
  QPushButton* close_;
};
