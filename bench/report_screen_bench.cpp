// The daily report screen's fill against the bare query that fetches the same rows: 100,000
// completed weighings in the period, filled through the window's own refresh, offscreen, beside
// the query with every column read. Reports time per row and the process's peak memory.
#include "bench/CompletedWeighingsBench.h"
#include "bench/ListFillBench.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ScriptedBoxes.h"
#include "vurno/reports/frmLapHarian_View.h"

#include <QCoreApplication>

namespace {

using namespace vurno;
using namespace bench;

void BM_QueryOnly(benchmark::State& state)
{
    runCompletedQueryOnly(state);
}

void BM_DailyReportFill(benchmark::State& state)
{
    QTemporaryDir dir;
    const int n = static_cast<int>(state.range(0));
    prepareCompletedWeighings(dir, n);
    // A failing fill answers its box from here rather than waiting for an operator.
    const auto boxes = platform::forms::ScriptedBoxes::install();
    auto& screen = platform::forms::FormRegistry::show<frmLapHarian_View>();
    screen.dtPickerFrom->setValue(wholePeriod().exitFrom);
    screen.dtPickerTo->setValue(wholePeriod().exitTo);
    bool filled = true;
    for (auto _ : state)
        filled = screen.refresh() && filled;
    if (!filled || screen.Flex->Rows() != n + 1)
        state.SkipWithError("the grid did not get every row");
    setRowCounters(state, n);
    platform::forms::FormRegistry::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mdlGlbVar::Conn.reset();
}

BENCHMARK(BM_QueryOnly)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DailyReportFill)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
