// The database controller calls the model objects of its local copy with no lock of its own held:
// a model object may call back, or be waited on by a thread that calls the controller.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/tolvark/databasecontroller/DatabaseControllerSupport.h"
#include "tests/tolvark/databasecontroller/WrappedTable.h"

namespace databasetest {
namespace {

// A table whose put_Alias asks the controller for its LocaleID from another thread and notes
// whether the answer came while the alias was being set. A controller that held its lock across
// the call would keep that thread waiting until the rename was over.
class ProbingTable final : public WrappedTable<ProbingTable> {
public:
    void watch(IPQXDatabaseController* controller) { controller_ = controller; }
    // Joins the other thread (once the controller's call is over, so never while it is blocked).
    bool answeredDuringTheCall()
    {
        if (other_.joinable()) {
            other_.join();
        }
        return answered_;
    }

    HRESULT put_Alias(BSTR alias) override
    {
        if (controller_ != nullptr && !other_.joinable()) {
            std::promise<void> done;
            std::future<void> answer = done.get_future();
            other_ = std::thread([this, done = std::move(done)]() mutable {
                LONG localeId = 0;
                controller_->get_LocaleID(&localeId);
                done.set_value();
            });
            answered_ = answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        }
        return inner_->put_Alias(alias);
    }

private:
    friend platform::com::ClassAccess;
    ProbingTable() = default;
    ~ProbingTable() override
    {
        if (other_.joinable()) {
            other_.join();
        }
    }

    IPQXDatabaseController* controller_ = nullptr;  // the test's, which outlives the call
    std::thread other_;
    bool answered_ = false;
};

TEST_F(DatabaseControllerTest, ARenameCallsTheLocalTableWithNoLockOfTheControllerHeld)
{
    const ComPtr<sa::IPQXTable> probing = ProbingTable::wrap(newTable(u"P", {{u"ID", wholeNumber}}));
    useDatabase(newDatabase({probing}));
    auto* probe = static_cast<ProbingTable*>(probing.get());
    probe->watch(controller_.get());
    ASSERT_EQ(modifyTableAlias(probing.get(), u"Q"), S_OK);
    EXPECT_TRUE(probe->answeredDuringTheCall()) << "another thread was kept waiting for the controller's lock";
    EXPECT_EQ(tables(), "Q");
}

}  // namespace
}  // namespace databasetest
