// The database controller: its dispatch table, the local copy, transactions and the table members
// (add, remove, alias, heading), the bulk filling and emptying of the local copy, and the members
// that another part of the controller completes later.
#include "tolvark/databasecontroller.h"

#include <optional>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Variant.h"
#include "shared/lib/sabstrformat.h"
#include "shared/lib/submitaction.h"
#include "shared/lib/undogroup.h"
#include "shared/lib/variantutil.h"
#include "tolvark/action_table.h"
#include "tolvark/databasecontroller_parts.h"

namespace tolvark {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

using namespace database_parts;

constexpr UINT aliasInUseMessage = 16954;
constexpr UINT aliasCharacterMessage = 16968;
constexpr UINT fieldNotFoundMessage = 16957;
constexpr UINT databaseNotEmptyMessage = 16952;

// The characters a table alias may not hold: they would break the formulas that name the table.
constexpr std::u16string_view aliasForbiddenCharacters = u"`~!@#$%^&*()-=+[]{},.?:;'\"\\";

}  // namespace

const platform::com::DispatchTable<CDatabaseController>& CDatabaseController::dispatchTable()
{
    using namespace platform::com;
    using C = CDatabaseController;
    namespace id = dispid::database_controller;
    static const DispatchTable<C> table{
        controllerMembers({.remoteAgent = id::RemoteAgent,
                           .advise = id::Advise,
                           .unadvise = id::Unadvise,
                           .localeId = id::LocaleID,
                           .undoManager = id::UndoManager}),
        property(u"Database", id::Database, &C::get_Database, &C::put_Database),
        method(u"BeginTransaction", id::BeginTransaction, &C::BeginTransaction),
        method(u"EndTransaction", id::EndTransaction, &C::EndTransaction),
        method(u"AddTable", id::AddTable, &C::AddTable, optionalArgs<1>),
        method(u"RemoveTable", id::RemoveTable, &C::RemoveTable),
        method(u"ModifyTableConnectionInfo", id::ModifyTableConnectionInfo, &C::ModifyTableConnectionInfo),
        method(u"SetTableLocation", id::SetTableLocation, &C::SetTableLocation),
        method(u"AddTableLink", id::AddTableLink, &C::AddTableLink),
        method(u"RemoveTableLink", id::RemoveTableLink, &C::RemoveTableLink),
        method(u"ModifyTableLink", id::ModifyTableLink, &C::ModifyTableLink),
        method(u"DoSmartLinking", id::DoSmartLinking, &C::DoSmartLinking),
        method(u"CanExecuteSQL", id::CanExecuteSQL, &C::CanExecuteSQL, boolValue),
        method(u"AddDataSource", id::AddDataSource, &C::AddDataSource),
        method(u"ModifyTableAlias", id::ModifyTableAlias, &C::ModifyTableAlias),
        method(u"ModifyFieldHeading", id::ModifyFieldHeading, &C::ModifyFieldHeading),
        method(u"ResetData", id::ResetData, &C::ResetData, boolAt<0>),
        method(u"UpdateData", id::UpdateData, &C::UpdateData, boolAt<1>),
        method(u"GetConnectionInfos", id::GetConnectionInfos, &C::GetConnectionInfos, defaults<nullptr>),
        method(u"SetConnectionInfos", id::SetConnectionInfos, &C::SetConnectionInfos),
        method(u"SetDataSource", id::SetDataSource, &C::SetDataSource, defaults<u"", u"">),
        method(u"logon", id::logon, &C::logon),
    };
    return table;
}

// ---- The local copy ----

HRESULT CDatabaseController::get_Database(sa::IPQXDatabase** database)
{
    if (HRESULT hr = checkPointer(database); FAILED(hr)) {
        return hr;
    }
    *database = nullptr;
    return lockFreeFrame([&] {
        *database = locked([&] { return database_; }).detach();
        return S_OK;
    });
}

HRESULT CDatabaseController::put_Database(sa::IPQXDatabase* database)
{
    return lockFreeFrame([&] {
        // Taken as it is; a value that is no database leaves none, as null does.
        ComPtr<sa::IPQXDatabase> held;
        if (database != nullptr) {
            database->QueryInterface(sa::IPQXDatabase::iid, held.putVoid());
        }
        locked([&] { database_.swap(held); });
        return S_OK;
    });
}

ComPtr<sa::IPQXDatabase> CDatabaseController::database(bool create)
{
    if (ComPtr<sa::IPQXDatabase> held = locked([&] { return database_; }); held || !create) {
        return held;
    }
    ComPtr<sa::IPQXDatabase> made = createModelObject<sa::IPQXDatabase>(CLSID_Database, u"Database", unitName);
    // Two first writers may both have made one: the first kept stays.
    return locked([&] {
        if (!database_) {
            database_ = made;
        }
        return database_;
    });
}

ComPtr<sa::IPQXTables> CDatabaseController::tables(bool create)
{
    ComPtr<sa::IPQXTables> result;
    if (const ComPtr<sa::IPQXDatabase> db = database(create)) {
        call([&] { return db->get_Tables(result.put()); });
    }
    return result;
}

ComPtr<sa::IPQXTableLinks> CDatabaseController::links(bool create)
{
    ComPtr<sa::IPQXTableLinks> result;
    if (const ComPtr<sa::IPQXDatabase> db = database(create)) {
        call([&] { return db->get_TableLinks(result.put()); });
    }
    return result;
}

LONG CDatabaseController::tableCount()
{
    LONG count = 0;
    if (const ComPtr<sa::IPQXTables> all = tables()) {
        call([&] { return all->get_Count(&count); });
    }
    return count;
}

LONG CDatabaseController::linkCount()
{
    LONG count = 0;
    if (const ComPtr<sa::IPQXTableLinks> all = links()) {
        call([&] { return all->get_Count(&count); });
    }
    return count;
}

LONG CDatabaseController::findTable(BSTR alias)
{
    LONG index = -1;
    if (const ComPtr<sa::IPQXTables> all = tables()) {
        call([&] { return all->FindByAlias(alias, &index); });
    }
    return index;
}

LONG CDatabaseController::findLink(BSTR sourceAlias, BSTR targetAlias)
{
    LONG index = -1;
    if (const ComPtr<sa::IPQXTableLinks> all = links()) {
        call([&] { return all->FindByAliases(sourceAlias, targetAlias, &index); });
    }
    return index;
}

void CDatabaseController::fail(HRESULT hr, UINT messageId, std::initializer_list<SABstr> inserts,
                               std::source_location where)
{
    SABstrFormat format(langId(), messageId);
    for (const SABstr& insert : inserts) {
        format << insert;
    }
    const SABstr text = format.Format();
    sa_error::ThrowErrorText(langId(), hr, text.c_str(), unitName, nullptr, where);
}

// ---- Transactions ----

HRESULT CDatabaseController::BeginTransaction()
{
    return lockFreeFrame([&] { return runTransaction(true, dispid::database_events::OnBeginTransaction); });
}

HRESULT CDatabaseController::EndTransaction()
{
    return lockFreeFrame([&] { return runTransaction(false, dispid::database_events::OnEndTransaction); });
}

// ---- Tables ----

HRESULT CDatabaseController::AddTable(sa::IPQXTable* Table, VARIANT RelatedTableLinks)
{
    if (HRESULT hr = checkPointer(Table); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        addTable(Table, RelatedTableLinks);
        return S_OK;
    });
}

void CDatabaseController::addTable(sa::IPQXTable* table, const VARIANT& relatedLinks)
{
    ComPtr<sa::IPQXTableLinks> related;
    if (!variantutil::GetOptionalObject(relatedLinks, sa::IPQXTableLinks::iid, related.putVoid())) {
        raise(E_INVALIDARG, 0);
    }

    ComBstr name;
    call([&] { return table->get_Name(name.receive()); });
    if (name.view().empty()) {
        fail(qxErrInvalidTable, tableNameMissingMessage);
    }
    ComBstr alias;
    call([&] { return table->get_Alias(alias.receive()); });
    // A table may be the first of a report that has no local copy yet: the copy is made here, as
    // UpdateData makes it, so that the table has somewhere to land.
    database(true);
    if (findTable(alias.get()) >= 0) {
        fail(qxErrTableAliasAlreadyExists, aliasInUseMessage, {SABstr(alias.view())});
    }

    const ComPtr<CTableAction> action = newAddTableAction(*this, locked([&] { return LocaleID; }));
    call([&] { return action->SetAddTarget(-1, table); });
    submit(unitOf(action), SubmitOptions{.direct = true});

    if (!related) {
        return;
    }
    LONG count = 0;
    call([&] { return related->get_Count(&count); });
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXTableLink> link;
        call([&] { return related->get_Item(i, link.put()); });
        if (!link) {
            continue;
        }
        ComBstr source;
        ComBstr target;
        call([&] { return link->get_SourceTableAlias(source.receive()); });
        call([&] { return link->get_TargetTableAlias(target.receive()); });
        BSTR other = nullptr;
        if (equalNoCase(source.get(), alias.get())) {
            other = target.get();
        } else if (equalNoCase(target.get(), alias.get())) {
            other = source.get();
        } else {
            continue;  // a link that does not touch the new table is none of its business
        }
        if (findTable(other) >= 0) {
            addTableLink(link.get());
        }
    }
}

HRESULT CDatabaseController::RemoveTable(BSTR TableAlias)
{
    return lockFreeFrame([&] {
        removeTable(TableAlias);
        return S_OK;
    });
}

void CDatabaseController::removeTable(BSTR alias)
{
    // Everything below talks to the server; without the agent nothing is begun.
    const ComPtr<ISARemoteAgent> agent = server().remoteAgent();
    if (!agent) {
        fail(qxErrInternal, remoteAgentNotSetMessage);
    }
    LONG open = 0;
    call([&] { return agent->GetOpenTransactionCount(&open); });
    const bool began = open == 0;
    if (began) {
        call([&] { return agent->BeginTransaction(); });
    }
    bool succeeded = false;
    bool linksRemoved = false;
    std::optional<UndoGroup> group;
    // The group and the transaction are closed whatever happens; a failure of the member is the
    // error that matters, so a failure of the closing is raised only after a success.
    auto close = [&] {
        // Removals that stand must stay undoable together, even when the table itself was
        // refused: only a member that changed nothing discards its group.
        const HRESULT closed = group ? group->close(succeeded || linksRemoved) : S_OK;
        HRESULT ended = S_OK;
        if (began) {
            ended = agent->EndTransaction();
        }
        return FAILED(closed) ? closed : ended;
    };
    try {
        group.emplace(server().undoManager().get(), unitName);
        const LONG index = findTable(alias);
        if (index < 0) {
            fail(qxErrTableNotFound, tableNotFoundMessage, {SABstr::fromBstr(alias)});
        }
        // The links go first, the last first, so that no link is left naming a missing table.
        if (const ComPtr<sa::IPQXTableLinks> all = links()) {
            LONG count = 0;
            call([&] { return all->get_Count(&count); });
            for (LONG i = count - 1; i >= 0; --i) {
                ComPtr<sa::IPQXTableLink> link;
                call([&] { return all->get_Item(i, link.put()); });
                if (!link) {
                    continue;
                }
                ComBstr source;
                ComBstr target;
                call([&] { return link->get_SourceTableAlias(source.receive()); });
                call([&] { return link->get_TargetTableAlias(target.receive()); });
                if (equalNoCase(source.get(), alias) || equalNoCase(target.get(), alias)) {
                    removeTableLink(link.get());
                    linksRemoved = true;
                }
            }
        }
        const ComPtr<CTableAction> action = newRemoveTableAction(*this, locked([&] { return LocaleID; }));
        call([&] { return action->SetRemoveTarget(index); });
        submit(unitOf(action), SubmitOptions{.direct = true});
        succeeded = true;
    } catch (...) {
        static_cast<void>(close());
        throw;
    }
    call([&] { return close(); });
}

HRESULT CDatabaseController::ModifyTableAlias(sa::IPQXTable* Table, BSTR NewTableAlias)
{
    if (HRESULT hr = checkPointer(Table); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        const std::u16string_view newAlias = platform::com::bstrView(NewTableAlias);
        if (newAlias.empty()) {
            fail(qxErrInvalidTableAlias, aliasEmptyMessage);
        }
        if (findTable(NewTableAlias) >= 0) {
            fail(qxErrTableAliasAlreadyExists, aliasInUseMessage, {SABstr(newAlias)});
        }
        if (newAlias.find_first_of(aliasForbiddenCharacters) != std::u16string_view::npos) {
            fail(qxErrInvalidTableAlias, aliasCharacterMessage);
        }
        // The change is made on the local copy's table, which the client's object may only mirror.
        ComBstr oldAlias;
        call([&] { return Table->get_Alias(oldAlias.receive()); });
        const LONG index = findTable(oldAlias.get());
        if (index < 0) {
            fail(qxErrTableNotFound, tableNotFoundMessage, {SABstr(oldAlias.view())});
        }
        const ComPtr<sa::IPQXTable> local = tableAt(index);

        const ComPtr<CModifyAliasAction> action = newModifyAliasAction(*this, locked([&] { return LocaleID; }));
        call([&] { return action->SetTableAlias(local.get(), index, NewTableAlias, oldAlias.get()); });
        submit(unitOf(action), SubmitOptions{.direct = true});
        return S_OK;
    });
}

HRESULT CDatabaseController::ModifyFieldHeading(sa::IPQXField* DBField, BSTR NewFieldHeadingText)
{
    if (HRESULT hr = checkPointer(DBField); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        ComPtr<sa::IPQXDatabaseField> field;
        DBField->QueryInterface(sa::IPQXDatabaseField::iid, field.putVoid());
        if (!field) {
            // A field of no table (a formula or parameter field) has no database heading.
            raise(E_INVALIDARG, 0);
        }
        ComBstr tableAlias;
        call([&] { return field->get_TableAlias(tableAlias.receive()); });
        if (tableAlias.view().empty()) {
            fail(qxErrInvalidTableAlias, aliasEmptyMessage);
        }
        const LONG tableIndex = findTable(tableAlias.get());
        if (tableIndex < 0) {
            fail(qxErrTableNotFound, tableNotFoundMessage, {SABstr(tableAlias.view())});
        }
        const ComPtr<sa::IPQXTable> table = tableAt(tableIndex);
        ComPtr<sa::IPQXFields> fields;
        call([&] { return table->get_Fields(fields.put()); });
        ComBstr name;
        call([&] { return field->get_Name(name.receive()); });
        LONG fieldIndex = -1;
        if (fields) {
            const LCID localeId = locked([&] { return LocaleID; });
            call([&] { return fields->FindByName(name.get(), localeId, &fieldIndex); });
        }
        ComPtr<sa::IPQXDatabaseField> local;
        if (fieldIndex >= 0) {
            ComPtr<sa::IPQXField> item;
            call([&] { return fields->get_Item(fieldIndex, item.put()); });
            if (item) {
                item->QueryInterface(sa::IPQXDatabaseField::iid, local.putVoid());
            }
        }
        if (!local) {
            fail(qxErrFieldNotFound, fieldNotFoundMessage);
        }
        ComBstr oldHeading;
        call([&] { return local->get_HeadingText(oldHeading.receive()); });

        const ComPtr<CModifyAliasAction> action = newModifyAliasAction(*this, locked([&] { return LocaleID; }));
        call([&] {
            return action->SetFieldHeading(table.get(), tableIndex, local.get(), fieldIndex, NewFieldHeadingText,
                                           oldHeading.get());
        });
        // The action sends its request itself: through the agent as well it would reach the
        // server twice.
        submit(unitOf(action), SubmitOptions{.direct = true});
        return S_OK;
    });
}

// ---- Emptying and filling the local copy ----

HRESULT CDatabaseController::ResetData(VARIANT_BOOL bClientOnly)
{
    return lockFreeFrame([&] {
        resetData(bClientOnly != VARIANT_FALSE);
        return S_OK;
    });
}

void CDatabaseController::resetData(bool clientOnly)
{
    if (!database()) {
        return;
    }
    requireAgentUnless(clientOnly);
    const LCID localeId = locked([&] { return LocaleID; });
    // The links go first, so that no link is ever left naming a missing table. Sent to the server,
    // the whole reset is one entry of the client's undo manager, whose undo brings the tables back
    // before their links; a manager that cannot group files none of it, since a part of a reset
    // undone alone could leave links naming tables that are gone.
    std::optional<UndoGroup> group;
    SubmitOptions options{.clientOnly = true};
    if (!clientOnly) {
        group.emplace(server().undoManager().get(), unitName);
        options = SubmitOptions{.direct = false, .unfiled = !group->isOpen()};
    }
    // Each item has an action of its own: the table's is the direct one, which changes only the
    // local copy and leaves its request to the agent that runs it.
    for (LONG i = linkCount() - 1; i >= 0; --i) {
        const ComPtr<CTableLinkAction> action = newRemoveTableLinkAction(*this, localeId);
        call([&] { return action->SetRemoveTarget(i); });
        submit(unitOf(action), options);
    }
    for (LONG i = tableCount() - 1; i >= 0; --i) {
        const ComPtr<CTableDirectAction> action = newRemoveTableDirectAction(*this, localeId);
        call([&] { return action->SetRemoveTarget(i); });
        submit(unitOf(action), options);
    }
    // What stood of a reset that failed on its way stays undoable as one (the group's destructor).
    if (group) {
        call([&] { return group->close(true); });
    }
}

// A table's step of UpdateData: committed locally, then (unless client-only) sent as it is, never
// filed. A send the server refuses takes the local step back first, so the local copy holds
// exactly what the server took.
void CDatabaseController::commitAndSend(CTableDirectAction& action, bool clientOnly)
{
    call([&] { return action.CommitDo(); });
    if (clientOnly) {
        return;
    }
    try {
        ComPtr<ISARequest> request;
        call([&] { return action.CreateDoRequest(request.put()); });
        sendActionRequest(request.get());
    } catch (...) {
        static_cast<void>(action.CommitUndo());
        throw;
    }
}

HRESULT CDatabaseController::UpdateData(sa::IPQXDatabase* pDatabase, VARIANT_BOOL bClientOnly)
{
    if (pDatabase == nullptr) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        updateData(pDatabase, bClientOnly != VARIANT_FALSE);
        return S_OK;
    });
}

void CDatabaseController::updateData(sa::IPQXDatabase* source, bool clientOnly)
{
    database(true);
    if (linkCount() > 0 || tableCount() > 0) {
        fail(qxErrInternal, databaseNotEmptyMessage);
    }
    requireAgentUnless(clientOnly);
    const LCID localeId = locked([&] { return LocaleID; });
    ComPtr<sa::IPQXTables> sourceTables;
    call([&] { return source->get_Tables(sourceTables.put()); });
    LONG count = 0;
    if (sourceTables) {
        call([&] { return sourceTables->get_Count(&count); });
    }
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXTable> table;
        call([&] { return sourceTables->get_Item(i, table.put()); });
        const ComPtr<CTableDirectAction> action = newAddTableDirectAction(*this, localeId);
        call([&] { return action->SetAddTarget(-1, table.get()); });
        commitAndSend(*action, clientOnly);
    }
    ComPtr<sa::IPQXTableLinks> sourceLinks;
    call([&] { return source->get_TableLinks(sourceLinks.put()); });
    count = 0;
    if (sourceLinks) {
        call([&] { return sourceLinks->get_Count(&count); });
    }
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXTableLink> link;
        call([&] { return sourceLinks->get_Item(i, link.put()); });
        const ComPtr<CTableLinkAction> action = newAddTableLinkAction(*this, localeId);
        call([&] { return action->SetAddTarget(-1, link.get()); });
        submit(unitOf(action), clientOnly ? SubmitOptions{.clientOnly = true} : SubmitOptions{.direct = false});
    }
}

}  // namespace tolvark
