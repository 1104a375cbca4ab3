// What a search costs over filtering the records oneself, and a value grid over reading batches:
//   search walk   1,000,000 records of a fake server, one in seven matching, every match walked by
//                 a search result cursor made by the search controller (a value read each), beside a
//                 plain loop over the same records, already fetched, applying the predicate and
//                 reading a value of each match;
//   grid read     100,000 rows of 3 values read cell by cell through a search grid's ISAValueGrid
//                 (every record matching, the search's batches fetched before the timing), beside
//                 the same batches read by a reader each.
// The controllers are linked in process; the model classes come from libreportserver.so, registered
// into a registry file of the benchmark's own. The closing lines give the ratios.
#include <benchmark/benchmark.h>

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
#include "platform/reportserver/ValueGridInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "reportserver/testing/FakeRowsetServer.h"
#include "tolvark/sarowsetcontroller.h"
#include "tolvark/sasearchresultvaluegrid.h"
#include "tolvark/searchcontroller.h"

namespace {

using bench::check;
using bench::fail;
using bench::metaDataOf;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::FakeRemoteAgent;
using platform::reportserver::FakeRowsetServer;

constexpr LONG batchSize = 100;
constexpr char16_t everySeventh[] = u"key mod 7 = 0";
constexpr char16_t every[] = u"all";

ComPtr<sa::IPQXFilter> filterOf(const char16_t* text)
{
    const auto filter = bench::createByClsid<sa::IPQXFilter>(CLSID_Filter, "a filter");
    check(filter->put_FormulaText(ComBstr(text).get()), "a filter cannot take its text");
    return filter;
}

// A rowset controller on a fake server of `records` records keyed from 0, batches of 100.
struct Server {
    explicit Server(LONG records)
        : agent(FakeRemoteAgent::create()), server(*agent, {.records = records, .firstKey = 0, .keyStep = 1})
    {
        agent->setQuiet(true);
        server.setSearchFilter(everySeventh, [](LONG, LONG key) { return key % 7 == 0; });
        server.setSearchFilter(every, [](LONG, LONG) { return true; });
        rowsets = bench::make<tolvark::CSARowsetController, IPQXRowsetController>("a rowset controller");
        check(rowsets->put_RemoteAgent(agent->asAgent()), "the agent cannot be put");
        check(rowsets->put_RowsetBatchSize(batchSize), "the batch size cannot be put");
    }

    // Every batch of the records' rowset, fetched.
    std::vector<ComPtr<sa::IPQXRecordBatch>> fetchedBatches(sa::IPQXRowsetMetaData* metaData, LONG records)
    {
        ComPtr<sa::IPQXRowset> rowset;
        check(rowsets->GetRowset(nullptr, metaData, rowset.put()), "GetRowset failed");
        for (LONG row = batchSize; row < records; row += batchSize) {
            check(rowsets->FetchRowsetBatchByRowN(nullptr, rowset.get(), row), "a batch cannot be fetched");
        }
        return bench::batchesOf(rowset.get());
    }

    ComPtr<FakeRemoteAgent> agent;
    FakeRowsetServer server;
    ComPtr<IPQXRowsetController> rowsets;
};

// ---- search walk ----

constexpr LONG searchRecords = 1'000'000;
constexpr LONG searchMatches = (searchRecords + 6) / 7;

Server& searchServer()
{
    static Server shared(searchRecords);
    return shared;
}

void BM_SearchWalk(benchmark::State& state)
{
    Server& s = searchServer();
    const auto search = bench::make<tolvark::CSearchController, IPQXSearchController>("a search controller");
    check(search->put_RemoteAgent(s.agent->asAgent()), "the agent cannot be put");
    check(search->put_RowsetController(s.rowsets.get()), "the rowset controller cannot be put");
    const ComPtr<sa::IPQXFilter> filter = filterOf(everySeventh);
    for (auto _ : state) {
        ComPtr<IPQXSearchResultCursor> cursor;
        check(search->CreateCursor(nullptr, metaDataOf({u"Weight"}).get(), filter.get(), VARIANT_TRUE, 0, cursor.put()),
              "CreateCursor failed");
        if (bench::walkCursor(*cursor) != searchMatches) {
            fail("the search did not walk every match");
        }
    }
}

void BM_SearchWalkBare(benchmark::State& state)
{
    Server& s = searchServer();
    const auto batches = s.fetchedBatches(metaDataOf({u"Weight"}).get(), searchRecords);
    for (auto _ : state) {
        LONG matches = 0;
        bench::readRecords(batches, [&](sa::IPQXRecord& record) {
            ComVariant key;
            check(record.get_Value(1, key.receive()), "a key cannot be read");
            if (key.get().lVal % 7 == 0) {
                ComVariant value;
                check(record.get_Value(0, value.receive()), "a value cannot be read");
                benchmark::DoNotOptimize(value.get().lVal);
                ++matches;
            }
        });
        if (matches != searchMatches) {
            fail("the loop did not find every match");
        }
    }
}

// ---- grid read ----

constexpr LONG gridRows = 100'000;

Server& gridServer()
{
    static Server shared(gridRows);
    return shared;
}

void BM_GridRead(benchmark::State& state)
{
    Server& s = gridServer();
    const auto grid = bench::make<tolvark::CSASearchResultValueGrid, IPQXSearchResultValueGrid>("a search grid");
    check(grid->put_RowsetController(s.rowsets.get()), "the rowset controller cannot be put");
    check(grid->put_SearchFilter(filterOf(every).get()), "the filter cannot be put");
    ComPtr<sa::IPQXFields> fields;
    check(metaDataOf({u"Weight", u"Tare", u"Net"})->get_Fields(fields.put()), "no fields");
    check(grid->put_SearchFields(fields.get()), "the fields cannot be put");
    ComPtr<ISAValueGrid> cells;
    check(grid->QueryInterface(ISAValueGrid::iid, cells.putVoid()), "no value grid");
    // The search runs and every batch comes once, untimed: what is measured is the reading.
    check(cells->Refresh(), "Refresh failed");
    const auto readAll = [&] {
        for (LONG row = 0; row < gridRows; ++row) {
            for (LONG column = 0; column < 3; ++column) {
                ComVariant value;
                if (cells->get_Value(row, column, value.receive()) != S_OK) {
                    fail("a cell cannot be read");
                }
                benchmark::DoNotOptimize(value.get().lVal);
            }
        }
    };
    readAll();
    for (auto _ : state) {
        readAll();
    }
}

void BM_GridReadBare(benchmark::State& state)
{
    Server& s = gridServer();
    const auto batches = s.fetchedBatches(metaDataOf({u"Weight", u"Tare", u"Net"}).get(), gridRows);
    for (auto _ : state) {
        const LONG rows = bench::readRecords(batches, [](sa::IPQXRecord& record) {
            for (LONG column = 0; column < 3; ++column) {
                ComVariant value;
                check(record.get_Value(column, value.receive()), "a value cannot be read");
                benchmark::DoNotOptimize(value.get().lVal);
            }
        });
        if (rows != gridRows) {
            fail("the readers did not read every row");
        }
    }
}

// Both sides of each pair run for a while untimed, so one run's ratio is steady.
BENCHMARK(BM_SearchWalk)->MinWarmUpTime(0.5);
BENCHMARK(BM_SearchWalkBare)->MinWarmUpTime(0.5);
BENCHMARK(BM_GridRead)->MinWarmUpTime(0.5);
BENCHMARK(BM_GridReadBare)->MinWarmUpTime(0.5);

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "search_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        std::printf("\nsearch / plain loop, grid / readers\n");
        bench::printRatio("search walk", reporter.time("BM_SearchWalk"), reporter.time("BM_SearchWalkBare"), 3);
        bench::printRatio("grid read", reporter.time("BM_GridRead"), reporter.time("BM_GridReadBare"), 2);
    });
}
