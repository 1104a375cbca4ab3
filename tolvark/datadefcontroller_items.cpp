// The data-definition controller's collection operations, as its actions call them, and the
// resolving of a client's objects to the definition's own. A client builds its fields, groups and
// sorts from objects of its own; the definition must only ever refer to its own fields (the
// database's fields, its formula and parameter fields, its groups), so every reference an element
// carries is looked up by name before the element goes in. Every lookup runs before the first
// change, so a failing one leaves the definition as it was.
#include <utility>
#include <vector>

#include "platform/com/ComBstr.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontroller_parts.h"

namespace tolvark {

using namespace datadef_parts;

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

// These message ids tell the client which reference could not be resolved. The error code is the
// same for all of them, qxErrFieldNotFound, so the message is what tells a missing sort field from
// a missing condition field.
constexpr UINT databaseFieldNotFoundMessage = 16957;
constexpr UINT summarizedFieldNotFoundMessage = 16959;
constexpr UINT conditionFieldNotFoundMessage = 16960;
constexpr UINT sortFieldNotFoundMessage = 16961;
constexpr UINT browseFieldNotFoundMessage = 16962;
constexpr UINT rangeFieldNotFoundMessage = 16963;

// The parameter types of a stored procedure's parameters: they stand for a database field.
constexpr LONG storedProcedureInput = 1;
constexpr LONG storedProcedureOutput = 2;

// A field that stands for a database field: one of a table, or a stored procedure's parameter.
bool isDatabaseBound(sa::IPQXField* field)
{
    // The order of the two tests does not matter, but callers must ask this before they ask
    // whether a field is a parameter: a stored procedure's parameter answers IPQXParameterField
    // too, yet has to be looked up in the database.
    if (as<sa::IPQXDatabaseField>(field)) {
        return true;
    }
    if (const ComPtr<sa::IPQXParameterField> parameter = as<sa::IPQXParameterField>(field)) {
        LONG type = 0;
        ThrowIfFailed(unitName, parameter->get_ParameterType(&type));
        // A parameter of another type is the report's own and lives in the definition's parameter
        // fields, so it does not count as database bound.
        return type == storedProcedureInput || type == storedProcedureOutput;
    }
    return false;
}

HRESULT notFoundCode(UINT messageId) noexcept
{
    // Only the group message gets the group code; any other id is taken to be about a field.
    return messageId == groupNotFoundMessage ? qxErrGroupNotFound : qxErrFieldNotFound;
}

// The field of that name in fields (without regard to case, in the language of lcid); null for none.
ComPtr<sa::IPQXField> findByName(sa::IPQXFields* fields, BSTR name, LCID lcid)
{
    // The index starts at -1, so that a search that sets nothing reads as not found. A null
    // collection is a valid input meaning no fields, which lets FindDatabaseField pass on what a
    // table without fields gives it.
    LONG index = -1;
    if (fields == nullptr) {
        return {};
    }
    // A name that is not there shows as a negative index, not as a failed call, so only real
    // errors throw here. An empty name is passed on as it is; FindDatabaseField turns one away
    // before it gets this far.
    ThrowIfFailed(unitName, fields->FindByName(name, lcid, &index));
    ComPtr<sa::IPQXField> found;
    if (index >= 0) {
        ThrowIfFailed(unitName, fields->get_Item(index, found.put()));
    }
    return found;
}

// The object's own copy to change freely while resolving: a deep clone, so nothing the caller holds
// is touched and nothing is shared with it.
ComPtr<sa::IPQXField> cloneOf(sa::IPQXField* field)
{
    ComPtr<sa::IPQXField> clone;
    ThrowIfFailed(unitName, field->Clone(VARIANT_TRUE, clone.put()));
    // A clone that succeeds but hands back nothing is treated as an error, because callers use the
    // result without testing it.
    if (!clone) {
        throw _com_error(E_POINTER);
    }
    return clone;
}

// Serves groups, sorts, filters and filter items. For an IPQXField pointer the plain overload
// above wins; a caller holding a parameter or formula interface names IPQXField as the template
// argument, so that the clone comes back through the base field interface and is then queried for
// the one it needs.
template <typename I>
ComPtr<I> cloneOf(I* object)
{
    ComPtr<I> clone;
    ThrowIfFailed(unitName, object->Clone(VARIANT_TRUE, clone.put()));
    if (!clone) {
        throw _com_error(E_POINTER);
    }
    return clone;
}

// Copies content into target, which keeps its identity, through the interface both share; false
// when they are not of one kind (the caller then puts the content in target's place).
template <typename I>
bool copyAs(IUnknown* content, IUnknown* target)
{
    const ComPtr<I> from = as<I>(content);
    const ComPtr<I> to = as<I>(target);
    // Both sides must answer the interface before anything is written, so a false result means the
    // target is untouched and the next interface can be tried.
    if (!from || !to) {
        return false;
    }
    // A shallow copy: the references the content holds are already the definition's own.
    ThrowIfFailed(unitName, from->CopyTo(to.get(), VARIANT_FALSE));
    return true;
}

bool copyField(sa::IPQXField* content, sa::IPQXField* target)
{
    // The interfaces are tried in turn and the first one both fields answer does the copy; the
    // rest are then skipped. A summary field against a group name field shares none of the
    // specific ones and ends in false unless both answer the last. Database fields are not in the
    // list, so a pair of them is replaced, never copied.
    return copyAs<sa::IPQXSummaryField>(content, target) || copyAs<sa::IPQXGroupNameField>(content, target) ||
           copyAs<sa::IPQXFormulaField>(content, target) || copyAs<sa::IPQXParameterField>(content, target) ||
           copyAs<sa::IPQXModelField>(content, target);
}

// Each pair of negations turns two pointers into yes or no and compares them, so the test fails
// when exactly one side is of that kind. A range item against an operator item differs in the
// first comparison and gives false; two list items agree in all three and are copied.
bool copyFilterItem(sa::IPQXFilterItem* content, sa::IPQXFilterItem* target)
{
    // Two items of one kind copy through the item interface; the model refuses other pairs.
    if (!as<sa::IPQXFieldRangeFilterItem>(content) != !as<sa::IPQXFieldRangeFilterItem>(target) ||
        !as<sa::IPQXOperatorFilterItem>(content) != !as<sa::IPQXOperatorFilterItem>(target) ||
        !as<sa::IPQXFieldRangeListFilterItem>(content) != !as<sa::IPQXFieldRangeListFilterItem>(target)) {
        return false;
    }
    ThrowIfFailed(unitName, content->CopyTo(target, VARIANT_FALSE));
    return true;
}

bool copySort(sa::IPQXSort* content, sa::IPQXSort* target)
{
    // Either both sorts are Top N sorts or neither is; a mixed pair returns false before the
    // target is changed.
    if (!as<sa::IPQXTopNSort>(content) != !as<sa::IPQXTopNSort>(target)) {
        return false;
    }
    ThrowIfFailed(unitName, content->CopyTo(target, VARIANT_FALSE));
    return true;
}

}  // namespace

// ---- The definition and its collections ----

ComPtr<sa::IPQXDataDefinition> CDataDefController::definition()
{
    // The member is copied into a counted pointer under locked, so the object stays alive for the
    // caller even if the controller's definition is replaced meanwhile. Callers use the result
    // without a null test and rely on raise not returning.
    ComPtr<sa::IPQXDataDefinition> held = locked([&] { return dataDefinition_; });
    if (!held) {
        raise(E_POINTER, 0);
    }
    return held;
}

ComPtr<sa::IPQXFields> CDataDefController::resultFields()
{
    ComPtr<sa::IPQXFields> fields;
    // The collection is asked for anew on each call, not kept, so it always belongs to the
    // definition held at that moment. The temporary pointer from definition() lives until the
    // getter has returned. The four accessors that follow work the same way.
    call([&] { return definition()->get_ResultFields(fields.put()); });
    return fields;
}

ComPtr<sa::IPQXFields> CDataDefController::parameterFields()
{
    ComPtr<sa::IPQXFields> fields;
    call([&] { return definition()->get_ParameterFields(fields.put()); });
    return fields;
}

ComPtr<sa::IPQXFields> CDataDefController::formulaFields()
{
    ComPtr<sa::IPQXFields> fields;
    call([&] { return definition()->get_FormulaFields(fields.put()); });
    return fields;
}

ComPtr<sa::IPQXGroups> CDataDefController::groups()
{
    ComPtr<sa::IPQXGroups> all;
    call([&] { return definition()->get_Groups(all.put()); });
    return all;
}

ComPtr<sa::IPQXSorts> CDataDefController::sorts()
{
    ComPtr<sa::IPQXSorts> all;
    call([&] { return definition()->get_Sorts(all.put()); });
    return all;
}

// GetFilter answers null both for a kind it does not know and for a filter that is not set; here
// either becomes E_POINTER. Callers therefore get a collection they can use at once, but must
// first make sure a filter exists, as FindFilterItemByField does.
ComPtr<sa::IPQXFilterItems> CDataDefController::filterItems(LONG filterKind)
{
    const ComPtr<sa::IPQXFilter> filter = GetFilter(filterKind);
    if (!filter) {
        raise(E_POINTER, 0);
    }
    ComPtr<sa::IPQXFilterItems> items;
    call([&] { return filter->get_Items(items.put()); });
    if (!items) {
        raise(E_POINTER, 0);
    }
    return items;
}

// ---- Reads ----

ComPtr<sa::IPQXField> CDataDefController::GetResultField(LONG index)
{
    // The index is not checked here; the collection judges it. The Modify methods use these
    // readers to fetch their target before they change anything.
    const ComPtr<sa::IPQXFields> fields = resultFields();
    ComPtr<sa::IPQXField> field;
    call([&] { return fields->get_Item(index, field.put()); });
    return field;
}

ComPtr<sa::IPQXGroup> CDataDefController::GetGroup(LONG index)
{
    const ComPtr<sa::IPQXGroups> all = groups();
    ComPtr<sa::IPQXGroup> group;
    call([&] { return all->get_Item(index, group.put()); });
    return group;
}

ComPtr<sa::IPQXSort> CDataDefController::GetSort(LONG index)
{
    const ComPtr<sa::IPQXSorts> all = sorts();
    ComPtr<sa::IPQXSort> sort;
    call([&] { return all->get_Item(index, sort.put()); });
    return sort;
}

ComPtr<sa::IPQXParameterField> CDataDefController::GetParameterField(LONG index)
{
    const ComPtr<sa::IPQXFields> fields = parameterFields();
    ComPtr<sa::IPQXField> field;
    call([&] { return fields->get_Item(index, field.put()); });
    // Null when the item does not answer the parameter interface, which is why
    // ModifyParameterFieldAt tests the result before it copies into it.
    return as<sa::IPQXParameterField>(field.get());
}

ComPtr<sa::IPQXFormulaField> CDataDefController::GetFormulaField(LONG index)
{
    const ComPtr<sa::IPQXFields> fields = formulaFields();
    ComPtr<sa::IPQXField> field;
    call([&] { return fields->get_Item(index, field.put()); });
    // As with parameters, an item of another kind comes back as null and the caller has to test
    // for it.
    return as<sa::IPQXFormulaField>(field.get());
}

// An unknown kind gives null and no error. SetFilter therefore checks the kind itself, since it
// reads null as a known filter that is not set yet.
ComPtr<sa::IPQXFilter> CDataDefController::GetFilter(LONG filterKind)
{
    const ComPtr<sa::IPQXDataDefinition> held = definition();
    ComPtr<sa::IPQXFilter> filter;
    if (filterKind == filter_kind::record) {
        call([&] { return held->get_RecordFilter(filter.put()); });
    } else if (filterKind == filter_kind::group) {
        call([&] { return held->get_GroupFilter(filter.put()); });
    }
    return filter;
}

ComPtr<sa::IPQXFilterItem> CDataDefController::GetFilterItem(LONG filterKind, LONG index)
{
    const ComPtr<sa::IPQXFilterItems> items = filterItems(filterKind);
    ComPtr<sa::IPQXFilterItem> item;
    call([&] { return items->get_Item(index, item.put()); });
    return item;
}

// ---- Finders ----

ComPtr<sa::IPQXField> CDataDefController::FindDatabaseField(BSTR name)
{
    // An empty name must not match a field that has no name, so it finds nothing.
    if (platform::com::bstrView(name).empty()) {
        return {};
    }
    // Having no database is not an error here: the lookup finds nothing, and a resolver that
    // needed the field turns that into its own message.
    const ComPtr<sa::IPQXDatabase> database = locked([&] { return database_; });
    if (!database) {
        return {};
    }
    ComPtr<sa::IPQXTables> tables;
    call([&] { return database->get_Tables(tables.put()); });
    LONG count = 0;
    if (tables) {
        call([&] { return tables->get_Count(&count); });
    }
    const LCID lcid = localeId();
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXTable> table;
        call([&] { return tables->get_Item(i, table.put()); });
        ComPtr<sa::IPQXFields> fields;
        if (table) {
            call([&] { return table->get_Fields(fields.put()); });
        }
        // Tables are searched in their order and the first match wins. If Orders and Customers
        // both have a field ID and Orders comes first, the plain name ID gives the one of Orders.
        // A name with a table alias goes through findDatabaseFieldByFormulaName instead.
        if (ComPtr<sa::IPQXField> found = findByName(fields.get(), name, lcid)) {
            return found;
        }
    }
    return {};
}

// Maps a client's field to the definition's own object of the same name, or to null. It is the
// lookup behind resolveField, and AddFormulaField uses it to see whether a name is already taken.
ComPtr<sa::IPQXField> CDataDefController::FindDataDefField(sa::IPQXField* field)
{
    if (field == nullptr) {
        return {};
    }
    const ComBstr name = nameOf(field);
    if (isDatabaseBound(field)) {
        // A database-bound field is looked for in the database only. If it is missing there the
        // answer is null, even when a result or formula field has the same name.
        return FindDatabaseField(name.get());
    }
    const LCID lcid = localeId();
    // A parameter or formula field is first looked for among its own kind, so that a result field
    // of another kind that happens to share its name is not taken for it.
    if (as<sa::IPQXParameterField>(field)) {
        if (ComPtr<sa::IPQXField> found = findByName(parameterFields().get(), name.get(), lcid)) {
            return found;
        }
    } else if (as<sa::IPQXFormulaField>(field)) {
        if (ComPtr<sa::IPQXField> found = findByName(formulaFields().get(), name.get(), lcid)) {
            return found;
        }
    }
    // The general order is result fields, parameters, formulas. Summary and group name fields
    // start here and are found among the result fields, so a sort on a summary resolves only once
    // that summary is in the definition.
    if (ComPtr<sa::IPQXField> found = findByName(resultFields().get(), name.get(), lcid)) {
        return found;
    }
    if (ComPtr<sa::IPQXField> found = findByName(parameterFields().get(), name.get(), lcid)) {
        return found;
    }
    return findByName(formulaFields().get(), name.get(), lcid);
}

// This overload takes a field's formula name, the form a formula refers to it by, where the
// overload above takes a field object and compares plain names.
ComPtr<sa::IPQXField> CDataDefController::FindDataDefField(BSTR formulaName)
{
    const std::u16string_view name = platform::com::bstrView(formulaName);
    if (name.empty()) {
        return {};
    }
    // The form of the name alone decides the route: a database field's formula name is taken apart
    // and never searched for in the definition's collections.
    if (fieldutil::GetFieldKindFromName(name) == fieldutil::DatabaseField) {
        return findDatabaseFieldByFormulaName(name);
    }
    // The name index of a collection knows plain names, so each field's formula name has to be
    // built and compared one by one. Result fields come first, then parameters, then formulas; a
    // collection that is null counts as empty.
    for (const ComPtr<sa::IPQXFields>& fields : {resultFields(), parameterFields(), formulaFields()}) {
        LONG count = 0;
        if (fields) {
            call([&] { return fields->get_Count(&count); });
        }
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXField> field;
            call([&] { return fields->get_Item(i, field.put()); });
            if (SABstr::Equal(fieldutil::FormulaName(field.get()), SABstr(name), true)) {
                return field;
            }
        }
    }
    return {};
}

ComPtr<sa::IPQXField> CDataDefController::findDatabaseFieldByFormulaName(std::u16string_view name)
{
    // Strips the opening character, and the closing brace if there is one. "{Orders.Amount}" has
    // 15 characters, so 13 are taken from position 1, giving "Orders.Amount"; without the brace
    // the 14 characters left give the same 13.
    const std::u16string_view inner = name.substr(1, name.ends_with(u'}') ? name.size() - 2 : name.size() - 1);
    // The last dot divides alias and field, so an alias may contain dots itself:
    // "dbo.Orders.Amount" gives the alias "dbo.Orders" and the field "Amount". The field part
    // therefore cannot hold a dot.
    const std::size_t dot = inner.rfind(u'.');
    if (dot == std::u16string_view::npos) {
        // Without an alias the name is searched for through all tables, and the first table that
        // has it wins.
        return FindDatabaseField(ComBstr(inner).get());
    }
    const ComBstr alias(inner.substr(0, dot));
    const ComBstr fieldName(inner.substr(dot + 1));
    const ComPtr<sa::IPQXDatabase> database = locked([&] { return database_; });
    if (!database) {
        return {};
    }
    ComPtr<sa::IPQXTables> tables;
    call([&] { return database->get_Tables(tables.put()); });
    LONG index = -1;
    if (tables) {
        call([&] { return tables->FindByAlias(alias.get(), &index); });
    }
    // The index is still -1 when there are no tables as well as when the alias is unknown, so this
    // one test also guards the use of tables below.
    if (index < 0) {
        return {};
    }
    ComPtr<sa::IPQXTable> table;
    ComPtr<sa::IPQXFields> fields;
    call([&] { return tables->get_Item(index, table.put()); });
    call([&] { return table->get_Fields(fields.put()); });
    return findByName(fields.get(), fieldName.get(), localeId());
}

// Finds the first group, from start on, whose condition field has this field's name. A negative
// start means the beginning; to find the next match, pass the last result plus one. Both a null
// field and no match give -1.
LONG CDataDefController::FindGroupByField(LONG start, sa::IPQXField* field)
{
    if (field == nullptr) {
        return -1;
    }
    const ComBstr name = nameOf(field);
    const ComPtr<sa::IPQXGroups> all = groups();
    LONG count = 0;
    call([&] { return all->get_Count(&count); });
    for (LONG i = start < 0 ? 0 : start; i < count; ++i) {
        ComPtr<sa::IPQXGroup> group;
        call([&] { return all->get_Item(i, group.put()); });
        ComPtr<sa::IPQXField> condition;
        if (group) {
            call([&] { return group->get_ConditionField(condition.put()); });
        }
        // A group without a condition field is passed over, so it cannot match a field whose name
        // is empty.
        if (condition && equalNoCase(nameOf(condition.get()).get(), name.get())) {
            return i;
        }
    }
    return -1;
}

// ---- Resolvers ----

ComPtr<sa::IPQXField> CDataDefController::resolveField(sa::IPQXField* field, UINT messageId)
{
    // A null field finds nothing and so fails with the same message as an unknown one. A caller
    // whose reference may be absent has to test for that first, as resolveParameterReferences
    // does.
    ComPtr<sa::IPQXField> own = FindDataDefField(field);
    if (!own) {
        fail(notFoundCode(messageId), messageId);
    }
    return own;
}

ComPtr<sa::IPQXGroup> CDataDefController::resolveGroup(sa::IPQXGroup* group)
{
    ComPtr<sa::IPQXField> condition;
    call([&] { return group->get_ConditionField(condition.put()); });
    // Groups have no name to look up, so a client's group is matched by its condition field; if
    // two groups share one, the first is taken. A group without a condition gives -1 and fails as
    // not found.
    const LONG index = FindGroupByField(0, condition.get());
    if (index < 0) {
        fail(qxErrGroupNotFound, groupNotFoundMessage);
    }
    return GetGroup(index);
}

void CDataDefController::resolveResultFieldReferences(sa::IPQXField* field)
{
    // Rewrites the references of the field object it is given, so ModifyResultFieldAt passes a
    // clone. Only summary and group name fields carry references handled here; a field of another
    // kind passes through unchanged.
    if (const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(field)) {
        ComPtr<sa::IPQXField> summarized;
        call([&] { return summary->get_SummarizedField(summarized.put()); });
        ComPtr<sa::IPQXGroup> group;
        call([&] { return summary->get_Group(group.put()); });
        const ComPtr<sa::IPQXField> ownField = resolveField(summarized.get(), summarizedFieldNotFoundMessage);
        // Both lookups are finished before the first put. If the summarized field is known but the
        // group is not, the summary still has both its old references. A summary without a group
        // keeps none, and null is written back.
        const ComPtr<sa::IPQXGroup> ownGroup = group ? resolveGroup(group.get()) : ComPtr<sa::IPQXGroup>();
        call([&] { return summary->put_SummarizedField(ownField.get()); });
        call([&] { return summary->put_Group(ownGroup.get()); });
        return;
    }
    if (const ComPtr<sa::IPQXGroupNameField> groupName = as<sa::IPQXGroupNameField>(field)) {
        ComPtr<sa::IPQXGroup> group;
        call([&] { return groupName->get_Group(group.put()); });
        // Unlike a summary, a group name field means nothing without its group, so a missing one
        // is an error.
        if (!group) {
            fail(qxErrGroupNotFound, groupNotFoundMessage);
        }
        const ComPtr<sa::IPQXGroup> ownGroup = resolveGroup(group.get());
        call([&] { return groupName->put_Group(ownGroup.get()); });
    }
}

// Returns what should stand among the result fields. For a database, parameter or formula field
// that is the definition's own object and the passed one is dropped; for other kinds it is the
// passed object itself with its references rewritten. The field must not be null.
ComPtr<sa::IPQXField> CDataDefController::resolveResultField(sa::IPQXField* field)
{
    const LCID lcid = localeId();
    // This must come before the parameter test, or a stored procedure's parameter would be
    // searched for among the report's parameters.
    if (isDatabaseBound(field)) {
        ComPtr<sa::IPQXField> own = FindDatabaseField(nameOf(field).get());
        if (!own) {
            fail(qxErrFieldNotFound, databaseFieldNotFoundMessage);
        }
        return own;
    }
    // The search stays within the field's own kind, without the fallback to other collections that
    // FindDataDefField has, so a parameter cannot be replaced by a formula that shares its name.
    if (as<sa::IPQXParameterField>(field)) {
        ComPtr<sa::IPQXField> own = findByName(parameterFields().get(), nameOf(field).get(), lcid);
        if (!own) {
            fail(qxErrFieldNotFound, parameterFieldNotFoundMessage);
        }
        return own;
    }
    if (as<sa::IPQXFormulaField>(field)) {
        ComPtr<sa::IPQXField> own = findByName(formulaFields().get(), nameOf(field).get(), lcid);
        if (!own) {
            fail(qxErrFieldNotFound, formulaFieldNotFoundMessage);
        }
        return own;
    }
    resolveResultFieldReferences(field);
    return ComPtr<sa::IPQXField>(field);
}

void CDataDefController::resolveGroupReferences(sa::IPQXGroup* group)
{
    ComPtr<sa::IPQXField> condition;
    call([&] { return group->get_ConditionField(condition.put()); });
    // A group must have a condition field: a null one fails here with the condition message.
    const ComPtr<sa::IPQXField> own = resolveField(condition.get(), conditionFieldNotFoundMessage);
    call([&] { return group->put_ConditionField(own.get()); });
}

void CDataDefController::resolveSortReferences(sa::IPQXSort* sort)
{
    ComPtr<sa::IPQXField> field;
    call([&] { return sort->get_SortField(field.put()); });
    // The sort field may be a database field, a formula or a summary already among the result
    // fields, as resolveField searches all of these. A sort without a field fails.
    const ComPtr<sa::IPQXField> own = resolveField(field.get(), sortFieldNotFoundMessage);
    call([&] { return sort->put_SortField(own.get()); });
}

void CDataDefController::resolveParameterReferences(sa::IPQXParameterField* field)
{
    ComPtr<sa::IPQXField> browse;
    call([&] { return field->get_BrowseField(browse.put()); });
    if (!browse) {
        return;  // a parameter offers no list of values to pick from
    }
    const ComPtr<sa::IPQXField> own = resolveField(browse.get(), browseFieldNotFoundMessage);
    call([&] { return field->put_BrowseField(own.get()); });
}

void CDataDefController::resolveFilterItemReferences(sa::IPQXFilterItem* item)
{
    // Every range of the item (itself, or each of its list) is looked up before any is set.
    std::vector<std::pair<ComPtr<sa::IPQXFieldRangeFilterItem>, ComPtr<sa::IPQXField>>> resolved;
    // Only looks up and remembers; the puts come after the last lookup. A candidate that is not a
    // range, such as an operator between ranges, is skipped.
    const auto resolveRange = [&](sa::IPQXFilterItem* candidate) {
        if (const ComPtr<sa::IPQXFieldRangeFilterItem> range = as<sa::IPQXFieldRangeFilterItem>(candidate)) {
            ComPtr<sa::IPQXField> field;
            call([&] { return range->get_RangeField(field.put()); });
            resolved.emplace_back(range, resolveField(field.get(), rangeFieldNotFoundMessage));
        }
    };
    if (const ComPtr<sa::IPQXFieldRangeListFilterItem> list = as<sa::IPQXFieldRangeListFilterItem>(item)) {
        ComPtr<sa::IPQXFilterItems> inner;
        call([&] { return list->get_Items(inner.put()); });
        LONG count = 0;
        if (inner) {
            call([&] { return inner->get_Count(&count); });
        }
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXFilterItem> member;
            call([&] { return inner->get_Item(i, member.put()); });
            resolveRange(member.get());
        }
    } else {
        resolveRange(item);
    }
    // In a list of three ranges whose third names an unknown field, resolveField fails before this
    // loop starts, so the first two have not been changed either.
    for (const auto& [range, own] : resolved) {
        call([&] { return range->put_RangeField(own.get()); });
    }
}

// ---- Inserts ----

LONG CDataDefController::InsertResultField(LONG index, sa::IPQXField* field)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    // The collection is fetched before the references are resolved, so a missing definition stops
    // the call while the passed field is still unchanged.
    const ComPtr<sa::IPQXFields> fields = resultFields();
    const ComPtr<sa::IPQXField> own = resolveResultField(field);
    LONG at = -1;
    // What goes in is the resolved object, which for database, parameter and formula fields is not
    // the one passed. The position returned is the one the collection reports, not the index asked
    // for.
    call([&] { return fields->Insert(own.get(), index, &at); });
    return at;
}

LONG CDataDefController::InsertGroup(LONG index, sa::IPQXGroup* group)
{
    if (group == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXGroups> all = groups();
    // The group passed in is changed and is then itself handed to the collection; no copy is made
    // here. Sorts, parameters and filter items are inserted the same way.
    resolveGroupReferences(group);
    LONG at = -1;
    call([&] { return all->Insert(group, index, &at); });
    return at;
}

LONG CDataDefController::InsertSort(LONG index, sa::IPQXSort* sort)
{
    if (sort == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXSorts> all = sorts();
    resolveSortReferences(sort);
    LONG at = -1;
    call([&] { return all->Insert(sort, index, &at); });
    return at;
}

LONG CDataDefController::InsertParameterField(LONG index, sa::IPQXParameterField* field)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXFields> fields = parameterFields();
    resolveParameterReferences(field);
    LONG at = -1;
    call([&] { return fields->Insert(field, index, &at); });
    return at;
}

// Nothing is resolved, as no object reference of a formula is followed here. Name, syntax and
// value kind have to be checked beforehand, which AddFormulaField does before it submits its
// action.
LONG CDataDefController::InsertFormulaField(LONG index, sa::IPQXFormulaField* field)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXFields> fields = formulaFields();
    LONG at = -1;
    call([&] { return fields->Insert(field, index, &at); });
    return at;
}

LONG CDataDefController::InsertFilterItem(LONG filterKind, LONG index, sa::IPQXFilterItem* item)
{
    if (item == nullptr) {
        raise(E_POINTER, 0);
    }
    // Raises when the definition has no filter of this kind, so SetFilter has to have put one in
    // place before single items can be inserted.
    const ComPtr<sa::IPQXFilterItems> items = filterItems(filterKind);
    resolveFilterItemReferences(item);
    LONG at = -1;
    call([&] { return items->Insert(item, index, &at); });
    return at;
}

// ---- Removes ----

void CDataDefController::RemoveResultFieldAt(LONG index)
{
    // Takes out just the one item. Whatever else refers to the field is not looked for here; a
    // caller has to deal with that first.
    const ComPtr<sa::IPQXFields> fields = resultFields();
    call([&] { return fields->Remove(index); });
}

void CDataDefController::RemoveGroupAt(LONG index)
{
    const ComPtr<sa::IPQXGroups> all = groups();
    call([&] { return all->Remove(index); });
}

void CDataDefController::RemoveSortAt(LONG index)
{
    const ComPtr<sa::IPQXSorts> all = sorts();
    call([&] { return all->Remove(index); });
}

void CDataDefController::RemoveParameterFieldAt(LONG index)
{
    const ComPtr<sa::IPQXFields> fields = parameterFields();
    call([&] { return fields->Remove(index); });
}

void CDataDefController::RemoveFormulaFieldAt(LONG index)
{
    // RemoveFormulaField clears the formula's uses first and then looks up its index again,
    // because those removals may have moved it. This method trusts the index it is given.
    const ComPtr<sa::IPQXFields> fields = formulaFields();
    call([&] { return fields->Remove(index); });
}

void CDataDefController::RemoveFilterItem(LONG filterKind, LONG index)
{
    const ComPtr<sa::IPQXFilterItems> items = filterItems(filterKind);
    call([&] { return items->Remove(index); });
}

// ---- Moves ----

LONG CDataDefController::MoveResultFieldTo(LONG from, LONG to)
{
    const ComPtr<sa::IPQXFields> fields = resultFields();
    LONG at = -1;
    // How the target position is counted is up to the collection; the position it reports
    // afterwards is returned, so callers should go by that and not by the value they passed.
    call([&] { return fields->Move(from, to, &at); });
    return at;
}

LONG CDataDefController::MoveGroupTo(LONG from, LONG to)
{
    const ComPtr<sa::IPQXGroups> all = groups();
    LONG at = -1;
    call([&] { return all->Move(from, to, &at); });
    return at;
}

LONG CDataDefController::MoveSortTo(LONG from, LONG to)
{
    const ComPtr<sa::IPQXSorts> all = sorts();
    LONG at = -1;
    call([&] { return all->Move(from, to, &at); });
    return at;
}

LONG CDataDefController::MoveFilterItem(LONG filterKind, LONG from, LONG to)
{
    const ComPtr<sa::IPQXFilterItems> items = filterItems(filterKind);
    LONG at = -1;
    call([&] { return items->Move(from, to, &at); });
    return at;
}

// ---- Modifies: resolved on a private clone first, then copied into the item in place ----

void CDataDefController::ModifyResultFieldAt(LONG index, sa::IPQXField* field)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXFields> fields = resultFields();
    // The target is read before anything is resolved, and it also serves to tell below whether the
    // place already holds the resolved object.
    const ComPtr<sa::IPQXField> target = GetResultField(index);
    // A database, parameter or formula field resolves to an object the definition holds elsewhere
    // (the database's field, a parameter or formula of its own): that object takes the place, as
    // copying into it would change the other holder too.
    const ComPtr<sa::IPQXField> content = resolveResultField(cloneOf(field).get());
    // Happens when a formula or parameter is set where that same object already stands; removing
    // and inserting it again would achieve nothing.
    if (content.get() == target.get()) {
        return;
    }
    const auto heldElsewhere = [](sa::IPQXField* field) {
        return isDatabaseBound(field) || as<sa::IPQXParameterField>(field) || as<sa::IPQXFormulaField>(field);
    };
    // The copy comes last in the condition because it is the step that changes the target. A
    // summary over a summary is copied in place; a summary over a formula is not, since writing
    // into that formula would alter it among the formula fields as well.
    if (!heldElsewhere(content.get()) && !heldElsewhere(target.get()) && copyField(content.get(), target.get())) {
        return;
    }
    // Removing first frees the position, so the same index serves for the insert: with A, B, C and
    // index 1, removal leaves A, C and the insert gives A, X, C.
    call([&] { return fields->Remove(index); });
    LONG at = -1;
    call([&] { return fields->Insert(content.get(), index, &at); });
}

void CDataDefController::ModifyGroupAt(LONG index, sa::IPQXGroup* group)
{
    if (group == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXGroup> target = GetGroup(index);
    const ComPtr<sa::IPQXGroup> content = cloneOf(group);
    resolveGroupReferences(content.get());
    // The group object in the collection stays the same, so summary and group name fields that
    // refer to it remain attached. The shallow copy carries over the condition reference just
    // resolved, without duplicating the field.
    call([&] { return content->CopyTo(target.get(), VARIANT_FALSE); });
}

void CDataDefController::ModifySortAt(LONG index, sa::IPQXSort* sort)
{
    if (sort == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXSorts> all = sorts();
    const ComPtr<sa::IPQXSort> target = GetSort(index);
    const ComPtr<sa::IPQXSort> content = cloneOf(sort);
    resolveSortReferences(content.get());
    // Two sorts of the same kind are copied, so the sort in the collection keeps its identity;
    // only a mixed pair goes on to the replacement below.
    if (copySort(content.get(), target.get())) {
        return;
    }
    // A plain sort and a Top N sort do not copy into each other: the new one takes the place.
    call([&] { return all->Remove(index); });
    LONG at = -1;
    call([&] { return all->Insert(content.get(), index, &at); });
}

void CDataDefController::ModifyParameterFieldAt(LONG index, sa::IPQXParameterField* field)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXParameterField> target = GetParameterField(index);
    if (!target) {
        raise(E_POINTER, 0);
    }
    // The template argument makes the clone come back as a plain field, which is then queried for
    // the parameter interface; a clone that does not answer it is refused before the target is
    // changed.
    const ComPtr<sa::IPQXParameterField> content = as<sa::IPQXParameterField>(cloneOf<sa::IPQXField>(field).get());
    if (!content) {
        raise(E_POINTER, 0);
    }
    resolveParameterReferences(content.get());
    // A parameter shown among the result fields is the same object as the one here, so copying
    // into it keeps both places in step, where replacing it would part them.
    call([&] { return content->CopyTo(target.get(), VARIANT_FALSE); });
}

void CDataDefController::ModifyFormulaFieldAt(LONG index, sa::IPQXFormulaField* field)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXFormulaField> target = GetFormulaField(index);
    if (!target) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXFormulaField> content = as<sa::IPQXFormulaField>(cloneOf<sa::IPQXField>(field).get());
    if (!content) {
        raise(E_POINTER, 0);
    }
    // Copied in place for the same reason as a parameter: result fields, groups and sorts may
    // refer to this very formula object.
    call([&] { return content->CopyTo(target.get(), VARIANT_FALSE); });
}

void CDataDefController::ModifyFilterItem(LONG filterKind, LONG index, sa::IPQXFilterItem* item)
{
    if (item == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXFilterItems> items = filterItems(filterKind);
    // The target is fetched and the clone fully resolved before the first write, so an unknown
    // range field leaves the filter as it was.
    const ComPtr<sa::IPQXFilterItem> target = GetFilterItem(filterKind, index);
    const ComPtr<sa::IPQXFilterItem> content = cloneOf(item);
    resolveFilterItemReferences(content.get());
    if (copyFilterItem(content.get(), target.get())) {
        return;
    }
    // An item of another kind (an operator for a range) takes the place.
    call([&] { return items->Remove(index); });
    LONG at = -1;
    call([&] { return items->Insert(content.get(), index, &at); });
}

void CDataDefController::SetFilter(LONG filterKind, sa::IPQXFilter* filter)
{
    // This check is needed because the put below treats each kind other than record as the group
    // filter, so an unknown kind would overwrite the wrong one.
    if (filterKind != filter_kind::record && filterKind != filter_kind::group) {
        raise(E_INVALIDARG, 0);
    }
    const ComPtr<sa::IPQXDataDefinition> held = definition();
    const auto put = [&](sa::IPQXFilter* value) {
        call([&] {
            return filterKind == filter_kind::record ? held->put_RecordFilter(value) : held->put_GroupFilter(value);
        });
    };
    // Null takes the filter away altogether. After that filterItems raises for this kind until a
    // new filter is set, and FindFilterItemByField answers -1.
    if (filter == nullptr) {
        put(nullptr);
        return;
    }
    // The items are resolved on a private deep copy, all before the held filter changes.
    const ComPtr<sa::IPQXFilter> content = cloneOf(filter);
    ComPtr<sa::IPQXFilterItems> items;
    call([&] { return content->get_Items(items.put()); });
    LONG count = 0;
    if (items) {
        call([&] { return items->get_Count(&count); });
    }
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXFilterItem> item;
        call([&] { return items->get_Item(i, item.put()); });
        if (item) {
            // One unknown field in one item fails the whole call, and by then only the private
            // copy has been changed.
            resolveFilterItemReferences(item.get());
        }
    }
    if (const ComPtr<sa::IPQXFilter> current = GetFilter(filterKind)) {
        // The held filter stays the same object: whoever holds it sees the change.
        call([&] { return content->CopyTo(current.get(), VARIANT_FALSE); });
        return;
    }
    // With no filter held there is nothing to copy into, so the private copy itself becomes the
    // filter. The caller's object is not taken in, and later changes to it do not reach the
    // definition.
    put(content.get());
}

}  // namespace tolvark
