// The subreport controller: the kept names and databases, the rules of a table location and its
// submit.
#include "tolvark/subreportcontroller.h"

#include <string>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/newaction.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/sabstrformat.h"
#include "tolvark/action_settableconninfo.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace tolvark {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

// The messages of the refused arguments.
constexpr UINT nameRequiredMessage = 17052;
// Both of these go out under qxErrTableNotFound: 16967 when the client's table has no alias,
// 16931, with the alias put into its text, when the subreport has no table of that alias.
constexpr UINT aliasEmptyMessage = 16967;
constexpr UINT tableNotFoundMessage = 16931;

}  // namespace

const platform::com::DispatchTable<CSubreportController>& CSubreportController::dispatchTable()
{
    using namespace platform::com;
    using C = CSubreportController;
    static const DispatchTable<C> table{
        controllerMembers({.remoteAgent = dispIdSubreportRemoteAgent,
                           .advise = dispIdSubreportAdvise,
                           .unadvise = dispIdSubreportUnadvise,
                           .localeId = dispIdSubreportLocaleID,
                           .undoManager = dispIdSubreportUndoManager}),
        method(u"QuerySubreportNames", dispIdSubreportQuerySubreportNames, &C::QuerySubreportNames),
        method(u"GetSubreportDatabase", dispIdSubreportGetSubreportDatabase, &C::GetSubreportDatabase),
        method(u"SetTableLocation", dispIdSubreportSetTableLocation, &C::SetTableLocation),
        method(u"UpdateData", dispIdSubreportUpdateData, &C::UpdateData, defaults<u"">),
    };
    return table;
}

// The lock is taken twice, once to look and once to store, and is not held while the server is
// asked. UpdateData leaves names_ alone, so a stored list is served for as long as the controller
// lives.
HRESULT CSubreportController::QuerySubreportNames(sa::IPQXStrings** names)
{
    if (HRESULT hr = checkPointer(names); FAILED(hr)) {
        return hr;
    }
    *names = nullptr;
    return lockFreeFrame([&] {
        ComPtr<sa::IPQXStrings> kept = locked([&] { return names_; });
        if (!kept) {
            // The temporary result lives to the end of this statement, so replyAs may use the raw
            // pointer. When it throws, the store below is not reached and the next call asks
            // again.
            const ComPtr<sa::IPQXStrings> fetched =
                replyAs<sa::IPQXStrings>(sendRequest(subreportNamesRequestId, 0, nullptr).get());
            // A second first caller keeps the list the first one stored.
            kept = locked([&] {
                // If callers A and B both found names_ empty and A stores first, B sees A's list
                // here, returns that one and lets its own go when fetched leaves scope.
                if (!names_) {
                    names_ = fetched;
                }
                return names_;
            });
        }
        *names = kept.detach();
        return S_OK;
    });
}

HRESULT CSubreportController::GetSubreportDatabase(BSTR SubreportName, sa::IPQXDatabase** database)
{
    // Cleared ahead of the name check so that a refused name still leaves a null result. The
    // pointer is tested by hand because its own check comes second: with both arguments null, the
    // name's error is returned.
    if (database != nullptr) {
        *database = nullptr;
    }
    if (HRESULT hr = checkPointer(SubreportName); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(database); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        *database = subreportDatabase(SubreportName).detach();
        return S_OK;
    });
}

// CurTable only supplies an alias. The table given to the action is the kept one from
// subreportTable, so the change reaches the object that other callers of GetSubreportDatabase
// hold.
HRESULT CSubreportController::SetTableLocation(BSTR SubreportName, sa::IPQXTable* CurTable, sa::IPQXTable* NewTable)
{
    if (HRESULT hr = checkPointer(CurTable); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(NewTable); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        // This throws for an empty name or an unknown alias before an action exists, so a refused
        // call submits nothing.
        const ComPtr<sa::IPQXTable> table = subreportTable(SubreportName, CurTable);
        const ComPtr<CSetSubreportTableLocationAction> action = newAction<CSetSubreportTableLocationAction>(
            *this, locked([&] { return static_cast<LCID>(LocaleID); }), u"CSetSubreportTableLocationAction");
        // The parameters have to be in place before submit, which is handed the finished action.
        call([&] { return action->SetParameters(SubreportName, table.get(), NewTable); });
        submit(static_cast<ISAOleUndoUnit*>(action.get()), SubmitOptions{.direct = false});
        return S_OK;
    });
}

// An empty name drops every kept database, a known name drops its own, and a name not in the map
// changes nothing and still gives S_OK. Clients keep the databases they already hold; the next
// read by name stores a new object, and later table locations go to that one.
HRESULT CSubreportController::UpdateData(BSTR SubreportName)
{
    return lockFreeFrame([&] {
        const std::u16string_view name = platform::com::bstrView(SubreportName);
        // The entry leaves the map under the lock; the database itself goes after, with none held.
        ComPtr<sa::IPQXDatabase> dropped;
        std::map<std::u16string, ComPtr<sa::IPQXDatabase>, std::less<>> all;
        locked([&] {
            if (name.empty()) {
                // The swap only exchanges the contents with an empty map, so no database is
                // released while the lock is held.
                all.swap(databases_);
            } else if (const auto found = databases_.find(name); found != databases_.end()) {
                // Moved out before the erase, which then destroys an empty pointer instead of what
                // may be the last reference.
                dropped = std::move(found->second);
                databases_.erase(found);
            }
        });
        return S_OK;
    });
}

ComPtr<sa::IPQXDatabase> CSubreportController::subreportDatabase(BSTR name)
{
    const std::u16string_view key = platform::com::bstrView(name);
    // Refused first, so the map never holds an entry under the empty name, which UpdateData reads
    // as all of them.
    if (key.empty()) {
        raise(E_INVALIDARG, nameRequiredMessage);
    }
    ComPtr<sa::IPQXDatabase> kept = locked([&] {
        const auto found = databases_.find(key);
        // The copy made under the lock carries its own reference, so an UpdateData on another
        // thread can erase the entry without taking the database from this caller.
        return found != databases_.end() ? found->second : ComPtr<sa::IPQXDatabase>();
    });
    if (kept) {
        return kept;
    }
    const auto bag = createModelObject<sa::IPQXPropertyBag>(CLSID_PropertyBag, u"PropertyBag", unitName);
    const ComBstr reportName(u"ReportName");
    call([&] { return bag->put_Value(reportName.get(), platform::com::ComVariant(key).get()); });
    // Sent with no lock held. A throw here leaves the map as it was, so a failed read is not
    // remembered.
    const ComPtr<sa::IPQXDatabase> fetched =
        replyAs<sa::IPQXDatabase>(sendRequest(subreportDatabaseRequestId, 0, bag.get()).get());
    // Two first callers may both have asked the server: the entry stored first stays, so that every
    // caller holds the same database and a table location reaches what each of them holds.
    return locked([&] { return databases_.try_emplace(std::u16string(key), fetched).first->second; });
}

// The name and the alias are checked before the database is asked for, because that step may cost
// a server request.
ComPtr<sa::IPQXTable> CSubreportController::subreportTable(BSTR name, sa::IPQXTable* currentTable)
{
    if (platform::com::bstrView(name).empty()) {
        raise(E_INVALIDARG, nameRequiredMessage);
    }
    ComBstr alias;
    call([&] { return currentTable->get_Alias(alias.receive()); });
    if (alias.view().empty()) {
        raise(qxErrTableNotFound, aliasEmptyMessage);
    }
    const ComPtr<sa::IPQXDatabase> database = subreportDatabase(name);
    ComPtr<sa::IPQXTables> tables;
    call([&] { return database->get_Tables(tables.put()); });
    // Stays -1 when the database has no tables collection, so that case and an alias not found
    // share the error below. Past that check, tables is known to be set.
    LONG index = -1;
    if (tables) {
        call([&] { return tables->FindByAlias(alias.get(), &index); });
    }
    if (index < 0) {
        const SABstr text = (SABstrFormat(langId(), tableNotFoundMessage) << SABstr(alias.view())).Format();
        sa_error::ThrowErrorText(langId(), qxErrTableNotFound, text.c_str(), unitName);
    }
    ComPtr<sa::IPQXTable> table;
    call([&] { return tables->get_Item(index, table.put()); });
    // A call that succeeds without giving a table is refused here, so SetTableLocation can pass
    // the result on without a test.
    if (!table) {
        raise(E_POINTER, 0);
    }
    return table;
}

// Defined in this source file, so only code here can instantiate it; a use from another source
// file would need the definition moved to the header.
template <typename I>
ComPtr<I> CSubreportController::replyAs(IPQXResultInfo* result)
{
    ComPtr<IUnknown> reply;
    call([&] { return result->get_ReplyObject(reply.put()); });
    // A reply without the object is no answer to the request: nothing of it may be kept.
    ComPtr<I> object;
    if (reply) {
        // The returned code is not needed: a failed query leaves object null, and the test below
        // treats a missing reply and one of the wrong interface alike.
        reply->QueryInterface(I::iid, object.putVoid());
    }
    if (!object) {
        raise(E_NOINTERFACE, 0);
    }
    return object;
}

}  // namespace tolvark
