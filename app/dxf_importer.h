#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "app/owned_worker.h"
#include "dxf/dxf_import.h"
#include "sheet/pane_sheet.h"

// The chains the chooser lists, longest first as `bentcalc-cli dxf` numbers
// them; a drawing with more has the rest counted.
inline constexpr std::size_t kMaxChooserChains = 1000;
// The points of the drawing's outline drawn under the profile: beyond them
// the rest of the chain is not drawn.
inline constexpr std::size_t kMaxOutlinePoints = 200'000;

// A drawing's chains as the chooser shows them, the lengths in the dialog's
// unit: a row a chain with its number, layer, ends, pieces, length, start and
// end, as `bentcalc-cli dxf` lists them.
struct TDxfChainList {
  QString file;  // the drawing's name
  QStringList columns;
  std::vector<QStringList> rows;
  std::vector<std::size_t> chains;  // each row's chain, an index in drawing.chains
  std::size_t more = 0;             // the chains not listed
  int preselected = 0;              // the row of the longest open chain
};
TDxfChainList ChainList(const TDxfDrawing& drawing, const QString& file, TUnits units);

// What reading a drawing, then fitting one of its chains, ended with.
struct TDxfOutcome {
  QString path;
  std::shared_ptr<const TDxfDrawing> drawing;
  // After the read: the chain to take without asking (the longest open one),
  // none when the drawing has no open chain (error says why).
  std::optional<TChosenChain> preselected;
  // After the fit: the chain taken, its profile, and its pieces as drawn
  // (lines by their ends, curves by points along them) one after the other,
  // in the drawing's mm.
  std::optional<TChosenChain> chosen;
  std::optional<TDxfProfile> profile;
  std::vector<TExtPoint> outline;
  // Why there is no drawing or no profile, worded for the status line.
  QString error;
};

// The file read into its chains; never throws (the error is the outcome's).
TDxfOutcome ReadDrawing(const QString& path);
// The chain's profile at the default fit tolerance, corners refused, at most
// the segments table's rows; the error worded with lengths in units.
TDxfOutcome FitChain(TDxfOutcome read, const TChosenChain& chosen, TUnits units);

// The status line's account of a profile opened from a drawing: the chain,
// what was skipped, the fit, the drawing's unit when it states none.
QString OpenedText(const TDxfOutcome& outcome, TUnits units);

// Reads drawings and fits their chains off the window's thread: a file up to
// the reader's bounds takes seconds, a long spline's fit as long. One job at
// a time; its outcome is handed back on the owner's thread. A job still
// running when the importer goes is left to end on its own, its outcome
// dropped.
class TDxfImporter : public QObject {
  Q_OBJECT
 public:
  explicit TDxfImporter(QObject* parent = nullptr);
  ~TDxfImporter() override;

  // Start a job; not while Busy().
  void Read(const QString& path);
  void Fit(const TDxfOutcome& read, const TChosenChain& chosen, TUnits units);
  bool Busy() const { return running_; }
  // Drops the running job: its outcome, when it comes, is let go, and the
  // importer takes the next job at once.
  void Cancel();
  // The last job's outcome, handed over: the importer keeps no drawing.
  TDxfOutcome TakeOutcome() { return std::move(outcome_); }

 signals:
  void Finished();

 private:
  template <class Job>
  void Start(Job job);

  TDxfOutcome outcome_;
  bool running_ = false;
  unsigned long long job_ = 0;               // the job whose outcome is awaited
  TOwnedWorker<TDxfImporter> worker_{this};  // last: gone first
};
