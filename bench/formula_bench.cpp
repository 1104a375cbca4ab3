// Reading a selection formula and a report file as the number of distinct fields grows:
// 1,000 and 32,000 fields. Each field is found by name without case; a search of the list
// per reference made 32,000 fields take seconds. The closing lines set the time per field
// at both sizes side by side: reading is linear when they are about equal.
#include "platform/reportrt/DefinitionFile.h"
#include "platform/reportrt/Formula.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Mean microseconds a field, by benchmark and field count, for the closing lines.
std::map<std::pair<std::string, int>, double>& perField()
{
    static std::map<std::pair<std::string, int>, double> f;
    return f;
}

// "{Tabel.Kolom0} >= 0 and {TABEL.kolom0} <= 0 and ...": each field twice, in two cases.
QString formulaOf(int fields)
{
    QString text;
    for (int i = 0; i < fields; ++i)
        text += QStringLiteral("%1{Tabel.Kolom%2} >= %2 and {TABEL.kolom%2} <= %2")
                    .arg(i ? QStringLiteral(" and ") : QString())
                    .arg(i);
    return text;
}

// A report whose query selects every field and whose selection and computed field name the last.
QString reportOf(int fields)
{
    QString text = QStringLiteral("[query]\nSELECT ");
    for (int i = 0; i < fields; ++i)
        text += QStringLiteral("%1K.Kolom%2 AS \"K.Kolom%2\"").arg(i ? QStringLiteral(", ") : QString()).arg(i);
    text += QStringLiteral(
                "\nFROM K\n[computed]\nJumlah = k.kolom0 + K.KOLOM%1\n"
                "[report]\nselection = {k.kolom%1} = 1\n[columns]\ncolumn = K.kolom0; width=20\n")
                .arg(fields - 1);
    return text;
}

template <class Read>
void measure(benchmark::State& state, const char* name, Read&& read)
{
    const int n = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        const int found = read();
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        if (found != n)
            state.SkipWithError("not every field was read");
    }
    const double us = 1e6 * seconds / static_cast<double>(state.iterations()) / n;
    perField()[{name, n}] = us;
    state.counters["us_per_field"] = us;
}

void BM_ParseSelectionFormula(benchmark::State& state)
{
    const QString text = formulaOf(static_cast<int>(state.range(0)));
    measure(state, "selection formula", [&] { return int(platform::reportrt::Formula::parse(text).fields().size()); });
}

void BM_ParseReportFile(benchmark::State& state)
{
    const QString text = reportOf(static_cast<int>(state.range(0)));
    measure(state, "report file", [&] {
        return int(platform::reportrt::parseDefinition(text, QStringLiteral("lebar.rpt")).queryFields.size());
    });
}

BENCHMARK(BM_ParseSelectionFormula)->Arg(1000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseReportFile)->Arg(1000)->Arg(32000)->Unit(benchmark::kMillisecond);

void printGoals()
{
    auto& f = perField();
    std::printf("\nTime per field (goal: linear, 32,000 fields within 1.5x of 1,000 a field):\n");
    for (const char* name : {"selection formula", "report file"}) {
        if (!f.count({name, 1000}) || !f.count({name, 32000}))
            continue;
        const double small = f[{name, 1000}];
        const double large = f[{name, 32000}];
        std::printf("  %-17s  1,000: %.2f us   32,000: %.2f us   ratio %.2f\n", name, small, large, large / small);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printGoals();
    return 0;
}
