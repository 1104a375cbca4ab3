// A busy station's year: 200,000 completed weighings leaving evenly from 1 January to 30 December
// 2026 (about 550 a day), 20,000 correction-history rows over the same year and 300 open first
// weighings, made once. With the clock on 31 December 2026, each browser and report screen is
// opened through the program's own window with its default filter (the last 30 days where it has
// a period: 16,194 weighings and 1,689 corrections), offscreen, beside the bare query that fetches
// the same rows with every column read, and on an empty database (the window alone). Prints each
// pair's ratio and the peak memory.
#include "bench/CompletedWeighingsBench.h"
#include "bench/ListFillBench.h"
#include "bench/ProcessMemory.h"
#include "bench/RatioReporter.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ScriptedBoxes.h"
#include "platform/vb/Clock.h"
#include "vurno/reports/frmLapBelumTimbang2_View.h"
#include "vurno/reports/frmLapHarian_View.h"
#include "vurno/reports/frmLapKoreksi_View.h"
#include "vurno/reports/frmLapMaterial_View.h"
#include "vurno/reports/frmLapSupplier_View.h"
#include "vurno/weighing/frmTraBelumTimbang2_View.h"
#include "vurno/weighing/frmTra_View.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace vurno;
using namespace bench;

constexpr int kCompleted = 200000;
constexpr int kHistory = 20000;
constexpr int kOpen = 300;
const QDate kYearStart(2026, 1, 1);
constexpr int kYearDays = 365;
const QDateTime kToday(QDate(2026, 12, 31), QTime(10, 0, 0));

// The year, made on first use and kept for the whole run.
QTemporaryDir& yearFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// A database whose one weighing left years before the default period: every screen opens empty,
// which shows what making, showing and closing the window costs without rows.
void openEmpty()
{
    static QTemporaryDir dir;
    prepareCompletedWeighings(dir, 1, QDate(2020, 1, 1), 1);
}

// Opens the year as the program's connection; the first call also adds the history and the open
// weighings.
void openYear()
{
    static bool extrasMade = false;
    prepareCompletedWeighings(yearFolder(), kCompleted, kYearStart, kYearDays);
    if (extrasMade)
        return;
    extrasMade = true;
    auto& conn = *mdlGlbVar::Conn;
    platform::db::Transaction tx(conn);
    const qint64 historyStep = qint64{86400} * kYearDays / kHistory;
    for (int i = 1; i <= kHistory; ++i)
        conn.exec(QStringLiteral("INSERT INTO TblMisc_History (Operator, Waktu, NoRecord, jenis, Description) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {QStringLiteral("ADMIN"), QDateTime(kYearStart, QTime(0, 0, 0)).addSecs(i * historyStep),
                   QStringLiteral("26%1").arg(i * 10, 6, 10, QLatin1Char('0')), QStringLiteral("Edit"),
                   QStringLiteral("Sopir diganti: Sopir %1").arg(i % 300)});
    for (int i = 1; i <= kOpen; ++i)
        conn.exec(
            QStringLiteral("INSERT INTO TblTrans_Penimbangan1 (KodeTimb1, Tgl, NoPolisi, KodePeru, KodeBrg, "
                           "Berat1, DeliveryNote, Sopir, Clerk1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {i, kToday.addSecs(-60 * (kOpen - i)), QStringLiteral("L-%1-AB").arg(i), i % 20 + 1, i % 20 + 1,
             10000 + i * 7, QStringLiteral("SJ-B%1").arg(i), QStringLiteral("Sopir %1").arg(i), QStringLiteral("ANI")});
    tx.commit();
}

// The default period of the screens that have one: the last 30 days up to today.
CompletedWeighingFilter defaultPeriod()
{
    CompletedWeighingFilter filter;
    filter.exitFrom = kToday.date().addDays(-30);
    filter.exitTo = kToday.date();
    return filter;
}

std::int64_t readAll(platform::db::Cursor cursor)
{
    std::int64_t cells = 0;
    while (cursor.next())
        for (int c = 0; c < cursor.columnCount(); ++c)
            cells += cursor.value(c).toString().size();
    return cells;
}

// The bare queries, each a COUNT and its rows; each returns the row count.
std::int64_t completedQuery()
{
    auto& conn = *mdlGlbVar::Conn;
    const std::int64_t count = countCompletedWeighingList(conn, defaultPeriod());
    benchmark::DoNotOptimize(readAll(completedWeighingList(conn, defaultPeriod())));
    return count;
}

std::int64_t openQuery()
{
    auto& conn = *mdlGlbVar::Conn;
    const std::int64_t count = countOpenWeighings(conn);
    benchmark::DoNotOptimize(readAll(openWeighingsByCode(conn)));
    return count;
}

std::int64_t historyQuery()
{
    auto& conn = *mdlGlbVar::Conn;
    const QDate from = defaultPeriod().exitFrom, to = defaultPeriod().exitTo;
    const std::int64_t count = countCorrectionHistory(conn, from, to);
    benchmark::DoNotOptimize(readAll(correctionHistory(conn, from, to)));
    return count;
}

void runQuery(benchmark::State& state, const std::function<std::int64_t()>& query)
{
    openYear();
    std::int64_t rows = 0;
    for (auto _ : state)
        rows = query();
    setRowCounters(state, static_cast<int>(rows));
    state.counters["rows"] = static_cast<double>(rows);
    mdlGlbVar::Conn.reset();
}

// Opens the window as the menu does (its load fills it with the default filter) and closes it
// again, each iteration; the grid must hold the query's rows below its heading row.
template <class Screen>
void runScreen(benchmark::State& state, const std::function<std::int64_t()>& query, bool empty = false)
{
    if (empty)
        openEmpty();
    else
        openYear();
    const platform::vb::ScopedClock clock(std::make_shared<platform::vb::FixedClock>(kToday));
    // A failing fill answers its box from here rather than waiting for an operator.
    const auto boxes = platform::forms::ScriptedBoxes::install();
    const std::int64_t expected = query();
    int gridRows = 0;
    for (auto _ : state) {
        auto& screen = platform::forms::FormRegistry::show<Screen>();
        gridRows = screen.Flex->Rows();
        platform::forms::FormRegistry::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (gridRows != expected + 1)
        state.SkipWithError("the grid did not get the query's rows");
    setRowCounters(state, static_cast<int>(expected));
    state.counters["rows"] = static_cast<double>(expected);
    mdlGlbVar::Conn.reset();
}

struct Pair {
    const char* screen;
    const char* query;
};

const Pair kPairs[] = {
    {"frmTra_View", "completedWeighingList"},
    {"frmTraBelumTimbang2_View", "openWeighingsByCode"},
    {"frmLapHarian_View", "completedWeighingList"},
    {"frmLapKoreksi_View", "correctionHistory"},
    {"frmLapSupplier_View", "completedWeighingList"},
    {"frmLapMaterial_View", "completedWeighingList"},
    {"frmLapBelumTimbang2_View", "openWeighingsByCode"},
};

void registerAll()
{
    const auto add = [](const std::string& name, auto fn) {
        benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->Iterations(20);
    };
    add("Query/completedWeighingList", [](benchmark::State& s) { runQuery(s, completedQuery); });
    add("Query/openWeighingsByCode", [](benchmark::State& s) { runQuery(s, openQuery); });
    add("Query/correctionHistory", [](benchmark::State& s) { runQuery(s, historyQuery); });
    add("Screen/frmTra_View", [](benchmark::State& s) { runScreen<frmTra_View>(s, completedQuery); });
    add("Screen/frmTraBelumTimbang2_View",
        [](benchmark::State& s) { runScreen<frmTraBelumTimbang2_View>(s, openQuery); });
    add("Screen/frmLapHarian_View", [](benchmark::State& s) { runScreen<frmLapHarian_View>(s, completedQuery); });
    add("Screen/frmLapKoreksi_View", [](benchmark::State& s) { runScreen<frmLapKoreksi_View>(s, historyQuery); });
    add("Screen/frmLapSupplier_View", [](benchmark::State& s) { runScreen<frmLapSupplier_View>(s, completedQuery); });
    add("Screen/frmLapMaterial_View", [](benchmark::State& s) { runScreen<frmLapMaterial_View>(s, completedQuery); });
    add("Screen/frmLapBelumTimbang2_View",
        [](benchmark::State& s) { runScreen<frmLapBelumTimbang2_View>(s, openQuery); });
    add("Empty/frmTra_View", [](benchmark::State& s) { runScreen<frmTra_View>(s, completedQuery, true); });
    add("Empty/frmTraBelumTimbang2_View",
        [](benchmark::State& s) { runScreen<frmTraBelumTimbang2_View>(s, openQuery, true); });
    add("Empty/frmLapHarian_View", [](benchmark::State& s) { runScreen<frmLapHarian_View>(s, completedQuery, true); });
    add("Empty/frmLapKoreksi_View", [](benchmark::State& s) { runScreen<frmLapKoreksi_View>(s, historyQuery, true); });
    add("Empty/frmLapSupplier_View",
        [](benchmark::State& s) { runScreen<frmLapSupplier_View>(s, completedQuery, true); });
    add("Empty/frmLapMaterial_View",
        [](benchmark::State& s) { runScreen<frmLapMaterial_View>(s, completedQuery, true); });
    add("Empty/frmLapBelumTimbang2_View",
        [](benchmark::State& s) { runScreen<frmLapBelumTimbang2_View>(s, openQuery, true); });
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The fill's own ratio leaves out what the empty window costs (making, layout, show, close).
    std::printf("\n%-26s %-24s %9s %10s %6s %10s %9s\n", "screen", "bare query", "query ms", "screen ms", "ratio",
                "empty ms", "fill/query");
    for (const Pair& pair : kPairs) {
        const double query = reporter.time(std::string("Query/") + pair.query);
        const double screen = reporter.time(std::string("Screen/") + pair.screen);
        const double empty = reporter.time(std::string("Empty/") + pair.screen);
        if (query > 0 && screen > 0)
            std::printf("%-26s %-24s %9.1f %10.1f %6.2f %10.1f %9.2f\n", pair.screen, pair.query, query, screen,
                        screen / query, empty, (screen - empty) / query);
    }
    std::printf("peak resident memory (whole process): %.0f MiB\n", peakMiB());
    benchmark::Shutdown();
    return 0;
}
