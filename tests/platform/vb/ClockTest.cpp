// The replaceable clock behind Now, Date and Time.
#include "platform/vb/Clock.h"

#include <gtest/gtest.h>

namespace platform::vb {
namespace {

using namespace std::chrono_literals;

// Puts a fixed clock behind Now, Date and Time and checks what they report as that clock is
// advanced, set, replaced and removed. The installed clock is state shared by the whole process,
// so the fixture resets it after each test. Fixed clocks are held by shared pointer, which lets a
// test keep moving the one it has installed. The 750 ms in this start time show that fractions of
// a second are dropped.
const QDateTime kStart(QDate(2024, 6, 30), QTime(23, 59, 50, 750));

class ClockTest : public ::testing::Test {
protected:
    // setClock outlives the test that called it; without this reset a fixed time would leak into
    // later tests.
    void TearDown() override { setClock(nullptr); }
};

TEST_F(ClockTest, NowDateAndTimeFollowTheInstalledClockToTheWholeSecond)
{
    auto clock = std::make_shared<FixedClock>(kStart);
    setClock(clock);
    EXPECT_EQ(Now(), QDateTime(QDate(2024, 6, 30), QTime(23, 59, 50)));
    EXPECT_EQ(Date(), QDate(2024, 6, 30));
    EXPECT_EQ(Time(), QTime(23, 59, 50));

    // 23:59:50.750 plus 10 s is 00:00:00.750 on 1 July, which Now reports as 00:00:00.
    clock->advance(10s);  // across midnight and the month
    EXPECT_EQ(Now(), QDateTime(QDate(2024, 7, 1), QTime(0, 0, 0)));
    EXPECT_EQ(Date(), QDate(2024, 7, 1));

    clock->set(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(Time(), QTime(3, 4, 5));
    clock->advance(-1h);
    EXPECT_EQ(Time(), QTime(2, 4, 5));
}

TEST_F(ClockTest, NowIsLocalTime)
{
    const QDateTime utc(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC);
    setClock(std::make_shared<FixedClock>(utc));
    EXPECT_EQ(Now().timeSpec(), Qt::LocalTime);
    // QDateTime equality compares instants, so this holds in whatever time zone the test runs.
    EXPECT_EQ(Now(), utc);  // the same instant
}

TEST_F(ClockTest, NullRestoresTheSystemClock)
{
    setClock(std::make_shared<FixedClock>(kStart));
    setClock(nullptr);
    // Bracketed by the real clock, with whole seconds: no assumption on how long this takes.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-999);
    const QDateTime now = Now();
    const QDateTime after = QDateTime::currentDateTime();
    // If the first reading is 10.999 s and Now cuts that to 10.000 s, the bound is 10.000 s too
    // and still holds.
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    EXPECT_EQ(now.time().msec(), 0);
}

TEST_F(ClockTest, ScopedClockPutsThePreviousClockBack)
{
    auto outer = std::make_shared<FixedClock>(QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
    setClock(outer);
    {
        ScopedClock scoped(std::make_shared<FixedClock>(QDateTime(QDate(2030, 1, 1), QTime(9, 0))));
        EXPECT_EQ(Date(), QDate(2030, 1, 1));
        {
            ScopedClock inner(std::make_shared<FixedClock>(QDateTime(QDate(2040, 1, 1), QTime(10, 0))));
            EXPECT_EQ(Date(), QDate(2040, 1, 1));
        }
        EXPECT_EQ(Date(), QDate(2030, 1, 1));
    }
    // Compares the pointers: the very same clock object must be back, not merely one showing an
    // equal time.
    EXPECT_EQ(currentClock(), outer);
    EXPECT_EQ(Date(), QDate(2020, 1, 1));
}

TEST_F(ClockTest, ScopedClockOverTheSystemClockRestoresTheSystemClock)
{
    const auto system = currentClock();
    {
        ScopedClock scoped(std::make_shared<FixedClock>(kStart));
        EXPECT_NE(currentClock(), system);
    }
    EXPECT_EQ(currentClock(), system);
}

}  // namespace
}  // namespace platform::vb
