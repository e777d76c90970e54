// The sheet dialog's recomputation on a keystroke, offscreen: the sheet, its
// tables and the preview painted, at the smallest input and at the largest
// its bounds allow (the most stations, the most plies). Typing must not lag:
// the figure to watch is the largest input's time against 16 ms, a frame.
//   build/bench/sheet_dialog_benchmark [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <memory>
#include <string>

#include "app/sheet_dialog.h"
#include "app/sheet_dialog_platform.h"
#include "cli/pane_calculation.h"
#include "sheet/pane_sheet.h"

namespace {

QApplication& Application() {
  static std::unique_ptr<QApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "sheet_dialog_benchmark";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *app;
}

// No desktop: nothing is exported here.
class TNoDesktop : public ISheetDialogPlatform {
 public:
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
  std::unique_ptr<QPagedPaintDevice> ChoosePrinter(QWidget*, const QString&) override {
    return nullptr;
  }
  void SetClipboardText(const QString&) override {}
};

TCalcRecords Curve(const char* arc, const char* chord) {
  TPaneTexts given;
  At(given, TField::Arc) = arc;
  At(given, TField::Chord) = chord;
  return CalculatePane(given).records;
}

// glass+interlayer+glass... of the given number of plies.
std::string BuildUp(int plies) {
  std::string text = "6";
  for (int i = 1; i < plies; i += 2) text += "+0.76+6";
  return text;
}

struct TInput {
  int plies;
  int divisions;
};

// A keystroke: the field's new text, then the events it posted (layout and
// paint).
void Type(QLineEdit* field, const QString& text) {
  field->setText(text);
  QApplication::processEvents();
}

// The dialog shown with the input; false when it did not take it.
bool Open(TSheetDialog& dialog, TInput input) {
  dialog.SetCurve(Curve("3000", "2600"));
  const TSheetDialogControls& c = dialog.Controls();
  c.buildUpEdit->setText(QString::fromStdString(BuildUp(input.plies)));
  c.legsEdit->setText(QStringLiteral("100"));
  c.paneHeightEdit->setText(QStringLiteral("1200"));
  c.stationModeBox->setCurrentIndex(1);
  c.stationEdit->setText(QString::number(input.divisions));
  dialog.show();
  QApplication::processEvents();
  return dialog.Sheet() && dialog.Sheet()->plies.size() == static_cast<std::size_t>(input.plies) &&
         dialog.Sheet()->stations.size() == static_cast<std::size_t>(input.divisions) + 1;
}

// Runs the keystrokes on a dialog shown with the input, or says it did not take it.
template <class FKeystrokes>
void OnOpenDialog(benchmark::State& state, TInput input, FKeystrokes keystrokes) {
  Application();
  TNoDesktop desktop;
  TSheetDialog dialog(desktop, nullptr);
  if (!Open(dialog, input)) {
    state.SkipWithError("the dialog did not take the input");
    return;
  }
  keystrokes(dialog);
}

// A keystroke in the count field: the texts alternate so that each one
// changes the sheet.
void Recompute(benchmark::State& state, TInput input) {
  OnOpenDialog(state, input, [&state](TSheetDialog& dialog) {
    int count = 1;
    for (auto _ : state) Type(dialog.Controls().countEdit, QString::number(++count % 2 + 1));
    state.counters["stations"] = static_cast<double>(dialog.Sheet()->stations.size());
    state.counters["plies"] = static_cast<double>(dialog.Sheet()->plies.size());
  });
}

// Keystrokes that make the build-up refused ("...+6+") and good again, in
// turn: the tables and the preview marked as stale and unmarked.
void RefuseAndTakeAgain(benchmark::State& state, TInput input) {
  OnOpenDialog(state, input, [&state](TSheetDialog& dialog) {
    const QString good = dialog.Controls().buildUpEdit->text(), refused = good + '+';
    bool refuse = true;
    for (auto _ : state) {
      Type(dialog.Controls().buildUpEdit, refuse ? refused : good);
      refuse = !refuse;
    }
  });
}

}  // namespace

BENCHMARK_CAPTURE(Recompute, OnePlyNoStations, TInput{1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Recompute, LargestInput, TInput{static_cast<int>(kMaxPlies), kMaxDivisions})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RefuseAndTakeAgain, LargestInput,
                  TInput{static_cast<int>(kMaxPlies), kMaxDivisions})
    ->Unit(benchmark::kMillisecond);
