// What filling a data definition through the data-definition controller costs over its bare work,
// on a quiet fake remote agent (it commits, builds and sends as a server's agent does, but records
// nothing and answers every send with one shared result) with an undo manager:
//   update data   UpdateData(false) of N result fields into an empty data definition: per field an
//                 add action of its own with its deep clone, the field resolved to the database's
//                 own (one table of N fields), OnAdding and OnAdded, the local insert, request 114
//                 built and sent, and a unit filed on the manager. Run for 1,000 and 10,000 fields:
//                 the time per field must not grow with the count.
//     bare        N deep clones of the same fields inserted into a data definition's result fields.
//   undo redo     1,000 such units undone and redone with one UndoTo and one RedoTo: per unit the
//                 events, the local removal or insert and a request sent.
//     bare        1,000 removals from the end of the result fields, then 1,000 inserts back.
// The local definition and the manager are emptied between runs of update data, outside the time.
// The controller comes from libtolvark.so and the models, requests, results and undo manager from
// libreportserver.so, both registered into a registry file of the benchmark's own. The closing
// lines give the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/DataDefBenchModel.h"
#include "bench/QuietAgent.h"
#include "bench/RatioReporter.h"
#include "bench/ServerRegistration.h"
#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tolvark/interfaces/DataDefController.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::FakeRemoteAgent;

using bench::check;
using bench::createByClsid;
using bench::fail;
using namespace bench::datadef;

constexpr LONG fewItems = 1000;
constexpr LONG manyItems = 10000;

// A client's definition of count result fields, each a client's own field naming a column of T.
ComPtr<sa::IPQXDataDefinition> wantedDefinition(LONG count)
{
    const ComPtr<sa::IPQXDataDefinition> definition = emptyDefinition();
    const ComPtr<sa::IPQXFields> fields = resultFieldsOf(definition.get());
    check(fields->Reserve(count), "Reserve failed");
    for (LONG i = 0; i < count; ++i) {
        LONG at = -1;
        check(fields->Insert(databaseField(columnName(i)).get(), -1, &at), "a result field cannot be inserted");
    }
    return definition;
}

// The controller on the quiet agent with an undo manager and a database of count fields.
struct Fixture : ControllerFixture {
    explicit Fixture(LONG count) : ControllerFixture(count), wanted(wantedDefinition(count)) {}

    ComPtr<sa::IPQXDataDefinition> wanted;
};

void BM_UpdateData(benchmark::State& state)
{
    const auto count = static_cast<LONG>(state.range(0));
    Fixture fixture(count);
    for (auto _ : state) {
        state.PauseTiming();
        fixture.restart();
        state.ResumeTiming();
        check(fixture.controller->UpdateData(fixture.wanted.get(), VARIANT_FALSE), "UpdateData failed");
    }
    if (countOf(resultFieldsOf(fixture.local.get()).get()) != count) {
        fail("UpdateData did not fill every result field");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_UpdateDataBare(benchmark::State& state)
{
    const auto count = static_cast<LONG>(state.range(0));
    const ComPtr<sa::IPQXFields> wanted = resultFieldsOf(wantedDefinition(count).get());
    std::vector<ComPtr<sa::IPQXField>> items(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        check(wanted->get_Item(i, items[static_cast<std::size_t>(i)].put()), "a field cannot be read");
    }
    benchmarkBareInserts(state, items);
}

// The oldest and the newest unit on the manager's undo stack.
void endsOfStack(IOleUndoManager& manager, ComPtr<IOleUndoUnit>& oldest, ComPtr<IOleUndoUnit>& newest)
{
    ComPtr<IEnumOleUndoUnits> units;
    check(manager.EnumUndoable(units.put()), "the units cannot be listed");
    for (;;) {
        ComPtr<IOleUndoUnit> unit;
        ULONG fetched = 0;
        if (units->Next(1, unit.put(), &fetched) != S_OK || fetched != 1) {
            break;
        }
        if (!newest) {
            newest = unit;
        }
        oldest = unit;
    }
    if (!oldest) {
        fail("no unit was filed");
    }
}

void BM_UndoRedo(benchmark::State& state)
{
    Fixture fixture(fewItems);
    fixture.restart();
    check(fixture.controller->UpdateData(fixture.wanted.get(), VARIANT_FALSE), "UpdateData failed");
    ComPtr<IOleUndoUnit> oldest;
    ComPtr<IOleUndoUnit> newest;
    endsOfStack(*fixture.manager, oldest, newest);
    const ComPtr<sa::IPQXFields> fields = resultFieldsOf(fixture.local.get());
    for (auto _ : state) {
        check(fixture.manager->UndoTo(oldest.get()), "UndoTo failed");
        check(fixture.manager->RedoTo(newest.get()), "RedoTo failed");
    }
    if (countOf(fields.get()) != fewItems) {
        fail("undo and redo did not bring back every result field");
    }
    state.SetItemsProcessed(state.iterations() * fewItems);
}

void BM_UndoRedoBare(benchmark::State& state)
{
    const ComPtr<sa::IPQXDataDefinition> definition = emptyDefinition();
    const ComPtr<sa::IPQXFields> fields = resultFieldsOf(definition.get());
    std::vector<ComPtr<sa::IPQXField>> items;
    for (LONG i = 0; i < fewItems; ++i) {
        items.push_back(databaseField(columnName(i)));
        LONG at = -1;
        check(fields->Insert(items.back().get(), -1, &at), "Insert failed");
    }
    for (auto _ : state) {
        for (LONG i = fewItems - 1; i >= 0; --i) {
            check(fields->Remove(i), "Remove failed");
        }
        for (const ComPtr<sa::IPQXField>& item : items) {
            LONG at = -1;
            check(fields->Insert(item.get(), -1, &at), "Insert failed");
        }
    }
    if (countOf(fields.get()) != fewItems) {
        fail("the bare removes and inserts lost a field");
    }
    state.SetItemsProcessed(state.iterations() * fewItems);
}

BENCHMARK(BM_UpdateData)->Arg(fewItems)->Arg(manyItems);
BENCHMARK(BM_UpdateDataBare)->Arg(fewItems)->Arg(manyItems);
BENCHMARK(BM_UndoRedo);
BENCHMARK(BM_UndoRedoBare);

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "datadef_bench");
    bench::registerServerLibrary(TOLVARK_LIBRARY, "datadef_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        const std::string few = "/" + std::to_string(fewItems);
        const std::string many = "/" + std::to_string(manyItems);
        std::printf("\nthrough the controller / bare work\n");
        bench::printRatio("update data", reporter.time("BM_UpdateData" + many),
                          reporter.time("BM_UpdateDataBare" + many), 20);
        bench::printRatio("undo redo", reporter.time("BM_UndoRedo"), reporter.time("BM_UndoRedoBare"), 20);
        std::printf("\nper item: 10,000 / 1,000\n");
        bench::printRatio("update data", reporter.time("BM_UpdateData" + many) / manyItems,
                          reporter.time("BM_UpdateData" + few) / fewItems, 1.5);
    });
}
