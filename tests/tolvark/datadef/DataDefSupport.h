// What the data-definition tests share (controller, actions): the report server's model and
// request classes served in process from the built library; the controller made through the
// library's class table; builders of the objects a client makes (a one-table database, database,
// formula, parameter and summary fields, groups, sorts, filter items, whole data definitions); the
// contents of a data definition read back as short texts; and a fixture that gives a new controller
// the fake remote agent, an undo manager, a local data definition (with both filters, empty), the
// database and a recording sink whose events are written down as texts when they arrive
// ("Adding(1,-1,ID)", "Moving(2,0,1,G:ID)", "BeginTransaction").
//
// The database is one table T: ID (whole number), Name (text), Amount (whole number), Day (date).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ObjectMap.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "shared/lib/sa_error.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"
#include "tests/support/LibraryClasses.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/interfaces/DataDefController.h"

namespace datadeftest {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::AgentOperation;
using platform::reportserver::FakeRemoteAgent;
using Texts = std::vector<std::string>;

inline constexpr std::u16string_view unit = u"datadefcontroller";
inline constexpr HRESULT errInternal = static_cast<HRESULT>(0x80041014);
inline constexpr HRESULT errFieldNotFound = static_cast<HRESULT>(0x80042002);
inline constexpr HRESULT errGroupNotFound = static_cast<HRESULT>(0x80042004);

// The item kinds the events and actions carry.
namespace kind {
inline constexpr LONG resultField = 1;
inline constexpr LONG group = 2;
inline constexpr LONG sort = 3;
inline constexpr LONG recordFilter = 4;
inline constexpr LONG groupFilter = 5;
inline constexpr LONG parameterField = 6;
inline constexpr LONG formulaField = 7;
inline constexpr LONG currentValues = 8;
}  // namespace kind

// The filter kinds.
inline constexpr LONG groupFilterKind = 0;
inline constexpr LONG recordFilterKind = 1;

// Value kinds the tests give fields.
inline constexpr LONG wholeNumber = 7;
inline constexpr LONG date = 9;
inline constexpr LONG text = 11;

// The events' DISPIDs, as a client knows them.
namespace event {
inline constexpr DISPID changed = 1;
inline constexpr DISPID added = 2;
inline constexpr DISPID removed = 3;
inline constexpr DISPID moved = 4;
inline constexpr DISPID changing = 5;
inline constexpr DISPID adding = 6;
inline constexpr DISPID removing = 7;
inline constexpr DISPID moving = 8;
inline constexpr DISPID beginTransaction = 9;
inline constexpr DISPID endTransaction = 10;
}  // namespace event

// The report server's classes the controller, its actions and the agent make by CLSID, served in
// this process from the built library for the object's lifetime.
class ReportServerClasses : public testsupport::ServedClasses {
public:
    ReportServerClasses()
        : ServedClasses(REPORTSERVER_LIBRARY, {CLSID_DataDefinition,
                                               CLSID_Filter,
                                               CLSID_Database,
                                               CLSID_Tables,
                                               CLSID_Table,
                                               CLSID_TableLinks,
                                               CLSID_TableLink,
                                               CLSID_Strings,
                                               CLSID_Fields,
                                               CLSID_Field,
                                               CLSID_DatabaseField,
                                               CLSID_ParameterField,
                                               CLSID_Values,
                                               CLSID_FormulaField,
                                               CLSID_SummaryField,
                                               CLSID_GroupNameField,
                                               CLSID_Group,
                                               CLSID_GroupOptions,
                                               CLSID_SpecifiedGroupOptions,
                                               CLSID_DateGroupOptions,
                                               CLSID_Groups,
                                               CLSID_Sort,
                                               CLSID_TopNSort,
                                               CLSID_Sorts,
                                               CLSID_FieldRangeFilterItem,
                                               CLSID_OperatorFilterItem,
                                               CLSID_FieldRangeListFilterItem,
                                               CLSID_FilterItems,
                                               CLSID_DiscreteValue,
                                               CLSID_RangeValue,
                                               CLSID_AddElementRequest,
                                               CLSID_RemoveElementRequest,
                                               CLSID_MoveElementRequest,
                                               CLSID_ElementRequest,
                                               CLSID_ReplaceFieldRequest,
                                               CLSID_FilterTextRequest})
    {
    }
};

// The controller as the library's class table makes it.
inline ComPtr<IPQXDataDefController> newController()
{
    ComPtr<IPQXDataDefController> controller;
    for (const platform::com::ObjectMapEntry& entry : tolvark::objectMapEntries()) {
        if (entry.registration.clsid == CLSID_DataDefController) {
            EXPECT_NE(entry.create, nullptr) << "the class table serves the data-definition controller";
            if (entry.create != nullptr) {
                EXPECT_EQ(entry.create(nullptr, IPQXDataDefController::iid, controller.putVoid()), S_OK);
            }
        }
    }
    return controller;
}

template <typename I>
ComPtr<I> make(REFCLSID clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid()), S_OK)
        << "creating a model object";
    return object;
}

template <typename I>
ComPtr<I> as(IUnknown* object)
{
    ComPtr<I> queried;
    if (object != nullptr) {
        object->QueryInterface(platform::com::iidOf<I>(), queried.putVoid());
    }
    return queried;
}

inline std::string utf8(BSTR value)
{
    return ComBstr(value).toUtf8();
}

inline std::string joined(const Texts& items, char separator = ',')
{
    std::string all;
    for (const std::string& item : items) {
        if (!all.empty()) {
            all += separator;
        }
        all += item;
    }
    return all;
}

// ---- Builders: the objects a client makes ----

inline ComPtr<sa::IPQXField> newDatabaseField(std::u16string_view name, LONG valueKind = wholeNumber,
                                              std::u16string_view tableAlias = u"T")
{
    const ComPtr<sa::IPQXDatabaseField> field = make<sa::IPQXDatabaseField>(CLSID_DatabaseField);
    if (!field) {
        return {};
    }
    field->put_Name(ComBstr(name).get());
    field->put_ValueKind(valueKind);
    field->put_TableAlias(ComBstr(tableAlias).get());
    field->put_HeadingText(ComBstr(name).get());
    return as<sa::IPQXField>(field.get());
}

struct FieldLayout {
    std::u16string name;
    LONG valueKind = wholeNumber;
};

// A database of one table of that alias with those fields.
inline ComPtr<sa::IPQXDatabase> newDatabase(std::u16string_view alias, const std::vector<FieldLayout>& fields)
{
    const ComPtr<sa::IPQXDatabase> database = make<sa::IPQXDatabase>(CLSID_Database);
    const ComPtr<sa::IPQXTable> table = make<sa::IPQXTable>(CLSID_Table);
    const ComPtr<sa::IPQXTables> tables = make<sa::IPQXTables>(CLSID_Tables);
    if (!database || !table || !tables) {
        return {};
    }
    table->put_Alias(ComBstr(alias).get());
    table->put_Name(ComBstr(alias).get());
    ComPtr<sa::IPQXFields> held;
    if (SUCCEEDED(table->get_Fields(held.put())) && held) {
        for (const FieldLayout& layout : fields) {
            held->Add(newDatabaseField(layout.name, layout.valueKind, alias).get());
        }
    }
    tables->Add(table.get());
    database->put_Tables(tables.get());
    database->put_TableLinks(make<sa::IPQXTableLinks>(CLSID_TableLinks).get());
    return database;
}

// The fixture's database: T with ID, Name, Amount and Day.
inline ComPtr<sa::IPQXDatabase> newStandardDatabase()
{
    return newDatabase(u"T", {{u"ID", wholeNumber}, {u"Name", text}, {u"Amount", wholeNumber}, {u"Day", date}});
}

// The table of that alias in the database; null for none.
inline ComPtr<sa::IPQXTable> tableOf(sa::IPQXDatabase* database, std::u16string_view alias)
{
    ComPtr<sa::IPQXTables> tables;
    LONG at = -1;
    ComPtr<sa::IPQXTable> found;
    if (database != nullptr && SUCCEEDED(database->get_Tables(tables.put())) && tables &&
        SUCCEEDED(tables->FindByAlias(ComBstr(alias).get(), &at)) && at >= 0) {
        tables->get_Item(at, found.put());
    }
    return found;
}

// The database's own field of that name (from its first table that has one).
inline ComPtr<sa::IPQXField> databaseFieldOf(sa::IPQXDatabase* database, std::u16string_view name)
{
    ComPtr<sa::IPQXTables> tables;
    LONG count = 0;
    if (database == nullptr || FAILED(database->get_Tables(tables.put())) || !tables ||
        FAILED(tables->get_Count(&count))) {
        return {};
    }
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXTable> table;
        ComPtr<sa::IPQXFields> fields;
        LONG index = -1;
        if (SUCCEEDED(tables->get_Item(i, table.put())) && table && SUCCEEDED(table->get_Fields(fields.put())) &&
            fields && SUCCEEDED(fields->FindByName(ComBstr(name).get(), 1024, &index)) && index >= 0) {
            ComPtr<sa::IPQXField> field;
            fields->get_Item(index, field.put());
            return field;
        }
    }
    return {};
}

inline ComPtr<sa::IPQXFormulaField> newFormula(std::u16string_view name, std::u16string_view formulaText,
                                               LONG valueKind = wholeNumber)
{
    const ComPtr<sa::IPQXFormulaField> formula = make<sa::IPQXFormulaField>(CLSID_FormulaField);
    if (formula) {
        formula->put_Name(ComBstr(name).get());
        formula->put_FormulaText(ComBstr(formulaText).get());
        formula->put_ValueKind(valueKind);
    }
    return formula;
}

// A report parameter (parameter type 0) with the current values given (none: no collection).
inline ComPtr<sa::IPQXParameterField> newParameter(std::u16string_view name, LONG valueKind = text,
                                                   std::initializer_list<ComVariant> currentValues = {})
{
    const ComPtr<sa::IPQXParameterField> parameter = make<sa::IPQXParameterField>(CLSID_ParameterField);
    if (!parameter) {
        return parameter;
    }
    parameter->put_Name(ComBstr(name).get());
    parameter->put_ValueKind(valueKind);
    if (currentValues.size() != 0) {
        const ComPtr<sa::IPQXValues> values = make<sa::IPQXValues>(CLSID_Values);
        for (const ComVariant& value : currentValues) {
            if (values) {
                values->Add(value.get());
            }
        }
        parameter->put_CurrentValues(values.get());
    }
    return parameter;
}

inline ComPtr<sa::IPQXGroup> newGroup(sa::IPQXField* conditionField)
{
    const ComPtr<sa::IPQXGroup> group = make<sa::IPQXGroup>(CLSID_Group);
    if (group) {
        group->put_ConditionField(conditionField);
    }
    return group;
}

inline ComPtr<sa::IPQXSort> newSort(sa::IPQXField* sortField, LONG direction = 0)
{
    const ComPtr<sa::IPQXSort> sort = make<sa::IPQXSort>(CLSID_Sort);
    if (sort) {
        sort->put_SortField(sortField);
        sort->put_SortDirection(direction);
    }
    return sort;
}

// A summary (operation 0 is Sum) of a field, per group or (null) for the whole report.
inline ComPtr<sa::IPQXSummaryField> newSummary(sa::IPQXField* summarized, sa::IPQXGroup* group = nullptr,
                                               LONG operation = 0)
{
    const ComPtr<sa::IPQXSummaryField> summary = make<sa::IPQXSummaryField>(CLSID_SummaryField);
    if (summary) {
        summary->put_Operation(operation);
        summary->put_SummarizedField(summarized);
        summary->put_Group(group);
    }
    return summary;
}

// A field compared with values (operation 0 is equal).
inline ComPtr<sa::IPQXFilterItem> newRangeItem(sa::IPQXField* field, LONG operation,
                                               std::initializer_list<ComVariant> values)
{
    const ComPtr<sa::IPQXFieldRangeFilterItem> item = make<sa::IPQXFieldRangeFilterItem>(CLSID_FieldRangeFilterItem);
    if (!item) {
        return {};
    }
    item->put_RangeField(field);
    item->put_Operation(operation);
    ComPtr<sa::IPQXValues> held;
    if (SUCCEEDED(item->get_Values(held.put())) && held) {
        for (const ComVariant& value : values) {
            held->Add(value.get());
        }
    }
    return as<sa::IPQXFilterItem>(item.get());
}

inline ComPtr<sa::IPQXFilterItem> newOperator(std::u16string_view text)
{
    const ComPtr<sa::IPQXOperatorFilterItem> item = make<sa::IPQXOperatorFilterItem>(CLSID_OperatorFilterItem);
    if (item) {
        item->put_Operator(ComBstr(text).get());
    }
    return as<sa::IPQXFilterItem>(item.get());
}

inline ComPtr<sa::IPQXFilter> newFilter(const std::vector<ComPtr<sa::IPQXFilterItem>>& items = {})
{
    const ComPtr<sa::IPQXFilter> filter = make<sa::IPQXFilter>(CLSID_Filter);
    ComPtr<sa::IPQXFilterItems> held;
    if (filter && SUCCEEDED(filter->get_Items(held.put())) && held) {
        for (const ComPtr<sa::IPQXFilterItem>& item : items) {
            LONG at = -1;
            held->Insert(item.get(), -1, &at);
        }
    }
    return filter;
}

// What a data definition holds, for newDefinition; each collection in order.
struct DefinitionLayout {
    std::vector<ComPtr<sa::IPQXField>> resultFields;
    std::vector<ComPtr<sa::IPQXGroup>> groups;
    std::vector<ComPtr<sa::IPQXSort>> sorts;
    std::vector<ComPtr<sa::IPQXField>> formulaFields;
    std::vector<ComPtr<sa::IPQXField>> parameterFields;
    std::vector<ComPtr<sa::IPQXFilterItem>> recordFilterItems;
    std::vector<ComPtr<sa::IPQXFilterItem>> groupFilterItems;
    bool withFilters = true;  // both filters, empty when no items are given
};

template <typename Collection, typename Item>
void insertAll(Collection* collection, const std::vector<ComPtr<Item>>& items)
{
    for (const ComPtr<Item>& item : items) {
        LONG at = -1;
        if (collection != nullptr) {
            EXPECT_EQ(collection->Insert(item.get(), -1, &at), S_OK);
        }
    }
}

inline ComPtr<sa::IPQXDataDefinition> newDefinition(const DefinitionLayout& layout = {})
{
    const ComPtr<sa::IPQXDataDefinition> definition = make<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    if (!definition) {
        return definition;
    }
    ComPtr<sa::IPQXFields> fields;
    definition->get_ResultFields(fields.put());
    insertAll(fields.get(), layout.resultFields);
    ComPtr<sa::IPQXGroups> groups;
    definition->get_Groups(groups.put());
    insertAll(groups.get(), layout.groups);
    ComPtr<sa::IPQXSorts> sorts;
    definition->get_Sorts(sorts.put());
    insertAll(sorts.get(), layout.sorts);
    ComPtr<sa::IPQXFields> formulas;
    definition->get_FormulaFields(formulas.put());
    insertAll(formulas.get(), layout.formulaFields);
    ComPtr<sa::IPQXFields> parameters;
    definition->get_ParameterFields(parameters.put());
    insertAll(parameters.get(), layout.parameterFields);
    if (layout.withFilters || !layout.recordFilterItems.empty()) {
        definition->put_RecordFilter(newFilter(layout.recordFilterItems).get());
    }
    if (layout.withFilters || !layout.groupFilterItems.empty()) {
        definition->put_GroupFilter(newFilter(layout.groupFilterItems).get());
    }
    return definition;
}

// ---- Readers: a data definition's contents as short texts ----

inline std::string nameOf(IUnknown* object)
{
    const ComPtr<sa::IPQXField> field = as<sa::IPQXField>(object);
    ComBstr name;
    return field && SUCCEEDED(field->get_Name(name.receive())) ? name.toUtf8() : "?";
}

// An object as the event texts show it: a field's name, "G:<condition>", "S:<field>", a filter
// item's text, "F:<formula>".
inline std::string objectText(IUnknown* object)
{
    if (object == nullptr) {
        return "null";
    }
    if (const ComPtr<sa::IPQXField> field = as<sa::IPQXField>(object)) {
        return nameOf(field.get());
    }
    if (const ComPtr<sa::IPQXGroup> group = as<sa::IPQXGroup>(object)) {
        ComPtr<sa::IPQXField> condition;
        group->get_ConditionField(condition.put());
        return "G:" + (condition ? nameOf(condition.get()) : std::string("none"));
    }
    if (const ComPtr<sa::IPQXSort> sort = as<sa::IPQXSort>(object)) {
        ComPtr<sa::IPQXField> field;
        sort->get_SortField(field.put());
        return "S:" + (field ? nameOf(field.get()) : std::string("none"));
    }
    if (const ComPtr<sa::IPQXFilterItem> item = as<sa::IPQXFilterItem>(object)) {
        ComBstr itemText;
        item->get_Text(itemText.receive());
        return itemText.toUtf8();
    }
    if (const ComPtr<sa::IPQXFilter> filter = as<sa::IPQXFilter>(object)) {
        ComBstr formula;
        filter->get_FormulaText(formula.receive());
        return "F:" + formula.toUtf8();
    }
    return "object";
}

inline ComPtr<sa::IPQXFields> resultFieldsOf(sa::IPQXDataDefinition* definition)
{
    ComPtr<sa::IPQXFields> fields;
    if (definition != nullptr) {
        definition->get_ResultFields(fields.put());
    }
    return fields;
}
inline ComPtr<sa::IPQXFields> parameterFieldsOf(sa::IPQXDataDefinition* definition)
{
    ComPtr<sa::IPQXFields> fields;
    if (definition != nullptr) {
        definition->get_ParameterFields(fields.put());
    }
    return fields;
}
inline ComPtr<sa::IPQXFields> formulaFieldsOf(sa::IPQXDataDefinition* definition)
{
    ComPtr<sa::IPQXFields> fields;
    if (definition != nullptr) {
        definition->get_FormulaFields(fields.put());
    }
    return fields;
}
inline ComPtr<sa::IPQXGroups> groupsOf(sa::IPQXDataDefinition* definition)
{
    ComPtr<sa::IPQXGroups> groups;
    if (definition != nullptr) {
        definition->get_Groups(groups.put());
    }
    return groups;
}
inline ComPtr<sa::IPQXSorts> sortsOf(sa::IPQXDataDefinition* definition)
{
    ComPtr<sa::IPQXSorts> sorts;
    if (definition != nullptr) {
        definition->get_Sorts(sorts.put());
    }
    return sorts;
}
// The filter of that kind (null when the definition has none).
inline ComPtr<sa::IPQXFilter> filterOf(sa::IPQXDataDefinition* definition, LONG filterKind)
{
    ComPtr<sa::IPQXFilter> filter;
    if (definition != nullptr) {
        filterKind == recordFilterKind ? definition->get_RecordFilter(filter.put())
                                       : definition->get_GroupFilter(filter.put());
    }
    return filter;
}
inline ComPtr<sa::IPQXFilterItems> filterItemsOf(sa::IPQXDataDefinition* definition, LONG filterKind)
{
    ComPtr<sa::IPQXFilterItems> items;
    if (const ComPtr<sa::IPQXFilter> filter = filterOf(definition, filterKind)) {
        filter->get_Items(items.put());
    }
    return items;
}

// The item type each collection's get_Item hands out, for itemTexts.
template <typename Collection>
struct ItemOf;
template <>
struct ItemOf<sa::IPQXFields> {
    using type = sa::IPQXField;
};
template <>
struct ItemOf<sa::IPQXGroups> {
    using type = sa::IPQXGroup;
};
template <>
struct ItemOf<sa::IPQXSorts> {
    using type = sa::IPQXSort;
};
template <>
struct ItemOf<sa::IPQXFilterItems> {
    using type = sa::IPQXFilterItem;
};

// The items of a collection, each as objectText gives it, joined by ",".
template <typename Collection>
std::string itemTexts(Collection* collection)
{
    Texts texts;
    LONG count = 0;
    if (collection == nullptr || FAILED(collection->get_Count(&count))) {
        return "?";
    }
    for (LONG i = 0; i < count; ++i) {
        ComPtr<typename ItemOf<Collection>::type> item;
        collection->get_Item(i, item.put());
        texts.push_back(objectText(item.get()));
    }
    return joined(texts);
}

inline std::string resultFieldTexts(sa::IPQXDataDefinition* definition)
{
    return itemTexts(resultFieldsOf(definition).get());
}
inline std::string parameterTexts(sa::IPQXDataDefinition* definition)
{
    return itemTexts(parameterFieldsOf(definition).get());
}
inline std::string formulaTexts(sa::IPQXDataDefinition* definition)
{
    return itemTexts(formulaFieldsOf(definition).get());
}
inline std::string groupTexts(sa::IPQXDataDefinition* definition)
{
    return itemTexts(groupsOf(definition).get());
}
inline std::string sortTexts(sa::IPQXDataDefinition* definition)
{
    return itemTexts(sortsOf(definition).get());
}
// The filter's formula text; "none" without that filter.
inline std::string filterText(sa::IPQXDataDefinition* definition, LONG filterKind)
{
    const ComPtr<sa::IPQXFilter> filter = filterOf(definition, filterKind);
    if (!filter) {
        return "none";
    }
    ComBstr formula;
    filter->get_FormulaText(formula.receive());
    return formula.toUtf8();
}
// Every collection in one line: "R[..] G[..] S[..] P[..] F[..] RF[..] GF[..]".
inline std::string definitionText(sa::IPQXDataDefinition* definition)
{
    return "R[" + resultFieldTexts(definition) + "] G[" + groupTexts(definition) + "] S[" + sortTexts(definition) +
           "] P[" + parameterTexts(definition) + "] F[" + formulaTexts(definition) + "] RF[" +
           filterText(definition, recordFilterKind) + "] GF[" + filterText(definition, groupFilterKind) + "]";
}
inline bool definitionsEqual(sa::IPQXDataDefinition* left, sa::IPQXDataDefinition* right)
{
    VARIANT_BOOL equal = VARIANT_FALSE;
    return left != nullptr && right != nullptr && SUCCEEDED(left->Equals(right, &equal)) && equal == VARIANT_TRUE;
}

// ---- Events as texts ----

// Writes down each event a RecordingSink gets as text, when it arrives: "Adding(1,-1,ID)",
// "Moving(2,0,1,G:ID)", "BeginTransaction".
class EventTexts {
public:
    void attach(testsupport::RecordingSink& sink)
    {
        sink.onInvoke([this](testsupport::RecordingSink&, const testsupport::SinkCall& call) { record(call); });
    }
    Texts heard() const
    {
        const std::lock_guard lock(mutex_);
        return heard_;
    }
    Texts heardFrom(std::size_t from) const
    {
        const Texts all = heard();
        return from < all.size() ? Texts(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()) : Texts{};
    }
    std::size_t size() const
    {
        const std::lock_guard lock(mutex_);
        return heard_.size();
    }

    static std::string describe(const testsupport::SinkCall& call)
    {
        static constexpr const char* names[] = {"",       "Changed",          "Added",         "Removed",
                                                "Moved",  "Changing",         "Adding",        "Removing",
                                                "Moving", "BeginTransaction", "EndTransaction"};
        std::string line =
            call.dispId >= 1 && call.dispId <= 10 ? names[call.dispId] : "Event" + std::to_string(call.dispId);
        const bool moving = call.dispId == event::moved || call.dispId == event::moving;
        const std::size_t shown = moving ? 4 : 3;
        if (call.args.size() >= shown) {
            line += "(";
            for (std::size_t i = 0; i < shown; ++i) {
                const VARIANT& arg = call.args[i].get();
                line += i == 0 ? "" : ",";
                if (arg.vt == VT_I4) {
                    line += std::to_string(arg.lVal);
                } else if (arg.vt == VT_DISPATCH || arg.vt == VT_UNKNOWN) {
                    line += objectText(arg.vt == VT_DISPATCH ? static_cast<IUnknown*>(arg.pdispVal) : arg.punkVal);
                } else {
                    line += "?";
                }
            }
            line += ")";
        }
        return line;
    }

private:
    void record(const testsupport::SinkCall& call)
    {
        std::string line = describe(call);
        const std::lock_guard lock(mutex_);
        heard_.push_back(std::move(line));
    }

    mutable std::mutex mutex_;
    Texts heard_;
};

// ---- Undo manager ----

using testsupport::unitsOn;

// Undoes (or redoes) the unit on top of its stack alone.
inline HRESULT undoOne(IOleUndoManager& manager)
{
    ComPtr<IEnumOleUndoUnits> units;
    ComPtr<IOleUndoUnit> top;
    ULONG fetched = 0;
    if (FAILED(manager.EnumUndoable(units.put())) || !units || units->Next(1, top.put(), &fetched) != S_OK) {
        return E_FAIL;
    }
    return manager.UndoTo(top.get());
}
inline HRESULT redoOne(IOleUndoManager& manager)
{
    ComPtr<IEnumOleUndoUnits> units;
    ComPtr<IOleUndoUnit> top;
    ULONG fetched = 0;
    if (FAILED(manager.EnumRedoable(units.put())) || !units || units->Next(1, top.put(), &fetched) != S_OK) {
        return E_FAIL;
    }
    return manager.RedoTo(top.get());
}

// The error the last call left (tests/shared/lib/sa_errorTestSupport.h).
using sa_error::test::Reported;
using sa_error::test::takeReported;

// What a C++ member of the controller or an action raised: its code and description (S_OK and
// nothing when it returned).
struct Raised {
    HRESULT hr = S_OK;
    std::u16string description;
};

template <typename Body>
Raised raisedBy(Body&& body)
{
    try {
        body();
    } catch (const _com_error& error) {
        return {error.Error(), error.Description()};
    }
    return {};
}

// A client's error object, as a sink hands it back with its veto.
inline ComPtr<IUnknown> clientError(HRESULT hr, std::u16string_view description)
{
    const ComPtr<IErrorInfo> error = sa_error::MakeErrorInfo(hr, description, "client", 1, S_OK, nullptr);
    return as<IUnknown>(error.get());
}

// ---- The fixture ----

// A new controller on the fake agent and an undo manager, with an empty local definition (both
// filters present) and the standard database, and a sink on its events written down as texts.
class DataDefFixture : public sa_error::test::ErrorTest {
    // Public: tables of cases reach the helpers through the test object.
public:
    void SetUp() override
    {
        ErrorTest::SetUp();
        ASSERT_TRUE(agent_);
        ASSERT_TRUE(controller_);
        ASSERT_TRUE(database_);
        ASSERT_TRUE(definition_);
        ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager_.putVoid()), S_OK);
        sink_ = testsupport::makeSink(DIID__IPQXDataDefControllerEvents);
        ASSERT_TRUE(sink_);
        events_.attach(*sink_);
        ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(controller_->put_UndoManager(manager_.get()), S_OK);
        ASSERT_EQ(controller_->put_Database(database_.get()), S_OK);
        ASSERT_EQ(controller_->put_DataDefinition(definition_.get()), S_OK);
        cookie_ = testsupport::advise(controller_.get(), DIID__IPQXDataDefControllerEvents, sink_.get());
    }
    void TearDown() override
    {
        // The units hold the controller, which holds the manager: emptied as a container does.
        if (manager_) {
            EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        }
        if (cookie_ != 0) {
            testsupport::unadvise(controller_.get(), DIID__IPQXDataDefControllerEvents, cookie_);
        }
        if (sink_) {
            sink_->onInvoke({});
        }
        ErrorTest::TearDown();
    }

    // A member called through IDispatch by name, the arguments in natural order.
    HRESULT call(std::u16string_view name, std::initializer_list<ComVariant> args = {})
    {
        return testsupport::callByName(controller_.get(), name, DISPATCH_METHOD, args);
    }
    static ComVariant object(IUnknown* value) { return testsupport::variantOf(value); }

    // The controller behind the interface, for the members its actions call.
    tolvark::CDataDefController& cpp() const { return *static_cast<tolvark::CDataDefController*>(controller_.get()); }

    HRESULT resetData(bool clientOnly) { return call(u"ResetData", {testsupport::boolVariant(clientOnly)}); }
    HRESULT updateData(sa::IPQXDataDefinition* definition, bool clientOnly)
    {
        return call(u"UpdateData", {object(definition), testsupport::boolVariant(clientOnly)});
    }

    // The controller's local definition as it reports it.
    ComPtr<sa::IPQXDataDefinition> local() const
    {
        ComPtr<sa::IPQXDataDefinition> definition;
        EXPECT_EQ(controller_->get_DataDefinition(definition.put()), S_OK);
        return definition;
    }
    std::string localText() const { return definitionText(local().get()); }
    // A fresh local definition (and forgets what the agent and the sink saw so far).
    void useDefinition(const ComPtr<sa::IPQXDataDefinition>& definition)
    {
        definition_ = definition;
        ASSERT_EQ(controller_->put_DataDefinition(definition_.get()), S_OK);
        forget();
    }
    // Forgets what the agent and the sink saw so far.
    void forget()
    {
        agent_->clearLog();
        heardBefore_ = events_.size();
    }
    // The database's own field of that name.
    ComPtr<sa::IPQXField> own(std::u16string_view name) const { return databaseFieldOf(database_.get(), name); }

    Texts heard() const { return events_.heardFrom(heardBefore_); }
    std::string heardText() const { return joined(heard(), ' '); }
    std::vector<LONG> sent() const { return agent_->sentIds(); }
    std::size_t undoable() const { return unitsOn(*manager_); }
    std::size_t redoable() const { return unitsOn(*manager_, false); }
    HRESULT undo() const { return undoOne(*manager_); }
    HRESULT redo() const { return redoOne(*manager_); }

    ReportServerClasses classes_;
    ComPtr<FakeRemoteAgent> agent_ = FakeRemoteAgent::create();
    ComPtr<IPQXDataDefController> controller_ = newController();
    ComPtr<sa::IPQXDatabase> database_ = newStandardDatabase();
    ComPtr<sa::IPQXDataDefinition> definition_ = newDefinition();
    ComPtr<IOleUndoManager> manager_;
    ComPtr<testsupport::RecordingSink> sink_;
    EventTexts events_;
    DWORD cookie_ = 0;
    std::size_t heardBefore_ = 0;
};

}  // namespace datadeftest
