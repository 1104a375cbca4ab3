// A worker thread and a progress box in a local event loop.
#include "platform/forms/WorkInProgress.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

namespace platform::forms {

void runWithProgress(QWidget* owner, const QString& title, const QString& label, const std::function<void()>& work,
                     std::chrono::milliseconds showAfter)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    // Held through a QPointer: the owner may go while the work runs, and the box with it.
    QPointer<QProgressDialog> box = new QProgressDialog(label, QString(), 0, 0, owner);
    box->setWindowTitle(title);
    box->setWindowModality(Qt::ApplicationModal);
    box->setCancelButton(nullptr);
    box->setMinimumDuration(0);
    box->setAutoClose(false);
    box->setAutoReset(false);
    box->hide();  // QProgressDialog may show itself on its own timer; ours decides

    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer showLater;
    showLater.setSingleShot(true);
    QObject::connect(&showLater, &QTimer::timeout, box, [box] {
        if (box)
            box->show();
    });
    worker->start();
    showLater.start(showAfter);
    // The thread may end before the loop runs; then there is nothing to wait for.
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    showLater.stop();
    delete box.data();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace platform::forms
