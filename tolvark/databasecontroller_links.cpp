// The database controller's table links: adding (or merging into the link already there),
// removing, replacing, the checks every new link passes, and smart linking.
#include "tolvark/databasecontroller.h"

#include <utility>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "shared/lib/actionhooks.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/submitaction.h"
#include "tolvark/action_table.h"
#include "tolvark/smartlinking.h"

namespace tolvark {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

// The controller's unit, in which the helpers below raise the model's failures.
constexpr std::string_view unitName = CDatabaseController::unitName;

// validateLink raises this too, when one of the two tables is missing; in every case the two
// aliases go into the text.
constexpr UINT linkNotFoundMessage = 16930;
constexpr UINT oldLinkMismatchMessage = 16966;
constexpr UINT linkTablesChangedMessage = 17000;
// For join types outside 0 to 9, such as -1 or 10; type 9 has advancedJoinMessage to itself.
constexpr UINT joinTypeInvalidMessage = 17001;
constexpr UINT sourceFieldsInvalidMessage = 17003;
constexpr UINT targetFieldsInvalidMessage = 17004;
constexpr UINT fieldCountsDifferMessage = 17009;
constexpr UINT notLinkFieldMessage = 17017;
constexpr UINT advancedJoinMessage = 17112;

// Join types 0 to 8 are supported; 9 is a kind the server cannot join.
constexpr LONG advancedJoinType = 9;

// What a link says about itself, read once.
struct LinkText {
    ComBstr source;
    ComBstr target;
    LONG joinType = 0;
    // Both lists are kept as model objects, not plain strings, because addTableLink appends to
    // them and puts them back. Either may be null, which namesOf reads as no names.
    ComPtr<sa::IPQXStrings> sourceNames;
    ComPtr<sa::IPQXStrings> targetNames;
};

// Any getter that fails raises here, so a caller never works with a half-read link. The pointer
// must not be null; the public members check that before they enter their frame.
LinkText readLink(sa::IPQXTableLink& link)
{
    LinkText text;
    sa_error::Call(unitName, [&] { return link.get_SourceTableAlias(text.source.receive()); });
    sa_error::Call(unitName, [&] { return link.get_TargetTableAlias(text.target.receive()); });
    sa_error::Call(unitName, [&] { return link.get_JoinType(&text.joinType); });
    sa_error::Call(unitName, [&] { return link.get_SourceFieldNames(text.sourceNames.put()); });
    sa_error::Call(unitName, [&] { return link.get_TargetFieldNames(text.targetNames.put()); });
    return text;
}

// A null list gives an empty result, so callers can compare counts without a test of their own. A
// link with no source list and two target names thus counts as 0 against 2, and validateLink
// refuses it.
std::vector<SABstr> namesOf(sa::IPQXStrings* names)
{
    std::vector<SABstr> result;
    if (names == nullptr) {
        return result;
    }
    LONG count = 0;
    sa_error::Call(unitName, [&] { return names->get_Count(&count); });
    result.reserve(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        ComBstr name;
        sa_error::Call(unitName, [&] { return names->get_Item(i, name.receive()); });
        result.push_back(SABstr(name.view()));
    }
    return result;
}

// The table's field of that name in the controller's language (the collection's own find), or null.
ComPtr<sa::IPQXField> fieldNamed(sa::IPQXTable& table, const SABstr& name, LCID localeId)
{
    ComPtr<sa::IPQXFields> fields;
    sa_error::Call(unitName, [&] { return table.get_Fields(fields.put()); });
    if (!fields) {
        return {};
    }
    const ComBstr text(name.view());
    // Starts below zero so that a search that sets nothing reads as not found; index 0 is a real
    // field.
    LONG index = -1;
    sa_error::Call(unitName, [&] { return fields->FindByName(text.get(), localeId, &index); });
    ComPtr<sa::IPQXField> field;
    if (index >= 0) {
        sa_error::Call(unitName, [&] { return fields->get_Item(index, field.put()); });
    }
    return field;
}

// The model's link-field test; a field that cannot say is taken as fit.
bool isLinkField(sa::IPQXField& field)
{
    ComPtr<sa::IPQXDatabaseField> databaseField;
    if (FAILED(field.QueryInterface(sa::IPQXDatabaseField::iid, databaseField.putVoid())) || !databaseField) {
        return true;
    }
    // Only a database field gets this far; other kinds have already returned true above.
    VARIANT_BOOL linkField = VARIANT_TRUE;
    sa_error::Call(unitName, [&] { return databaseField->get_IsLinkField(&linkField); });
    return linkField != VARIANT_FALSE;
}

// A table's alias and fields as plain values, each read once.
smartlinking::Table plainTable(sa::IPQXTable& table)
{
    smartlinking::Table plain;
    ComBstr alias;
    sa_error::Call(unitName, [&] { return table.get_Alias(alias.receive()); });
    plain.alias = SABstr(alias.view());
    ComPtr<sa::IPQXFields> fields;
    sa_error::Call(unitName, [&] { return table.get_Fields(fields.put()); });
    // Stays 0 when the table has no field collection, so the loop below never touches the null
    // pointer and the table comes out with its alias alone.
    LONG count = 0;
    if (fields) {
        sa_error::Call(unitName, [&] { return fields->get_Count(&count); });
    }
    plain.fields.reserve(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXField> field;
        sa_error::Call(unitName, [&] { return fields->get_Item(i, field.put()); });
        if (!field) {
            // A skipped entry shifts the later ones: a position in plain.fields need not be the
            // field's index in the model. Links are built from field names, so nothing depends on
            // it.
            continue;
        }
        smartlinking::Field entry;
        ComBstr name;
        sa_error::Call(unitName, [&] { return field->get_Name(name.receive()); });
        entry.name = SABstr(name.view());
        LONG kind = 0;
        sa_error::Call(unitName, [&] { return field->get_ValueKind(&kind); });
        entry.valueKind = kind;
        entry.linkField = isLinkField(*field);
        plain.fields.push_back(std::move(entry));
    }
    return plain;
}

ComPtr<sa::IPQXStrings> newStrings(const SABstr& first)
{
    ComPtr<sa::IPQXStrings> strings = createModelObject<sa::IPQXStrings>(CLSID_Strings, u"Strings", unitName);
    const ComBstr text(first.view());
    sa_error::Call(unitName, [&] { return strings->Add(text.get()); });
    return strings;
}

// Builds a link of exactly one field pair. The join type is not set here, so the link keeps what a
// newly made TableLink has.
ComPtr<sa::IPQXTableLink> newLink(const SABstr& source, const SABstr& target, const SABstr& sourceField,
                                  const SABstr& targetField)
{
    ComPtr<sa::IPQXTableLink> link = createModelObject<sa::IPQXTableLink>(CLSID_TableLink, u"TableLink", unitName);
    const ComBstr sourceText(source.view());
    const ComBstr targetText(target.view());
    sa_error::Call(unitName, [&] { return link->put_SourceTableAlias(sourceText.get()); });
    sa_error::Call(unitName, [&] { return link->put_TargetTableAlias(targetText.get()); });
    // The temporary list lives until the end of the whole return expression, so its pointer stays
    // good for the length of the put.
    sa_error::Call(unitName, [&] { return link->put_SourceFieldNames(newStrings(sourceField).get()); });
    sa_error::Call(unitName, [&] { return link->put_TargetFieldNames(newStrings(targetField).get()); });
    return link;
}

}  // namespace

HRESULT CDatabaseController::AddTableLink(sa::IPQXTableLink* TableLink)
{
    if (HRESULT hr = checkPointer(TableLink); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        addTableLink(TableLink);
        return S_OK;
    });
}

// The two aliases alone decide between the two paths. With no link between the tables, the given
// one is validated and submitted as an addition. Otherwise its missing field pairs are added to a
// copy of the existing link, and the copy goes through modifyTableLink. If the link holds Id=Id
// and the caller adds Id=Id and Year=Year, the result is one link with both pairs.
void CDatabaseController::addTableLink(sa::IPQXTableLink* link)
{
    const LinkText added = readLink(*link);
    const LONG index = findLink(added.source.get(), added.target.get());
    if (index < 0) {
        validateLink(link);
        // The locale is copied under the lock and the action is made after its release, so no
        // model call runs with the lock held.
        const ComPtr<CTableLinkAction> action = newAddTableLinkAction(*this, locked([&] { return LocaleID; }));
        call([&] { return action->SetAddTarget(-1, link); });
        submit(static_cast<ISAOleUndoUnit*>(action.get()), SubmitOptions{.direct = false});
        return;
    }

    // The two tables are linked already: the new pairs join the existing link, as a change of it.
    const ComPtr<sa::IPQXTableLink> existing = linkAt(index);
    // The merge is built on a copy because modifyTableLink may still refuse it, and the held link
    // must then be as it was.
    const ComPtr<sa::IPQXTableLink> merged = deepClone(existing.get(), unitName);
    if (!merged) {
        raise(E_UNEXPECTED, 0);
    }
    const LinkText mergedText = readLink(*merged);
    bool changed = false;
    // The caller's join type replaces the old one for the whole link, earlier pairs included, and
    // counts as a change even when no pair is new.
    if (mergedText.joinType != added.joinType) {
        call([&] { return merged->put_JoinType(added.joinType); });
        changed = true;
    }
    // Plain copies of both lists for the comparison. They must grow together with the model lists
    // below, entry for entry.
    std::vector<SABstr> sources = namesOf(mergedText.sourceNames.get());
    std::vector<SABstr> targets = namesOf(mergedText.targetNames.get());
    const std::vector<SABstr> newSources = namesOf(added.sourceNames.get());
    const std::vector<SABstr> newTargets = namesOf(added.targetNames.get());
    // Names pair up by position, as far as the shorter list goes: three source names and two
    // target names give two pairs.
    for (std::size_t i = 0; i < newSources.size() && i < newTargets.size(); ++i) {
        bool present = false;
        for (std::size_t j = 0; j < sources.size() && j < targets.size() && !present; ++j) {
            // Both ends must match at the same position. With A=X in the link, A=Y is a new pair.
            present = SABstr::Equal(sources[j], newSources[i], true) && SABstr::Equal(targets[j], newTargets[i], true);
        }
        if (present) {
            continue;
        }
        const ComBstr sourceName(newSources[i].view());
        const ComBstr targetName(newTargets[i].view());
        call([&] { return mergedText.sourceNames->Add(sourceName.get()); });
        call([&] { return mergedText.targetNames->Add(targetName.get()); });
        // Recording the pair at once also catches repeats within the added link itself: the same
        // new pair given twice is appended once.
        sources.push_back(newSources[i]);
        targets.push_back(newTargets[i]);
        changed = true;
    }
    // Nothing new means no submission at all, so adding the same link again succeeds without an
    // action.
    if (!changed) {
        return;
    }
    // The lists read from the copy may be copies themselves: put back what was grown.
    call([&] { return merged->put_SourceFieldNames(mergedText.sourceNames.get()); });
    call([&] { return merged->put_TargetFieldNames(mergedText.targetNames.get()); });
    // The merged link is validated as a whole, so an older pair whose field has since gone from
    // its table makes the addition fail as well.
    modifyTableLink(existing.get(), merged.get());
}

HRESULT CDatabaseController::RemoveTableLink(sa::IPQXTableLink* TableLink)
{
    if (HRESULT hr = checkPointer(TableLink); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        removeTableLink(TableLink);
        return S_OK;
    });
}

// Only the two aliases of the given link are used to find the held one; its field names and join
// type are not compared. A link naming a single pair therefore removes the whole link between
// those tables, with all its pairs.
void CDatabaseController::removeTableLink(sa::IPQXTableLink* link)
{
    const LinkText given = readLink(*link);
    const LONG index = findLink(given.source.get(), given.target.get());
    if (index < 0) {
        fail(qxErrTableLinkNotFound, linkNotFoundMessage, {SABstr(given.source.view()), SABstr(given.target.view())});
    }
    const LinkText existing = readLink(*linkAt(index));
    // A held link whose lists differ in length is no proper set of pairs, so it raises here before
    // any action is made.
    if (namesOf(existing.sourceNames.get()).size() != namesOf(existing.targetNames.get()).size()) {
        raise(E_UNEXPECTED, 0);
    }
    const ComPtr<CTableLinkAction> action = newRemoveTableLinkAction(*this, locked([&] { return LocaleID; }));
    call([&] { return action->SetRemoveTarget(index); });
    submit(static_cast<ISAOleUndoUnit*>(action.get()), SubmitOptions{.direct = false});
}

HRESULT CDatabaseController::ModifyTableLink(sa::IPQXTableLink* OldTableLink, sa::IPQXTableLink* NewTableLink)
{
    if (HRESULT hr = checkPointer(OldTableLink); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(NewTableLink); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        modifyTableLink(OldTableLink, NewTableLink);
        return S_OK;
    });
}

// Replaces the content of a held link, in checks that go from the old link to the new: the old
// must exist and equal what is held, the new must join the same two tables and pass validateLink.
// Nothing is submitted until all have passed. addTableLink uses this for its merges too.
void CDatabaseController::modifyTableLink(sa::IPQXTableLink* oldLink, sa::IPQXTableLink* newLink)
{
    const LinkText old = readLink(*oldLink);
    const LONG index = findLink(old.source.get(), old.target.get());
    if (index < 0) {
        fail(qxErrTableLinkNotFound, linkNotFoundMessage, {SABstr(old.source.view()), SABstr(old.target.view())});
    }
    const ComPtr<sa::IPQXTableLink> existing = linkAt(index);
    VARIANT_BOOL equal = VARIANT_FALSE;
    // The caller must describe the link as it stands now. If it has changed since the caller read
    // it, the replacement is refused and does not overwrite the other change.
    call([&] { return existing->Equals(oldLink, &equal); });
    if (equal == VARIANT_FALSE) {
        fail(qxErrInvalidTableLink, oldLinkMismatchMessage);
    }
    ComBstr newSource;
    ComBstr newTarget;
    call([&] { return newLink->get_SourceTableAlias(newSource.receive()); });
    call([&] { return newLink->get_TargetTableAlias(newTarget.receive()); });
    // The tables at the ends cannot change in a replacement. Linking other tables takes a removal
    // and an addition.
    if (!SABstr::Equal(SABstr(newSource.view()), SABstr(old.source.view()), true) ||
        !SABstr::Equal(SABstr(newTarget.view()), SABstr(old.target.view()), true)) {
        fail(qxErrInvalidTableLink, linkTablesChangedMessage);
    }
    validateLink(newLink);
    const ComPtr<CModifyTableLinkAction> action = newModifyTableLinkAction(*this, locked([&] { return LocaleID; }));
    // The held link is addressed by the index found above and not by the caller's oldLink, which
    // may be a separate object.
    call([&] { return action->SetModifyTarget(index, newLink); });
    submit(static_cast<ISAOleUndoUnit*>(action.get()), SubmitOptions{.direct = false});
}

// Raises at the first rule broken, so the order of the checks decides which message the caller
// sees: tables, equal counts, each field pair, then the join type. A link with no pairs skips the
// loop and rests on its tables and join type.
void CDatabaseController::validateLink(sa::IPQXTableLink* link)
{
    const LinkText text = readLink(*link);
    const LONG sourceIndex = findTable(text.source.get());
    // With no source table the target is not looked up, as either one missing gives the same error
    // with both aliases.
    const LONG targetIndex = sourceIndex < 0 ? -1 : findTable(text.target.get());
    if (sourceIndex < 0 || targetIndex < 0) {
        fail(qxErrTableLinkNotFound, linkNotFoundMessage, {SABstr(text.source.view()), SABstr(text.target.view())});
    }
    const std::vector<SABstr> sources = namesOf(text.sourceNames.get());
    const std::vector<SABstr> targets = namesOf(text.targetNames.get());
    if (sources.size() != targets.size()) {
        fail(qxErrInvalidTableLink, fieldCountsDifferMessage);
    }
    // tableAt raises when it has no table to give, so both pointers can be dereferenced in the
    // loop.
    const ComPtr<sa::IPQXTable> sourceTable = tableAt(sourceIndex);
    const ComPtr<sa::IPQXTable> targetTable = tableAt(targetIndex);
    const LCID localeId = locked([&] { return LocaleID; });
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const ComPtr<sa::IPQXField> sourceField = fieldNamed(*sourceTable, sources[i], localeId);
        if (!sourceField) {
            fail(qxErrInvalidTableLink, sourceFieldsInvalidMessage);
        }
        const ComPtr<sa::IPQXField> targetField = fieldNamed(*targetTable, targets[i], localeId);
        if (!targetField) {
            fail(qxErrInvalidTableLink, targetFieldsInvalidMessage);
        }
        // One end fit to link is enough: the server indexes the other side itself.
        if (!isLinkField(*sourceField) && !isLinkField(*targetField)) {
            fail(qxErrInvalidTableLink, notLinkFieldMessage);
        }
    }
    // Type 9 passes this test on purpose, so that the next one can name it: 0 to 8 are accepted, 9
    // gets its own message, and 10 fails here.
    if (text.joinType < 0 || text.joinType > advancedJoinType) {
        fail(qxErrInvalidTableLink, joinTypeInvalidMessage);
    }
    if (text.joinType == advancedJoinType) {
        fail(qxErrInvalidTableLink, advancedJoinMessage);
    }
}

HRESULT CDatabaseController::DoSmartLinking()
{
    return lockFreeFrame([&] {
        doSmartLinking();
        return S_OK;
    });
}

// Rebuilds the links from scratch: removes what is there, copies the tables into plain values,
// lets smartLinks choose the pairs, and adds each one through addTableLink with its validation.
void CDatabaseController::doSmartLinking()
{
    // Every link goes first, the last first. Each removal is a change of its own: when a later
    // step fails (a sink refuses a link, the server refuses a request), the removals made so far
    // stand and stay undoable, and the member fails with the tables unlinked.
    for (LONG i = linkCount() - 1; i >= 0; --i) {
        // Going down keeps the remaining indexes valid: of three links, 2 goes first, then 1, then
        // 0. Going up, removing 0 would move the others down and the next step would skip one.
        removeTableLink(linkAt(i).get());
    }

    std::vector<smartlinking::Table> plain;
    const LONG count = tableCount();
    plain.reserve(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        // One entry is pushed for each table, so a position in plain is also the table's index;
        // found.source and found.target below are positions in it.
        plain.push_back(plainTable(*tableAt(i)));
    }
    for (const smartlinking::Link& found : smartlinking::smartLinks(plain)) {
        const ComPtr<sa::IPQXTableLink> link =
            newLink(plain[found.source].alias, plain[found.target].alias, found.sourceField, found.targetField);
        // Each found link carries one field pair. If two are found between the same tables, the
        // second finds the first already in place and is merged into it, giving one link with two
        // pairs.
        addTableLink(link.get());
    }
}

}  // namespace tolvark
