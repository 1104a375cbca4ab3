// Completes the open weighing of a plate in a weighing database, through the same store the
// weighing screen uses, and stops at a chosen step: it prints "ready" there and sleeps until it
// is killed. The crash test kills it and then looks at what the database and the files hold.
//
// weighing-crash --db FILE --settings FILE --data DIR --plate PLATE --norecord N --berat2 KG
//                [--user NAME] [--stop before-commit|after-commit|after-append|after-log|none]
// weighing-crash --settle yes --db FILE --data DIR [--stop after-append|none]
// --data sets the program-data folder (VURNO_DATA_DIR), where the weighing log is written; the
// photo folder is the settings' AlamatFoto. As on the weighing screen, the settings' cetakTiket2
// "1" notes the ticket as owed; no ticket is printed here, so it stays noted. With --settle it
// pays the owed log lines as the program's start does (a start killed part-way). Without --stop,
// or with "none", it runs to the end and prints "done" and the outcome.
#include "platform/db/Connection.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Val.h"
#include "platform/vb/VbError.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/OwedLogLines.h"
#include "vurno/weighing/WeighingQueries.h"
#include "vurno/weighing/WeighingSave.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>

namespace {

using vurno::SaveOutcome;
using vurno::SaveStep;
using Options = std::map<QString, QString>;

void say(const QString& line)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

int fail(const QString& why)
{
    std::fputs(("weighing-crash: " + why + u'\n').toLocal8Bit().constData(), stderr);
    return 2;
}

// Says "ready" and waits to be killed, in the middle of the store or the payment.
[[noreturn]] void holdUntilKilled()
{
    say(QStringLiteral("ready"));
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

std::optional<SaveStep> stepNamed(const QString& name)
{
    static const std::map<QString, SaveStep> steps{{QStringLiteral("before-commit"), SaveStep::BeforeCommit},
                                                   {QStringLiteral("after-commit"), SaveStep::AfterCommit},
                                                   {QStringLiteral("after-append"), SaveStep::AfterLogAppend},
                                                   {QStringLiteral("after-log"), SaveStep::AfterLog}};
    const auto found = steps.find(name);
    return found == steps.end() ? std::nullopt : std::optional(found->second);
}

QString outcomeName(SaveOutcome outcome)
{
    switch (outcome) {
        case SaveOutcome::Stored:
            return QStringLiteral("stored");
        case SaveOutcome::KeyTaken:
            return QStringLiteral("key-taken");
        case SaveOutcome::PlateAlreadyOpen:
            return QStringLiteral("plate-open");
        case SaveOutcome::OpenWeighingGone:
            return QStringLiteral("open-gone");
    }
    return {};
}

// The weighing screen's own test of the key, so that the helper notes what the screen would.
bool ticketWanted()
{
    const QString value =
        vurno::ReadINI(vurno::kSettingsSection, QStringLiteral("cetakTiket2"), QString(), vurno::mdlGlbVar::IniFile);
    return platform::vb::Val(value) == 1;
}

int settle(Options& options, std::optional<SaveStep> stopAt)
{
    auto conn = platform::db::Connection::open(options[QStringLiteral("db")], vurno::weighingTables());
    vurno::addLaterTables(conn);
    const vurno::LogPayment payment = vurno::payOwedWeighingLog(conn, [&](const QString&) {
        if (stopAt == SaveStep::AfterLogAppend)
            holdUntilKilled();
    });
    say(QStringLiteral("done settled %1").arg(payment.paid));
    return payment.complete() ? 0 : 1;
}

int weigh(Options& options, std::optional<SaveStep> stopAt)
{
    using namespace vurno;
    bool weightOk = false;
    const std::int64_t berat2 = options[QStringLiteral("berat2")].toLongLong(&weightOk);
    if (!weightOk)
        return fail(QStringLiteral("--berat2 is no whole number"));

    mdlGlbVar::IniFile = options[QStringLiteral("settings")];
    mdlGlbVar::FotoPath = ReadINI(kSettingsSection, QStringLiteral("AlamatFoto"), QString(), mdlGlbVar::IniFile);
    mdlGlbVar::UserName = options.contains(QStringLiteral("user")) ? options[QStringLiteral("user")] : QString();
    auto conn = platform::db::Connection::open(options[QStringLiteral("db")], weighingTables());

    const QString plate = options[QStringLiteral("plate")];
    const std::optional<platform::db::Row> open = openWeighingOfPlate(conn, plate);
    if (!open)
        return fail(QStringLiteral("no open weighing of ") + plate);
    const platform::db::Row& row = *open;
    const SecondWeighing weighing{options[QStringLiteral("norecord")],
                                  row[QStringLiteral("KodeTimb1")].toInt(),
                                  row[QStringLiteral("Tgl")].toDateTime(),
                                  platform::vb::Now(),
                                  plate,
                                  platform::vb::Trim(row[QStringLiteral("Sopir")].toString()),
                                  row[QStringLiteral("KodePeru")].toInt(),
                                  row[QStringLiteral("KodeBrg")].toInt(),
                                  platform::vb::Trim(row[QStringLiteral("DeliveryNote")].toString()),
                                  row[QStringLiteral("Berat1")].toInt(),
                                  berat2,
                                  platform::vb::Trim(row[QStringLiteral("Clerk1")].toString()),
                                  mdlGlbVar::UserName,
                                  ticketWanted()};

    const SecondWeighingResult result = completeSecondWeighing(conn, weighing, [&](SaveStep step) {
        if (step == stopAt)
            holdUntilKilled();
    });
    say(QStringLiteral("done ") + outcomeName(result.outcome));
    return result.outcome == SaveOutcome::Stored ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Options options;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (!arguments[i].startsWith(QStringLiteral("--")))
            return fail(QStringLiteral("unexpected argument ") + arguments[i]);
        options[arguments[i].mid(2)] = arguments[i + 1];
    }
    const bool settling = options.contains(QStringLiteral("settle"));
    const QStringList required =
        settling ? QStringList{QStringLiteral("db"), QStringLiteral("data")}
                 : QStringList{QStringLiteral("db"), QStringLiteral("settings"), QStringLiteral("plate"),
                               QStringLiteral("norecord"), QStringLiteral("berat2")};
    for (const QString& name : required) {
        if (!options.contains(name))
            return fail(QStringLiteral("--%1 is needed").arg(name));
    }
    if (options.contains(QStringLiteral("data")))
        qputenv("VURNO_DATA_DIR", options[QStringLiteral("data")].toLocal8Bit());

    std::optional<SaveStep> stopAt;
    const QString stop = options.contains(QStringLiteral("stop")) ? options[QStringLiteral("stop")] : QString();
    if (!stop.isEmpty() && stop != QStringLiteral("none")) {
        stopAt = stepNamed(stop);
        if (!stopAt)
            return fail(QStringLiteral("unknown step ") + stop);
    }

    try {
        return settling ? settle(options, stopAt) : weigh(options, stopAt);
    } catch (const platform::VbError& e) {
        return fail(QStringLiteral("%1 %2").arg(e.number()).arg(e.description()));
    }
}
