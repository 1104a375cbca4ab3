// The result sinks of the connection directory manager's fetches: the agent hands each one the
// result of its request, on the agent's own thread for an asynchronous fetch, and the sink passes
// it to the manager's handler for its kind together with what the fetch needs (the client's sink,
// the parent item ...). A sink delivers at most once: OnResult drops its hold on the manager, which
// until then keeps the manager alive; a sink dropped without delivering lets the manager go.
//
// Members go in the order of each kind's extras and are released in the reverse order, then the
// manager (declared in the base). The children, tables and fields sinks release their first extra
// right after delivery; the root and properties sinks keep theirs until they go.
#pragma once

#include <mutex>
#include <string_view>
#include <utility>

#include "platform/com/ComPtr.h"
#include "shared/lib/saproperties.h"
#include "shared/lib/sarequestsinks.h"
#include "tolvark/saconnectiondirmanager.h"

namespace tolvark {

template <typename Derived>
class CDirMgrResultSinkBase : public SARequestResultSinkBase<Derived> {
public:
    static constexpr std::string_view unitName = "saconnectiondirmanager";

    HRESULT OnResult(IPQXResultInfo* result) override
    {
        platform::com::ComPtr<CSAConnectionDirManager> manager;
        {
            std::lock_guard lock(mutex_);
            manager.swap(manager_);
        }
        if (manager) {
            static_cast<Derived*>(this)->deliver(*manager, result);
        }
        return S_OK;
    }

protected:
    explicit CDirMgrResultSinkBase(CSAConnectionDirManager* manager) noexcept : manager_(manager) {}
    ~CDirMgrResultSinkBase() override = default;

    // Drops a member under the sink's lock; the object leaves after it.
    template <typename I>
    void releaseMember(platform::com::ComPtr<I>& member) noexcept
    {
        platform::com::ComPtr<I> leaving;
        std::lock_guard lock(mutex_);
        leaving.swap(member);
    }

private:
    std::mutex mutex_;
    platform::com::ComPtr<CSAConnectionDirManager> manager_;
};

// 101: the client's item sink.
class FetchConnectionDirectoryResultSink final : public CDirMgrResultSinkBase<FetchConnectionDirectoryResultSink> {
public:
    void deliver(CSAConnectionDirManager& manager, IPQXResultInfo* result) noexcept;

private:
    friend platform::com::ClassAccess;
    FetchConnectionDirectoryResultSink(CSAConnectionDirManager* manager, IPQXFetchingDirectoryItemSink* client) noexcept
        : CDirMgrResultSinkBase(manager), client_(client)
    {
    }
    ~FetchConnectionDirectoryResultSink() override = default;

    platform::com::ComPtr<IPQXFetchingDirectoryItemSink> client_;
};

// 135: the parent item, the client's item sink.
class FetchChildrenResultSink final : public CDirMgrResultSinkBase<FetchChildrenResultSink> {
public:
    void deliver(CSAConnectionDirManager& manager, IPQXResultInfo* result) noexcept;

private:
    friend platform::com::ClassAccess;
    FetchChildrenResultSink(CSAConnectionDirManager* manager, sa::IPQXConnectionDirectoryItem* parent,
                            IPQXFetchingDirectoryItemSink* client) noexcept
        : CDirMgrResultSinkBase(manager), parent_(parent), client_(client)
    {
    }
    ~FetchChildrenResultSink() override = default;

    platform::com::ComPtr<sa::IPQXConnectionDirectoryItem> parent_;
    platform::com::ComPtr<IPQXFetchingDirectoryItemSink> client_;
};

// 176: the connection item, the client's item sink.
class FetchTablesResultSink final : public CDirMgrResultSinkBase<FetchTablesResultSink> {
public:
    void deliver(CSAConnectionDirManager& manager, IPQXResultInfo* result) noexcept;

private:
    friend platform::com::ClassAccess;
    FetchTablesResultSink(CSAConnectionDirManager* manager, sa::IPQXConnectionItem* item,
                          IPQXFetchingDirectoryItemSink* client) noexcept
        : CDirMgrResultSinkBase(manager), item_(item), client_(client)
    {
    }
    ~FetchTablesResultSink() override = default;

    platform::com::ComPtr<sa::IPQXConnectionItem> item_;
    platform::com::ComPtr<IPQXFetchingDirectoryItemSink> client_;
};

// 177: the caller's item list, the client's item sink.
class GetFieldsResultSink final : public CDirMgrResultSinkBase<GetFieldsResultSink> {
public:
    void deliver(CSAConnectionDirManager& manager, IPQXResultInfo* result) noexcept;

private:
    friend platform::com::ClassAccess;
    GetFieldsResultSink(CSAConnectionDirManager* manager, sa::IPQXConnectionDirectoryItems* items,
                        IPQXFetchingDirectoryItemSink* client) noexcept
        : CDirMgrResultSinkBase(manager), items_(items), client_(client)
    {
    }
    ~GetFieldsResultSink() override = default;

    platform::com::ComPtr<sa::IPQXConnectionDirectoryItems> items_;
    platform::com::ComPtr<IPQXFetchingDirectoryItemSink> client_;
};

// 195: the property set, the client's properties sink, the item.
class FetchItemPropertiesResultSink final : public CDirMgrResultSinkBase<FetchItemPropertiesResultSink> {
public:
    void deliver(CSAConnectionDirManager& manager, IPQXResultInfo* result) noexcept;

private:
    friend platform::com::ClassAccess;
    FetchItemPropertiesResultSink(CSAConnectionDirManager* manager, CSAProperties* properties,
                                  IPQXFetchingItemPropertiesSink* client,
                                  sa::IPQXConnectionDirectoryItem* item) noexcept
        : CDirMgrResultSinkBase(manager), properties_(properties), client_(client), item_(item)
    {
    }
    ~FetchItemPropertiesResultSink() override = default;

    platform::com::ComPtr<CSAProperties> properties_;
    platform::com::ComPtr<IPQXFetchingItemPropertiesSink> client_;
    platform::com::ComPtr<sa::IPQXConnectionDirectoryItem> item_;
};

// A new sink of kind Sink for the manager and the fetch's extras, handed out as the agent's result
// sink; out of memory is raised as E_OUTOFMEMORY.
template <typename Sink, typename... Extras>
platform::com::ComPtr<ISARequestResultSink> makeDirMgrResultSink(CSAConnectionDirManager* manager, Extras*... extras)
{
    platform::com::ComPtr<ISARequestResultSink> sink;
    const HRESULT hr = Sink::Create(nullptr, ISARequestResultSink::iid, sink.putVoid(), manager, extras...);
    if (FAILED(hr) || !sink) {
        sa_error::ThrowErrorId(sa_error::userDefaultLangId, FAILED(hr) ? hr : E_OUTOFMEMORY, 0, Sink::unitName);
    }
    return sink;
}

}  // namespace tolvark
