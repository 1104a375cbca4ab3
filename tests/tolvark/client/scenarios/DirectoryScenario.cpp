// Scenario "directory": the connection directory manager as a client process browses with it. The
// manager and a service context are made by ProgID; the context carries a fake remote agent of the
// client's own, answering as a directory server of two roots, three connections each, three
// tables each with four fields, and delivering asynchronous answers on its own thread. Then: the
// roots and a root's children fetched asynchronously, a connection's tables and their fields
// waited for, the root refreshed, a children answer the manager cannot apply, a properties answer
// that fills only some names, Close, and the roots asked for after it.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/SafeArray.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "reportserver/testing/FakeDirectoryServer.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tolvark/interfaces/ConnectionDirManager.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::FakeDirectoryServer;
using platform::reportserver::FakeRemoteAgent;

// The longest each step waits for an asynchronous answer. Answers arrive on the agent's thread, so
// every asynchronous call in runSteps is followed by a wait before anything the sinks heard is
// read.
constexpr auto deliveryLimit = std::chrono::seconds(10);

// What the client's sinks heard: the last item count, failures, and whether any answer came on
// a thread other than the client's.
struct Heard {
    // The sinks hold this while they write the fields below.
    std::mutex mutex;
    // -1 until the first answer, so that no answer can be told from an empty collection, which
    // gives 0.
    LONG items = -1;
    int failures = 0;
    // Once set it stays set, so one reading covers all the answers noted before it.
    bool otherThread = false;
    // Taken when the struct is made, so a Heard must be made on the client's own thread, as
    // runSteps does.
    std::thread::id client = std::this_thread::get_id();

    // The caller must already hold the mutex: it is not recursive, and locking it again here would
    // deadlock.
    void note()
    {
        if (std::this_thread::get_id() != client) {
            otherThread = true;
        }
    }
};

// Takes IUnknown so that one helper serves both kinds of collection: it asks for directory items
// first, then for directory fields. A null pointer, or an object that is neither, gives -1.
LONG itemCount(IUnknown* collection)
{
    LONG count = -1;
    ComPtr<sa::IPQXConnectionDirectoryItems> items;
    ComPtr<sa::IPQXDirectoryFields> fields;
    if (collection == nullptr) {
        return count;
    }
    if (SUCCEEDED(collection->QueryInterface(sa::IPQXConnectionDirectoryItems::iid, items.putVoid()))) {
        items->get_Count(&count);
    } else if (SUCCEEDED(collection->QueryInterface(sa::IPQXDirectoryFields::iid, fields.putVoid()))) {
        fields->get_Count(&count);
    }
    return count;
}

class ClientItemSink final : public platform::com::ComClass<ClientItemSink, IPQXFetchingDirectoryItemSink> {
public:
    HRESULT OnDirectoryItemsFetched(sa::IPQXConnectionDirectoryItems* items) override
    {
        std::lock_guard lock(heard_.mutex);
        heard_.note();
        heard_.items = itemCount(items);
        // Kept beyond the callback because runSteps takes the first root, and later the first
        // connection, from the latest answer. Each new answer replaces it.
        last_ = ComPtr<sa::IPQXConnectionDirectoryItems>(items);
        return S_OK;
    }
    HRESULT OnDirectoryItemsFetchingFailed(IPQXResultInfo*) override
    {
        std::lock_guard lock(heard_.mutex);
        heard_.note();
        // A failure leaves the item count and the last collection as the previous answer set them.
        ++heard_.failures;
        return S_OK;
    }
    // Hands out its own pointer, copied under the lock, so an answer arriving later cannot change
    // what the caller holds.
    ComPtr<sa::IPQXConnectionDirectoryItems> last()
    {
        std::lock_guard lock(heard_.mutex);
        return last_;
    }

private:
    friend platform::com::ClassAccess;
    explicit ClientItemSink(Heard& heard) : heard_(heard) {}
    ~ClientItemSink() override = default;

    // Not owned: the Heard must outlive every callback to this sink.
    Heard& heard_;
    ComPtr<sa::IPQXConnectionDirectoryItems> last_;
};

// Writes to the same Heard as the item sink, so failures of both kinds add up in one counter.
class ClientPropertiesSink final
    : public platform::com::ComClass<ClientPropertiesSink, IPQXFetchingItemPropertiesSink> {
public:
    // The values are ignored; the scenario judges this step by the status the server recorded for
    // the request.
    HRESULT OnItemPropertiesFetched(SAFEARRAY*) override
    {
        std::lock_guard lock(heard_.mutex);
        heard_.note();
        return S_OK;
    }
    HRESULT OnItemPropertiesFetchingFailed(IPQXResultInfo*) override
    {
        std::lock_guard lock(heard_.mutex);
        ++heard_.failures;
        return S_OK;
    }

private:
    friend platform::com::ClassAccess;
    explicit ClientPropertiesSink(Heard& heard) : heard_(heard) {}
    ~ClientPropertiesSink() override = default;

    Heard& heard_;
};

// A null collection or an index that yields nothing gives an empty pointer.
ComPtr<sa::IPQXConnectionDirectoryItem> itemAt(sa::IPQXConnectionDirectoryItems* items, LONG index)
{
    ComPtr<sa::IPQXConnectionDirectoryItem> item;
    if (items != nullptr) {
        items->get_Item(index, item.put());
    }
    return item;
}

// The fields of the first table that carry their detail.
LONG detailedFields(sa::IPQXConnectionDirectoryItems* tables)
{
    const auto table = itemAt(tables, 0);
    ComPtr<sa::IPQXTableItem> typed;
    ComPtr<sa::IPQXDirectoryFields> fields;
    if (!table || FAILED(table->QueryInterface(sa::IPQXTableItem::iid, typed.putVoid())) ||
        FAILED(typed->get_Fields(fields.put()))) {
        // Tells a missing table or field collection apart from fields that are there but carry no
        // detail, which give 0.
        return -1;
    }
    LONG detailed = 0;
    for (LONG index = 0; index < itemCount(fields.get()); ++index) {
        ComPtr<sa::IPQXDirectoryField> field;
        LONG kind = 0;
        fields->get_Item(index, field.put());
        field->get_ValueKind(&kind);
        // A value kind of 0 counts as no detail. With four fields, kinds 3, 3, 0 and 11 would give
        // 3.
        detailed += kind != 0 ? 1 : 0;
    }
    return detailed;
}

ComVariant propertyNames()
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
    LONG index = 0;
    for (const char16_t* name : {u"Owner", u"Created"}) {
        ComBstr text(name);
        // SafeArrayPutElement stores a copy of the string, so text can free its own at the end of
        // each turn.
        SafeArrayPutElement(array, &index, text.get());
        ++index;
    }
    ComVariant names;
    VARIANT* slot = names.receive();
    // The type must match the element type the array was created with. From here the variant owns
    // the array, so it is not destroyed separately.
    slot->vt = VT_ARRAY | VT_BSTR;
    slot->parray = array;
    return names;
}

void runSteps(IPQXConnectionDirManager& manager, FakeRemoteAgent& agent, FakeDirectoryServer& server)
{
    // Declared before the sink pointers, so it is destroyed after they are released.
    Heard heard;
    ComPtr<IPQXFetchingDirectoryItemSink> sinkPointer;
    ClientItemSink::Create(nullptr, IPQXFetchingDirectoryItemSink::iid, sinkPointer.putVoid(), heard);
    auto& sink = static_cast<ClientItemSink&>(*sinkPointer);

    manager.GetRootsAsync(&sink, nullptr, nullptr);
    agent.waitForDeliveries(deliveryLimit);
    printLine("roots", std::to_string(heard.items));
    // Taken now because the children's answer will replace the sink's last collection; the same
    // root serves the refresh and the properties request below.
    const auto root = itemAt(sink.last().get(), 0);

    manager.GetChildrenAsync(root.get(), &sink, nullptr, nullptr);
    agent.waitForDeliveries(deliveryLimit);
    printLine("children", std::to_string(heard.items));
    printLine("otherThread", heard.otherThread ? "1" : "0");

    // GetTables wants the connection interface, so the first child is queried for it.
    ComPtr<sa::IPQXConnectionItem> connection;
    if (const auto first = itemAt(sink.last().get(), 0)) {
        first->QueryInterface(sa::IPQXConnectionItem::iid, connection.putVoid());
    }
    ComPtr<sa::IPQXConnectionDirectoryItems> tables;
    manager.GetTables(connection.get(), tables.put());
    printLine("tables", std::to_string(itemCount(tables.get())));
    // There is no output argument: the detail is looked for in the tables already held, through
    // the first of them.
    manager.GetFields(tables.get());
    printLine("fields", std::to_string(detailedFields(tables.get())));

    manager.Refresh(root.get());
    ComPtr<sa::IPQXConnectionDirectoryItems> children;
    // Refresh hands nothing back either, so the children are read from the root item itself.
    root->get_Children(children.put());
    printLine("refreshed", std::to_string(itemCount(children.get())));

    // A success whose reply the manager cannot apply: the client still hears back.
    agent.respond(135, [](IUnknown*, const AgentCall&) { return FakeRemoteAgent::makeResult(S_OK); });
    // The sink's last collection now holds the first root's children, so the roots are asked for
    // again, this time with the waiting call.
    const auto secondRoot = [&] {
        ComPtr<sa::IPQXConnectionDirectoryItems> roots;
        manager.GetRoots(roots.put());
        return itemAt(roots.get(), 1);
    }();
    manager.GetChildrenAsync(secondRoot.get(), &sink, nullptr, nullptr);
    agent.waitForDeliveries(deliveryLimit);
    // Counts every failure since the start, so 1 means this answer failed and none before it did.
    printLine("failed", std::to_string(heard.failures));

    // The request below names both Owner and Created, so the answer covers one name of two.
    server.answerOnlyProperties({u"Owner"});
    ComPtr<IPQXFetchingItemPropertiesSink> properties;
    ClientPropertiesSink::Create(nullptr, IPQXFetchingItemPropertiesSink::iid, properties.putVoid(), heard);
    manager.GetItemPropertiesAsync(root.get(), propertyNames().get(), properties.get(), nullptr, nullptr);
    agent.waitForDeliveries(deliveryLimit);
    // Remains the printed status if the server has no result recorded for request 195.
    HRESULT status = E_UNEXPECTED;
    if (const auto result = server.lastResult(195)) {
        result->get_HResult(&status);
    }
    printResult("partial.status", status);

    // Cleared so that the line shows only what Close adds to the log.
    agent.clearLog();
    manager.Close();
    printLine("close.log", agent.logText());
    ComPtr<sa::IPQXConnectionDirectoryItems> after;
    printResult("afterclose.hr", manager.GetRoots(after.put()));
}

}  // namespace

int directoryScenario()
{
    ComPtr<IPQXConnectionDirManager> manager;
    printResult("create", createByProgId(u"OmbrelReports.ConnectionDirManager", IPQXConnectionDirManager::iid,
                                         manager.putVoid()));
    ComPtr<ISOrvexServiceContext> context;
    printResult("context.create",
                createByProgId(u"ReportServer.ServiceContext", ISOrvexServiceContext::iid, context.putVoid()));
    const ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    if (!manager || !context || !agent) {
        return 1;
    }
    FakeDirectoryServer server(*agent);
    // Set before any request is made; this is what the otherThread line checks.
    agent->setDelivery(FakeRemoteAgent::Delivery::OnAgentThread);
    // The context must carry the agent before Initialize hands it to the manager.
    context->put_RemoteAgent(agent->asAgent());
    ComPtr<ISOrvexAppService> service;
    // Initialize belongs to another interface of the same manager object.
    manager->QueryInterface(ISOrvexAppService::iid, service.putVoid());
    printResult("initialize", service ? service->Initialize(context.get()) : E_NOINTERFACE);
    printResult("open", manager->Open(qxDirectoryItemFolder | qxDirectoryItemConnection, 0));

    // Made while the manager is still alive, because it is needed after the manager's release to
    // ask whether the library can unload.
    const LoadedServer tolvarkLibrary(manager.get());
    runSteps(*manager, *agent, server);
    // The sinks and items of runSteps are gone by now; these are the function's remaining pointers
    // to the created objects. They are released before the unload question, since a live object
    // would normally keep its library loaded.
    service.reset();
    manager.reset();
    context.reset();
    printResult("tolvark.unload", tolvarkLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
