/*
 * Runs elliptical-arch fits on a worker, one at a time, and keeps the last outcome for Outcome()
 * to return. Outcome() starts a fit when idle, or records the newest differing request as waiting.
 * Start() tags each job with a fresh job_ number, and Done() accepts only the outcome whose tag
 * still matches, then starts the waiting request if it differs. Cancel() moves job_ on, so a fit
 * still running has its outcome dropped when it arrives.
 */
#include "app/ellipse_fitter.h"

#include <exception>
#include <utility>

#include "calc/errors.h"
#include "calc/fpu.h"

TEllipseFitter::TEllipseFitter(QObject* parent) : QObject(parent) {}

TEllipseFitter::~TEllipseFitter() = default;

const TEllipseOutcome* TEllipseFitter::Outcome(const TEllipseRequest& request) {
  if (last_ && last_->request == request) return &*last_;
  if (!running_) {
    Start(request);
  } else if (!(runningRequest_ == request)) {
    waiting_ = request;
  } else {
    // Asking again for the request already running drops any waiting one, since the running fit
    // will answer it.
    waiting_.reset();
  }
  return nullptr;
}

void TEllipseFitter::Start(const TEllipseRequest& request) {
  // The outcome is delivered through the event loop, after this returns.
  worker_.Run(
      [request] {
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
        return outcome;
      },
      [job = ++job_](TEllipseFitter* owner, TEllipseOutcome outcome) {
        // A Cancel() or a later Start() has moved job_ on, so this outcome belongs to an abandoned
        // fit and is ignored.
        if (owner->job_ == job) owner->Done(std::move(outcome));
      });
  running_ = true;
  runningRequest_ = request;
  waiting_.reset();
}

void TEllipseFitter::Cancel() {
  if (!running_) return;
  ++job_;
  running_ = false;
  waiting_.reset();
  last_ = TEllipseOutcome{runningRequest_, std::nullopt, "已取消拟合 / the fit was cancelled"};
  emit Finished();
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
