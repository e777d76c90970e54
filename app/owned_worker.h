#pragma once

// A job run on a thread of its own whose result is handed to its owner on the
// owner's thread, through its event loop, or dropped once the owner is gone.

#include <QMetaObject>
#include <QObject>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

template <class Owner>
class TOwnedWorker {
 public:
  explicit TOwnedWorker(Owner* owner) : shared_(std::make_shared<TShared>()) {
    shared_->owner = owner;
  }
  // A result posted before this lock is dropped with the owner's events.
  ~TOwnedWorker() {
    const std::lock_guard lock(shared_->mutex);
    shared_->owner = nullptr;
  }
  TOwnedWorker(const TOwnedWorker&) = delete;
  TOwnedWorker& operator=(const TOwnedWorker&) = delete;

  // Runs job() on a new detached thread (it must not throw), then
  // deliver(owner, result) after this returns, while the owner lives. Throws
  // std::system_error when no thread can be made.
  template <class Job, class Deliver>
  void Run(Job job, Deliver deliver) {
    std::thread([shared = shared_, job = std::move(job), deliver = std::move(deliver)]() mutable {
      auto result = job();
      const std::lock_guard lock(shared->mutex);
      if (Owner* owner = shared->owner) {
        QMetaObject::invokeMethod(
            owner,
            [owner, deliver = std::move(deliver), result = std::move(result)]() mutable {
              deliver(owner, std::move(result));
            },
            Qt::QueuedConnection);
      }
    }).detach();
  }

 private:
  struct TShared {
    std::mutex mutex;
    Owner* owner = nullptr;
  };
  std::shared_ptr<TShared> shared_;
};
