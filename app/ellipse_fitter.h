#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "app/owned_worker.h"
#include "profile/ellipse_arch.h"

// What the fit of an elliptical arch is asked, in mm.
struct TEllipseRequest {
  long double span = 0;
  long double rise = 0;
  long double tolerance = kDefaultFitTolerance;
  bool operator==(const TEllipseRequest&) const = default;
};

// A fit's end: the chain, or the message of why there is none.
struct TEllipseOutcome {
  TEllipseRequest request;
  std::optional<TEllipseArch> arch;
  std::string error;
};

// Fits elliptical arches off the window's thread: FitEllipseArch takes from a
// fraction of a second to many seconds, too long for a dialog that follows
// the operator's typing. One fit runs at a time; a request made meanwhile
// waits, and only the latest one is fitted after it. The outcome is handed
// back on the owner's thread; a fit still running when the fitter goes is
// left to end on its own, its outcome dropped.
class TEllipseFitter : public QObject {
  Q_OBJECT
 public:
  explicit TEllipseFitter(QObject* parent = nullptr);
  ~TEllipseFitter() override;

  // The outcome of request when the last fit was that one; otherwise asks for
  // it and returns none.
  const TEllipseOutcome* Outcome(const TEllipseRequest& request);
  // Whether a fit is running or waiting.
  bool Busy() const { return running_; }
  // Drops the running fit and any waiting: the running one's request ends
  // as cancelled (its outcome says so), and Finished() is emitted.
  void Cancel();

 signals:
  // A fit ended; its outcome is the one Outcome() now gives.
  void Finished();

 private:
  void Start(const TEllipseRequest& request);
  void Done(TEllipseOutcome outcome);

  std::optional<TEllipseOutcome> last_;
  std::optional<TEllipseRequest> waiting_;
  TEllipseRequest runningRequest_;
  bool running_ = false;
  unsigned long long job_ = 0;                 // the fit whose outcome is awaited
  TOwnedWorker<TEllipseFitter> worker_{this};  // last: gone first
};
