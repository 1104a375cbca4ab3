// What the database controller's changes cost over their bare work, on a quiet fake remote agent
// (it commits, builds and sends as a server's agent does, but records nothing and answers every
// send with one shared result):
//   add table and undo   AddTable of a 20-field table and UndoTo on the undo manager, through the
//                        controller with two server transactions open and one sink hearing every
//                        event: the checks, the action with its deep clone, the transactions ended
//                        and begun again around 109 and 110, the events, the local insert and
//                        removal. The next AddTable clears the redo stack.
//     bare               one deep clone of the table, an insert and a removal in a Tables
//                        collection, and two ExecuteRequest of ready 109 and 110 requests.
//   smart linking        DoSmartLinking over 40 tables of 25 fields where each table shares one key
//                        with the next: the last run's 39 links removed, the fields read, the
//                        candidates searched and chosen, 39 links validated, added and sent; the
//                        undo manager is emptied after each run.
//     bare               the candidate search alone over the same names held as strings, compared
//                        without case by SABstr::Equal.
// The controller comes from libtolvark.so and the models, requests, results and undo manager from
// libreportserver.so, both registered into a registry file of the benchmark's own. The closing
// lines give the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/QuietAgent.h"
#include "bench/RatioReporter.h"
#include "bench/ServerRegistration.h"
#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "shared/lib/sabstr.h"
#include "tests/tolvark/databasecontroller/DatabaseEvents.h"
#include "tests/tolvark/databasecontroller/DatabaseModel.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace {

using namespace databasemodel;
using platform::reportserver::FakeRemoteAgent;

using bench::check;
using bench::createByClsid;
using bench::fail;

constexpr LONG addTableRequestId = 109;
constexpr LONG removeTableRequestId = 110;

std::u16string u16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The controller on the quiet agent with an undo manager, a quiet sink on its events and a local
// copy of the given tables.
struct Fixture {
    explicit Fixture(const std::vector<ComPtr<sa::IPQXTable>>& tables)
    {
        agent = bench::quietAgent();
        controller = createByClsid<IPQXDatabaseController>(CLSID_DatabaseController, "the controller cannot be made");
        check(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager.putVoid()),
              "the undo manager cannot be made");
        check(controller->put_RemoteAgent(agent->asAgent()), "put_RemoteAgent failed");
        check(controller->put_UndoManager(manager.get()), "put_UndoManager failed");
        database = newDatabase(tables);
        if (!database) {
            fail("the database cannot be made");
        }
        check(controller->put_Database(database.get()), "put_Database failed");

        check(DatabaseSink::Create(nullptr, IID_IDispatch, sink.putVoid()), "the sink cannot be made");
        static_cast<DatabaseSink&>(*sink).setQuiet(true);
        ComPtr<IConnectionPointContainer> container;
        check(controller->QueryInterface(IID_IConnectionPointContainer, container.putVoid()), "no connection points");
        check(container->FindConnectionPoint(DIID__IPQXDatabaseControllerEvents, point.put()),
              "no event connection point");
        check(point->Advise(sink.get(), &cookie), "Advise failed");
    }
    ~Fixture()
    {
        manager->DiscardFrom(nullptr);
        point->Unadvise(cookie);
        controller->put_RemoteAgent(nullptr);
        controller->put_UndoManager(nullptr);
    }
    long heard() const { return static_cast<const DatabaseSink&>(*sink).count(); }

    ComPtr<FakeRemoteAgent> agent;
    ComPtr<IPQXDatabaseController> controller;
    ComPtr<IOleUndoManager> manager;
    ComPtr<sa::IPQXDatabase> database;
    ComPtr<IDispatch> sink;
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
};

std::vector<FieldLayout> fieldsOf(int count, const std::string& prefix)
{
    std::vector<FieldLayout> fields;
    for (int i = 0; i < count; ++i) {
        fields.push_back({u16(prefix + std::to_string(i)), i % 3 == 0 ? text : wholeNumber});
    }
    return fields;
}

ComPtr<sa::IPQXTable> twentyFieldTable()
{
    ComPtr<sa::IPQXTable> table = newTable(u"Orders", fieldsOf(20, "Column"));
    if (!table) {
        fail("the table cannot be made");
    }
    return table;
}

VARIANT noRelatedLinks()
{
    VARIANT missing;
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    return missing;
}

void BM_AddTableAndUndo(benchmark::State& state)
{
    Fixture fixture({newTable(u"A", fieldsOf(5, "A")), newTable(u"B", fieldsOf(5, "B"))});
    check(fixture.agent->BeginTransaction(), "BeginTransaction failed");
    check(fixture.agent->BeginTransaction(), "BeginTransaction failed");
    const ComPtr<sa::IPQXTable> table = twentyFieldTable();
    IPQXDatabaseController* controller = fixture.controller.get();
    IOleUndoManager* manager = fixture.manager.get();
    for (auto _ : state) {
        check(controller->AddTable(table.get(), noRelatedLinks()), "AddTable failed");
        check(manager->UndoTo(nullptr), "UndoTo failed");
    }
    if (fixture.heard() != static_cast<long>(state.iterations()) * 4) {
        fail("the sink did not hear two events per step");
    }
    if (fixture.agent->openTransactions() != 2) {
        fail("the client's transactions were not kept");
    }
}

void BM_AddTableAndUndoBare(benchmark::State& state)
{
    Fixture fixture({newTable(u"A", fieldsOf(5, "A")), newTable(u"B", fieldsOf(5, "B"))});
    const ComPtr<sa::IPQXTable> table = twentyFieldTable();
    const ComPtr<sa::IPQXTables> tables = tablesOf(fixture.database.get());
    ISARemoteAgent* agent = fixture.agent->asAgent();

    const auto add = createByClsid<ISAAddElementRequest>(CLSID_AddElementRequest, "the add request cannot be made");
    check(add->put_RequestCommandId(addTableRequestId), "the request id cannot be set");
    check(add->put_Element(table.get()), "the request's element cannot be set");
    check(add->put_Index(-1), "the request's index cannot be set");
    const auto remove =
        createByClsid<ISARemoveElementRequest>(CLSID_RemoveElementRequest, "the remove request cannot be made");
    check(remove->put_RequestCommandId(removeTableRequestId), "the request id cannot be set");
    check(remove->put_Index(2), "the request's index cannot be set");

    for (auto _ : state) {
        ComPtr<sa::IPQXTable> clone;
        check(table->Clone(VARIANT_TRUE, clone.put()), "Clone failed");
        ComPtr<IPQXResultInfo> result;
        check(agent->ExecuteRequest(addTableRequestId, 0, add.get(), requestSendMode, result.put()), "a send failed");
        LONG at = -1;
        check(tables->Insert(clone.get(), -1, &at), "Insert failed");
        check(agent->ExecuteRequest(removeTableRequestId, 0, remove.get(), requestSendMode, result.put()),
              "a send failed");
        check(tables->Remove(at), "Remove failed");
    }
}

// 40 tables of 25 fields; table i holds the keys Key<i> and Key<i+1>, so each shares one with the next.
std::vector<std::vector<FieldLayout>> chainFields()
{
    std::vector<std::vector<FieldLayout>> all;
    for (int i = 0; i < 40; ++i) {
        std::vector<FieldLayout> fields = fieldsOf(23, "T" + std::to_string(i) + "Field");
        fields.insert(fields.begin() + 5, {u16("Key" + std::to_string(i)), wholeNumber});
        fields.push_back({u16("key" + std::to_string(i + 1)), wholeNumber});
        all.push_back(std::move(fields));
    }
    return all;
}

void BM_SmartLinking(benchmark::State& state)
{
    std::vector<ComPtr<sa::IPQXTable>> tables;
    int n = 0;
    for (const std::vector<FieldLayout>& fields : chainFields()) {
        tables.push_back(newTable(u16("T" + std::to_string(n++)), fields));
    }
    Fixture fixture(tables);
    IPQXDatabaseController* controller = fixture.controller.get();
    IOleUndoManager* manager = fixture.manager.get();
    for (auto _ : state) {
        check(controller->DoSmartLinking(), "DoSmartLinking failed");
        check(manager->DiscardFrom(nullptr), "DiscardFrom failed");
    }
    LONG links = 0;
    check(linksOf(fixture.database.get())->get_Count(&links), "the links cannot be counted");
    if (links != 39) {
        fail("smart linking did not join the 40 tables in a chain");
    }
}

void BM_SmartLinkingBare(benchmark::State& state)
{
    struct Field {
        SABstr name;
        long valueKind;
    };
    std::vector<std::vector<Field>> tables;
    for (const std::vector<FieldLayout>& layouts : chainFields()) {
        std::vector<Field> fields;
        for (const FieldLayout& layout : layouts) {
            fields.push_back({SABstr(std::u16string_view(layout.name)), layout.valueKind});
        }
        tables.push_back(std::move(fields));
    }
    for (auto _ : state) {
        std::vector<std::pair<std::size_t, std::size_t>> candidates;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            for (std::size_t j = i + 1; j < tables.size(); ++j) {
                bool found = false;
                for (const Field& left : tables[i]) {
                    for (const Field& right : tables[j]) {
                        if (left.valueKind == right.valueKind && SABstr::Equal(left.name, right.name, true)) {
                            candidates.emplace_back(i, j);
                            found = true;
                            break;
                        }
                    }
                    if (found) {
                        break;
                    }
                }
            }
        }
        benchmark::DoNotOptimize(candidates.data());
        if (candidates.size() != 39) {
            fail("the bare search did not find the 39 pairs");
        }
    }
}

BENCHMARK(BM_AddTableAndUndo);
BENCHMARK(BM_AddTableAndUndoBare);
BENCHMARK(BM_SmartLinking);
BENCHMARK(BM_SmartLinkingBare);

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "databasecontroller_bench");
    bench::registerServerLibrary(TOLVARK_LIBRARY, "databasecontroller_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        std::printf("\nthrough the controller / bare work\n");
        bench::printRatio("add table and undo", reporter.time("BM_AddTableAndUndo"),
                          reporter.time("BM_AddTableAndUndoBare"), 4);
        bench::printRatio("smart linking", reporter.time("BM_SmartLinking"), reporter.time("BM_SmartLinkingBare"), 3);
    });
}
