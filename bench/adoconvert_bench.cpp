// What turning a client's recordset into a data set costs over reading it: an in-memory recordset
// of 100,000 rows and 8 columns (two texts, a long, a double, a date, a Boolean, a currency whose
// values are converted to the column's reals, and a long column with 1% missing values):
//   convert   ConvertRecordsetToDataSet into the report server's data-set stand-ins (definitions,
//             row store, batches, one record per row), the data set released at the end;
//   bare      the same recordset walked through its interface, each field taken once, each value
//             read and copied into a vector of VARIANTs, the vector cleared at the end.
// The data-set classes come from libreportserver.so, registered into a registry file of the
// benchmark's own. Both sides are warmed up before timing. The closing line gives the ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "bench/ServerRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "reportserver/testing/MemoryRecordset.h"
#include "shared/lib/adoconvert.h"
#include "shared/lib/sa_error.h"

namespace {

using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::testing::MemoryRecordsetContent;
using platform::reportserver::testing::MemoryRow;

using bench::check;
using bench::fail;

constexpr int rowCount = 100'000;
constexpr LCID englishGb = 0x0809;

ComPtr<ado::Recordset> makeRecordset()
{
    MemoryRecordsetContent content;
    content.columns = {{u"Plate", ado::adVarWChar, 16}, {u"Driver", ado::adVarWChar, 40}, {u"Net", ado::adInteger, 4},
                       {u"Moisture", ado::adDouble, 8}, {u"Weighed", ado::adDate, 8},     {u"Paid", ado::adBoolean, 2},
                       {u"Price", ado::adCurrency, 8},  {u"Ticket", ado::adInteger, 4}};
    content.rows.reserve(rowCount);
    ComVariant null;
    null.receive()->vt = VT_NULL;
    for (int i = 0; i < rowCount; ++i) {
        MemoryRow row;
        row.reserve(8);
        row.emplace_back(u"B 1234 XY");
        row.emplace_back(u"Driver of the morning shift");
        row.emplace_back(static_cast<std::int32_t>(20000 + i % 5000));
        row.emplace_back(0.125 * (i % 100));
        row.emplace_back(platform::com::AsDate{45000.0 + i / 500});
        row.emplace_back(i % 2 == 0);
        row.emplace_back(CY{static_cast<std::int64_t>(i) * 125});
        row.push_back(i % 100 == 0 ? null : ComVariant(static_cast<std::int32_t>(i)));
        content.rows.push_back(std::move(row));
    }
    ComPtr<ado::Recordset> recordset;
    check(platform::reportserver::testing::makeMemoryRecordset(std::move(content), recordset.put()),
          "the recordset cannot be made");
    return recordset;
}

void BM_Convert(benchmark::State& state)
{
    const ComPtr<ado::Recordset> recordset = makeRecordset();
    for (auto _ : state) {
        try {
            ComPtr<sa::IPQXDataSet> dataSet = adoconvert::ConvertRecordsetToDataSet(recordset.get(), englishGb);
            benchmark::DoNotOptimize(dataSet.get());
        } catch (const _com_error&) {
            fail("the conversion failed");
        }
    }
}

void BM_ConvertBare(benchmark::State& state)
{
    const ComPtr<ado::Recordset> recordset = makeRecordset();
    for (auto _ : state) {
        ComPtr<ado::Fields> fields;
        check(recordset->get_Fields(fields.put()), "get_Fields failed");
        LONG count = 0;
        check(fields->get_Count(&count), "get_Count failed");
        std::vector<ComPtr<ado::Field>> taken(static_cast<std::size_t>(count));
        for (LONG i = 0; i < count; ++i) {
            check(fields->get_Item(i, taken[static_cast<std::size_t>(i)].put()), "get_Item failed");
        }
        std::vector<VARIANT> values;
        check(recordset->MoveFirst(), "MoveFirst failed");
        VARIANT_BOOL eof = VARIANT_FALSE;
        check(recordset->get_EOF(&eof), "get_EOF failed");
        while (eof == VARIANT_FALSE) {
            for (const ComPtr<ado::Field>& field : taken) {
                ComVariant value;
                check(field->get_Value(value.receive()), "get_Value failed");
                VARIANT copy;
                VariantInit(&copy);
                check(VariantCopy(&copy, &value.get()), "VariantCopy failed");
                values.push_back(copy);
            }
            check(recordset->MoveNext(), "MoveNext failed");
            check(recordset->get_EOF(&eof), "get_EOF failed");
        }
        benchmark::DoNotOptimize(values.data());
        for (VARIANT& value : values) {
            VariantClear(&value);
        }
    }
}

// The first conversion costs several times the next (the data-set classes' first creation, the
// allocator growing its arenas): both sides run for a while untimed, so one run's ratio is steady.
BENCHMARK(BM_Convert)->MinWarmUpTime(0.5);
BENCHMARK(BM_ConvertBare)->MinWarmUpTime(0.5);

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "adoconvert_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        std::printf("\nconverted / walked and copied\n");
        bench::printRatio("recordset to data set", reporter.time("BM_Convert"), reporter.time("BM_ConvertBare"), 3);
    });
}
