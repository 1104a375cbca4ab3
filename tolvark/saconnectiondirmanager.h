// CSAConnectionDirManager: lets a client browse the server's connection directories. Each fetch
// (roots 101, children 135, tables 176, table detail 177, properties 195) goes to the remote agent
// either waited for (the answer is applied and announced inside the call) or not (the answer comes
// later on the agent's thread through a result sink of dirmgrresultsinks.h, which hands it to the
// handler here). Items already fetched are answered from the model objects without a request.
// A small state machine guards the order: Initialize (ISOrvexAppService), Open, use, Close.
//
// The lock guards the agent, the directory, its context and the state, taken only for a short copy,
// so an answer applied on the agent's thread never races a client's call, and no lock is held while
// the agent works, a model object is called, a client's sink runs or an event fires: a client
// sink may call back into the manager from the agent's thread.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/saproperties.h"
#include "tolvark/interfaces/ConnectionDirManager.h"

namespace tolvark {

class CSAConnectionDirManager final
    : public Controller<CSAConnectionDirManager, IPQXConnectionDirManager,
                        platform::com::Events<DIID__IPQXConnectionDirManagerEvents>, ISOrvexAppService> {
public:
    static constexpr CLSID clsid = CLSID_ConnectionDirManager;
    static constexpr std::string_view unitName = "saconnectiondirmanager";

    // Where the manager stands; any operation but Close needs one of the first three.
    enum State : LONG { notInitialized = 0, initialized = 1, opened = 2, closed = 3 };

    static const platform::com::DispatchTable<CSAConnectionDirManager>& dispatchTable();

    // IPQXConnectionDirManager
    HRESULT get_RemoteAgent(IUnknown** agent) override;
    HRESULT put_RemoteAgent(IUnknown* agent) override;
    HRESULT get_LocaleID(LONG* localeId) override;
    HRESULT put_LocaleID(LONG localeId) override;
    HRESULT Open(LONG DirectoryItemTypes, LONG Reserved) override;
    HRESULT Close() override;
    HRESULT GetRoots(sa::IPQXConnectionDirectoryItems** items) override;
    HRESULT GetRootsAsync(IPQXFetchingDirectoryItemSink* itemSink, IPQXFetchingStatusSink* statusSink,
                          VARIANT_BOOL* fetching) override;
    HRESULT GetChildren(sa::IPQXConnectionDirectoryItem* Parent, sa::IPQXConnectionDirectoryItems** children) override;
    HRESULT GetChildrenAsync(sa::IPQXConnectionDirectoryItem* Parent, IPQXFetchingDirectoryItemSink* itemSink,
                             IPQXFetchingStatusSink* statusSink, VARIANT_BOOL* fetching) override;
    HRESULT GetFields(sa::IPQXConnectionDirectoryItems* ConnectionDirectoryItems) override;
    HRESULT GetFieldsAsync(sa::IPQXConnectionDirectoryItems* ConnectionDirectoryItems,
                           IPQXFetchingDirectoryItemSink* itemSink, IPQXFetchingStatusSink* statusSink,
                           VARIANT_BOOL* fetching) override;
    HRESULT GetItemProperties(sa::IPQXConnectionDirectoryItem* DirectoryItem, VARIANT PropertyNames,
                              VARIANT* values) override;
    HRESULT GetItemPropertiesAsync(sa::IPQXConnectionDirectoryItem* DirectoryItem, VARIANT PropertyNames,
                                   IPQXFetchingItemPropertiesSink* propertiesSink, IPQXFetchingStatusSink* statusSink,
                                   VARIANT_BOOL* fetching) override;
    HRESULT GetTables(sa::IPQXConnectionItem* ConnectionDirectoryItem,
                      sa::IPQXConnectionDirectoryItems** tables) override;
    HRESULT GetTablesAsync(sa::IPQXConnectionItem* ConnectionDirectoryItem, IPQXFetchingDirectoryItemSink* itemSink,
                           IPQXFetchingStatusSink* statusSink, VARIANT_BOOL* fetching) override;
    HRESULT Refresh(sa::IPQXConnectionDirectoryItem* Parent) override;

    // ISOrvexAppService
    HRESULT Initialize(IUnknown* serviceContext) override;

    // The handlers the result sinks hand each answer to. Each catches its own errors, so nothing
    // reaches the agent; a client sink always hears back, with a failed result when applying a
    // successful answer failed.
    void onRootFetched(IPQXResultInfo* result, IPQXFetchingDirectoryItemSink* client) noexcept;
    void onChildrenFetched(IPQXResultInfo* result, sa::IPQXConnectionDirectoryItem* parent,
                           IPQXFetchingDirectoryItemSink* client) noexcept;
    void onTablesFetched(IPQXResultInfo* result, sa::IPQXConnectionItem* item,
                         IPQXFetchingDirectoryItemSink* client) noexcept;
    void onFieldsFetched(IPQXResultInfo* result, sa::IPQXConnectionDirectoryItems* items,
                         IPQXFetchingDirectoryItemSink* client) noexcept;
    void onPropertiesFetched(IPQXResultInfo* result, CSAProperties* properties, IPQXFetchingItemPropertiesSink* client,
                             sa::IPQXConnectionDirectoryItem* item) noexcept;

private:
    friend platform::com::ClassAccess;
    CSAConnectionDirManager() = default;
    ~CSAConnectionDirManager() override;

    HRESULT finalConstruct() noexcept override;

    // A body whose failure is returned without an entry in the error log (all but Initialize, Open
    // and Refresh, which run in lockFreeFrame).
    template <typename Body>
    HRESULT quietFrame(Body&& body) noexcept;

    // How a handler's answer went: failed at the server, applied, or failed while being applied.
    enum class Applied { answerFailed, applied, applyFailed };
    // The frame of the handlers that answer with items: a failed answer, or a successful one that
    // apply (returning the items for the client) could not apply, goes to the client's failure.
    template <typename Apply>
    Applied applyItems(IPQXResultInfo* result, IPQXFetchingDirectoryItemSink* client, Apply&& apply) noexcept;

    // Raises qxErrConnectionDirManagerInvalidState with the message for needed × current.
    void requireState(State needed);
    platform::com::ComPtr<sa::IPQXConnectionDirectory> directory();
    platform::com::ComPtr<IDispatch> directoryContext();
    [[noreturn]] void raiseNotFetched();

    // The sends of one fetch: waited for or not, with the client's status sink for the latter.
    void send(bool waited, LONG id, LONG flags, IUnknown* request, ISARequestResultSink* sink,
              IPQXFetchingStatusSink* statusSink);
    void fetchRoots(bool waited, IPQXFetchingDirectoryItemSink* client, IPQXFetchingStatusSink* statusSink);
    void fetchChildren(bool waited, sa::IPQXConnectionDirectoryItem* parent, IPQXFetchingDirectoryItemSink* client,
                       IPQXFetchingStatusSink* statusSink);
    void fetchTables(bool waited, sa::IPQXConnectionItem* item, IPQXFetchingDirectoryItemSink* client,
                     IPQXFetchingStatusSink* statusSink);
    void fetchFields(bool waited, sa::IPQXConnectionDirectoryItems* items, IPQXFetchingDirectoryItemSink* client,
                     IPQXFetchingStatusSink* statusSink);
    void fetchProperties(bool waited, sa::IPQXConnectionDirectoryItem* item, CSAProperties* properties,
                         IPQXFetchingItemPropertiesSink* client, IPQXFetchingStatusSink* statusSink);
    // The synchronous parts the getters share.
    void ensureRoots();
    platform::com::ComPtr<sa::IPQXConnectionDirectoryItems> rootItems();
    void getChildren(sa::IPQXConnectionDirectoryItem* parent);
    // 136 with the directory's context when a directory is held, then the agent's own close; the
    // agent and the directory are dropped.
    void closeDirectory();

    // What the manager holds, guarded by the critical section.
    platform::com::ComPtr<sa::IPQXConnectionDirectory> directory_;
    platform::com::ComPtr<IDispatch> context_;
    LONG directoryItemTypes_ = 0;
    LONG reserved_ = 0;
    platform::com::ComPtr<sa::IPQXConnectionDirectoryItems> emptyItems_;  // set once, by finalConstruct
    State state_ = notInitialized;
    // The agent, under the same lock.
    ControllerUtil server_{criticalSection(), unitName, LocaleID};
};

}  // namespace tolvark
