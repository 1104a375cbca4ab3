// The database controller's connection informations: listing the report's distinct log-ons,
// setting user name and password on them, changing one table's, and whether the report's data can
// be reached by SQL.
//
// Every connection information handed to a client is a deep clone: a client that edits what it was
// given must go through SetConnectionInfos (and so through an undoable action) to change the
// report. A table without a connection information has no log-on: it is left out of listing and
// log-on, and makes the report unreachable by SQL. A log-on of kind 4 is the server's own: it is
// neither listed nor given credentials here, not even by log-on.
#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "shared/lib/actionhooks.h"
#include "shared/lib/hostserviceflag.h"
#include "tolvark/action_settableconninfo.h"
#include "tolvark/connectioninfomatch.h"
#include "tolvark/databasecontroller.h"
#include "tolvark/databasecontroller_parts.h"

namespace tolvark {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

using namespace database_parts;

using Info = ComPtr<sa::IPQXConnectionInfo>;
using Infos = ComPtr<sa::IPQXConnectionInfos>;
using Bag = ComPtr<sa::IPQXPropertyBag>;

// The controller's unit, in which the helpers below raise the model's failures.
constexpr std::string_view unitName = CDatabaseController::unitName;

constexpr LONG connectionInfosRequestId = 212;
// Log-ons of this kind belong to the server alone: never listed, copied from or logged on here.
constexpr LONG serverOnlyKind = 4;

constexpr std::u16string_view subreportOnlyKey = u"SubreportOnly";
constexpr std::u16string_view allKey = u"All";
constexpr std::u16string_view includeOnDemandKey = u"IncludeOndemandSubreport";
constexpr std::u16string_view reportNameKey = u"ReportName";
constexpr std::u16string_view connectionInfosKey = u"ConnInfos";

LONG kindOf(sa::IPQXConnectionInfo& info)
{
    LONG kind = 0;
    sa_error::Call(unitName, [&] { return info.get_Kind(&kind); });
    return kind;
}

bool sameInfo(sa::IPQXConnectionInfo& first, sa::IPQXConnectionInfo* second)
{
    VARIANT_BOOL equal = VARIANT_FALSE;
    sa_error::Call(unitName, [&] { return first.Equals(second, &equal); });
    return equal != VARIANT_FALSE;
}

// Gives target the user name and password of source.
void copyCredentials(sa::IPQXConnectionInfo& source, sa::IPQXConnectionInfo& target)
{
    ComBstr userName;
    ComBstr password;
    sa_error::Call(unitName, [&] { return source.get_UserName(userName.receive()); });
    sa_error::Call(unitName, [&] { return source.get_Password(password.receive()); });
    sa_error::Call(unitName, [&] { return target.put_UserName(userName.get()); });
    sa_error::Call(unitName, [&] { return target.put_Password(password.get()); });
}

// A deep clone of info carrying userName and password.
Info withCredentials(sa::IPQXConnectionInfo& info, BSTR userName, BSTR password)
{
    Info copy = deepClone(&info, unitName);
    sa_error::Call(unitName, [&] { return copy->put_UserName(userName); });
    sa_error::Call(unitName, [&] { return copy->put_Password(password); });
    return copy;
}

// The entries of a collection (none for null), in order; null entries are left out.
std::vector<Info> entriesOf(sa::IPQXConnectionInfos* infos)
{
    std::vector<Info> entries;
    const LONG count = countOf(infos, unitName);
    for (LONG i = 0; i < count; ++i) {
        Info entry;
        sa_error::Call(unitName, [&] { return infos->get_Item(i, entry.put()); });
        if (entry) {
            entries.push_back(entry);
        }
    }
    return entries;
}

// A prompt flag: absent (or null) is its default; the report source writes longs, a client may
// write Booleans, so any non-zero value is true.
bool readFlag(sa::IPQXPropertyBag& bag, std::u16string_view name, bool fallback)
{
    ComVariant value;
    sa_error::Call(unitName, [&] { return bag.get_Value(ComBstr(name).get(), value.receive()); });
    if (value.type() == VT_EMPTY || value.type() == VT_NULL) {
        return fallback;
    }
    sa_error::Call(unitName, [&] { return value.changeType(VT_BOOL); });
    return value.get().boolVal != VARIANT_FALSE;
}

ComBstr readText(sa::IPQXPropertyBag& bag, std::u16string_view name)
{
    ComVariant value;
    sa_error::Call(unitName, [&] { return bag.get_Value(ComBstr(name).get(), value.receive()); });
    if (value.type() == VT_EMPTY || value.type() == VT_NULL) {
        return ComBstr();
    }
    sa_error::Call(unitName, [&] { return value.changeType(VT_BSTR); });
    return ComBstr(platform::com::bstrView(value.get().bstrVal));
}

// The four values request 212 is asked with.
struct LogOnQuery {
    bool subreportOnly = false;
    bool all = true;
    bool includeOnDemand = false;
    ComBstr reportName;
};

void putValue(sa::IPQXPropertyBag& bag, std::u16string_view name, const ComVariant& value)
{
    sa_error::Call(unitName, [&] { return bag.put_Value(ComBstr(name).get(), value.get()); });
}

// Request 212 is a plain read: the bag of its four values is the request object itself.
Bag logOnRequest(const LogOnQuery& query)
{
    const Bag bag = createModelObject<sa::IPQXPropertyBag>(CLSID_PropertyBag, u"PropertyBag", unitName);
    putValue(*bag, subreportOnlyKey, ComVariant(query.subreportOnly));
    putValue(*bag, allKey, ComVariant(query.all));
    putValue(*bag, includeOnDemandKey, ComVariant(query.includeOnDemand));
    putValue(*bag, reportNameKey, ComVariant(query.reportName.view()));
    return bag;
}

// The reply's "ConnInfos"; null when the reply has no bag or the bag has none.
Infos replyConnectionInfos(IPQXResultInfo* result)
{
    if (result == nullptr) {
        return {};
    }
    ComPtr<IUnknown> reply;
    sa_error::Call(unitName, [&] { return result->get_ReplyObject(reply.put()); });
    Bag bag;
    if (!reply || FAILED(reply->QueryInterface(sa::IPQXPropertyBag::iid, bag.putVoid())) || !bag) {
        return {};
    }
    ComVariant value;
    sa_error::Call(unitName, [&] { return bag->get_Value(ComBstr(connectionInfosKey).get(), value.receive()); });
    const VARIANT& held = value.get();
    Infos infos;
    if ((held.vt == VT_DISPATCH || held.vt == VT_UNKNOWN) && held.punkVal != nullptr) {
        held.punkVal->QueryInterface(sa::IPQXConnectionInfos::iid, infos.putVoid());
    }
    return infos;
}

}  // namespace

// ---- Public members ----

HRESULT CDatabaseController::GetConnectionInfos(sa::IPQXPropertyBag* PromptProperties, sa::IPQXConnectionInfos** infos)
{
    if (HRESULT hr = checkPointer(infos); FAILED(hr)) {
        return hr;
    }
    *infos = nullptr;
    return lockFreeFrame([&] {
        *infos = getConnectionInfos(PromptProperties).detach();
        return S_OK;
    });
}

HRESULT CDatabaseController::SetConnectionInfos(sa::IPQXConnectionInfos* infos)
{
    if (infos == nullptr) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        setConnectionInfos(infos);
        return S_OK;
    });
}

HRESULT CDatabaseController::ModifyTableConnectionInfo(BSTR TableAlias, sa::IPQXConnectionInfo* NewConnectionInfo)
{
    if (HRESULT hr = checkPointer(TableAlias); FAILED(hr)) {
        return hr;
    }
    if (NewConnectionInfo == nullptr) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        modifyTableConnectionInfo(TableAlias, NewConnectionInfo);
        return S_OK;
    });
}

HRESULT CDatabaseController::logon(BSTR UserName, BSTR Password)
{
    return lockFreeFrame([&] {
        logOn(UserName, Password);
        return S_OK;
    });
}

HRESULT CDatabaseController::CanExecuteSQL(VARIANT_BOOL* canExecute)
{
    if (HRESULT hr = checkPointer(canExecute); FAILED(hr)) {
        return hr;
    }
    *canExecute = VARIANT_FALSE;
    return lockFreeFrame([&] {
        *canExecute = canExecuteSQL() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

bool CDatabaseController::MatchConnectionInfo(sa::IPQXConnectionInfo* first, sa::IPQXConnectionInfo* second,
                                              bool strict)
{
    return connectioninfo::MatchConnectionInfo(first, second, strict);
}

// ---- Bodies ----

bool CDatabaseController::hostFlag()
{
    bool flag = false;
    // Not being able to ask the host is the same as the host not asking: the flag stays clear.
    static_cast<void>(hostServiceFlag(site().get(), flag));
    return flag;
}

ComPtr<sa::IPQXConnectionInfos> CDatabaseController::serverLogons()
{
    if (Infos held = locked([&] { return serverLogons_; })) {
        return held;
    }
    const Bag request =
        logOnRequest({.subreportOnly = true, .all = true, .includeOnDemand = false, .reportName = ComBstr(u"")});
    const Infos fetched = replyConnectionInfos(sendRequest(connectionInfosRequestId, 0, request.get()).get());
    // Two first readers may both have fetched: the first kept stays.
    return locked([&] {
        if (!serverLogons_) {
            serverLogons_ = fetched;
        }
        return serverLogons_;
    });
}

ComPtr<sa::IPQXConnectionInfos> CDatabaseController::getConnectionInfos(sa::IPQXPropertyBag* promptProperties)
{
    LogOnQuery query;
    if (promptProperties != nullptr) {
        query.includeOnDemand = readFlag(*promptProperties, includeOnDemandKey, false);
        query.all = readFlag(*promptProperties, allKey, true);
        query.reportName = readText(*promptProperties, reportNameKey);
    }

    // The tables' log-ons, then the server's (as far as they are known), kind 4 never.
    const auto knownLogons = [&] {
        std::vector<Info> known;
        for (LONG i = 0, count = tableCount(); i < count; ++i) {
            Info info;
            const ComPtr<sa::IPQXTable> table = tableAt(i);
            call([&] { return table->get_ConnectionInfo(info.put()); });
            if (info) {
                known.push_back(info);
            }
        }
        for (const Info& info : entriesOf(locked([&] { return serverLogons_; }).get())) {
            known.push_back(info);
        }
        std::erase_if(known, [](const Info& info) { return kindOf(*info) == serverOnlyKind; });
        return known;
    };

    const auto localList = [&] {
        const Infos list =
            createModelObject<sa::IPQXConnectionInfos>(CLSID_ConnectionInfos, u"ConnectionInfos", unitName);
        std::vector<Info> listed;
        for (const Info& info : knownLogons()) {
            const bool seen = std::ranges::any_of(listed, [&](const Info& entry) {
                return connectioninfo::MatchConnectionInfo(entry.get(), info.get(), true);
            });
            if (!seen) {
                listed.push_back(info);
                call([&] { return list->Add(deepClone(info.get(), unitName).get()); });
            }
        }
        return list;
    };
    if (query.all) {
        if (!hostFlag()) {
            return localList();
        }
        if (!query.includeOnDemand && query.reportName.view().empty()) {
            // The report's own log-ons: the local copy answers, completed once by the server's.
            serverLogons();
            return localList();
        }
    }

    // The server's list for what the local copy cannot answer: other reports, on-demand subreports.
    query.subreportOnly = false;
    const Bag request = logOnRequest(query);
    const Infos reply = replyConnectionInfos(sendRequest(connectionInfosRequestId, 0, request.get()).get());
    Infos result;
    if (reply) {
        call([&] { return reply->Clone(VARIANT_TRUE, result.put()); });
    }
    if (!result) {
        return createModelObject<sa::IPQXConnectionInfos>(CLSID_ConnectionInfos, u"ConnectionInfos", unitName);
    }
    // The server does not know what the client typed in: credentials known here go along.
    const std::vector<Info> entries = entriesOf(result.get());
    for (const Info& known : knownLogons()) {
        for (const Info& entry : entries) {
            if (connectioninfo::MatchConnectionInfo(known.get(), entry.get(), false)) {
                copyCredentials(*known, *entry);
            }
        }
    }
    return result;
}

void CDatabaseController::setConnectionInfos(sa::IPQXConnectionInfos* infos)
{
    const bool flag = hostFlag();
    const LCID localeId = locked([&] { return LocaleID; });
    for (const Info& entry : entriesOf(infos)) {
        bool matched = false;
        for (LONG i = 0, count = tableCount(); i < count; ++i) {
            const ComPtr<sa::IPQXTable> table = tableAt(i);
            Info current;
            call([&] { return table->get_ConnectionInfo(current.put()); });
            if (!current || !connectioninfo::MatchConnectionInfo(current.get(), entry.get(), false)) {
                continue;
            }
            matched = true;
            if (sameInfo(*current, entry.get())) {
                continue;
            }
            const Info changed = deepClone(current.get(), unitName);
            copyCredentials(*entry, *changed);
            // A loose match that already carries these credentials has nothing to change.
            if (sameInfo(*current, changed.get())) {
                continue;
            }
            const ComPtr<CSetTableConnInfoAction> action = newSetTableConnInfoAction(*this, localeId);
            call([&] { return action->SetTarget(table.get(), changed.get()); });
            submit(unitOf(action), SubmitOptions{.direct = false});
        }
        for (const Info& logon : entriesOf(locked([&] { return serverLogons_; }).get())) {
            if (!connectioninfo::MatchConnectionInfo(logon.get(), entry.get(), true)) {
                continue;
            }
            matched = true;
            if (sameInfo(*logon, entry.get())) {
                continue;
            }
            const ComPtr<CUpdateConnInfoAction> action = newUpdateConnInfoAction(*this, localeId);
            call([&] { return action->SetTarget(logon.get(), entry.get()); });
            submit(unitOf(action), SubmitOptions{.direct = false});
        }
        // A log-on the report does not know may still be the server's (a subreport's), and with the
        // flag the server's lists are kept up to date whatever the report knows.
        if (!matched || flag) {
            const ComPtr<CUpdateConnInfoAction> action = newUpdateConnInfoAction(*this, localeId);
            call([&] { return action->SetTarget(nullptr, entry.get()); });
            submit(unitOf(action), SubmitOptions{.direct = false});
        }
    }
}

void CDatabaseController::modifyTableConnectionInfo(BSTR alias, sa::IPQXConnectionInfo* newInfo)
{
    const LONG index = findTable(alias);
    if (index < 0) {
        fail(qxErrTableNotFound, tableNotFoundMessage, {SABstr::fromBstr(alias)});
    }
    const ComPtr<sa::IPQXTable> table = tableAt(index);
    Info current;
    call([&] { return table->get_ConnectionInfo(current.put()); });
    if (current && sameInfo(*current, newInfo)) {
        return;
    }
    const ComPtr<CSetTableConnInfoAction> action = newSetTableConnInfoAction(*this, locked([&] { return LocaleID; }));
    call([&] { return action->SetTarget(table.get(), newInfo); });
    submit(unitOf(action), SubmitOptions{.direct = false});
}

void CDatabaseController::logOn(BSTR userName, BSTR password)
{
    const LCID localeId = locked([&] { return LocaleID; });
    for (LONG i = 0, count = tableCount(); i < count; ++i) {
        const ComPtr<sa::IPQXTable> table = tableAt(i);
        Info current;
        call([&] { return table->get_ConnectionInfo(current.put()); });
        if (!current || kindOf(*current) == serverOnlyKind) {
            continue;
        }
        const Info changed = withCredentials(*current, userName, password);
        if (sameInfo(*current, changed.get())) {
            continue;
        }
        const ComPtr<CSetTableConnInfoAction> action = newSetTableConnInfoAction(*this, localeId);
        call([&] { return action->SetTarget(table.get(), changed.get()); });
        submit(unitOf(action), SubmitOptions{.direct = false});
    }
    if (!hostFlag()) {
        return;
    }
    // Every log-on of the report and its subreports, on-demand ones included, takes the credentials.
    const Bag request =
        logOnRequest({.subreportOnly = true, .all = false, .includeOnDemand = true, .reportName = ComBstr(u"")});
    const Infos reply = replyConnectionInfos(sendRequest(connectionInfosRequestId, 0, request.get()).get());
    for (const Info& entry : entriesOf(reply.get())) {
        if (kindOf(*entry) == serverOnlyKind) {
            continue;
        }
        const Info changed = withCredentials(*entry, userName, password);
        const ComPtr<CUpdateConnInfoAction> action = newUpdateConnInfoAction(*this, localeId);
        call([&] { return action->SetTarget(nullptr, changed.get()); });
        submit(unitOf(action), SubmitOptions{.direct = false});
    }
}

bool CDatabaseController::canExecuteSQL()
{
    const LONG count = tableCount();
    std::vector<Info> held;
    std::vector<sa::IPQXConnectionInfo*> connections;
    for (LONG i = 0; i < count; ++i) {
        const ComPtr<sa::IPQXTable> table = tableAt(i);
        // A table that carries parameter fields is a statement of its own: it can stand only alone,
        // and only when it is one the server can run as a command.
        ComPtr<IUnknown> parameterTable;
        if (SUCCEEDED(table->QueryInterface(sa::IPQXParameterTable::iid, parameterTable.putVoid())) && parameterTable) {
            ComPtr<IUnknown> commandTable;
            if (count != 1 || FAILED(table->QueryInterface(sa::IPQXCommandTable::iid, commandTable.putVoid())) ||
                !commandTable) {
                return false;
            }
        }
        Info info;
        call([&] { return table->get_ConnectionInfo(info.put()); });
        connections.push_back(info.get());
        held.push_back(std::move(info));
    }
    return connectioninfo::ConnectionsAllowSQL(connections);
}

}  // namespace tolvark
