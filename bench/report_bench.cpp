// The daily report over 10,000 and 100,000 completed weighings of one month, the viewer's
// selection for that month picking every row: the bare query with every column of every row
// fetched; the report's run (query, selection and layout into the page model); the page model
// written as PDF into memory. The closing lines set the figures beside their goals.
#include "platform/db/Connection.h"
#include "platform/reportrt/Application.h"
#include "platform/reportrt/DefinitionFile.h"
#include "platform/reportrt/Printing.h"
#include "platform/reportrt/Report.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/ReportFolder.h"
#include "vurno/reports/ReportRequest.h"

#include "bench/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

using namespace vurno;
using Clock = std::chrono::steady_clock;

// The same two dates serve the test data and the report's period. prepare() starts its weighings
// at kMonthStart and spreads them over 30 days, so moving one date without the other leaves rows
// outside the report and the row checks fail.
const QDate kMonthStart(2024, 3, 1);
const QDate kMonthEnd(2024, 3, 31);

// Mean seconds per iteration of each benchmark and row count, for the closing lines.
std::map<std::pair<std::string, int>, double>& figures()
{
    // Keyed by a short name and the row count, such as {"query", 10000}. The names must match
    // those that printGoals looks up, or its line is left out.
    static std::map<std::pair<std::string, int>, double> f;
    return f;
}
std::map<int, int>& pdfPages()
{
    static std::map<int, int> p;
    return p;
}

// One database per row count, kept for the whole run, with n weighings spread over March 2024
// among 40 companies and 12 materials; opened as the program's connection.
QTemporaryDir& dataDir()
{
    // Made on first use and removed with its databases when the process ends.
    static QTemporaryDir dir;
    return dir;
}

// Each benchmark calls this before its timed loop. It leaves mdlGlbVar::Conn open on the database
// of n rows, filling that database only the first time n is asked for.
void prepare(int n)
{
    // The connection may still be on the database of another row count, so it is dropped before
    // the paths change.
    mdlGlbVar::Conn.reset();
    const QString data = dataDir().filePath(QStringLiteral("data%1").arg(n));
    const QString settings = data + QStringLiteral("/Vurno.conf");
    const QString db = data + QStringLiteral("/dbVurno.mdb");
    if (!QFile::exists(db)) {
        runFirstStart(settings, db);
        auto conn = platform::db::Connection::open(db);
        platform::db::Transaction tx(conn);
        for (int k = 1; k <= 40; ++k)
            conn.exec(QStringLiteral("INSERT INTO TblMst_Perusahaan (KodePeru, NoPeru, NamaPeru) VALUES (?, ?, ?)"),
                      {k, QStringLiteral("P%1").arg(k), QStringLiteral("PT Perusahaan Pemasok Nomor %1").arg(k)});
        for (int k = 1; k <= 12; ++k)
            conn.exec(QStringLiteral("INSERT INTO TblMst_Barang (KodeBrg, NoBrg, NamaBrg) VALUES (?, ?, ?)"),
                      {k, QStringLiteral("M%1").arg(k), QStringLiteral("Material %1").arg(k)});
        const QDateTime start(kMonthStart, QTime(0, 5));
        // Whole seconds between weighings: 2,592,000 / 10,000 gives 259, and / 100,000 gives 25.
        // Rounding down keeps the last row inside the period: 9,999 * 259 + 1,800 is 2,591,541
        // seconds after the start, just under 30 days.
        const std::int64_t spread = std::int64_t{30} * 24 * 3600 / n;  // all within the month
        for (int i = 0; i < n; ++i) {
            // A truck leaves half an hour after it enters: row 0 comes in at 00:05 and goes out at
            // 00:35.
            const QDateTime out = start.addSecs(i * spread + 1800);
            // NoRecord is i + 1 padded to eight digits, so row 0 is 00000001 and no number
            // repeats. The remainders by 40 and 12, plus 1, stay within the company and material
            // keys inserted above; change those loops and these together. Berat1 is not always the
            // larger weight: row 30,000 gets 10,000 and 18,000.
            conn.exec(QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, TglMasuk, TglKeluar, NoPolisi, "
                                     "Sopir, KodePeru, KodeBrg, DeliveryNote, Berat1, Berat2, Clerk1, Clerk2) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0')), out.addSecs(-1800), out,
                       QStringLiteral("B %1 XY").arg(1000 + i % 9000), QStringLiteral("Sopir %1").arg(i % 97),
                       1 + i % 40, 1 + i % 12, QStringLiteral("SJ/%1").arg(i), 10000 + i % 30000, 8000 + i % 20000,
                       QStringLiteral("OPERATOR1"), QStringLiteral("OPERATOR2")});
        }
        tx.commit();
    }
    // OpenConnection takes no arguments, so the paths go into the globals first.
    mdlGlbVar::IniFile = settings;
    mdlGlbVar::DBPath = db;
    OpenConnection();
}

// The daily report as the viewer opens it for March.
std::shared_ptr<platform::reportrt::Report> dailyReport()
{
    const ReportRequest request = buildReportRequest(
        kLaporanHarian, {kMonthStart, kMonthEnd},
        {QStringLiteral("PT Timbang Sejahtera"), QStringLiteral("Jl. Raya Industri No. 7"), QStringLiteral("Gresik")});
    auto report = platform::reportrt::Application().OpenReport(reportFilePath(request.fileName));
    // The connection is dereferenced here, so prepare() must have run before.
    report->setDataSource(*mdlGlbVar::Conn);
    for (const auto& [position, value] : request.parameters)
        report->setParameter(position, value);
    report->setRecordSelectionFormula(*request.formula);
    return report;
}

// Microseconds a row, from the mean time of an iteration.
void perRow(benchmark::State& state, int n, double seconds)
{
    // The seconds passed in are the total over all iterations: 2 s over 20 iterations of 10,000
    // rows is 0.1 s an iteration, or 10 us a row.
    state.counters["us_per_row"] = 1e6 * seconds / static_cast<double>(state.iterations()) / n;
    state.counters["peak_MiB"] = bench::peakMiB();
}

void BM_QueryAndFetch(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    prepare(n);
    // The SQL comes from the report's own definition file, so both benchmarks rest on the same
    // query. It is read before the loop and costs the timing nothing.
    const QString sql = platform::reportrt::readDefinitionFile(reportFilePath(QStringLiteral("rpt_harian.rpt"))).query;
    double seconds = 0;
    for (auto _ : state) {
        // The clock starts before the cursor is opened, so running the query counts as well as
        // fetching.
        const auto begin = Clock::now();
        std::int64_t rows = 0, chars = 0;
        auto cursor = mdlGlbVar::Conn->cursor(sql);
        const int columns = cursor.columnCount();
        while (cursor.next()) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                const platform::db::Value v = cursor.value(c);
                if (const auto* text = std::get_if<QString>(&v.storage()))
                    chars += text->size();
            }
        }
        // Using the summed text lengths keeps the compiler from dropping the reads of the values.
        benchmark::DoNotOptimize(chars);
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        if (rows != n)
            state.SkipWithError("the query did not give every row");
    }
    figures()[{"query", n}] = seconds / static_cast<double>(state.iterations());
    perRow(state, n, seconds);
}

void BM_ReportRun(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    prepare(n);
    const auto report = dailyReport();
    report->run();  // the fonts load on the first run of the process: not a cost of the rows
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        const platform::reportrt::PageModel model = report->run();
        // The clock is read while the model still exists, so freeing its pages is left out of
        // these seconds.
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        if (model.rowCount != n)
            state.SkipWithError("the report did not select every row");
        state.counters["pages"] = model.pageCount();
    }
    figures()[{"run", n}] = seconds / static_cast<double>(state.iterations());
    perRow(state, n, seconds);
}

void BM_WritePdf(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    prepare(n);
    // The report is let go at the end of this statement; only the finished model is used in the
    // loop.
    const platform::reportrt::PageModel model = dailyReport()->run();
    double seconds = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        // A new array each time makes every iteration grow its buffer from nothing, and leaves
        // bytes as the size of one PDF.
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        const auto begin = Clock::now();
        platform::reportrt::writePdf(model, buffer);
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        bytes = pdf.size();
    }
    figures()[{"pdf", n}] = seconds / static_cast<double>(state.iterations());
    pdfPages()[n] = model.pageCount();
    state.counters["pages"] = model.pageCount();
    // For example, 4 s over 2 iterations of 500 pages is 4 ms a page.
    state.counters["ms_per_page"] = 1e3 * seconds / static_cast<double>(state.iterations()) / model.pageCount();
    state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = bench::peakMiB();
}

// A fixed count spares the library its trial runs, which would repeat the setup; the larger row
// count gets fewer iterations.
BENCHMARK(BM_QueryAndFetch)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_QueryAndFetch)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReportRun)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReportRun)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WritePdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void printGoals()
{
    auto& f = figures();
    // A command-line filter can leave benchmarks out. Looking up a missing figure with [] would
    // insert a zero, so its presence is tested first.
    const auto has = [&f](const char* what, int n) { return f.count({what, n}) > 0; };
    std::printf("\nGoals of the daily report:\n");
    for (int n : {10000, 100000}) {
        if (has("query", n) && has("run", n))
            std::printf("  %6d rows: run %.1f ms / query and fetch %.1f ms = %.2fx   (goal: within 3x)\n", n,
                        1e3 * f[{"run", n}], 1e3 * f[{"query", n}], f[{"run", n}] / f[{"query", n}]);
        if (has("pdf", n))
            std::printf("  %6d rows: PDF %.2f ms a page over %d pages   (goal: within 3 ms a page)\n", n,
                        1e3 * f[{"pdf", n}] / pdfPages()[n], pdfPages()[n]);
    }
    // Shows whether the cost grows faster than the rows: 0.1 s at 10,000 is 10 us a row, 1.1 s at
    // 100,000 is 11 us, giving 1.10x.
    if (has("run", 10000) && has("run", 100000)) {
        const double small = f[{"run", 10000}] / 10000, large = f[{"run", 100000}] / 100000;
        std::printf("  run per row: %.2f us at 100,000 against %.2f us at 10,000 = %.2fx   (goal: within 1.2x)\n",
                    1e6 * large, 1e6 * small, large / small);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so this must come before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does: with TZ unset the C library reads /etc/localtime for every conversion.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    // Set before the benchmarks run, since they find the report definitions through this folder.
    setReportFolderForTests(QStringLiteral(VURNO_REPORT_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printGoals();
    // Closes the last database while the application object still lives and before the temporary
    // folder is removed at exit.
    mdlGlbVar::Conn.reset();
    return 0;
}
