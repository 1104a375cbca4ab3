// FakeDirectoryServer: each answer is built fresh from the names in the request, as a server
// reads its catalogue; only the scripting and what the tests read back are kept.
#include "reportserver/testing/FakeDirectoryServer.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"

namespace platform::reportserver {

namespace {

using com::ComBstr;
using com::ComPtr;

// Answers six directory requests of a fake agent with objects built on the spot. The constructor
// registers one responder per request id; most read item names out of the request, derive further
// names by appending to them, and all pass their reply through Shared::answer, which applies a
// scripted failure and remembers the result. Nothing checks that an asked item exists, so a
// made-up name is answered like a real one. The responders, the scripting calls and the read-back
// calls meet in Shared, behind one mutex that is not recursive.
template <typename I>
ComPtr<I> make(REFCLSID clsid)
{
    ComPtr<I> made;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::iidOf<I>(), made.putVoid());
    return made;
}

// The digits of std::to_string are plain ASCII, so each char widens to one UTF-16 unit; the stem
// "Root" and 2 give "Root2".
std::u16string numbered(std::u16string_view stem, LONG n)
{
    std::u16string text(stem);
    for (const char digit : std::to_string(n)) {
        text += static_cast<char16_t>(digit);
    }
    return text;
}

template <typename Item>
ComPtr<Item> namedItem(REFCLSID clsid, const std::u16string& name, LONG kind)
{
    const ComPtr<Item> item = make<Item>(clsid);
    if (item) {
        item->put_Name(ComBstr(name).get());
        item->put_Kind(kind);
    }
    return item;
}

// The name of the directory item a request carries under `get`.
template <typename Request, typename Get>
std::u16string itemNameOf(IUnknown* request, Get get)
{
    // Narrows step by step, from the request to its own interface, then to the IDispatch that get
    // returns, then to the item interface. A null request, a foreign one or a carried object that
    // is no directory item ends in an empty name instead of an error.
    ComPtr<Request> typed;
    if (request == nullptr || FAILED(request->QueryInterface(Request::iid, typed.putVoid()))) {
        return {};
    }
    ComPtr<IDispatch> carried;
    ((*typed).*get)(carried.put());
    const auto item = carried.as<sa::IPQXConnectionDirectoryItem>(sa::IPQXConnectionDirectoryItem::iid);
    ComBstr name;
    if (item) {
        item->get_Name(name.receive());
    }
    return name.toU16String();
}

// A table with its four fields, by name only or with their detail.
ComPtr<sa::IPQXTableItem> makeTable(const std::u16string& name, bool detail)
{
    const auto table = namedItem<sa::IPQXTableItem>(CLSID_ConnectionTableItem, name, qxDirectoryItemTable);
    ComPtr<sa::IPQXDirectoryFields> fields;
    if (table) {
        table->get_Fields(fields.put());
    }
    // The fields test also covers a table that could not be made, as fields then stays empty and
    // the loop is skipped. Field numbers start at 1, as the static field functions expect.
    for (LONG n = 1; fields && n <= FakeDirectoryServer::fieldsPerTable; ++n) {
        const auto field = make<sa::IPQXDirectoryField>(CLSID_DirectoryField);
        field->put_Name(ComBstr(numbered(u"Field", n)).get());
        if (detail) {
            field->put_ValueKind(FakeDirectoryServer::fieldValueKind(n));
            field->put_Length(FakeDirectoryServer::fieldLength(n));
            field->put_Description(ComBstr(FakeDirectoryServer::fieldDescription(name, n)).get());
        }
        fields->Add(field.get());
    }
    return table;
}

}  // namespace

// Held by shared_ptr from the server object and from each responder, so it lives as long as the
// last of them. The mutex guards the four fields below it; replies are built without holding it.
struct FakeDirectoryServer::Shared {
    mutable std::mutex mutex;
    // No value means each property name is known; an empty list means none is, so the first name
    // asked ends the answer.
    std::optional<std::vector<std::u16string>> knownProperties;
    // At most one pending status per request id; a second failNext before the answer replaces the
    // first.
    std::map<LONG, HRESULT> failing;
    std::map<LONG, ComPtr<IPQXResultInfo>> lastResults;
    std::vector<std::u16string> closedContexts;

    // The status of this answer: a scripted failure once, else S_OK.
    std::optional<HRESULT> takeFailure(LONG id)
    {
        std::lock_guard lock(mutex);
        const auto found = failing.find(id);
        if (found == failing.end()) {
            return std::nullopt;
        }
        const HRESULT status = found->second;
        failing.erase(found);
        return status;
    }

    // Each responder ends here. The scripted failure is looked up after the reply was built, so
    // the work of the request, such as noting a closed context, has happened even when the answer
    // then fails. takeFailure locks and unlocks on its own; calling it under the lock below would
    // deadlock.
    ComPtr<IPQXResultInfo> answer(LONG id, HRESULT status, IUnknown* reply)
    {
        if (const std::optional<HRESULT> failure = takeFailure(id)) {
            status = *failure;
            reply = nullptr;
        }
        ComPtr<IPQXResultInfo> result = FakeRemoteAgent::makeResult(status, reply);
        std::lock_guard lock(mutex);
        lastResults[id] = result;
        return result;
    }

    ComPtr<IPQXResultInfo> roots()
    {
        const auto directory = make<sa::IPQXConnectionDirectory>(CLSID_ConnectionDirectory);
        const auto context = make<sa::IPQXDirectoryContext>(CLSID_DirectoryContext);
        context->put_ContextId(ComBstr(contextId).get());
        directory->put_Context(context.get());
        ComPtr<sa::IPQXConnectionDirectoryItems> items;
        directory->get_RootItems(items.put());
        for (LONG n = 1; n <= rootCount; ++n) {
            items->Add(namedItem<sa::IPQXConnectionDirectoryItem>(CLSID_ConnectionDirectoryItem, numbered(u"Root", n),
                                                                  qxDirectoryItemFolder)
                           .get());
        }
        return answer(101, S_OK, directory.get());
    }

    ComPtr<IPQXResultInfo> children(IUnknown* request)
    {
        // The same request interface serves 135 and 176; only the id the responder was registered
        // for tells them apart.
        const std::u16string parent = itemNameOf<ISAFetchDirectoryItemChildrenRequest>(
            request, &ISAFetchDirectoryItemChildrenRequest::get_DirectoryItem);
        const auto items = make<sa::IPQXConnectionDirectoryItems>(CLSID_ConnectionDirectoryItems);
        // For the parent "Root1" this gives "Root1.Conn1" to "Root1.Conn3". The parent's kind is
        // not looked at, so a connection asked for children gets ".Conn" names below it as well.
        for (LONG n = 1; n <= connectionsPerRoot; ++n) {
            const std::u16string name = parent + numbered(u".Conn", n);
            const auto connection =
                namedItem<sa::IPQXConnectionItem>(CLSID_ConnectionItem, name, qxDirectoryItemConnection);
            const auto detail = make<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
            detail->put_ServerName(ComBstr(name).get());
            connection->put_ConnectionDetail(detail.get());
            connection->put_IsLeaf(VARIANT_TRUE);  // its content is its tables
            items->Add(connection.get());
        }
        return answer(135, S_OK, items.get());
    }

    ComPtr<IPQXResultInfo> tables(IUnknown* request)
    {
        const std::u16string connection = itemNameOf<ISAFetchDirectoryItemChildrenRequest>(
            request, &ISAFetchDirectoryItemChildrenRequest::get_DirectoryItem);
        const auto tables = make<sa::IPQXConnectionTables>(CLSID_ConnectionTables);
        ComPtr<sa::IPQXConnectionDirectoryItems> items;
        tables->get_Items(items.put());
        for (LONG n = 1; n <= tablesPerConnection; ++n) {
            items->Add(makeTable(connection + numbered(u".Table", n), false).get());
        }
        tables->put_Fetched(VARIANT_TRUE);
        return answer(176, S_OK, tables.get());
    }

    ComPtr<IPQXResultInfo> tableDetail(IUnknown* request)
    {
        ComPtr<ISAFetchConnectionTableDetailInfoRequest> typed;
        ComPtr<IDispatch> carried;
        if (request != nullptr &&
            SUCCEEDED(request->QueryInterface(ISAFetchConnectionTableDetailInfoRequest::iid, typed.putVoid()))) {
            typed->get_DirectoryItems(carried.put());
        }
        const auto asked = carried.as<sa::IPQXConnectionDirectoryItems>(sa::IPQXConnectionDirectoryItems::iid);
        const auto items = make<sa::IPQXConnectionDirectoryItems>(CLSID_ConnectionDirectoryItems);
        LONG count = 0;
        if (asked) {
            asked->get_Count(&count);
        }
        for (LONG index = 0; index < count; ++index) {
            ComPtr<sa::IPQXConnectionDirectoryItem> item;
            asked->get_Item(index, item.put());
            ComBstr name;
            item->get_Name(name.receive());
            // Each table is rebuilt from its name alone, in the order asked; a name asked twice
            // gives two tables.
            items->Add(makeTable(name.toU16String(), true).get());
        }
        return answer(177, S_OK, items.get());
    }

    ComPtr<IPQXResultInfo> properties(IUnknown* request)
    {
        const std::u16string item = itemNameOf<ISAFetchDirectoryItemPropertiesRequest>(
            request, &ISAFetchDirectoryItemPropertiesRequest::get_DirectoryItem);
        ComPtr<ISAFetchDirectoryItemPropertiesRequest> typed;
        ComPtr<sa::IPQXStrings> names;
        if (request != nullptr &&
            SUCCEEDED(request->QueryInterface(ISAFetchDirectoryItemPropertiesRequest::iid, typed.putVoid()))) {
            typed->get_PropertyNames(names.put());
        }
        std::optional<std::vector<std::u16string>> known;
        {
            std::lock_guard lock(mutex);
            // Copied so that the lock is free before answer takes it again, and one list holds for
            // the whole answer.
            known = knownProperties;
        }
        const auto bag = make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
        LONG count = 0;
        if (names) {
            names->get_Count(&count);
        }
        HRESULT status = S_OK;
        for (LONG index = 0; index < count; ++index) {
            ComBstr name;
            names->get_Item(index, name.receive());
            const std::u16string text = name.toU16String();
            // With only Description known, asking for Description, Owner and Size puts one value
            // in the bag and stops at Owner; Size is not looked at. The bag with that one value
            // still goes out with the E_FAIL.
            if (known && std::find(known->begin(), known->end(), text) == known->end()) {
                status = E_FAIL;  // the answer ends at the first name the server cannot give
                break;
            }
            com::ComVariant value;
            const ComBstr valueText(text + u" of " + item);
            VARIANT* slot = value.receive();
            slot->vt = VT_BSTR;
            slot->bstrVal = SysAllocString(valueText.get());
            bag->put_Value(name.get(), value.get());
        }
        return answer(195, status, bag.get());
    }

    ComPtr<IPQXResultInfo> close(IUnknown* request)
    {
        ComPtr<sa::IPQXConnectionDirectory> directory;
        ComPtr<IDispatch> carried;
        // Here the request is the directory itself, not a request object that carries an item.
        if (request != nullptr &&
            SUCCEEDED(request->QueryInterface(sa::IPQXConnectionDirectory::iid, directory.putVoid()))) {
            directory->get_Context(carried.put());
        }
        const auto context = carried.as<sa::IPQXDirectoryContext>(sa::IPQXDirectoryContext::iid);
        ComBstr id;
        if (context) {
            context->get_ContextId(id.receive());
        }
        {
            std::lock_guard lock(mutex);
            // Each close is recorded, with an empty id when the request has no readable context,
            // so the list's length equals the number of closes answered.
            closedContexts.push_back(id.toU16String());
        }
        return answer(136, S_OK, nullptr);
    }
};

FakeDirectoryServer::FakeDirectoryServer(FakeRemoteAgent& agent) : shared_(std::make_shared<Shared>())
{
    // The responders capture this copy and not the server object, which may be destroyed before
    // the agent. Registering replaces what the agent had for these six ids, so of two servers on
    // one agent the later one answers.
    const std::shared_ptr<Shared> shared = shared_;
    agent.respond(101, [shared](IUnknown*, const AgentCall&) { return shared->roots(); });
    agent.respond(135, [shared](IUnknown* request, const AgentCall&) { return shared->children(request); });
    agent.respond(176, [shared](IUnknown* request, const AgentCall&) { return shared->tables(request); });
    agent.respond(177, [shared](IUnknown* request, const AgentCall&) { return shared->tableDetail(request); });
    agent.respond(195, [shared](IUnknown* request, const AgentCall&) { return shared->properties(request); });
    agent.respond(136, [shared](IUnknown* request, const AgentCall&) { return shared->close(request); });
}

void FakeDirectoryServer::answerOnlyProperties(std::vector<std::u16string> names)
{
    std::lock_guard lock(shared_->mutex);
    shared_->knownProperties = std::move(names);
}

void FakeDirectoryServer::failNext(LONG id, HRESULT status)
{
    std::lock_guard lock(shared_->mutex);
    shared_->failing[id] = status;
}

ComPtr<IPQXResultInfo> FakeDirectoryServer::lastResult(LONG id) const
{
    std::lock_guard lock(shared_->mutex);
    const auto found = shared_->lastResults.find(id);
    return found != shared_->lastResults.end() ? found->second : ComPtr<IPQXResultInfo>();
}

std::vector<std::u16string> FakeDirectoryServer::closedContexts() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->closedContexts;
}

LONG FakeDirectoryServer::fieldValueKind(LONG n) noexcept
{
    // Repeats after four fields: n = 1 gives VT_I4, 4 gives VT_R8 and 5 is VT_I4 again. n must be
    // at least 1, since 0 would give index -1.
    constexpr LONG kinds[] = {VT_I4, VT_BSTR, VT_DATE, VT_R8};
    return kinds[(n - 1) % 4];
}

LONG FakeDirectoryServer::fieldLength(LONG n) noexcept
{
    // Lined up with the kinds above, so the two arrays change together: field 2 is a VT_BSTR of
    // length 50.
    constexpr LONG lengths[] = {4, 50, 8, 8};
    return lengths[(n - 1) % 4];
}

std::u16string FakeDirectoryServer::fieldDescription(std::u16string_view table, LONG n)
{
    return numbered(u"Field", n) + u" of " + std::u16string(table);
}

}  // namespace platform::reportserver
