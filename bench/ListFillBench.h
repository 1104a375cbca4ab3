// What the list-fill benchmarks share: the counters each fill reports (time per row and the
// process's peak memory), and the program they run in, offscreen and with the local time zone.
#pragma once

#include "bench/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

namespace bench {

// Time per row over n rows a run, and the peak resident memory so far.
inline void setRowCounters(benchmark::State& state, int n)
{
    state.counters["ns_per_row"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = peakMiB();
}

// Runs the registered benchmarks inside an offscreen QApplication. As the program does: with TZ
// unset the C library reads /etc/localtime for every conversion.
inline int runOffscreen(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
