// What the database controller's actions call: its events, the local copy's collections, and the
// local side of a rename; and the two sends an action makes itself.
//
// As everywhere in the controller, the lock is taken only to copy the local copy's reference
// (database()); the model objects are called with no lock of the controller held, since each
// guards its own state and may call back into code that takes the controller's lock.
#include "tolvark/databasecontroller.h"

#include "platform/com/ComBstr.h"
#include "tolvark/databasecontroller_parts.h"

namespace tolvark {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
namespace events = dispid::database_events;

}  // namespace

// ---- Events ----

platform::com::VetoResult CDatabaseController::fireAdding(LONG kind, LONG index, IDispatch* element)
{
    // The before events return the sinks' verdict to the caller, which must act on it; nothing is
    // stopped here.
    return fireBefore(events::OnAdding, kind, index, element);
}

platform::com::VetoResult CDatabaseController::fireRemoving(LONG kind, LONG index, IDispatch* element)
{
    return fireBefore(events::OnRemoving, kind, index, element);
}

platform::com::VetoResult CDatabaseController::fireChanging(LONG kind, LONG index, IDispatch* element)
{
    return fireBefore(events::OnChanging, kind, index, element);
}

void CDatabaseController::notifyAdded(LONG kind, LONG index, IDispatch* element)
{
    // The after events return nothing. The outcome of the firing goes to checkFired, and by then
    // there is no verdict to give.
    checkFired(fire(events::OnAdded, kind, index, element));
}

void CDatabaseController::notifyRemoved(LONG kind, LONG index, IDispatch* element)
{
    checkFired(fire(events::OnRemoved, kind, index, element));
}

void CDatabaseController::notifyChanged(LONG kind, LONG index, IDispatch* element)
{
    checkFired(fire(events::OnChanged, kind, index, element));
}

void CDatabaseController::notifyAliasChanged(LONG kind, LONG index, IDispatch* element, BSTR oldText, BSTR newText)
{
    // Both texts travel with the event because the element can hold only one alias at a time.
    checkFired(fire(events::OnAliasChanged, kind, index, element, oldText, newText));
}

// ---- The local copy's collections ----

ComPtr<sa::IPQXTable> CDatabaseController::tableByAlias(BSTR alias)
{
    // An unknown alias gives null and not an error, unlike tableAt, so callers have to test the
    // result.
    const LONG index = findTable(alias);
    return index < 0 ? ComPtr<sa::IPQXTable>() : tableAt(index);
}

LONG CDatabaseController::insertTable(LONG index, sa::IPQXTable* table)
{
    // This form's result is used without a test, whereas tables() may give null when there is no
    // collection yet.
    const ComPtr<sa::IPQXTables> all = tables(true);
    LONG used = -1;
    call([&] { return all->Insert(table, index, &used); });
    // The position the collection reports may differ from the one asked for, so callers must go on
    // with the returned index.
    return used;
}

void CDatabaseController::removeTableAt(LONG index)
{
    const ComPtr<sa::IPQXTables> all = tables();
    if (!all) {
        // With no collection no index can be valid, so the index is reported as the bad argument.
        raise(E_INVALIDARG, 0);
    }
    call([&] { return all->Remove(index); });
}

// Never returns null: a missing collection, a failed get_Item and an empty slot all raise. Callers
// such as validateLink dereference the result without a test.
ComPtr<sa::IPQXTable> CDatabaseController::tableAt(LONG index)
{
    const ComPtr<sa::IPQXTables> all = tables();
    if (!all) {
        raise(E_INVALIDARG, 0);
    }
    ComPtr<sa::IPQXTable> table;
    call([&] { return all->get_Item(index, table.put()); });
    if (!table) {
        raise(E_POINTER, 0);
    }
    return table;
}

// Follows insertTable: the index returned is the one to use afterwards, not the one passed in.
LONG CDatabaseController::insertLink(LONG index, sa::IPQXTableLink* link)
{
    const ComPtr<sa::IPQXTableLinks> all = links(true);
    LONG used = -1;
    call([&] { return all->Insert(link, index, &used); });
    return used;
}

void CDatabaseController::removeLinkAt(LONG index)
{
    const ComPtr<sa::IPQXTableLinks> all = links();
    if (!all) {
        raise(E_INVALIDARG, 0);
    }
    call([&] { return all->Remove(index); });
}

// Gives the same promise as tableAt: a link or an error, never null. addTableLink and
// removeTableLink rely on it.
ComPtr<sa::IPQXTableLink> CDatabaseController::linkAt(LONG index)
{
    const ComPtr<sa::IPQXTableLinks> all = links();
    if (!all) {
        raise(E_INVALIDARG, 0);
    }
    ComPtr<sa::IPQXTableLink> link;
    call([&] { return all->get_Item(index, link.put()); });
    if (!link) {
        raise(E_POINTER, 0);
    }
    return link;
}

// Overwrites the link in its slot and does not swap in another object, so its index and the
// collection's count stay the same. The content object itself is only read from.
void CDatabaseController::replaceLink(LONG index, sa::IPQXTableLink* content)
{
    if (content == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXTableLink> link = linkAt(index);
    // The link copies the content under its own lock, in one step.
    call([&] { return content->CopyTo(link.get(), VARIANT_TRUE); });
}

// ---- Renames ----

void CDatabaseController::ApplyAliasLocally(LONG tableIndex, BSTR newAlias)
{
    const ComPtr<sa::IPQXTable> table = tableAt(tableIndex);
    ComBstr oldAlias;
    call([&] { return table->get_Alias(oldAlias.receive()); });
    // The old alias has to be saved before the put below, since the link ends further down are
    // recognised by it.
    const SABstr old(oldAlias.view());
    call([&] { return table->put_Alias(newAlias); });

    ComPtr<sa::IPQXFields> fields;
    call([&] { return table->get_Fields(fields.put()); });
    LONG fieldCount = 0;
    if (fields) {
        call([&] { return fields->get_Count(&fieldCount); });
    }
    for (LONG i = 0; i < fieldCount; ++i) {
        ComPtr<sa::IPQXField> item;
        call([&] { return fields->get_Item(i, item.put()); });
        ComPtr<sa::IPQXDatabaseField> field;
        // Fields of other kinds offer no IPQXDatabaseField and so have no table alias to update;
        // they are passed over.
        if (!item || FAILED(item->QueryInterface(sa::IPQXDatabaseField::iid, field.putVoid())) || !field) {
            continue;
        }
        ComBstr fieldAlias;
        call([&] { return field->get_TableAlias(fieldAlias.receive()); });
        // Only a field that already names a table gets the new alias; an empty one stays empty.
        if (!fieldAlias.view().empty()) {
            call([&] { return field->put_TableAlias(newAlias); });
        }
    }

    const ComPtr<sa::IPQXTableLinks> all = links();
    // Stays 0 when there is no link collection, which ends the rename after the fields.
    LONG linkCount = 0;
    if (all) {
        call([&] { return all->get_Count(&linkCount); });
    }
    for (LONG i = 0; i < linkCount; ++i) {
        ComPtr<sa::IPQXTableLink> link;
        call([&] { return all->get_Item(i, link.put()); });
        if (!link) {
            continue;
        }
        ComBstr source;
        ComBstr target;
        call([&] { return link->get_SourceTableAlias(source.receive()); });
        // Both ends are read before either is written, so the comparisons see the aliases from
        // before the rename. Renaming Orders to Sales turns a link from Orders to Customers into
        // Sales to Customers, and leaves a link between two other tables alone.
        call([&] { return link->get_TargetTableAlias(target.receive()); });
        // Each end by itself: a link from the table to itself names it at both.
        if (SABstr::Equal(SABstr(source.view()), old, true)) {
            call([&] { return link->put_SourceTableAlias(newAlias); });
        }
        if (SABstr::Equal(SABstr(target.view()), old, true)) {
            call([&] { return link->put_TargetTableAlias(newAlias); });
        }
    }
}

// Changes the field object it is given and sends nothing to the server. The caller has to pass the
// local copy's own field, as no lookup is made here.
void CDatabaseController::ApplyFieldHeadingLocally(sa::IPQXDatabaseField* field, BSTR heading)
{
    if (field == nullptr) {
        sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
    }
    call([&] { return field->put_HeadingText(heading); });
}

// ---- Sends ----

ComPtr<IPQXResultInfo> CDatabaseController::sendOutsideTransactions(ISARequestAction* action,
                                                                    RequestDirection direction)
{
    // Takes the action itself along with a direction, where sendActionRequest below takes a
    // request that is already made up. Both hand the server's result back untouched.
    return server().SendActionRequestOutsideTransactions(action, direction);
}

ComPtr<IPQXResultInfo> CDatabaseController::sendActionRequest(ISARequest* request)
{
    return server().SendActionRequest(request);
}

}  // namespace tolvark
