// The daily report screen's fill against the bare query that fetches the same rows: 100,000
// completed weighings in the period, filled through the window's own refresh, offscreen, beside
// the query with every column read. Reports time per row and the process's peak memory.
#include "platform/db/Connection.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ScriptedBoxes.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/WeighingListQueries.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/frmLapHarian_View.h"

#include "bench/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace vurno;

const QDate kFirstDay(2026, 1, 1);
constexpr int kDays = 30;

// A database with n completed weighings spread over kDays days, opened as the program's connection.
void prepare(QTemporaryDir& dir, int n)
{
    mdlGlbVar::Conn.reset();
    const QString data = dir.filePath(QStringLiteral("data%1").arg(n));
    const QString settings = data + QStringLiteral("/Vurno.conf");
    const QString db = data + QStringLiteral("/dbVurno.mdb");
    if (!QFile::exists(db)) {
        runFirstStart(settings, db);
        auto conn = platform::db::Connection::open(db);
        platform::db::Transaction tx(conn);
        for (int i = 1; i <= 20; ++i) {
            conn.exec(QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru, NamaPeru) VALUES (?, ?, ?)"),
                      {i, QStringLiteral("P%1").arg(i), QStringLiteral("PT Pemasok Nomor %1").arg(i)});
            conn.exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg, NamaBrg) VALUES (?, ?, ?)"),
                      {i, QStringLiteral("M%1").arg(i), QStringLiteral("Material %1").arg(i)});
        }
        const int perDaySeconds = 86400 * kDays / n;
        for (int i = 1; i <= n; ++i) {
            const QDateTime out = QDateTime(kFirstDay, QTime(0, 0, 0)).addSecs(static_cast<qint64>(i) * perDaySeconds);
            conn.exec(
                QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, Sopir, "
                               "KodePeru, KodeBrg, DeliveryNote, Berat1, Berat2, Clerk1, Clerk2) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("26%1").arg(i, 6, 10, QLatin1Char('0')), out.addSecs(-1800), out,
                 QStringLiteral("B-%1-XY").arg(i % 9999), QStringLiteral("Sopir %1").arg(i % 300), i % 20 + 1,
                 i % 20 + 1, QStringLiteral("SJ-%1").arg(i), 10000 + i % 20000, 5000 + i % 3000, QStringLiteral("ANI"),
                 QStringLiteral("EKO")});
        }
        tx.commit();
    }
    mdlGlbVar::IniFile = settings;
    mdlGlbVar::DBPath = db;
    OpenConnection();
}

CompletedWeighingFilter wholePeriod()
{
    CompletedWeighingFilter filter;
    filter.exitFrom = kFirstDay;
    filter.exitTo = kFirstDay.addDays(kDays);
    return filter;
}

void BM_QueryOnly(benchmark::State& state)
{
    QTemporaryDir dir;
    const int n = static_cast<int>(state.range(0));
    prepare(dir, n);
    for (auto _ : state) {
        std::int64_t cells = 0;
        const std::int64_t count = countCompletedWeighingList(*mdlGlbVar::Conn, wholePeriod());
        auto cursor = completedWeighingList(*mdlGlbVar::Conn, wholePeriod());
        while (cursor.next())
            for (int c = 0; c < cursor.columnCount(); ++c)
                cells += cursor.value(c).toString().size();
        benchmark::DoNotOptimize(cells + count);
    }
    state.counters["ns_per_row"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = bench::peakMiB();
    mdlGlbVar::Conn.reset();
}

void BM_DailyReportFill(benchmark::State& state)
{
    QTemporaryDir dir;
    const int n = static_cast<int>(state.range(0));
    prepare(dir, n);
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
    state.counters["ns_per_row"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_MiB"] = bench::peakMiB();
    platform::forms::FormRegistry::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mdlGlbVar::Conn.reset();
}

BENCHMARK(BM_QueryOnly)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DailyReportFill)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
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
