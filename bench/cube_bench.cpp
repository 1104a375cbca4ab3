// What the cube controllers cost over the model work they stand for:
//   default cube  MakeDefaultCubeDefinition over a data definition of 50 groups (text condition
//                 fields) and 500 result fields each the sum of a number field of its own, beside
//                 reading the data definition and building the same cube (50 one-level dimensions,
//                 500 measures with their names) through the model directly;
//   drill rows    a cell matching 100,000 of 1,000,000 records drilled through: the rowset made and
//                 every row read through IRowset (its value and the record key the search adds),
//                 beside reading the same two values of those records from the fake server's
//                 batches, already fetched (the fake answers a search it was asked before from the
//                 batches it built then, so both sides read the same records).
// The controllers are linked in process; the model classes come from libreportserver.so, registered
// into a registry file of the benchmark's own. The closing lines give the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "bench/RowsetBenchSupport.h"
#include "bench/ServerRegistration.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/TaskMemory.h"
#include "platform/reportserver/OleDbRowset.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/OlapInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "reportserver/testing/FakeRowsetServer.h"
#include "tolvark/sacubedefcontroller.h"
#include "tolvark/sacubedrillthrucontroller.h"
#include "tolvark/sarowsetcontroller.h"

namespace {

using bench::check;
using bench::createByClsid;
using bench::fail;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::FakeRemoteAgent;
using platform::reportserver::FakeRowsetServer;

constexpr LONG textKind = 11;
constexpr LONG wholeNumber = 3;

// Puts the field in table Orders whatever its name, so a field called Customer belongs to the same
// table that cellFormula names as {Orders.Customer}. The result is the IPQXField side of the new
// object, because groups, summaries and result collections take fields through that interface. The
// returned pointer holds its own reference, so the object outlives the local IPQXDatabaseField
// pointer.
ComPtr<sa::IPQXField> databaseField(const std::u16string& name, LONG valueKind)
{
    const auto field = createByClsid<sa::IPQXDatabaseField>(CLSID_DatabaseField, "a database field");
    check(field->put_Name(ComBstr(name).get()), "a field cannot be named");
    check(field->put_TableAlias(ComBstr(u"Orders").get()), "a field cannot take its table");
    check(field->put_ValueKind(valueKind), "a field cannot take its kind");
    ComPtr<sa::IPQXField> asField;
    check(field->QueryInterface(sa::IPQXField::iid, asField.putVoid()), "a database field is no field");
    return asField;
}

// Widens the decimal digits one char at a time, which is enough because digits are plain ASCII.
// For example, numbered(u"Amount", 7) gives u"Amount7", so each index yields a different field
// name.
std::u16string numbered(std::u16string_view stem, int i)
{
    const std::string digits = std::to_string(i);
    return std::u16string(stem) + std::u16string(digits.begin(), digits.end());
}

// ---- default cube ----

constexpr int groupCount = 50;
// Both default cube benchmarks compare their finished measure count with this value, so the
// controller has to turn each of the 500 summaries into a measure for the run to pass.
constexpr int summaryCount = 500;

// Input shared by both default cube benchmarks: the constructor fills the definition once, and the
// loops only read from it. The two vectors hold a reference of their own to each field, so the
// fields live at least as long as this struct.
struct Orders {
    Orders() : definition(createByClsid<sa::IPQXDataDefinition>(CLSID_DataDefinition, "a data definition"))
    {
        ComPtr<sa::IPQXGroups> groups;
        ComPtr<sa::IPQXFields> results;
        check(definition->get_Groups(groups.put()), "no groups");
        check(definition->get_ResultFields(results.put()), "no result fields");
        for (int i = 0; i < groupCount; ++i) {
            const auto group = createByClsid<sa::IPQXGroup>(CLSID_Group, "a group");
            conditions.push_back(databaseField(numbered(u"Group", i), textKind));
            check(group->put_ConditionField(conditions.back().get()), "a group cannot take its field");
            LONG at = -1;
            check(groups->Insert(group.get(), -1, &at), "a group cannot be added");
        }
        // Each summary gets a number field of its own, Amount0 to Amount499, so the measure names
        // built from those fields on the bare side are all different.
        for (int i = 0; i < summaryCount; ++i) {
            const auto sum = createByClsid<sa::IPQXSummaryField>(CLSID_SummaryField, "a summary field");
            amounts.push_back(databaseField(numbered(u"Amount", i), wholeNumber));
            check(sum->put_SummarizedField(amounts.back().get()), "a summary cannot take its field");
            check(sum->put_Operation(0), "a summary cannot take its operation");
            ComPtr<sa::IPQXField> asField;
            check(sum->QueryInterface(sa::IPQXField::iid, asField.putVoid()), "a summary is no field");
            check(results->Add(asField.get()), "a result field cannot be added");
        }
    }

    ComPtr<sa::IPQXDataDefinition> definition;
    std::vector<ComPtr<sa::IPQXField>> conditions;
    std::vector<ComPtr<sa::IPQXField>> amounts;
};

// Built on the first call and kept until the process ends. Both benchmarks call it before their
// timed loop, so whichever runs first pays for the construction outside the measurement.
Orders& orders()
{
    static Orders shared;
    return shared;
}

// Uses one message for two failures: the count cannot be read, or it differs from the expected
// one. It takes any collection type with a get_Count that fills a LONG.
template <typename Collection>
void expectCount(Collection* collection, LONG count, const char* what)
{
    LONG held = 0;
    check(collection->get_Count(&held), what);
    if (held != count) {
        fail(what);
    }
}

void BM_DefaultCube(benchmark::State& state)
{
    Orders& o = orders();
    for (auto _ : state) {
        // The controller is made anew in each pass, so its creation and release are part of the
        // measured time, and no cube from the pass before is left in it. The bare side likewise
        // makes a new cube per pass.
        const auto cubes = bench::make<tolvark::CSACubeDefController, IPQXCubeDefController>("a cube controller");
        check(cubes->MakeDefaultCubeDefinition(o.definition.get()), "MakeDefaultCubeDefinition failed");
        ComPtr<cube::ICubeDefinition> made;
        check(cubes->get_CubeDefinition(made.put()), "no cube");
        ComPtr<cube::ICubeMeasures> measures;
        check(made->get_Measures(measures.put()), "no measures");
        // The check runs inside the timed loop, and the bare loop ends with the same one, so its
        // cost falls on both sides alike.
        expectCount(measures.get(), summaryCount, "the default cube lacks measures");
    }
}

// The same cube read off the data definition and built through the model, without the
// controller's checks, unique names and events: a dimension of one level per group's condition
// field, a measure per summary named after its summarized field.
void BM_DefaultCubeBare(benchmark::State& state)
{
    Orders& o = orders();
    // The two collections are fetched once, before timing; the loop then pays for reading the
    // items in them and for building the cube.
    ComPtr<sa::IPQXGroups> groups;
    ComPtr<sa::IPQXFields> results;
    check(o.definition->get_Groups(groups.put()), "no groups");
    check(o.definition->get_ResultFields(results.put()), "no result fields");
    for (auto _ : state) {
        const auto made = createByClsid<cube::ICubeDefinition>(CLSID_CubeDefinition, "a cube");
        ComPtr<cube::ICubeDimensions> dimensions;
        ComPtr<cube::ICubeMeasures> measures;
        check(made->get_Dimensions(dimensions.put()), "no dimensions");
        check(made->get_Measures(measures.put()), "no measures");
        // The count is asked for again at each test of the condition, 51 times for 50 groups, and
        // that is part of the bare time too.
        for (LONG i = 0; i < bench::countOf(groups.get()); ++i) {
            ComPtr<sa::IPQXGroup> group;
            ComPtr<sa::IPQXField> condition;
            ComBstr name;
            check(groups->get_Item(i, group.put()), "no group");
            check(group->get_ConditionField(condition.put()), "no condition field");
            check(condition->get_Name(name.receive()), "no field name");
            // The cube is built from the inside out: the level goes into a hierarchy, the
            // hierarchy into a dimension and the dimension into the cube. The group's field name
            // serves both the level and the dimension.
            const auto level = createByClsid<cube::ICubeHierarchyLevel>(CLSID_CubeHierarchyLevel, "a level");
            check(level->put_Name(name.get()), "a level cannot be named");
            check(level->put_Field(condition.get()), "a level cannot take its field");
            const auto hierarchy = createByClsid<cube::ICubeHierarchy>(CLSID_CubeHierarchy, "a hierarchy");
            ComPtr<cube::ICubeHierarchyLevels> levels;
            check(hierarchy->get_Levels(levels.put()), "no levels");
            check(levels->Add(level.get()), "a level cannot be added");
            check(hierarchy->put_HasLevelAll(VARIANT_TRUE), "no All level");
            check(hierarchy->put_AllLevelName(ComBstr(u"All").get()), "the All level cannot be named");
            const auto dimension = createByClsid<cube::ICubeDimension>(CLSID_CubeDimension, "a dimension");
            check(dimension->put_Name(name.get()), "a dimension cannot be named");
            ComPtr<cube::ICubeHierarchies> hierarchies;
            check(dimension->get_Hierarchies(hierarchies.put()), "no hierarchies");
            check(hierarchies->Add(hierarchy.get()), "a hierarchy cannot be added");
            check(dimensions->Add(dimension.get()), "a dimension cannot be added");
        }
        for (LONG i = 0; i < bench::countOf(results.get()); ++i) {
            ComPtr<sa::IPQXField> result;
            check(results->get_Item(i, result.put()), "no result field");
            ComPtr<sa::IPQXSummaryField> source;
            // Result fields are handed out as plain IPQXField, so the summary interface must be
            // queried for before the operation and the summarized field can be read. A result
            // field that is no summary would stop the run here.
            check(result->QueryInterface(sa::IPQXSummaryField::iid, source.putVoid()), "no summary");
            ComPtr<sa::IPQXField> summarized;
            LONG operation = 0;
            ComBstr name;
            check(source->get_SummarizedField(summarized.put()), "no summarized field");
            check(source->get_Operation(&operation), "no operation");
            check(summarized->get_Name(name.receive()), "no field name");
            // The measure gets a new summary field carrying the same operation and summarized
            // field, rather than the object that sits in the data definition.
            const auto sum = createByClsid<sa::IPQXSummaryField>(CLSID_SummaryField, "a summary field");
            check(sum->put_Operation(operation), "a summary cannot take its operation");
            check(sum->put_SummarizedField(summarized.get()), "no summarized field");
            const auto measure = createByClsid<cube::ICubeMeasure>(CLSID_CubeMeasure, "a measure");
            // A summary of Amount7 becomes the measure "Sum of Amount7". The prefix is fixed text
            // and does not follow the operation read above; that holds because Orders gives each
            // summary the same operation.
            check(measure->put_Name(ComBstr(u"Sum of " + std::u16string(name.view())).get()), "no name");
            check(measure->put_SummaryField(sum.get()), "a measure cannot take its summary");
            check(measures->Add(measure.get()), "a measure cannot be added");
        }
        expectCount(measures.get(), summaryCount, "the cube lacks measures");
    }
}

// ---- drill rows ----

constexpr LONG drillRecords = 1'000'000;
// Has to agree with inCell: of the keys 0 to 999,999, one in ten ends in 3, which makes 100,000.
// Change the record count, the key range or the predicate, and this must change with them, or both
// drill benchmarks fail their row check.
constexpr LONG drillMatches = drillRecords / 10;
// Used twice: as the controller's batch size and as the number of rows asked for in each
// GetNextRows call. 100,000 matches fill 100 such batches exactly.
constexpr LONG batchSize = 1000;
// The fake server picks its record filter by this text, and the bare side searches with the same
// text. The drill-through gets no formula, only a selection, so the text it derives from Customer
// and "Customer 3" has to match this one, spacing and parentheses included.
constexpr char16_t cellFormula[] = u"({Orders.Customer} = \"Customer 3\")";

// Keys 3, 13, 23 and so on up to 999,993 belong to the cell. The keys start at 0 and rise by 1, so
// the matches are spread evenly over the records.
bool inCell(LONG key)
{
    return key % 10 == 3;
}

// A rowset controller on a fake server of a million records, the drill-through over a one-dimension
// cube (Customer, with an "All" level) and the data definition that reads one field.
struct Drill {
    Drill() : agent(FakeRemoteAgent::create()), server(*agent, {.records = drillRecords, .firstKey = 0, .keyStep = 1})
    {
        agent->setQuiet(true);
        // The filter decides by the record key alone and ignores its first argument.
        server.setSearchFilter(cellFormula, [](LONG, LONG key) { return inCell(key); });
        rowsets = bench::make<tolvark::CSARowsetController, IPQXRowsetController>("a rowset controller");
        check(rowsets->put_RemoteAgent(agent->asAgent()), "the agent cannot be put");
        check(rowsets->put_RowsetBatchSize(batchSize), "the batch size cannot be put");

        // Weight is the only result field, so with the key the search appends, a row has two
        // values: index 0 is Weight and index 1 is the key. Both read loops depend on that layout.
        definition = createByClsid<sa::IPQXDataDefinition>(CLSID_DataDefinition, "a data definition");
        ComPtr<sa::IPQXFields> results;
        check(definition->get_ResultFields(results.put()), "no result fields");
        check(results->Add(databaseField(u"Weight", wholeNumber).get()), "a result field cannot be added");

        const auto cubes = bench::make<tolvark::CSACubeDefController, IPQXCubeDefController>("a cube controller");
        // The empty cube must be put before AddDimensionByField, which adds the Customer dimension
        // to the cube the controller holds. This controller is local to the constructor and serves
        // only to build the cube handed to the document.
        check(cubes->put_CubeDefinition(createByClsid<cube::ICubeDefinition>(CLSID_CubeDefinition, "a cube").get()),
              "the cube cannot be put");
        LONG index = -1;
        check(cubes->AddDimensionByField(databaseField(u"Customer", textKind).get(), &index), "no dimension");
        ComPtr<cube::ICubeDefinition> made;
        check(cubes->get_CubeDefinition(made.put()), "no cube");
        const auto data = createByClsid<olap::ICubeData>(CLSID_CubeData, "the cube data");
        check(data->put_Options(olap::optionCaption), "the options cannot be put");
        const auto document = createByClsid<olap::ICubeViewDocument>(CLSID_CubeViewDocument, "a cube view document");
        check(document->put_CubeDefinition(made.get()), "the document cannot take the cube");
        check(document->put_CubeData(data.get()), "the document cannot take the data");

        // The drill-through works from three parts put here: the rowset controller that searches,
        // the document with the cube and its data, and the definition that says which fields to
        // read. All three are in place before a benchmark asks it for a rowset.
        drill = bench::make<tolvark::CSACubeDrillThruController, IPQXCubeDrillThruController>("a drill-through");
        check(drill->put_RowsetController(rowsets.get()), "the rowset controller cannot be put");
        check(drill->put_CubeViewDocument(document.get()), "the document cannot be put");
        check(drill->put_DataDefinition(definition.get()), "the data definition cannot be put");

        selection = createByClsid<olap::ICubeSelection>(CLSID_CubeSelection, "a selection");
        const auto member = createByClsid<olap::ICubeMember>(CLSID_CubeMember, "a member");
        // The name has to be that of the dimension made from the Customer field above, since this
        // is how the selection refers to it.
        check(member->put_DimensionName(ComBstr(u"Customer").get()), "the member cannot be named");
        // The positions run from the top of the hierarchy down, first the "All" level and then the
        // one customer, so their order matters. The same caption is passed for both arguments.
        for (const char16_t* caption : {u"All", u"Customer 3"}) {
            const ComVariant text(caption);
            check(member->AddPosition(text.get(), text.get()), "a position cannot be added");
        }
        check(selection->Add(member.get()), "the member cannot be added");
    }

    // Declared before the server because members are initialized in declaration order and the
    // server's constructor takes *agent. Destruction runs the other way, so the server goes before
    // this reference is released.
    ComPtr<FakeRemoteAgent> agent;
    FakeRowsetServer server;
    ComPtr<IPQXRowsetController> rowsets;
    ComPtr<sa::IPQXDataDefinition> definition;
    ComPtr<IPQXCubeDrillThruController> drill;
    ComPtr<olap::ICubeSelection> selection;
};

// One setup serves both drill benchmarks, so both search the same fake server and can be answered
// from the same batches. Creating it falls before the timed loop of whichever benchmark runs
// first.
Drill& drillSetup()
{
    static Drill shared;
    return shared;
}

void BM_DrillRows(benchmark::State& state)
{
    Drill& d = drillSetup();
    ComPtr<olap::ISADrillThruRowsetProvider> provider;
    check(d.drill->QueryInterface(olap::ISADrillThruRowsetProvider::iid, provider.putVoid()), "no provider");
    for (auto _ : state) {
        ComPtr<oledb::IRowset> rowset;
        // Asked for in each pass, so the time includes making the rowset as well as reading it.
        check(provider->GetRowset(d.selection.get(), rowset.put()), "GetRowset failed");
        LONG rows = 0;
        // The status is tested only after the body, so rows that arrive together with an
        // end-of-rowset status are still read and counted. That status is a success code other
        // than S_OK: it passes the check and ends the loop.
        for (HRESULT hr = S_OK; hr == S_OK;) {
            oledb::DBCOUNTITEM obtained = 0;
            // A null array pointer asks the rowset to allocate the handle array itself, which is
            // why the caller frees it with CoTaskMemFree. It is reset for each call, and freeing
            // null does nothing if a last call brings no rows.
            oledb::HROW* handles = nullptr;
            hr = rowset->GetNextRows(0, 0, batchSize, &obtained, &handles);
            check(hr, "GetNextRows failed");
            for (oledb::DBCOUNTITEM i = 0; i < obtained; ++i) {
                // A row's values: the result field, then the record key the search appends.
                VARIANT values[2];
                check(rowset->GetData(handles[i], 0, values), "GetData failed");
                // Keeps the compiler from dropping the read of a value that nothing else uses.
                benchmark::DoNotOptimize(values[0].lVal);
                // The array is a plain buffer with no destructor, so both variants are cleared by
                // hand before the next row overwrites them.
                VariantClear(&values[0]);
                VariantClear(&values[1]);
            }
            // The row handles are released first, because the call reads them from the array that
            // the next line frees.
            check(rowset->ReleaseRows(obtained, handles, nullptr, nullptr, nullptr), "ReleaseRows failed");
            CoTaskMemFree(handles);
            rows += static_cast<LONG>(obtained);
        }
        if (rows != drillMatches) {
            fail("the rowset did not read every record of the cell");
        }
    }
}

// Searching and fetching are finished before the loop starts, so this side times nothing but
// walking the fetched records and reading their two values.
void BM_DrillRowsBare(benchmark::State& state)
{
    Drill& d = drillSetup();
    // The same records as the search fetches them, every batch once, before the timing.
    const auto filter = createByClsid<sa::IPQXFilter>(CLSID_Filter, "a filter");
    check(filter->put_FormulaText(ComBstr(cellFormula).get()), "the filter cannot take its text");
    ComPtr<sa::IPQXFields> fields;
    check(d.definition->get_ResultFields(fields.put()), "no result fields");
    ComPtr<IPQXRowsetSearchResult> search;
    check(d.rowsets->GetSearchResult(nullptr, filter.get(), fields.get(), VARIANT_TRUE, search.put()),
          "the search failed");
    // Starts as true so that at least one batch is fetched, then follows the flag each fetch sets
    // until no more are left. Stopping early would leave records out, and the row check in the
    // loop would fail.
    for (VARIANT_BOOL more = VARIANT_TRUE; more != VARIANT_FALSE;) {
        check(search->FetchNextBatch(&more), "a search batch failed");
    }
    ComPtr<sa::IPQXRowset> rowset;
    check(search->get_Rowset(rowset.put()), "the search has no rowset");
    // The batches are gathered once and read again in each pass, so gathering them is not timed.
    const auto batches = bench::batchesOf(rowset.get());
    for (auto _ : state) {
        // A record's values, as a row of the rowset holds them: the result field and the key.
        const LONG rows = bench::readRecords(batches, [](sa::IPQXRecord& record) {
            // Declared inside the callback so that both values are cleared after each record,
            // matching the two VariantClear calls on the rowset side.
            ComVariant value;
            ComVariant key;
            check(record.get_Value(0, value.receive()), "a value cannot be read");
            check(record.get_Value(1, key.receive()), "a key cannot be read");
            benchmark::DoNotOptimize(value.get().lVal);
        });
        if (rows != drillMatches) {
            fail("the readers did not read every record of the cell");
        }
    }
}

// Both sides of each pair run for a while untimed, so one run's ratio is steady.
BENCHMARK(BM_DefaultCube)->MinWarmUpTime(0.5);
BENCHMARK(BM_DefaultCubeBare)->MinWarmUpTime(0.5);
// The drill functions stay a pair: main divides their times, looking them up by these function
// names, so renaming one means changing the string there too.
BENCHMARK(BM_DrillRows)->MinWarmUpTime(0.5);
BENCHMARK(BM_DrillRowsBare)->MinWarmUpTime(0.5);

}  // namespace

int main(int argc, char** argv)
{
    // Registration has to come before the benchmarks run, since createByClsid finds the model
    // classes through it. The tolvark controllers need none, being linked in and made with
    // bench::make.
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "cube_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        std::printf("\ncube controllers / the model work\n");
        // The controller's time is given first and the bare time second, so a result of 2 would
        // mean the controller takes twice as long as the model work alone.
        bench::printRatio("default cube", reporter.time("BM_DefaultCube"), reporter.time("BM_DefaultCubeBare"), 3);
        bench::printRatio("drill rows", reporter.time("BM_DrillRows"), reporter.time("BM_DrillRowsBare"), 3);
    });
}
