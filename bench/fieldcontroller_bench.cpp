// What the data-definition controller's field sub-controllers cost a client, on a quiet fake remote
// agent (it commits, builds and sends as a server's agent does, but records nothing) with an undo
// manager:
//   add result fields   N client fields added one by one through IPQXResultFieldController::Add at
//                       the end: per field its checks (a name not yet taken, looked up by name), the
//                       field resolved to the database's own (one table of N fields), an add action
//                       with OnAdding and OnAdded, the local insert, request 114 sent and a unit
//                       filed on the manager. Run for 1,000 and 10,000 fields: the time per field
//                       must not grow with the count.
//     bare              N deep clones of the same fields inserted into a data definition's result
//                       fields.
//   add groups          200 groups on sortable fields added one by one through
//                       IPQXGroupController::Add at the end: per group its checks, the group and the
//                       sort on its condition field (requests 118 and 122), the sort put in place.
//                       Reported as the time per group.
// The local definition and the manager are emptied between runs, outside the time. The controller
// comes from libtolvark.so and the models, requests, results and undo manager from
// libreportserver.so, both registered into a registry file of the benchmark's own. The closing
// lines give the ratios and the time per group.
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
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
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
constexpr LONG groupCount = 200;

// A client's group on each field, with plain options.
std::vector<ComPtr<sa::IPQXGroup>> clientGroups(const std::vector<ComPtr<sa::IPQXField>>& fields)
{
    std::vector<ComPtr<sa::IPQXGroup>> groups;
    for (const ComPtr<sa::IPQXField>& field : fields) {
        const auto group = createByClsid<sa::IPQXGroup>(CLSID_Group, "a group cannot be made");
        check(group->put_ConditionField(field.get()), "put_ConditionField failed");
        check(group->put_GroupOptions(
                  createByClsid<sa::IPQXGroupOptions>(CLSID_GroupOptions, "group options cannot be made").get()),
              "put_GroupOptions failed");
        groups.push_back(group);
    }
    return groups;
}

// The controller on the quiet agent with an undo manager and a database of count fields.
struct Fixture : ControllerFixture {
    explicit Fixture(LONG count) : ControllerFixture(count)
    {
        check(controller->get_ResultFieldController(resultFields.put()), "no result-field controller");
        check(controller->get_GroupController(groups.put()), "no group controller");
    }
    // The sub-controllers go before the controller is let go of.
    ~Fixture()
    {
        resultFields.reset();
        groups.reset();
    }

    ComPtr<IPQXResultFieldController> resultFields;
    ComPtr<IPQXGroupController> groups;
};

void BM_AddResultFields(benchmark::State& state)
{
    const auto count = static_cast<LONG>(state.range(0));
    Fixture fixture(count);
    const std::vector<ComPtr<sa::IPQXField>> fields = clientFields(count);
    for (auto _ : state) {
        state.PauseTiming();
        fixture.restart();
        state.ResumeTiming();
        for (const ComPtr<sa::IPQXField>& field : fields) {
            LONG added = -1;
            check(fixture.resultFields->Add(-1, field.get(), &added), "Add failed");
        }
    }
    if (countOf(resultFieldsOf(fixture.local.get()).get()) != count) {
        fail("Add did not add every result field");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_AddResultFieldsBare(benchmark::State& state)
{
    const auto count = static_cast<LONG>(state.range(0));
    const std::vector<ComPtr<sa::IPQXField>> fields = clientFields(count);
    benchmarkBareInserts(state, fields);
}

void BM_AddGroups(benchmark::State& state)
{
    Fixture fixture(groupCount);
    const std::vector<ComPtr<sa::IPQXGroup>> groups = clientGroups(clientFields(groupCount));
    for (auto _ : state) {
        state.PauseTiming();
        fixture.restart();
        state.ResumeTiming();
        for (const ComPtr<sa::IPQXGroup>& group : groups) {
            LONG added = -1;
            check(fixture.groups->Add(-1, group.get(), &added), "Add failed");
        }
    }
    ComPtr<sa::IPQXGroups> made;
    ComPtr<sa::IPQXSorts> sorts;
    check(fixture.local->get_Groups(made.put()), "the groups cannot be read");
    check(fixture.local->get_Sorts(sorts.put()), "the sorts cannot be read");
    if (countOf(made.get()) != groupCount || countOf(sorts.get()) != groupCount) {
        fail("Add did not add every group with its sort");
    }
    state.SetItemsProcessed(state.iterations() * groupCount);
}

BENCHMARK(BM_AddResultFields)->Arg(fewItems)->Arg(manyItems);
BENCHMARK(BM_AddResultFieldsBare)->Arg(fewItems)->Arg(manyItems);
BENCHMARK(BM_AddGroups);

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "fieldcontroller_bench");
    bench::registerServerLibrary(TOLVARK_LIBRARY, "fieldcontroller_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        const std::string few = "/" + std::to_string(fewItems);
        const std::string many = "/" + std::to_string(manyItems);
        std::printf("\nthrough the controller / bare work\n");
        bench::printRatio("add result fields", reporter.time("BM_AddResultFields" + many),
                          reporter.time("BM_AddResultFieldsBare" + many), 25);
        std::printf("\nper item: 10,000 / 1,000\n");
        bench::printRatio("add result fields", reporter.time("BM_AddResultFields" + many) / manyItems,
                          reporter.time("BM_AddResultFields" + few) / fewItems, 1.5);
        if (const double perRun = reporter.time("BM_AddGroups"); perRun > 0) {
            std::printf("\n  %-20s %9.1f ns per group (%ld groups with their sorts)\n", "add groups",
                        perRun / groupCount, static_cast<long>(groupCount));
        }
    });
}
