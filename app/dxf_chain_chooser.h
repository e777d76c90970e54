#pragma once

#include <QDialog>

#include "app/dxf_importer.h"

class QLabel;
class QPushButton;
class QTableWidget;

// 选择曲线: the chains of a drawing in a table, as `bentcalc-cli dxf` lists
// them, the longest open one selected; OK (or a double click) takes the
// selected one. The desktop shows it modal; the tests drive it unshown.
class TDxfChainChooser : public QDialog {
  Q_OBJECT
 public:
  TDxfChainChooser(const TDxfChainList& list, QWidget* parent = nullptr);

  // The row of the chain selected.
  int Chosen() const;
  QTableWidget* Table() const { return table_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  QTableWidget* table_;
  QPushButton* ok_;
};
