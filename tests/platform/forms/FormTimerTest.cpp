// Window timers: fire only while enabled with an interval, driven by tick() in manual mode so no
// test waits on the clock; one test lets a real clock fire once.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <memory>

#include "FormTestSupport.h"
#include "platform/forms/FormTimer.h"

namespace platform::forms {
namespace {

class FormTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FormTimer::setManualForTests(true);
        QObject::connect(&tmrJam, &FormTimer::Timer, [this] { ++fired; });
    }
    void TearDown() override { FormTimer::setManualForTests(false); }

    FormTimer tmrJam;
    int fired = 0;
};

TEST_F(FormTimerTest, NewTimerIsEnabledButStoppedUntilItHasAnInterval)
{
    EXPECT_TRUE(tmrJam.enabled());
    EXPECT_EQ(tmrJam.interval(), 0);
    EXPECT_FALSE(tmrJam.running());

    tmrJam.tick();
    EXPECT_EQ(fired, 0);

    tmrJam.setInterval(1000);
    tmrJam.tick();
    tmrJam.tick();
    EXPECT_EQ(fired, 2);
}

TEST_F(FormTimerTest, TicksFireOnlyWhileEnabledWithAnInterval)
{
    struct Row {
        bool enabled;
        int interval;
        bool fires;
    };
    const Row rows[] = {
        {true, 500, true}, {false, 500, false}, {true, 0, false},
        {false, 0, false}, {true, -20, false},  {true, 1, true},
    };
    for (const Row& row : rows) {
        fired = 0;
        tmrJam.setEnabled(row.enabled);
        tmrJam.setInterval(row.interval);
        tmrJam.tick();
        EXPECT_EQ(fired, row.fires ? 1 : 0) << "enabled " << row.enabled << " interval " << row.interval;
        EXPECT_EQ(tmrJam.running(), row.fires);
    }
}

TEST_F(FormTimerTest, NegativeIntervalCountsAsZero)
{
    tmrJam.setInterval(-5);

    EXPECT_EQ(tmrJam.interval(), 0);
}

TEST_F(FormTimerTest, HandlerMayStopItsOwnTimer)
{
    QObject::connect(&tmrJam, &FormTimer::Timer, [this] { tmrJam.setEnabled(false); });
    tmrJam.setInterval(200);

    tmrJam.tick();
    tmrJam.tick();

    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(tmrJam.running());
}

TEST_F(FormTimerTest, TickArrivingWhileTheHandlerIsBusyIsDropped)
{
    // A handler showing a message box runs the event loop, where the next tick can arrive.
    int nested = 0;
    QObject::connect(&tmrJam, &FormTimer::Timer, [this, &nested] {
        if (fired == 1) {
            tmrJam.tick();
            ++nested;
        }
    });
    tmrJam.setInterval(200);

    tmrJam.tick();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(nested, 1);

    tmrJam.tick();
    EXPECT_EQ(fired, 2) << "the timer fires again once the handler has returned";
}

TEST_F(FormTimerTest, HandlerMayDestroyTheWindowThatOwnsTheTimer)
{
    auto window = std::make_unique<QObject>();
    auto* owned = new FormTimer(window.get());
    owned->setInterval(100);
    QObject::connect(owned, &FormTimer::Timer, [&window] { window.reset(); });

    owned->tick();

    EXPECT_EQ(window, nullptr);
}

TEST_F(FormTimerTest, ManualModeStartsNoRealClock)
{
    tmrJam.setInterval(1);
    QEventLoop loop;
    // Zero-time timers run after the timers already due; the 1 ms timer would be due by the second pass.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(fired, 0);
}

TEST(FormTimerRealClock, EnabledTimerFiresFromTheEventLoop)
{
    FormTimer::setManualForTests(false);
    FormTimer timer;
    QEventLoop loop;
    int fired = 0;
    QObject::connect(&timer, &FormTimer::Timer, [&] {
        ++fired;
        timer.setEnabled(false);
        loop.quit();
    });
    // A watchdog so a broken timer fails the test instead of hanging it.
    bool watchdog = false;
    QTimer::singleShot(5000, &loop, [&] {
        watchdog = true;
        loop.quit();
    });

    timer.setInterval(1);
    loop.exec();

    EXPECT_FALSE(watchdog) << "the timer never fired";
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace platform::forms
