// What the data-definition benchmarks build alike: a report database of one table T of
// whole-number fields named Column0, Column1, ..., client fields naming those columns, empty data
// definitions and their result fields. Every failure ends the benchmark (bench::fail).
#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "bench/QuietAgent.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tolvark/interfaces/DataDefController.h"

namespace bench::datadef {

inline constexpr LONG wholeNumber = 7;

inline std::u16string columnName(LONG i)
{
    const std::string name = "Column" + std::to_string(i);
    return std::u16string(name.begin(), name.end());
}

// A database field of table T.
inline platform::com::ComPtr<sa::IPQXField> databaseField(const std::u16string& name)
{
    using platform::com::ComBstr;
    const auto field = createByClsid<sa::IPQXDatabaseField>(CLSID_DatabaseField, "a database field cannot be made");
    check(field->put_Name(ComBstr(name).get()), "put_Name failed");
    check(field->put_ValueKind(wholeNumber), "put_ValueKind failed");
    check(field->put_TableAlias(ComBstr(u"T").get()), "put_TableAlias failed");
    check(field->put_HeadingText(ComBstr(name).get()), "put_HeadingText failed");
    platform::com::ComPtr<sa::IPQXField> asField;
    check(field->QueryInterface(sa::IPQXField::iid, asField.putVoid()), "a database field is no field");
    return asField;
}

// The report's database: one table T of count whole-number fields.
inline platform::com::ComPtr<sa::IPQXDatabase> databaseOf(LONG count)
{
    using platform::com::ComBstr;
    const auto database = createByClsid<sa::IPQXDatabase>(CLSID_Database, "the database cannot be made");
    const auto tables = createByClsid<sa::IPQXTables>(CLSID_Tables, "the tables cannot be made");
    const auto table = createByClsid<sa::IPQXTable>(CLSID_Table, "the table cannot be made");
    check(table->put_Alias(ComBstr(u"T").get()), "put_Alias failed");
    check(table->put_Name(ComBstr(u"T").get()), "put_Name failed");
    platform::com::ComPtr<sa::IPQXFields> fields;
    check(table->get_Fields(fields.put()), "the table's fields cannot be read");
    check(fields->Reserve(count), "Reserve failed");
    for (LONG i = 0; i < count; ++i) {
        check(fields->Add(databaseField(columnName(i)).get()), "a table field cannot be added");
    }
    check(tables->Add(table.get()), "the table cannot be added");
    check(database->put_Tables(tables.get()), "put_Tables failed");
    check(database->put_TableLinks(
              createByClsid<sa::IPQXTableLinks>(CLSID_TableLinks, "the table links cannot be made").get()),
          "put_TableLinks failed");
    return database;
}

inline platform::com::ComPtr<sa::IPQXDataDefinition> emptyDefinition()
{
    return createByClsid<sa::IPQXDataDefinition>(CLSID_DataDefinition, "a data definition cannot be made");
}

inline platform::com::ComPtr<sa::IPQXFields> resultFieldsOf(sa::IPQXDataDefinition* definition)
{
    platform::com::ComPtr<sa::IPQXFields> fields;
    check(definition->get_ResultFields(fields.put()), "the result fields cannot be read");
    return fields;
}

template <typename Collection>
LONG countOf(Collection* collection)
{
    LONG count = 0;
    check(collection->get_Count(&count), "a collection cannot be counted");
    return count;
}

// The client's own fields naming the first count columns of T.
inline std::vector<platform::com::ComPtr<sa::IPQXField>> clientFields(LONG count)
{
    std::vector<platform::com::ComPtr<sa::IPQXField>> fields;
    fields.reserve(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        fields.push_back(databaseField(columnName(i)));
    }
    return fields;
}

// The controller made by CLSID, bound to a quiet agent, an undo manager and a database of one table
// of count fields; let go of them again at the end.
struct ControllerFixture {
    explicit ControllerFixture(LONG count)
    {
        agent = quietAgent();
        controller = createByClsid<IPQXDataDefController>(CLSID_DataDefController, "the controller cannot be made");
        check(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager.putVoid()),
              "the undo manager cannot be made");
        check(controller->put_RemoteAgent(agent->asAgent()), "put_RemoteAgent failed");
        check(controller->put_UndoManager(manager.get()), "put_UndoManager failed");
        check(controller->put_Database(databaseOf(count).get()), "put_Database failed");
    }
    ~ControllerFixture()
    {
        manager->DiscardFrom(nullptr);
        controller->put_RemoteAgent(nullptr);
        controller->put_UndoManager(nullptr);
    }
    ControllerFixture(const ControllerFixture&) = delete;
    ControllerFixture& operator=(const ControllerFixture&) = delete;

    // A new empty local definition and an empty manager.
    void restart()
    {
        check(manager->DiscardFrom(nullptr), "DiscardFrom failed");
        local = emptyDefinition();
        check(controller->put_DataDefinition(local.get()), "put_DataDefinition failed");
    }

    platform::com::ComPtr<platform::reportserver::FakeRemoteAgent> agent;
    platform::com::ComPtr<IPQXDataDefController> controller;
    platform::com::ComPtr<IOleUndoManager> manager;
    platform::com::ComPtr<sa::IPQXDataDefinition> local;
};

// The bare work beside a controller's adding of result fields: for each iteration a new definition
// (made outside the time) and deep clones of fields appended to its result fields.
inline void benchmarkBareInserts(benchmark::State& state,
                                 const std::vector<platform::com::ComPtr<sa::IPQXField>>& fields)
{
    using platform::com::ComPtr;
    ComPtr<sa::IPQXDataDefinition> target;
    for (auto _ : state) {
        state.PauseTiming();
        target = emptyDefinition();
        state.ResumeTiming();
        const ComPtr<sa::IPQXFields> into = resultFieldsOf(target.get());
        for (const ComPtr<sa::IPQXField>& field : fields) {
            ComPtr<sa::IPQXField> clone;
            check(field->Clone(VARIANT_TRUE, clone.put()), "Clone failed");
            LONG at = -1;
            check(into->Insert(clone.get(), -1, &at), "Insert failed");
        }
    }
    if (countOf(resultFieldsOf(target.get()).get()) != static_cast<LONG>(fields.size())) {
        fail("the bare inserts did not fill every result field");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fields.size()));
}

}  // namespace bench::datadef
