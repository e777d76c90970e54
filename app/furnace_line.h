#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "furnace/furnace_check.h"

class QComboBox;
class QLabel;

// The furnace under the sheet dialog's tables: a chooser of the furnace files
// (those in the folder the user's settings name, then the examples installed
// with the program) and a line naming the first rule the shown sheet fails, in
// red, or 炉子 ✓ with the furnace's name; its limits worded in the dialog's
// unit. A file that cannot be read says so in the line. The folder is listed
// again whenever the line is shown, at most kMaxFurnaceFiles of its *.txt files
// (by name) out of its first kMaxFolderEntries entries, so that a huge folder
// cannot hold the window up.
class TFurnaceLine : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxFurnaceFiles = 200;
  static constexpr int kMaxFolderEntries = 10000;

  // The files of folder; chosen is the choice kept from before (empty for
  // none), and keep is told every new choice, for the settings to keep it.
  TFurnaceLine(QString folder, QString chosen, std::function<void(QString)> keep,
               QWidget* parent = nullptr);

  // The sheet the tables show, checked now and whenever another furnace is
  // chosen; Clear() for none.
  void Show(const TPaneSheet& sheet, TUnits units);
  void Show(const TProfileSheet& sheet, TUnits units);
  void Clear();
  // The line greyed while the tables are the last good sheet's.
  void SetStale(bool stale);

  QComboBox* Chooser() const { return chooser_; }
  QLabel* Line() const { return line_; }
  // The furnace chosen and read; none for 不检查 or a file that failed.
  const std::optional<TFurnace>& Furnace() const { return furnace_; }
  // The check of the shown sheet against it, when both are there.
  const std::optional<TFurnaceCheck>& Check() const { return check_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void List();
  void Choose();
  // The line for the furnace and the sheet; Update never throws.
  void Update();
  void Recheck();
  void SetLine(const QString& text, const char* state, const QString& tip = QString());

  QComboBox* chooser_;
  QLabel* line_;
  QString folder_;
  QString chosen_;
  std::function<void(QString)> keep_;
  std::optional<TFurnace> furnace_;
  QString fileError_;
  std::function<TFurnaceCheck(const TFurnace&)> checkSheet_;
  std::optional<TFurnaceCheck> check_;
  TUnits units_ = TUnits::Mm;
  bool stale_ = false;
};
