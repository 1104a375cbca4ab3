// The connection directory manager: its state machine, the client's operations, the sends of each
// fetch and the handlers that apply the answers.
#include "tolvark/saconnectiondirmanager.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"
#include "shared/lib/modelobject.h"
#include "tolvark/dirmgrresultsinks.h"

namespace tolvark {

namespace {

using platform::com::ComPtr;

// The messages of the state check and of a fetch below the roots before the roots.
constexpr UINT alreadyInitializedMessage = 17099;
constexpr UINT alreadyOpenedMessage = 17101;
constexpr UINT alreadyClosedMessage = 17102;
constexpr UINT notOpenedMessage = 17103;
constexpr UINT invalidStateMessage = 17104;
constexpr UINT notInitializedMessage = 17105;
constexpr UINT directoryNotFetchedMessage = 16898;

// The message of the state check, needed × current; 0 where the check passes.
UINT stateMessage(CSAConnectionDirManager::State needed, LONG current) noexcept
{
    using M = CSAConnectionDirManager;
    // Needing closed while closed passes as well, because equality is tested before anything else.
    // The two early returns must stay ahead of the switch, which then only sees two differing
    // states of which the current one is not closed.
    if (current == needed) {
        return 0;
    }
    // Closed is final for every other need, so it has one message whatever was asked for: Open or
    // GetRoots on a closed manager both give 17102.
    if (current == M::closed) {
        return alreadyClosedMessage;
    }
    // The message names what stands in the way, not what was needed. Needing opened while not
    // initialized gives 17105, needing opened while initialized gives 17103, and needing
    // initialized while opened gives 17101. A state value that no branch names falls through to
    // 17104, as does needing closed in any other state.
    switch (needed) {
        case M::notInitialized:
            return current == M::initialized ? alreadyInitializedMessage
                   : current == M::opened    ? alreadyOpenedMessage
                                             : invalidStateMessage;
        case M::initialized:
            return current == M::notInitialized ? notInitializedMessage
                   : current == M::opened       ? alreadyOpenedMessage
                                                : invalidStateMessage;
        case M::opened:
            return current == M::notInitialized ? notInitializedMessage
                   : current == M::initialized  ? notOpenedMessage
                                                : invalidStateMessage;
        default:
            return invalidStateMessage;
    }
}

// A result's status; an answer without a result object counts as qxErrNullResultInfo.
HRESULT statusOf(IPQXResultInfo* result) noexcept
{
    // The null test comes first so that the handlers can pass on whatever the agent gave them. The
    // code returned here then travels through failedResult to the client like any other failed
    // status.
    if (result == nullptr) {
        return qxErrNullResultInfo;
    }
    HRESULT status = S_OK;
    // A result that cannot tell its own status is treated as failed with E_FAIL. Leaving S_OK in
    // status here would make applyItems go on to apply a reply of unknown worth.
    if (FAILED(result->get_HResult(&status))) {
        return E_FAIL;
    }
    return status;
}

// The reply object of a result under interface I; empty when there is none or it lacks I.
template <typename I>
ComPtr<I> replyOf(IPQXResultInfo* result)
{
    // The reply is first taken as IUnknown and then asked for I, so an absent reply and one of the
    // wrong kind end in the same E_NOINTERFACE error. A caller therefore never gets an empty
    // pointer back and may use the result without a test. The throw is meant to land in the catch
    // of applyItems.
    ComPtr<IUnknown> reply;
    if (result != nullptr) {
        sa_error::Call(CSAConnectionDirManager::unitName, [&] { return result->get_ReplyObject(reply.put()); });
    }
    ComPtr<I> typed;
    if (reply) {
        reply->QueryInterface(platform::com::iidOf<I>(), typed.putVoid());
    }
    if (!typed) {
        sa_error::ThrowErrorText(sa_error::userDefaultLangId, E_NOINTERFACE, nullptr,
                                 CSAConnectionDirManager::unitName);
    }
    return typed;
}

// The result a client hears of a failure: the agent's result where there was one (its status made
// the failure's code, as a successful answer the manager could not apply is no success to the
// client), else a new one with the code.
ComPtr<IPQXResultInfo> failedResult(IPQXResultInfo* result, HRESULT hr) noexcept
{
    if (result != nullptr) {
        // A result that already carries a failure is passed on untouched and hr is dropped, since
        // the agent's own code says more about the cause than the manager's.
        if (FAILED(statusOf(result))) {
            return ComPtr<IPQXResultInfo>(result);
        }
        // Here the status was a success but applying the answer failed, for example S_OK with a
        // reply lacking the expected interface. The code is overwritten with hr, E_NOINTERFACE in
        // that case, so the client does not read S_OK in a failure callback. If the result refuses
        // the new code, a fresh one is built below.
        if (SUCCEEDED(result->put_HResult(hr))) {
            return ComPtr<IPQXResultInfo>(result);
        }
    }
    // Building the replacement can itself fail, for instance for want of memory, and this function
    // is noexcept and called from catch blocks. Any exception therefore ends in an empty pointer,
    // and the client's failure callback must expect a null result.
    try {
        const ComPtr<IErrorInfo> info = sa_error::MakeErrorInfo(
            hr, sa_error::GetSystemMessage(sa_error::userDefaultLangId, hr), CSAConnectionDirManager::unitName,
            static_cast<LONG>(std::source_location::current().line()), S_OK, nullptr);
        return info ? info.as<IPQXResultInfo>(IPQXResultInfo::iid) : ComPtr<IPQXResultInfo>();
    } catch (...) {
        return {};
    }
}

// The code of what a handler caught.
HRESULT caughtCode() noexcept
{
    // Rethrows the exception being handled to sort it by type, so this may only be called from
    // inside a catch block: without a current exception, a bare throw ends the process through
    // std::terminate.
    try {
        throw;
    } catch (const _com_error& error) {
        return error.Error();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Whether an item's children are known: fetched, or a leaf with none to fetch.
bool childrenKnown(sa::IPQXConnectionDirectoryItem* item)
{
    // A leaf counts as known even though its children were never fetched, which spares a round
    // trip for items that cannot have any. Code that wants to force a fetch has to clear both
    // flags, as Refresh does.
    VARIANT_BOOL fetched = VARIANT_FALSE;
    VARIANT_BOOL leaf = VARIANT_FALSE;
    sa_error::Call(CSAConnectionDirManager::unitName, [&] { return item->get_ChildrenFetched(&fetched); });
    sa_error::Call(CSAConnectionDirManager::unitName, [&] { return item->get_IsLeaf(&leaf); });
    return fetched != VARIANT_FALSE || leaf != VARIANT_FALSE;
}

// onChildrenFetched adds the answered children to the collection returned here and Refresh clears
// it, so both count on get_Children handing out the item's own collection and not a copy.
ComPtr<sa::IPQXConnectionDirectoryItems> childrenOf(sa::IPQXConnectionDirectoryItem* item)
{
    ComPtr<sa::IPQXConnectionDirectoryItems> children;
    sa_error::Call(CSAConnectionDirManager::unitName, [&] { return item->get_Children(children.put()); });
    return children;
}

// The tables of a connection item when they were fetched; empty otherwise.
ComPtr<sa::IPQXConnectionTables> fetchedTablesOf(sa::IPQXConnectionItem* item)
{
    ComPtr<sa::IPQXConnectionTables> tables;
    sa_error::Call(CSAConnectionDirManager::unitName, [&] { return item->get_Tables(tables.put()); });
    // An item may hold a tables object whose content was not fetched yet. That case is returned as
    // empty too, so callers need only test the pointer to decide whether a request is due.
    VARIANT_BOOL fetched = VARIANT_FALSE;
    if (tables) {
        sa_error::Call(CSAConnectionDirManager::unitName, [&] { return tables->get_Fetched(&fetched); });
    }
    return fetched != VARIANT_FALSE ? tables : ComPtr<sa::IPQXConnectionTables>();
}

// Runs change on a connection item with its connection detail kept: the server's answer must not
// replace how the client logs on.
template <typename Change>
void keepingDetail(sa::IPQXConnectionItem* item, Change&& change)
{
    // The detail is read before change runs, because afterwards the item may already hold what the
    // server sent. A null item is allowed and simply runs change, which is how onChildrenFetched
    // treats a parent that is not a connection item.
    ComPtr<sa::IPQXConnectionInfo> detail;
    if (item != nullptr) {
        sa_error::Call(CSAConnectionDirManager::unitName, [&] { return item->get_ConnectionDetail(detail.put()); });
    }
    std::forward<Change>(change)();
    if (item != nullptr) {
        sa_error::Call(CSAConnectionDirManager::unitName, [&] { return item->put_ConnectionDetail(detail.get()); });
    }
}

// Writes a fetching out-flag when the caller passed one.
void setFetching(VARIANT_BOOL* fetching, bool value) noexcept
{
    // Callers may pass null when they do not care. The value has to be VARIANT_TRUE, which is -1,
    // and not a plain 1, since Automation clients may compare against it.
    if (fetching != nullptr) {
        *fetching = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

bool namesGiven(const VARIANT& names) noexcept
{
    // VT_ERROR is how Automation passes an optional argument that was left out, so it counts as no
    // names, just like an empty or null variant. The kind of the remaining values is not checked
    // here.
    return names.vt != VT_EMPTY && names.vt != VT_NULL && names.vt != VT_ERROR;
}

}  // namespace

// Maps the names and ids a late-bound client uses to the methods. The table is a function static,
// built on the first call and shared by all managers. Initialize has no entry, so it cannot be
// reached by name through this table; a host has to call it directly.
const platform::com::DispatchTable<CSAConnectionDirManager>& CSAConnectionDirManager::dispatchTable()
{
    using namespace platform::com;
    using C = CSAConnectionDirManager;
    // The trailing defaults fill arguments a script leaves out: Open gets 0 for Reserved, and
    // Refresh gets a null Parent, which means the whole directory is fetched again.
    static const DispatchTable<C> table{
        property(u"RemoteAgent", dispIdDirManagerRemoteAgent, &C::get_RemoteAgent, &C::put_RemoteAgent),
        property(u"LocaleID", dispIdDirManagerLocaleID, &C::get_LocaleID, &C::put_LocaleID),
        method(u"Open", dispIdDirManagerOpen, &C::Open, defaults<0>),
        method(u"Close", dispIdDirManagerClose, &C::Close),
        method(u"GetRoots", dispIdDirManagerGetRoots, &C::GetRoots),
        method(u"GetRootsAsync", dispIdDirManagerGetRootsAsync, &C::GetRootsAsync, boolValue),
        method(u"GetChildren", dispIdDirManagerGetChildren, &C::GetChildren),
        method(u"GetChildrenAsync", dispIdDirManagerGetChildrenAsync, &C::GetChildrenAsync, boolValue),
        method(u"GetFields", dispIdDirManagerGetFields, &C::GetFields),
        method(u"GetFieldsAsync", dispIdDirManagerGetFieldsAsync, &C::GetFieldsAsync, boolValue),
        method(u"GetItemProperties", dispIdDirManagerGetItemProperties, &C::GetItemProperties),
        method(u"GetItemPropertiesAsync", dispIdDirManagerGetItemPropertiesAsync, &C::GetItemPropertiesAsync,
               boolValue),
        method(u"GetTables", dispIdDirManagerGetTables, &C::GetTables),
        method(u"GetTablesAsync", dispIdDirManagerGetTablesAsync, &C::GetTablesAsync, boolValue),
        method(u"Refresh", dispIdDirManagerRefresh, &C::Refresh, defaults<nullptr>),
    };
    return table;
}

// The shared empty collection is made here, up front, so that rootItems has something to return
// when no directory is held and need not create an object at that point. A failure to make it
// fails the construction of the manager.
HRESULT CSAConnectionDirManager::finalConstruct() noexcept
{
    if (HRESULT hr = constructObject(controllingUnknown()); FAILED(hr)) {
        return hr;
    }
    return quietFrame([&] {
        emptyItems_ = createModelObject<sa::IPQXConnectionDirectoryItems>(CLSID_ConnectionDirectoryItems,
                                                                          u"DirectoryItems", unitName);
        return S_OK;
    });
}

// After a successful Close the agent is gone, so closeDirectory returns at once and nothing is
// sent twice. Exceptions are swallowed because one leaving a destructor would end the process.
CSAConnectionDirManager::~CSAConnectionDirManager()
{
    // A manager released without Close still closes its browse and its agent.
    try {
        closeDirectory();
    } catch (...) {
    }
}

// The frame around most client operations: it turns exceptions into HRESULTs, since none may cross
// a COM boundary. A raised _com_error goes through ErrorToHResult, bad_alloc becomes E_OUTOFMEMORY
// and anything else E_UNEXPECTED. A body's own return value passes through unchanged, so a body
// may either throw or return an already reported error, as GetFieldsAsync does.
template <typename Body>
HRESULT CSAConnectionDirManager::quietFrame(Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (const _com_error& error) {
        return sa_error::ErrorToHResult(error);
    } catch (const std::bad_alloc&) {
        return sa_error::ReportError(langId(), E_OUTOFMEMORY, unitName);
    } catch (...) {
        return sa_error::ReportError(langId(), E_UNEXPECTED, unitName);
    }
}

// Every operation but Close calls this before it looks at its arguments, so a wrong state is
// reported ahead of a null pointer. The state is copied in the locked step and the error is raised
// after it, which keeps the building of the message out of the lock.
void CSAConnectionDirManager::requireState(State needed)
{
    const LONG current = locked([&] { return static_cast<LONG>(state_); });
    if (const UINT message = stateMessage(needed, current); message != 0) {
        sa_error::ThrowErrorId(langId(), qxErrConnectionDirManagerInvalidState, message, unitName);
    }
}

// Returns a counted copy taken in the locked step, so the directory stays alive for the caller
// even if Refresh or Close swaps the member out meanwhile. An empty result means the roots were
// not fetched, and the operations use it as exactly that test.
ComPtr<sa::IPQXConnectionDirectory> CSAConnectionDirManager::directory()
{
    return locked([&] { return directory_; });
}

// The context came with the roots in onRootFetched and goes back to the server with every request
// below them. This is why the waited operations call ensureRoots first and the asynchronous ones
// refuse to run without a directory.
ComPtr<IDispatch> CSAConnectionDirManager::directoryContext()
{
    return locked([&] { return context_; });
}

// Throws, so it never returns to the caller and must run inside a frame that turns exceptions into
// HRESULTs.
void CSAConnectionDirManager::raiseNotFetched()
{
    sa_error::ThrowErrorId(langId(), qxErrConnectionDirectoryNotFetched, directoryNotFetchedMessage, unitName);
}

// --- properties and the state machine -------------------------------------------------------

HRESULT CSAConnectionDirManager::get_RemoteAgent(IUnknown** agent)
{
    // The pointer is tested before anything is written. The detach that follows hands the
    // reference to the caller, who has to release it; with no agent set the caller gets null.
    if (HRESULT hr = checkPointer(agent); FAILED(hr)) {
        return hr;
    }
    *agent = server_.remoteAgent().detach();
    return S_OK;
}

// Binds the agent all requests go through. Passing null unbinds it, which is how closeDirectory
// marks the manager as having nothing left to close.
HRESULT CSAConnectionDirManager::put_RemoteAgent(IUnknown* agent)
{
    server_.putRemoteAgent(agent);
    return S_OK;
}

HRESULT CSAConnectionDirManager::get_LocaleID(LONG* localeId)
{
    if (HRESULT hr = checkPointer(localeId); FAILED(hr)) {
        return hr;
    }
    *localeId = static_cast<LONG>(LocaleID.load());
    return S_OK;
}

HRESULT CSAConnectionDirManager::put_LocaleID(LONG localeId)
{
    // One LocaleID serves the property and the state-check messages alike.
    locked([&] { LocaleID = static_cast<LCID>(localeId); });
    return S_OK;
}

// Takes the agent and the locale from the service context. The state moves to initialized only as
// the last step, so a context that lacks an interface or fails a call leaves the manager not
// initialized and the call can be made again. A second call after success is refused with message
// 17099.
HRESULT CSAConnectionDirManager::Initialize(IUnknown* serviceContext)
{
    return lockFreeFrame([&] {
        requireState(notInitialized);
        if (serviceContext == nullptr) {
            sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
        }
        ComPtr<ISOrvexServiceContext> context;
        call([&] { return serviceContext->QueryInterface(ISOrvexServiceContext::iid, context.putVoid()); });
        ComPtr<IUnknown> agent;
        LONG localeId = 0;
        call([&] { return context->get_RemoteAgent(agent.put()); });
        call([&] { return context->get_LocaleID(&localeId); });
        call([&] { return put_RemoteAgent(agent.get()); });
        call([&] { return put_LocaleID(localeId); });
        locked([&] { state_ = initialized; });
        return S_OK;
    });
}

HRESULT CSAConnectionDirManager::Open(LONG DirectoryItemTypes, LONG Reserved)
{
    return lockFreeFrame([&] {
        requireState(initialized);
        // The item types and the state change in one locked step, so a thread that sees the
        // manager opened also sees the types that fetchRoots will send. Nothing goes to the server
        // yet: the roots are fetched by the first operation that needs them.
        locked([&] {
            directoryItemTypes_ = DirectoryItemTypes;
            reserved_ = Reserved;
            state_ = opened;
        });
        return S_OK;
    });
}

// There is no state check, so Close may be called in any state and more than once. The state is
// set before the server is contacted, so operations that start from then on are refused with 17102
// while the closing requests are still under way.
HRESULT CSAConnectionDirManager::Close()
{
    return quietFrame([&] {
        // Closed whatever the server says: the client is done with the manager.
        locked([&] { state_ = closed; });
        closeDirectory();
        return S_OK;
    });
}

// Shared by Close and the destructor. The order matters: the server is told that the browse is
// over while the agent can still send, then the agent is closed, and only then is it unbound.
// Without an agent there is nobody to tell and nothing happens.
void CSAConnectionDirManager::closeDirectory()
{
    const ComPtr<ISARemoteAgent> agent = server_.remoteAgent();
    if (!agent) {
        return;
    }
    ComPtr<sa::IPQXConnectionDirectory> held;
    ComPtr<IDispatch> context;
    // Both members are swapped out together, so no other caller can pair the directory with a
    // context that is already gone. It also keeps the request below and the release of the old
    // objects outside the lock.
    locked([&] {
        held.swap(directory_);
        context.swap(context_);
    });
    // Only a browse that was fetched has to be ended at the server. The request carries a fresh
    // directory object holding nothing but the context, so the fetched items are not sent back.
    if (held) {
        const ComPtr<sa::IPQXConnectionDirectory> closing =
            createModelObject<sa::IPQXConnectionDirectory>(CLSID_ConnectionDirectory, u"ConnectionDirectory", unitName);
        call([&] { return closing->put_Context(context.get()); });
        // The answer is not examined: the browse is over for the client either way.
        ComPtr<IPQXResultInfo> result;
        call([&] {
            return agent->ExecuteRequest(closeConnectionDirectoryRequestId, 0, closing.get(), requestSendMode,
                                         result.put());
        });
    }
    call([&] { return agent->Close(); });
    // Unbinding the agent is what makes a later call return early, so a Close followed by the
    // destructor closes the agent once.
    server_.putRemoteAgent(nullptr);
}

// --- sending --------------------------------------------------------------------------------

void CSAConnectionDirManager::send(bool waited, LONG id, LONG flags, IUnknown* request, ISARequestResultSink* sink,
                                   IPQXFetchingStatusSink* statusSink)
{
    // The one place where waited and asynchronous fetches part; request, flags and result sink are
    // the same, so both end in the same handlers. The status sink is used only by the asynchronous
    // way and is ignored when waited is true.
    if (waited) {
        server_.FetchRequest(id, flags, request, sink);
    } else {
        server_.FetchRequestAsync(id, flags, request, sink, statusSink);
    }
}

void CSAConnectionDirManager::fetchRoots(bool waited, IPQXFetchingDirectoryItemSink* client,
                                         IPQXFetchingStatusSink* statusSink)
{
    // The types given to Open travel as the request's flags and there is no request object. The
    // other fetches do it the other way round, with flags 0 and everything in the request.
    const LONG types = locked([&] { return directoryItemTypes_; });
    const ComPtr<ISARequestResultSink> sink = makeDirMgrResultSink<FetchConnectionDirectoryResultSink>(this, client);
    send(waited, fetchConnectionDirectoryRequestId, types, nullptr, sink.get(), statusSink);
}

void CSAConnectionDirManager::fetchChildren(bool waited, sa::IPQXConnectionDirectoryItem* parent,
                                            IPQXFetchingDirectoryItemSink* client, IPQXFetchingStatusSink* statusSink)
{
    const ComPtr<ISAFetchDirectoryItemChildrenRequest> request = CreateRequest<ISAFetchDirectoryItemChildrenRequest>(
        CLSID_FetchDirectoryItemChildrenRequest, fetchDirectoryItemChildrenRequestId, unitName);
    // The item is cloned so that the change made for sending does not touch the client's own
    // object. The result sink below still gets the original parent, because that is where
    // onChildrenFetched adds the children.
    ComPtr<sa::IPQXConnectionDirectoryItem> copy;
    call([&] { return parent->Clone(VARIANT_FALSE, copy.put()); });
    // How the client logs on stays with the client.
    if (const auto connection = copy.as<sa::IPQXConnectionItem>(sa::IPQXConnectionItem::iid)) {
        call([&] { return connection->put_ConnectionDetail(nullptr); });
    }
    call([&] { return request->put_DirectoryItem(copy.get()); });
    call([&] { return request->put_Context(directoryContext().get()); });
    const ComPtr<ISARequestResultSink> sink = makeDirMgrResultSink<FetchChildrenResultSink>(this, parent, client);
    send(waited, fetchDirectoryItemChildrenRequestId, 0, request.get(), sink.get(), statusSink);
}

void CSAConnectionDirManager::fetchTables(bool waited, sa::IPQXConnectionItem* item,
                                          IPQXFetchingDirectoryItemSink* client, IPQXFetchingStatusSink* statusSink)
{
    const ComPtr<ISAFetchDirectoryItemChildrenRequest> request = CreateRequest<ISAFetchDirectoryItemChildrenRequest>(
        CLSID_FetchDirectoryItemChildrenRequest, fetchConnectionTablesRequestId, unitName);
    ComPtr<sa::IPQXConnectionDirectoryItem> copy;
    call([&] { return item->Clone(VARIANT_FALSE, copy.put()); });
    const ComPtr<sa::IPQXConnectionItem> connection = copy.as<sa::IPQXConnectionItem>(sa::IPQXConnectionItem::iid);
    // The clone must still be a connection item, as its tables are cleared before sending. An
    // empty pointer here would be dereferenced on the next line, so the lack is raised as
    // E_NOINTERFACE.
    if (!connection) {
        sa_error::ThrowErrorText(langId(), E_NOINTERFACE, nullptr, unitName);
    }
    // Clears the tables on the copy only, so the request does not carry a collection that the
    // answer is about to replace. The caller's item keeps its own until onTablesFetched puts the
    // new one.
    call([&] { return connection->put_Tables(nullptr); });
    call([&] { return request->put_DirectoryItem(copy.get()); });
    call([&] { return request->put_Context(directoryContext().get()); });
    const ComPtr<ISARequestResultSink> sink = makeDirMgrResultSink<FetchTablesResultSink>(this, item, client);
    send(waited, fetchConnectionTablesRequestId, 0, request.get(), sink.get(), statusSink);
}

void CSAConnectionDirManager::fetchFields(bool waited, sa::IPQXConnectionDirectoryItems* items,
                                          IPQXFetchingDirectoryItemSink* client, IPQXFetchingStatusSink* statusSink)
{
    const ComPtr<ISAFetchConnectionTableDetailInfoRequest> request =
        CreateRequest<ISAFetchConnectionTableDetailInfoRequest>(CLSID_FetchConnectionTableDetailInfoRequest,
                                                                fetchTableDetailRequestId, unitName);
    call([&] { return request->put_DirectoryItems(items); });
    call([&] { return request->put_Context(directoryContext().get()); });
    // The caller's collection is sent and also handed to the sink, because onFieldsFetched writes
    // the answered details into the very field objects it holds. Its order must not change in
    // between, as the pairing goes by position.
    const ComPtr<ISARequestResultSink> sink = makeDirMgrResultSink<GetFieldsResultSink>(this, items, client);
    send(waited, fetchTableDetailRequestId, 0, request.get(), sink.get(), statusSink);
}

void CSAConnectionDirManager::fetchProperties(bool waited, sa::IPQXConnectionDirectoryItem* item,
                                              CSAProperties* properties, IPQXFetchingItemPropertiesSink* client,
                                              IPQXFetchingStatusSink* statusSink)
{
    const ComPtr<ISAFetchDirectoryItemPropertiesRequest> request =
        CreateRequest<ISAFetchDirectoryItemPropertiesRequest>(CLSID_FetchDirectoryItemPropertiesRequest,
                                                              fetchItemPropertiesRequestId, unitName);
    call([&] { return request->put_Context(directoryContext().get()); });
    call([&] { return request->put_DirectoryItem(item); });
    // Only names without a value are asked for, in index order. onPropertiesFetched walks the same
    // indexes and fills the unset ones from the reply in turn, so this order is the only link
    // between a value and its name. With names A, B, C and B already set, the request holds A and
    // C, and the reply's values 0 and 1 belong to them.
    for (LONG index = 0; index < properties->GetCount(); ++index) {
        if (!properties->IsSet(index)) {
            const platform::com::ComBstr name(properties->GetName(index).view());
            call([&] { return request->AddPropertyName(name.get()); });
        }
    }
    const ComPtr<ISARequestResultSink> sink =
        makeDirMgrResultSink<FetchItemPropertiesResultSink>(this, properties, client, item);
    send(waited, fetchItemPropertiesRequestId, 0, request.get(), sink.get(), statusSink);
}

// Waited fetch of the roots unless a directory is already held, so repeated calls cost one
// request. The handler stores the directory and its context; no client sink is passed, since the
// calling operation returns the outcome itself.
void CSAConnectionDirManager::ensureRoots()
{
    if (!directory()) {
        fetchRoots(true, nullptr, nullptr);
    }
}

ComPtr<sa::IPQXConnectionDirectoryItems> CSAConnectionDirManager::rootItems()
{
    // The directory is copied once and used from the copy, so a Refresh on another thread cannot
    // take it away between the test and the call. Without one the shared empty collection is
    // returned, so a caller always gets an object to walk.
    const ComPtr<sa::IPQXConnectionDirectory> held = directory();
    if (!held) {
        return emptyItems_;
    }
    ComPtr<sa::IPQXConnectionDirectoryItems> roots;
    call([&] { return held->get_RootItems(roots.put()); });
    return roots;
}

void CSAConnectionDirManager::getChildren(sa::IPQXConnectionDirectoryItem* parent)
{
    // The roots come first even for a parent whose children are known, because fetchChildren puts
    // the directory's context into its request. The fetch adds the children to parent itself, so
    // nothing is returned here.
    ensureRoots();
    if (!childrenKnown(parent)) {
        fetchChildren(true, parent, nullptr, nullptr);
    }
}

// --- the client's operations ----------------------------------------------------------------

HRESULT CSAConnectionDirManager::GetRoots(sa::IPQXConnectionDirectoryItems** items)
{
    if (HRESULT hr = checkPointer(items); FAILED(hr)) {
        return hr;
    }
    *items = nullptr;
    return quietFrame([&] {
        // The out pointer was cleared before this point, so a caller who gets an error finds null
        // and has nothing to release.
        requireState(opened);
        ensureRoots();
        *items = rootItems().detach();
        return S_OK;
    });
}

HRESULT CSAConnectionDirManager::GetRootsAsync(IPQXFetchingDirectoryItemSink* itemSink,
                                               IPQXFetchingStatusSink* statusSink, VARIANT_BOOL* fetching)
{
    return quietFrame([&] {
        requireState(opened);
        // With the directory at hand the sink is called before this method returns, so a client
        // must be ready for its callback during the call. The flag then says false: no answer will
        // follow later.
        if (directory()) {
            // A client that passed no item sink only wanted the fetch started.
            if (itemSink != nullptr) {
                itemSink->OnDirectoryItemsFetched(rootItems().get());
            }
            setFetching(fetching, false);
            return S_OK;
        }
        fetchRoots(false, itemSink, statusSink);
        // Written only once the request went out. If sending raises, the flag keeps whatever the
        // caller put there, so it may be read only after a success.
        setFetching(fetching, true);
        return S_OK;
    });
}

HRESULT CSAConnectionDirManager::GetChildren(sa::IPQXConnectionDirectoryItem* Parent,
                                             sa::IPQXConnectionDirectoryItems** children)
{
    // The out pointer is cleared ahead of the frame, so it is null on every failure, including a
    // wrong state. That children itself may be null is reported only inside, after the state
    // check.
    if (children != nullptr) {
        *children = nullptr;
    }
    return quietFrame([&] {
        requireState(opened);
        if (Parent == nullptr || children == nullptr) {
            sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
        }
        getChildren(Parent);
        *children = childrenOf(Parent).detach();
        return S_OK;
    });
}

HRESULT CSAConnectionDirManager::GetChildrenAsync(sa::IPQXConnectionDirectoryItem* Parent,
                                                  IPQXFetchingDirectoryItemSink* itemSink,
                                                  IPQXFetchingStatusSink* statusSink, VARIANT_BOOL* fetching)
{
    return quietFrame([&] {
        requireState(opened);
        if (Parent == nullptr || itemSink == nullptr) {
            sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
        }
        // An asynchronous call does not fetch the roots on the side, as that would make it wait.
        // The client has to get them first; until then this is refused with message 16898.
        if (!directory()) {
            raiseNotFetched();
        }
        const bool answered = childrenKnown(Parent);
        if (answered) {
            itemSink->OnDirectoryItemsFetched(childrenOf(Parent).get());
        } else {
            fetchChildren(false, Parent, itemSink, statusSink);
        }
        // The flag is the reverse of answered: true means the sink will be called when the answer
        // arrives, false means it was already called above.
        setFetching(fetching, !answered);
        return S_OK;
    });
}

HRESULT CSAConnectionDirManager::GetFields(sa::IPQXConnectionDirectoryItems* ConnectionDirectoryItems)
{
    return quietFrame([&] {
        requireState(opened);
        if (ConnectionDirectoryItems == nullptr) {
            sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
        }
        // Unlike children and tables, fields are requested on every call, with no test whether
        // they are known. Nothing is returned either: the caller finds the kind, length and
        // description in the field objects it already holds.
        ensureRoots();
        fetchFields(true, ConnectionDirectoryItems, nullptr, nullptr);
        return S_OK;
    });
}

HRESULT CSAConnectionDirManager::GetFieldsAsync(sa::IPQXConnectionDirectoryItems* ConnectionDirectoryItems,
                                                IPQXFetchingDirectoryItemSink* itemSink,
                                                IPQXFetchingStatusSink* statusSink, VARIANT_BOOL* fetching)
{
    return quietFrame([&] {
        requireState(opened);
        // The directory is tested before the arguments, so a call with a null sink and no roots
        // reports the missing roots. The error is returned, not thrown, and quietFrame passes it
        // through as it is.
        if (!directory()) {
            return sa_error::ReportErrorId(langId(), qxErrConnectionDirectoryNotFetched, directoryNotFetchedMessage,
                                           unitName);
        }
        if (ConnectionDirectoryItems == nullptr || itemSink == nullptr) {
            sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
        }
        fetchFields(false, ConnectionDirectoryItems, itemSink, statusSink);
        setFetching(fetching, true);
        return S_OK;
    });
}

HRESULT CSAConnectionDirManager::GetItemProperties(sa::IPQXConnectionDirectoryItem* DirectoryItem,
                                                   VARIANT PropertyNames, VARIANT* values)
{
    return quietFrame([&] {
        requireState(opened);
        if (DirectoryItem == nullptr || !namesGiven(PropertyNames) || values == nullptr) {
            sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
        }
        ensureRoots();
        const ComPtr<CSAProperties> properties = CSAProperties::CreateInstance();
        // What can be had from the item is loaded first and a request is sent only for the rest.
        // Asking for A and B where only A is known sends B alone, while the array returned below
        // still covers both in the order of the names.
        properties->LoadValues(PropertyNames, DirectoryItem);
        if (!properties->AllSet()) {
            fetchProperties(true, DirectoryItem, properties.get(), nullptr, nullptr);
        }
        // The array is complete before the caller's variant is touched, so a failure while
        // building it leaves values as it was. The detach at the end passes ownership of the array
        // to the caller.
        SafeArrayHolder array = properties->ToArray();
        VariantClear(values);
        values->vt = VT_ARRAY | VT_VARIANT;
        values->parray = array.detach();
        return S_OK;
    });
}

HRESULT CSAConnectionDirManager::GetItemPropertiesAsync(sa::IPQXConnectionDirectoryItem* DirectoryItem,
                                                        VARIANT PropertyNames,
                                                        IPQXFetchingItemPropertiesSink* propertiesSink,
                                                        IPQXFetchingStatusSink* statusSink, VARIANT_BOOL* fetching)
{
    return quietFrame([&] {
        requireState(opened);
        if (!directory()) {
            return sa_error::ReportErrorId(langId(), qxErrConnectionDirectoryNotFetched, directoryNotFetchedMessage,
                                           unitName);
        }
        if (DirectoryItem == nullptr || !namesGiven(PropertyNames) || propertiesSink == nullptr) {
            sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
        }
        const ComPtr<CSAProperties> properties = CSAProperties::CreateInstance();
        properties->LoadValues(PropertyNames, DirectoryItem);
        const bool answered = properties->AllSet();
        // When every name already has a value the sink is called during this call, with an array
        // the holder still owns and frees afterwards. A client that wants to keep the array has to
        // copy it inside the callback.
        if (answered) {
            SafeArrayHolder array = properties->ToArray();
            propertiesSink->OnItemPropertiesFetched(array.get());
        } else {
            fetchProperties(false, DirectoryItem, properties.get(), propertiesSink, statusSink);
        }
        setFetching(fetching, !answered);
        return S_OK;
    });
}

HRESULT CSAConnectionDirManager::GetTables(sa::IPQXConnectionItem* ConnectionDirectoryItem,
                                           sa::IPQXConnectionDirectoryItems** tables)
{
    if (tables != nullptr) {
        *tables = nullptr;
    }
    return quietFrame([&] {
        requireState(opened);
        if (ConnectionDirectoryItem == nullptr) {
            sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
        }
        ensureRoots();
        // The tables are read again after the fetch because onTablesFetched puts a new collection
        // on the item, so the pointer from before cannot show it. If the item still has none, the
        // result is S_OK with tables left null.
        ComPtr<sa::IPQXConnectionTables> fetched = fetchedTablesOf(ConnectionDirectoryItem);
        if (!fetched) {
            fetchTables(true, ConnectionDirectoryItem, nullptr, nullptr);
            call([&] { return ConnectionDirectoryItem->get_Tables(fetched.put()); });
        }
        // A caller may pass null for tables just to have them loaded into the item, so the
        // collection is handed out only when there is a place for it.
        if (tables != nullptr && fetched) {
            call([&] { return fetched->get_Items(tables); });
        }
        return S_OK;
    });
}

HRESULT CSAConnectionDirManager::GetTablesAsync(sa::IPQXConnectionItem* ConnectionDirectoryItem,
                                                IPQXFetchingDirectoryItemSink* itemSink,
                                                IPQXFetchingStatusSink* statusSink, VARIANT_BOOL* fetching)
{
    return quietFrame([&] {
        requireState(opened);
        if (ConnectionDirectoryItem == nullptr || itemSink == nullptr) {
            sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
        }
        if (!directory()) {
            return sa_error::ReportErrorId(langId(), qxErrConnectionDirectoryNotFetched, directoryNotFetchedMessage,
                                           unitName);
        }
        const bool answered = static_cast<bool>(fetchedTablesOf(ConnectionDirectoryItem));
        if (answered) {
            // The sink takes a collection of directory items, so the connection item is wrapped in
            // a new one. onTablesFetched builds the same shape, and a client therefore handles the
            // immediate and the later answer alike: one item, whose tables are ready.
            const auto holding = createModelObject<sa::IPQXConnectionDirectoryItems>(CLSID_ConnectionDirectoryItems,
                                                                                     u"DirectoryItems", unitName);
            call([&] { return holding->Add(ConnectionDirectoryItem); });
            itemSink->OnDirectoryItemsFetched(holding.get());
        } else {
            fetchTables(false, ConnectionDirectoryItem, itemSink, statusSink);
        }
        setFetching(fetching, !answered);
        return S_OK;
    });
}

HRESULT CSAConnectionDirManager::Refresh(sa::IPQXConnectionDirectoryItem* Parent)
{
    return lockFreeFrame([&] {
        requireState(opened);
        if (Parent != nullptr) {
            // The children go before they are fetched again: appended to the old ones, every child
            // would be listed twice.
            call([&] { return Parent->put_ChildrenFetched(VARIANT_FALSE); });
            // The leaf flag has to go too, since childrenKnown accepts it in place of fetched
            // children. An item left marked as a leaf would have its children cleared below and
            // then not fetched again.
            call([&] { return Parent->put_IsLeaf(VARIANT_FALSE); });
            call([&] { return childrenOf(Parent)->Clear(); });
            getChildren(Parent);
            return S_OK;
        }
        // For the whole directory both members are emptied first, because ensureRoots fetches only
        // when none is held. The old objects are released when these locals go out of scope,
        // outside the locked step. If the fetch fails, no directory is held and the next waited
        // operation tries again.
        ComPtr<sa::IPQXConnectionDirectory> dropped;
        ComPtr<IDispatch> context;
        locked([&] {
            dropped.swap(directory_);
            context.swap(context_);
        });
        ensureRoots();
        return S_OK;
    });
}

// --- the handlers of the answers --------------------------------------------------------------

template <typename Apply>
CSAConnectionDirManager::Applied CSAConnectionDirManager::applyItems(IPQXResultInfo* result,
                                                                     IPQXFetchingDirectoryItemSink* client,
                                                                     Apply&& apply) noexcept
{
    // The common path of the handlers that answer with items: check the status, apply the reply,
    // then tell the client. The result is threefold because the handlers choose their events by
    // it: a failed answer, an answer that could not be applied, or one that was. The client is
    // null in the waited fetches, which have no sink to inform.
    const HRESULT status = statusOf(result);
    try {
        if (FAILED(status)) {
            if (client != nullptr) {
                client->OnDirectoryItemsFetchingFailed(failedResult(result, status).get());
            }
            return Applied::answerFailed;
        }
        // The reply is applied before the client is called, so whatever the client reads from the
        // directory or the items during its callback already includes the answer.
        const ComPtr<sa::IPQXConnectionDirectoryItems> items = std::forward<Apply>(apply)();
        if (client != nullptr) {
            client->OnDirectoryItemsFetched(items.get());
        }
        return Applied::applied;
    } catch (...) {
        // The answer was a success the manager could not apply: the client, which may be waiting
        // for it, hears of the failure all the same.
        if (client != nullptr) {
            client->OnDirectoryItemsFetchingFailed(failedResult(result, caughtCode()).get());
        }
        return Applied::applyFailed;
    }
}

void CSAConnectionDirManager::onRootFetched(IPQXResultInfo* result, IPQXFetchingDirectoryItemSink* client) noexcept
{
    // This event goes out for each answer, failed ones included, and before anything is applied,
    // so a listener must look at the result's status and cannot yet expect the new roots in the
    // manager.
    fire(dispIdOnConnectionDirectoryFetched, result);
    // Declared outside the lambda so that the event at the end can still pass the directory after
    // applyItems has returned.
    ComPtr<sa::IPQXConnectionDirectory> answered;
    const Applied applied = applyItems(result, client, [&] {
        answered = replyOf<sa::IPQXConnectionDirectory>(result);
        ComPtr<IDispatch> context;
        // The context is read before the members change. If that call fails, the old directory and
        // context both stay in place, and never a new directory with an old context.
        call([&] { return answered->get_Context(context.put()); });
        locked([&] {
            directory_ = answered;
            context_ = context;
        });
        // Has to follow the locked step, because rootItems reads the directory just stored there.
        return rootItems();
    });
    // Listeners hear of a changed structure only when a new directory really took the old one's
    // place.
    if (applied == Applied::applied) {
        fire(dispIdOnDirectoryStructureChanged, answered);
    }
}

void CSAConnectionDirManager::onChildrenFetched(IPQXResultInfo* result, sa::IPQXConnectionDirectoryItem* parent,
                                                IPQXFetchingDirectoryItemSink* client) noexcept
{
    fire(dispIdOnDirectoryItemChildrenFetched, parent, result);
    const Applied applied = applyItems(result, client, [&] {
        const ComPtr<sa::IPQXConnectionDirectoryItems> answered = replyOf<sa::IPQXConnectionDirectoryItems>(result);
        const ComPtr<sa::IPQXConnectionItem> connection =
            ComPtr<sa::IPQXConnectionDirectoryItem>(parent).as<sa::IPQXConnectionItem>(sa::IPQXConnectionItem::iid);
        // Taken before the loop and returned at the end, so the client receives the parent's own
        // collection with the answered children added, not the server's reply object.
        const ComPtr<sa::IPQXConnectionDirectoryItems> children = childrenOf(parent);
        keepingDetail(connection.get(), [&] {
            const LONG count = countOf(answered, unitName);
            for (LONG index = 0; index < count; ++index) {
                ComPtr<sa::IPQXConnectionDirectoryItem> child;
                call([&] { return answered->get_Item(index, child.put()); });
                call([&] { return children->Add(child.get()); });
            }
            // Set only after all children were added. If one of the calls raises halfway, the
            // parent does not pass for fetched and childrenKnown still asks for a fetch.
            call([&] { return parent->put_ChildrenFetched(VARIANT_TRUE); });
        });
        return children;
    });
    // The event is also sent when the server's answer was a failure, unlike the one for the roots;
    // only an answer that could not be applied goes without it.
    if (applied != Applied::applyFailed) {
        fire(dispIdOnDirectoryItemStructureChanged, parent);
    }
}

void CSAConnectionDirManager::onTablesFetched(IPQXResultInfo* result, sa::IPQXConnectionItem* item,
                                              IPQXFetchingDirectoryItemSink* client) noexcept
{
    fire(dispIdOnTablesFetched, item, result);
    const Applied applied = applyItems(result, client, [&] {
        const ComPtr<sa::IPQXConnectionTables> answered = replyOf<sa::IPQXConnectionTables>(result);
        // Putting the tables may bring in what the server knows of the connection, so the client's
        // own connection detail is saved before and restored after. Replacing the collection, and
        // not adding to it, means a repeated fetch cannot list a table twice.
        keepingDetail(item, [&] { call([&] { return item->put_Tables(answered.get()); }); });
        const auto holding = createModelObject<sa::IPQXConnectionDirectoryItems>(CLSID_ConnectionDirectoryItems,
                                                                                 u"DirectoryItems", unitName);
        call([&] { return holding->Add(item); });
        return holding;
    });
    if (applied != Applied::applyFailed) {
        fire(dispIdOnDirectoryItemStructureChanged, item);
    }
}

void CSAConnectionDirManager::onFieldsFetched(IPQXResultInfo* result, sa::IPQXConnectionDirectoryItems* items,
                                              IPQXFetchingDirectoryItemSink* client) noexcept
{
    fire(dispIdOnTableFieldsFetched, items, result);
    // The reply's tables pair with the caller's by position, and so do their fields; each caller's
    // field takes on the reply field's detail and stays the object the caller holds. Either list
    // may be the shorter: pairing stops at its end.
    const auto tableAt = [&](sa::IPQXConnectionDirectoryItems* list, LONG index) {
        ComPtr<sa::IPQXConnectionDirectoryItem> item;
        call([&] { return list->get_Item(index, item.put()); });
        ComPtr<sa::IPQXDirectoryFields> fields;
        // An item that is not a table yields empty fields. The loop below skips such a pair but
        // still counts its position, so the tables after it keep their partners.
        if (const auto table = item.as<sa::IPQXTableItem>(sa::IPQXTableItem::iid)) {
            call([&] { return table->get_Fields(fields.put()); });
        }
        return fields;
    };
    applyItems(result, client, [&] {
        const ComPtr<sa::IPQXConnectionDirectoryItems> answered = replyOf<sa::IPQXConnectionDirectoryItems>(result);
        // The shorter list sets the limit: with 3 tables from the caller and 2 in the reply, the
        // first two are paired and the third keeps its fields as they were.
        const LONG tables = std::min(countOf(items, unitName), countOf(answered, unitName));
        for (LONG table = 0; table < tables; ++table) {
            const ComPtr<sa::IPQXDirectoryFields> mine = tableAt(items, table);
            const ComPtr<sa::IPQXDirectoryFields> theirs = tableAt(answered.get(), table);
            if (!mine || !theirs) {
                continue;
            }
            const LONG fields = std::min(countOf(mine, unitName), countOf(theirs, unitName));
            for (LONG index = 0; index < fields; ++index) {
                ComPtr<sa::IPQXDirectoryField> target;
                ComPtr<sa::IPQXDirectoryField> source;
                call([&] { return mine->get_Item(index, target.put()); });
                call([&] { return theirs->get_Item(index, source.put()); });
                LONG kind = 0;
                LONG length = 0;
                platform::com::ComBstr description;
                // All three values are read from the reply's field before the first is written, so
                // a failed read leaves the caller's field as it was and not half updated.
                call([&] { return source->get_ValueKind(&kind); });
                call([&] { return source->get_Length(&length); });
                call([&] { return source->get_Description(description.receive()); });
                call([&] { return target->put_ValueKind(kind); });
                call([&] { return target->put_Length(length); });
                call([&] { return target->put_Description(description.get()); });
            }
        }
        return ComPtr<sa::IPQXConnectionDirectoryItems>(items);
    });
}

void CSAConnectionDirManager::onPropertiesFetched(IPQXResultInfo* result, CSAProperties* properties,
                                                  IPQXFetchingItemPropertiesSink* client,
                                                  sa::IPQXConnectionDirectoryItem* item) noexcept
{
    // This handler does not go through applyItems because a failed answer may still be partly
    // useful: the reply is read whatever the status says, and the choice between success and
    // failure comes after the values are in.
    const HRESULT status = statusOf(result);
    try {
        // The reply's values fill, in order, the names that were not set yet; a reply that stops
        // early leaves the rest unset.
        ComPtr<sa::IPQXPropertyBag> answered;
        if (result != nullptr) {
            ComPtr<IUnknown> reply;
            call([&] { return result->get_ReplyObject(reply.put()); });
            // A missing reply, or one that is not a property bag, is no error here, unlike in
            // replyOf. It counts as zero values, and the status together with what was already set
            // decides what the client hears.
            if (reply) {
                reply->QueryInterface(sa::IPQXPropertyBag::iid, answered.putVoid());
            }
        }
        LONG next = 0;
        const LONG given = answered ? countOf(answered, unitName) : 0;
        bool anySet = false;
        for (LONG index = 0; index < properties->GetCount(); ++index) {
            // The reply has its own counter, which moves on only when a value is used. With names
            // A, B, C, B already set and one value in the reply, A takes value 0, B is passed
            // over, and C stays unset because next is then 1 and given is 1.
            if (!properties->IsSet(index) && next < given) {
                platform::com::ComVariant value;
                call([&] { return answered->get_ValueAt(next++, value.receive()); });
                properties->SetValue(index, value.get());
            }
            // Names set before the request count as well, so one value loaded from the item is
            // enough to keep a failed answer from being reported as a failure.
            anySet = anySet || properties->IsSet(index);
        }
        ComPtr<sa::IPQXPropertyCollection> stored;
        if (const auto model =
                ComPtr<sa::IPQXConnectionDirectoryItem>(item).as<sa::IPQXModelObject>(sa::IPQXModelObject::iid)) {
            call([&] { return model->get_Properties(stored.put()); });
        }
        // Values are put back on the item's own property collection when it has one; names without
        // a value are left out. An item that is not a model object, or has no collection, skips
        // the loop, and the client still gets its array.
        for (LONG index = 0; stored && index < properties->GetCount(); ++index) {
            platform::com::ComVariant value;
            if (properties->GetValue(index, value.receive())) {
                const platform::com::ComBstr name(properties->GetName(index).view());
                call([&] { return stored->Put(name.get(), value.get()); });
            }
        }
        // A failure is reported only if there is nothing to show: the answer failed and not one
        // name has a value. A successful answer that brought no values still goes to the success
        // callback, with an array in which the names are unset.
        if (!anySet && FAILED(status)) {
            if (client != nullptr) {
                client->OnItemPropertiesFetchingFailed(failedResult(result, status).get());
            }
            return;
        }
        // What came of a failed answer is still worth having: the answer counts as a warning.
        if (FAILED(status) && result != nullptr) {
            result->put_HResult(qxErrWarning);
        }
        if (client != nullptr) {
            SafeArrayHolder array = properties->ToArray();
            client->OnItemPropertiesFetched(array.get());
        }
    } catch (...) {
        // Reached when reading the reply, storing the values or building the array raised. This
        // method is noexcept, so the client's failure callback is the only way left to tell of it;
        // in a waited fetch there is no client and nothing more is done.
        if (client != nullptr) {
            client->OnItemPropertiesFetchingFailed(failedResult(result, caughtCode()).get());
        }
    }
}

}  // namespace tolvark
