// The data and the bare query of the completed-weighing fill benchmarks: a database of n completed
// weighings over thirty days from 1 January 2026 (or any other span of days), and the list query
// over those thirty days with every column read, the work a window's fill is set beside.
#pragma once

#include "bench/ListFillBench.h"
#include "platform/db/Connection.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/WeighingListQueries.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace bench {

inline const QDate kFirstDay(2026, 1, 1);
inline constexpr int kDays = 30;

// A database with n completed weighings spread evenly over `days` days from `firstDay`, opened as
// the program's connection. Made once per folder, size and span; later calls only open it.
inline void prepareCompletedWeighings(QTemporaryDir& dir, int n, QDate firstDay = kFirstDay, int days = kDays)
{
    using namespace vurno;
    mdlGlbVar::Conn.reset();
    const QString data = dir.filePath(QStringLiteral("data%1_%2_%3").arg(n).arg(firstDay.toJulianDay()).arg(days));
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
        const qint64 stepSeconds = qint64{86400} * days / n;
        for (int i = 1; i <= n; ++i) {
            const QDateTime out = QDateTime(firstDay, QTime(0, 0, 0)).addSecs(i * stepSeconds);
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
    vurno::OpenConnection();
}

// Every weighing of the database.
inline vurno::CompletedWeighingFilter wholePeriod()
{
    vurno::CompletedWeighingFilter filter;
    filter.exitFrom = kFirstDay;
    filter.exitTo = kFirstDay.addDays(kDays);
    return filter;
}

// The bare work: the count and the rows of the whole period, every column read as text.
inline void runCompletedQueryOnly(benchmark::State& state)
{
    using namespace vurno;
    QTemporaryDir dir;
    const int n = static_cast<int>(state.range(0));
    prepareCompletedWeighings(dir, n);
    for (auto _ : state) {
        std::int64_t cells = 0;
        const std::int64_t count = countCompletedWeighingList(*mdlGlbVar::Conn, wholePeriod());
        auto cursor = completedWeighingList(*mdlGlbVar::Conn, wholePeriod());
        while (cursor.next())
            for (int c = 0; c < cursor.columnCount(); ++c)
                cells += cursor.value(c).toString().size();
        benchmark::DoNotOptimize(cells + count);
    }
    setRowCounters(state, n);
    mdlGlbVar::Conn.reset();
}

}  // namespace bench
