// The company list's fill against the bare query that fetches the same rows:
// 10,000 and 100,000 companies, filled through the window's own refresh,
// offscreen. Reports time per row and the process's peak memory.
#include "platform/db/Connection.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/MsgBox.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/MasterDataQueries.h"
#include "vurno/core/frmMstPerusahaan_View.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include "bench/ListFillBench.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace vurno;

// A database with n companies, opened as the program's connection.
void prepare(QTemporaryDir& dir, int n)
{
    mdlGlbVar::Conn.reset();
    const QString data = dir.filePath(QStringLiteral("data%1").arg(n));
    const QString settings = data + QStringLiteral("/Vurno.conf");
    const QString db = data + QStringLiteral("/dbVurno.mdb");
    // The rows are built only when the file is missing, so a second call with the same folder and
    // n would reuse them.
    if (!QFile::exists(db)) {
        runFirstStart(settings, db);
        auto conn = platform::db::Connection::open(db);
        // One transaction around all n inserts, so the file is committed once and not once per
        // row.
        platform::db::Transaction tx(conn);
        // The names are numbered out of insertion order: with n = 10,000, i = 1 gives 7919 and i =
        // 2 gives 15838 % 10000 = 5838. As 7919 shares no factor with 10,000 or 100,000, no name
        // repeats. The product is an int and would overflow for n above about 271,000.
        for (int i = 1; i <= n; ++i)
            conn.exec(
                QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru, NamaPeru, AlamatPeru1, AlamatPeru2, "
                               "KotaPeru, TelpPeru, FaxPeru) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {i, QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
                 QStringLiteral("PT Perusahaan Nomor %1").arg((i * 7919) % n), QStringLiteral("Jl. Raya No. %1").arg(i),
                 QStringLiteral("Kawasan Industri"), QStringLiteral("Surabaya"), QStringLiteral("031-555%1").arg(i),
                 QStringLiteral("031-556%1").arg(i)});
        tx.commit();
    }
    // Both paths are set before OpenConnection, which takes no arguments.
    mdlGlbVar::IniFile = settings;
    mdlGlbVar::DBPath = db;
    OpenConnection();
}

void BM_QueryOnly(benchmark::State& state)
{
    QTemporaryDir dir;
    const int n = static_cast<int>(state.range(0));
    prepare(dir, n);
    const MasterTable& table = companyTable();
    for (auto _ : state) {
        // Summing the text lengths makes the loop read every cell, and DoNotOptimize keeps that
        // work from being dropped.
        std::int64_t cells = 0;
        auto cursor = openMasterRows(table, QString());
        while (cursor.next())
            for (int c = 0; c < cursor.columnCount(); ++c)
                cells += cursor.value(c).toString().size();
        benchmark::DoNotOptimize(cells);
    }
    bench::setRowCounters(state, n);
    // The connection is global and outlives dir, so it is let go before the folder is removed on
    // return.
    mdlGlbVar::Conn.reset();
}

void BM_ListFill(benchmark::State& state)
{
    QTemporaryDir dir;
    const int n = static_cast<int>(state.range(0));
    prepare(dir, n);
    // The window is made and shown once, outside the timed loop, which therefore measures
    // refresh_data alone.
    auto& list = platform::forms::FormRegistry::show<frmMstPerusahaan_View>();
    for (auto _ : state)
        list.refresh_data();
    // The grid counts one row beyond the data: 10,000 companies give 10,001.
    if (list.Flex->Rows() != n + 1)
        state.SkipWithError("the grid did not get every row");
    bench::setRowCounters(state, n);
    platform::forms::FormRegistry::unloadAll();
    // Delivers pending deleteLater calls now, without waiting for an event loop, so those objects
    // are gone before the connection.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mdlGlbVar::Conn.reset();
}

BENCHMARK(BM_QueryOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
