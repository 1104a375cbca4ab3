// The module object's load/unload cycle under concurrency: an unload that finds no lock and a new
// object's lock can meet, and the object must never be left holding resources that were freed.
#include "shared/lib/rescommodule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// A module whose unload lets another thread take a lock in the middle of it, as an object made on
// another thread at that moment would.
class InterruptedUnloadModule final : public CResComModule {
public:
    ~InterruptedUnloadModule() override { joinLocker(); }

    // Waits for the lock taken during the unload to be done.
    void joinLocker()
    {
        if (locker_.joinable()) {
            locker_.join();
        }
    }

protected:
    void UnloadResources() override
    {
        if (!interrupted_) {
            interrupted_ = true;
            std::promise<void> locked;
            std::future<void> done = locked.get_future();
            locker_ = std::thread([this, locked = std::move(locked)]() mutable {
                lock();
                locked.set_value();
            });
            // A lock that trusts the resources returns at once; one that waits for the unload
            // cannot return before this does. The bound only keeps a correct module from waiting
            // for ever; no result depends on how long anything took.
            done.wait_for(std::chrono::milliseconds(300));
        }
        CResComModule::UnloadResources();
    }

private:
    bool interrupted_ = false;  // only the first unload is interrupted
    std::thread locker_;
};

TEST(CResComModuleTest, ALockTakenDuringAnUnloadFindsTheResourcesLoadedAfterwards)
{
    InterruptedUnloadModule module;
    module.lock();
    ASSERT_TRUE(module.resourcesLoaded());
    module.unlock();

    module.DllCanUnloadNow();
    module.joinLocker();

    EXPECT_EQ(module.lockCount(), 1);
    EXPECT_TRUE(module.resourcesLoaded()) << "an object lives on resources that were unloaded";
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);
    module.unlock();
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
    EXPECT_FALSE(module.resourcesLoaded());
}

TEST(CResComModuleTest, FirstAndLastUserHooksRunOncePerUseCycle)
{
    class CountingModule final : public CResComModule {
    public:
        int firstUsers = 0;
        int lastUsers = 0;

    protected:
        void OnFirstUser() override { ++firstUsers; }
        void OnLastUser() override { ++lastUsers; }
    } module;

    EXPECT_EQ(module.CountUp(), 1);
    EXPECT_EQ(module.CountUp(), 2);
    EXPECT_EQ(module.CountDown(), 1);
    EXPECT_EQ(module.lastUsers, 0);
    EXPECT_EQ(module.CountDown(), 0);
    EXPECT_EQ(module.firstUsers, 1);
    EXPECT_EQ(module.lastUsers, 1);
    EXPECT_EQ(module.CountUp(), 1);
    EXPECT_EQ(module.firstUsers, 2);
}

}  // namespace
