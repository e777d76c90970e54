#pragma once

#include <functional>

class QWidget;

// Runs `work` on a worker thread and returns when it has ended. Meanwhile the
// calling (GUI) thread goes on handling every event but the input of `window`
// and of the windows it owns: mouse, wheel, key, shortcut, touch, tablet,
// context-menu, input-method and close requests for them are dropped, not
// delayed, so the window repaints but nothing the operator does during the
// wait takes effect afterwards. The busy cursor shows for the whole wait.
// `work` must touch no widget. An exception it throws is caught on the worker
// and rethrown here after the wait, on the calling thread. Not reentrant
// across windows: one wait at a time per application.
void RunWithoutInput(QWidget& window, const std::function<void()>& work);
