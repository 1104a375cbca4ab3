// Work off the window's thread under a progress box: it runs on another thread, the caller's
// event loop goes on meanwhile, the box shows only for work that takes a while, and what the
// work throws reaches the caller.
#include "platform/forms/WorkInProgress.h"

#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <thread>

namespace platform::forms {
namespace {

using namespace std::chrono_literals;

TEST(WorkInProgressTest, LongWorkRunsElsewhereUnderTheBoxWhileTheLoopGoesOn)
{
    QThread* workThread = nullptr;
    QString shown;
    // Looked for all through the work, not at one moment: on a loaded machine the box may come
    // later than its delay.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
            shown = box->windowTitle() + u'|' + box->labelText();
    });
    probe.start(10);
    runWithProgress(
        nullptr, QStringLiteral("Backup"), QStringLiteral("harap tunggu"),
        [&] {
            workThread = QThread::currentThread();
            std::this_thread::sleep_for(700ms);
        },
        100ms);
    EXPECT_NE(workThread, nullptr);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(shown, QStringLiteral("Backup|harap tunggu"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(WorkInProgressTest, QuickWorkShowsNoBoxAndFailuresReachTheCaller)
{
    bool boxSeen = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout,
                     [&] { boxSeen |= qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()) != nullptr; });
    probe.start(5);
    EXPECT_NO_THROW(runWithProgress(
        nullptr, QString(), QString(), [] { std::this_thread::sleep_for(50ms); }, 2000ms));
    EXPECT_FALSE(boxSeen);
    try {
        runWithProgress(nullptr, QString(), QString(), [] { throw platform::VbError(3260, QStringLiteral("busy")); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const platform::VbError& e) {
        EXPECT_EQ(e.number(), 3260);
        EXPECT_EQ(e.description(), QStringLiteral("busy"));
    }
}

}  // namespace
}  // namespace platform::forms
