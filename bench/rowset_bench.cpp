// What the rowset controller's cursor costs over reading the records themselves, and what a batch
// handed back to the controller still costs:
//   cursor walk      1,000,000 rows of a fake server walked by a cursor in batches of 100 (each
//                    batch asked of the server through the controller the first time it is met,
//                    then read through the cursor's record, one value each row), beside the same
//                    batches, already fetched, read by a reader each (one value each row);
//   released stub    the bytes a batch of 100 records of 3 values still holds once the controller
//                    has released it (its one-record stub), beside the bytes of the batch held.
// The fake server hands out batches it built once, so the walk measures the controller and the
// cursor, not the fake. The controller is linked in process; the model classes come from
// libreportserver.so, registered into a registry file of the benchmark's own. The closing lines
// give the ratios.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "bench/RowsetBenchSupport.h"
#include "bench/ServerRegistration.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "reportserver/testing/FakeRowsetServer.h"
#include "tolvark/sarowsetcontroller.h"

namespace {

using bench::check;
using bench::fail;
using bench::metaDataOf;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::FakeRemoteAgent;
using platform::reportserver::FakeRowsetServer;

constexpr LONG rowCount = 1'000'000;
constexpr LONG batchSize = 100;

// A controller on a fake server of rowCount records, batches of 100.
struct Fixture {
    Fixture() : agent(FakeRemoteAgent::create()), server(*agent, {.records = rowCount, .firstKey = 1, .keyStep = 1})
    {
        agent->setQuiet(true);
        controller = bench::make<tolvark::CSARowsetController, IPQXRowsetController>("a rowset controller");
        check(controller->put_RemoteAgent(agent->asAgent()), "the agent cannot be put");
        check(controller->put_RowsetBatchSize(batchSize), "the batch size cannot be put");
        weight = metaDataOf({u"Weight"});
    }

    ComPtr<FakeRemoteAgent> agent;
    FakeRowsetServer server;
    ComPtr<IPQXRowsetController> controller;
    ComPtr<sa::IPQXRowsetMetaData> weight;
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

// A new cursor, walked to the end; every row's first value read.
void walkByCursor()
{
    Fixture& f = fixture();
    ComPtr<IPQXRowsetCursor> cursor;
    check(f.controller->CreateCursor(nullptr, f.weight.get(), 0, cursor.put()), "CreateCursor failed");
    if (bench::walkCursor(*cursor) != rowCount) {
        fail("the cursor did not walk every row");
    }
}

void BM_CursorWalk(benchmark::State& state)
{
    // The first walk has the fake server build its batches: once, untimed.
    static const bool built = (walkByCursor(), true);
    benchmark::DoNotOptimize(built);
    for (auto _ : state) {
        walkByCursor();
    }
}

// The batches one cursor walk fetched, read again by a reader each.
void BM_CursorWalkBare(benchmark::State& state)
{
    Fixture& f = fixture();
    ComPtr<sa::IPQXRowset> rowset;
    check(f.controller->GetRowset(nullptr, f.weight.get(), rowset.put()), "GetRowset failed");
    for (LONG row = 0; row < rowCount; row += batchSize) {
        check(f.controller->FetchRowsetBatchByRowN(nullptr, rowset.get(), row), "a batch cannot be fetched");
    }
    const auto held = bench::batchesOf(rowset.get());
    for (auto _ : state) {
        const LONG rows = bench::readRecords(held, [](sa::IPQXRecord& record) {
            ComVariant value;
            check(record.get_Value(0, value.receive()), "a value cannot be read");
            benchmark::DoNotOptimize(value.get().lVal);
        });
        if (rows != rowCount) {
            fail("the readers did not read every row");
        }
    }
}

// Both sides run for a while untimed, so one run's ratio is steady.
BENCHMARK(BM_CursorWalk)->MinWarmUpTime(0.5);
BENCHMARK(BM_CursorWalkBare)->MinWarmUpTime(0.5);

// ---- The bytes of a released batch ----

constexpr LONG memoryBatches = 2'000;

std::size_t bytesInUse()
{
    return mallinfo2().uordblks;
}

struct Bytes {
    double held = 0;
    double released = 0;
};

// memoryBatches batches of 100 records of 3 values (two weights and the record key, last) put into
// a rowset, then released by the controller, measuring the heap after each step: per batch, what
// the batches added, and what their stubs still hold once the batches themselves are gone (the
// rowset held the only references).
Bytes measureReleasedStub()
{
    Bytes bytes;
    const auto controller = bench::make<tolvark::CSARowsetController, IPQXRowsetController>("a controller");
    ComPtr<IPQXRowsetControllerInternal> internal;
    check(controller->QueryInterface(IPQXRowsetControllerInternal::iid, internal.putVoid()), "no internal part");
    const auto rowset = bench::createByClsid<sa::IPQXRowset>(CLSID_Rowset, "a rowset");
    check(rowset->put_MetaData(metaDataOf({u"Weight", u"Tare", u"Key"}).get()), "the metadata cannot be put");
    check(rowset->put_BatchSize(batchSize), "the batch size cannot be put");
    ComPtr<sa::IPQXRecordBatches> batches;
    check(rowset->get_Batches(batches.put()), "the rowset has no batches");

    const std::size_t before = bytesInUse();
    for (LONG k = 0; k < memoryBatches; ++k) {
        const auto batch = bench::createByClsid<sa::IPQXRecordBatch>(CLSID_RecordBatch, "a batch");
        check(batch->put_FirstRecordKey(k * batchSize + 1), "the batch's key cannot be put");
        for (LONG i = 0; i < batchSize; ++i) {
            const auto record = bench::createByClsid<sa::IPQXRecord>(CLSID_Record, "a record");
            const LONG key = k * batchSize + i + 1;
            check(record->Append(ComVariant(static_cast<std::int32_t>(20'000 + i)).get()), "a value");
            check(record->Append(ComVariant(static_cast<std::int32_t>(8'000 + i)).get()), "a value");
            check(record->Append(ComVariant(static_cast<std::int32_t>(key)).get()), "a key");
            check(batch->AddRecord(record.get()), "a record cannot be added");
        }
        check(batches->Add(batch.get()), "a batch cannot be added");
    }
    const std::size_t held = bytesInUse();
    for (LONG k = 0; k < memoryBatches; ++k) {
        check(internal->ReleaseBatch(rowset.get(), k), "a batch cannot be released");
    }
    const std::size_t released = bytesInUse();
    bytes.held = static_cast<double>(held - before) / memoryBatches;
    bytes.released = released > before ? static_cast<double>(released - before) / memoryBatches : 0;
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "rowset_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        std::printf("\ncursor / readers\n");
        bench::printRatio("cursor walk", reporter.time("BM_CursorWalk"), reporter.time("BM_CursorWalkBare"), 3);
        const Bytes bytes = measureReleasedStub();
        std::printf("\nreleased stub / held batch of 100 x 3 values, in bytes\n");
        std::printf("  %-20s %9.0f B  / %9.0f B  = %6.3f  (goal <= %.2f)\n", "released stub", bytes.released,
                    bytes.held, bytes.held > 0 ? bytes.released / bytes.held : 0.0, 0.05);
    });
}
