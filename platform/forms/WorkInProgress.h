// Long work off the window's thread: the work runs on a thread of its own
// while a modal progress box stands over the window, so the window is drawn
// and the program answers meanwhile (a database busy with another station may
// keep the work waiting for seconds). The box shows once the work has taken
// longer than a moment, and has no Cancel: the work decides when it ends.
#pragma once

#include <QString>
#include <chrono>
#include <functional>

class QWidget;

namespace platform::forms {

// Runs `work` to its end and rethrows what it threw, on the caller's thread.
// `work` must not touch widgets, nor any database connection of the caller's
// thread: it opens what it needs itself.
void runWithProgress(QWidget* owner, const QString& title, const QString& label, const std::function<void()>& work,
                     std::chrono::milliseconds showAfter = std::chrono::milliseconds(300));

}  // namespace platform::forms
