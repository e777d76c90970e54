#include "app/ellipse_fitter.h"

#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "calc/errors.h"
#include "calc/fpu.h"

// What the worker and the fitter share: the fitter while it lives.
struct TEllipseFitter::TShared {
  std::mutex mutex;
  TEllipseFitter* owner = nullptr;
};

TEllipseFitter::TEllipseFitter(QObject* parent)
    : QObject(parent), shared_(std::make_shared<TShared>()) {
  shared_->owner = this;
}

TEllipseFitter::~TEllipseFitter() {
  // An outcome posted before this lock is dropped with the object's events.
  const std::lock_guard lock(shared_->mutex);
  shared_->owner = nullptr;
}

const TEllipseOutcome* TEllipseFitter::Outcome(const TEllipseRequest& request) {
  if (last_ && last_->request == request) return &*last_;
  if (!running_) {
    Start(request);
  } else if (!(runningRequest_ == request)) {
    waiting_ = request;
  } else {
    waiting_.reset();
  }
  return nullptr;
}

void TEllipseFitter::Start(const TEllipseRequest& request) {
  // The outcome is delivered through the event loop, after this returns.
  std::thread worker([shared = shared_, request] {
    TEllipseOutcome outcome{request, std::nullopt, {}};
    try {
      ResetFpu();
      outcome.arch = FitEllipseArch(request.span, request.rise, request.tolerance);
    } catch (const Exception& e) {
      outcome.error = e.Message();
    } catch (const std::exception& e) {
      outcome.error = e.what();
    } catch (...) {
      outcome.error = "unknown error";
    }
    const std::lock_guard lock(shared->mutex);
    if (TEllipseFitter* owner = shared->owner) {
      QMetaObject::invokeMethod(
          owner,
          [owner, outcome = std::move(outcome)]() mutable { owner->Done(std::move(outcome)); },
          Qt::QueuedConnection);
    }
  });
  worker.detach();
  running_ = true;
  runningRequest_ = request;
  waiting_.reset();
}

void TEllipseFitter::Done(TEllipseOutcome outcome) {
  running_ = false;
  last_ = std::move(outcome);
  if (waiting_ && !(*waiting_ == last_->request)) {
    // Called from the event loop: a thread that cannot be made is the
    // waiting request's outcome, not an exception.
    try {
      Start(*waiting_);
    } catch (const std::exception& e) {
      last_ = TEllipseOutcome{*waiting_, std::nullopt, e.what()};
    }
  }
  waiting_.reset();
  emit Finished();
}
