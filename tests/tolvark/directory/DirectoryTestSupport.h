// What the directory manager's tests share: the report server's classes the manager, the agent
// and the fake server make by CLSID, served in process from the built library; client sinks that
// record what they hear (and on which thread) and can be made to wait on a latch; and a fixture
// with a new manager on the fake agent and fake directory server, a recording sink on its events.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/SafeArray.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "reportserver/testing/FakeDirectoryServer.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tolvark/interfaces/ConnectionDirManager.h"
#include "tolvark/saconnectiondirmanager.h"

namespace directorytest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::FakeDirectoryServer;
using platform::reportserver::FakeRemoteAgent;
using Texts = std::vector<std::string>;

inline constexpr auto waitLimit = std::chrono::seconds(10);

class DirectoryClasses : public testsupport::ServedClasses {
public:
    DirectoryClasses()
        : ServedClasses(
              REPORTSERVER_LIBRARY,
              {CLSID_ConnectionDirectory, CLSID_DirectoryContext, CLSID_ConnectionDirectoryItems,
               CLSID_ConnectionDirectoryItem, CLSID_ConnectionItem, CLSID_ConnectionTableItem, CLSID_ConnectionTables,
               CLSID_DirectoryField, CLSID_DirectoryFields, CLSID_DirectoryItemProperties, CLSID_ServiceContext,
               CLSID_FetchDirectoryItemChildrenRequest, CLSID_FetchConnectionTableDetailInfoRequest,
               CLSID_FetchDirectoryItemPropertiesRequest, CLSID_PropertyBag, CLSID_Strings, CLSID_ConnectionInfo})
    {
    }
};

// What a client sink heard, in order, each with the thread it came on; waits have time limits.
class SinkLog {
public:
    void add(std::string event)
    {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
            threads_.push_back(std::this_thread::get_id());
        }
        changed_.notify_all();
    }
    Texts events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::thread::id> threads() const
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    // True once n events came, false when the time limit passed first.
    bool waitFor(std::size_t n) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, waitLimit, [&] { return events_.size() >= n; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Texts events_;
    std::vector<std::thread::id> threads_;
};

// A count of items as text: "fetched:<count>"; a failure as "failed:0x<status>".
std::string statusText(IPQXResultInfo* result);

class ItemSink final : public platform::com::ComClass<ItemSink, IPQXFetchingDirectoryItemSink> {
public:
    HRESULT OnDirectoryItemsFetched(sa::IPQXConnectionDirectoryItems* items) override;
    HRESULT OnDirectoryItemsFetchingFailed(IPQXResultInfo* result) override;

    SinkLog log;
    // Run after an answer is recorded (to block on a latch, to call back).
    std::function<void()> afterFetched;
    // The items of the last answer.
    ComPtr<sa::IPQXConnectionDirectoryItems> lastItems;

private:
    friend platform::com::ClassAccess;
    ItemSink() = default;
    ~ItemSink() override = default;
};

class PropertiesSink final : public platform::com::ComClass<PropertiesSink, IPQXFetchingItemPropertiesSink> {
public:
    // "values:<v1>|<v2>..." with "<empty>" for a value that did not come.
    HRESULT OnItemPropertiesFetched(SAFEARRAY* values) override;
    HRESULT OnItemPropertiesFetchingFailed(IPQXResultInfo* result) override;

    SinkLog log;

private:
    friend platform::com::ClassAccess;
    PropertiesSink() = default;
    ~PropertiesSink() override = default;
};

// The texts of a SAFEARRAY of VARIANTs (or of a VARIANT holding one), "<empty>" for VT_EMPTY.
Texts valueTexts(SAFEARRAY* values);
std::string nameOf(IUnknown* item);
LONG countOf(IUnknown* collection);
ComPtr<sa::IPQXConnectionDirectoryItem> itemAt(IUnknown* items, LONG index);
// A one-dimensional SAFEARRAY of BSTR in a VARIANT.
ComVariant namesVariant(std::initializer_list<const char16_t*> names);
// The thread's error description after a failed call ("" for none).
std::string takeErrorText();

class DirectoryManagerTest : public sa_error::test::ErrorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A service context with the agent, the manager initialized with it and opened.
    void initialize();
    void openManager();
    // The calls the agent logged, joined by ",".
    std::string log() const { return agent_->logText(); }
    // The events the manager fired, as their DISPIDs.
    std::vector<DISPID> firedEvents() const;

    DirectoryClasses classes_;
    ComPtr<FakeRemoteAgent> agent_ = FakeRemoteAgent::create();
    FakeDirectoryServer server_{*agent_};
    ComPtr<IPQXConnectionDirManager> manager_ =
        testsupport::makeObject<tolvark::CSAConnectionDirManager, IPQXConnectionDirManager>();
    ComPtr<testsupport::RecordingSink> events_ = testsupport::makeSink(DIID__IPQXConnectionDirManagerEvents);
    DWORD cookie_ = 0;
};

}  // namespace directorytest
