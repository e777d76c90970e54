#include "app/input_blocking_wait.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>
#include <exception>
#include <thread>

namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

// The widget a native window shows, or nothing for a window of no widget.
QWidget* WidgetOf(QWindow* window) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowHandle() == window) return top;
  return nullptr;
}

// Drops the input events addressed to the window, to any object it owns
// (controls, shortcuts, dialogs it parents) or to its native window.
class TInputDropper : public QObject {
 public:
  explicit TInputDropper(QWidget& window) : window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsInput(event->type()) || !Owned(watched)) return false;
    // A close request that is ignored leaves the window open; a shortcut
    // override that is accepted keeps the key from any shortcut.
    if (event->type() == QEvent::Close)
      event->ignore();
    else
      event->accept();
    return true;
  }

 private:
  bool Owned(QObject* target) const {
    if (auto* native = qobject_cast<QWindow*>(target)) target = WidgetOf(native);
    for (QObject* o = target; o != nullptr; o = o->parent())
      if (o == &window_) return true;
    return false;
  }
  QWidget& window_;
};

// Installed for the lifetime of the guard, removed on every path.
class TWaitGuard {
 public:
  explicit TWaitGuard(QWidget& window) : dropper_(window) {
    qApp->installEventFilter(&dropper_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TWaitGuard() {
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&dropper_);
  }
  TWaitGuard(const TWaitGuard&) = delete;
  TWaitGuard& operator=(const TWaitGuard&) = delete;

 private:
  TInputDropper dropper_;
};

}  // namespace

void RunWithoutInput(QWidget& window, const std::function<void()>& work) {
  std::exception_ptr failure;
  {
    TWaitGuard guard(window);
    QEventLoop loop;
    // The worker's last act is to post the loop's end; it is joined before the
    // loop goes away, so the post never meets a destroyed loop.
    std::thread worker([&] {
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Ends when the worker posts, or early when the application is quitting;
    // then the rest of the wait blocks without events.
    loop.exec();
    worker.join();
  }
  if (failure) std::rethrow_exception(failure);
}
