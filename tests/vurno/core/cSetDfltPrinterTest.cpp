// The temporary default printer over a stand-in printing system that records
// every change: what is written, what is not, what is put back at the end and
// how failures are told. The machine's printing system is only read (its
// setter would change the default printer of the machine running the tests).
#include "vurno/core/cSetDfltPrinter.h"

#include "platform/printing/DefaultPrinter.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <thread>
#include <utility>

namespace vurno {
namespace {

using platform::printing::DefaultPrinterError;
using platform::printing::DefaultPrinterFailure;
using platform::printing::DefaultPrinterService;

// A printing system in memory. Names are matched without case, as the real
// one matches them, and come back spelt as the system spells them.
class FakePrinters final : public DefaultPrinterService {
public:
    // The current name is taken as given and not checked against the list, so a test can start
    // with an empty default by passing an empty string.
    FakePrinters(QStringList printers, QString current) : printers_(std::move(printers)), current_(std::move(current))
    {
    }

    QString defaultPrinter() override
    {
        // Both calls check this first, so a system that is down hides an unknown name or a failing
        // write.
        if (unavailable)
            throw DefaultPrinterError(DefaultPrinterFailure::Unavailable, {}, QStringLiteral("scheduler mati"));
        // The override changes only what is read here. A write still goes to current_, so stored()
        // and defaultPrinter() can differ: with overriddenBy "Gudang" and a write of "Kasir", the
        // first gives "Kasir" and the second "Gudang".
        return overriddenBy.value_or(current_);
    }

    QString setDefaultPrinter(const QString& name) override
    {
        if (unavailable)
            throw DefaultPrinterError(DefaultPrinterFailure::Unavailable, {}, QStringLiteral("scheduler mati"));
        for (const QString& printer : printers_) {
            if (printer.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // Reached only for a name in the list, so an unknown printer is told as unknown even
            // while writes fail. The throw comes before current_ and writes change, so a failed
            // write leaves no trace in either.
            if (writeFails)
                throw DefaultPrinterError(DefaultPrinterFailure::WriteFailed, printer, QStringLiteral("disk penuh"));
            // The list's spelling is stored, recorded and returned, not the caller's: a request
            // for "KASIR" leaves "Kasir" in all three.
            current_ = printer;
            writes << printer;
            return printer;
        }
        // The error carries the name as the caller spelt it, since no listed spelling matched.
        throw DefaultPrinterError(DefaultPrinterFailure::UnknownPrinter, name);
    }

    const QString& stored() const { return current_; }

    bool unavailable = false;
    bool writeFails = false;
    std::optional<QString> overriddenBy;  // as $PRINTER names a default over the stored one
    // Successful changes in order, restores included; tests read it to see how often the default
    // was really written.
    QStringList writes;

private:
    QStringList printers_;
    QString current_;
};

// Collects what is written to the log while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The list is static and keeps the lines of an earlier test, so it is emptied before the
        // handler goes in.
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    // The handler is global to the process; the one found at construction goes back, so later
    // messages take their usual way.
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Static, because a Qt message handler is a plain function pointer and has no object to reach
    // the lines through.
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler previous_ = nullptr;
};

// The log capture and the printers are members, so they outlive each setter made inside a test
// body. What a setter writes or logs while it is being destroyed is therefore still recorded.
class cSetDfltPrinterTest : public ::testing::Test {
protected:
    LogCapture logCapture;
    FakePrinters printers{{QStringLiteral("Gudang"), QStringLiteral("Kasir"), QStringLiteral("Timbangan")},
                          QStringLiteral("Gudang")};
};

TEST_F(cSetDfltPrinterTest, CreationRemembersTheDefaultOfThatMoment)
{
    // The constructor alone reads the default: both names are known before any call to
    // SetPrinterAsDefault.
    cSetDfltPrinter setter(printers);
    EXPECT_EQ(setter.originalDevice(), QStringLiteral("Gudang"));
    EXPECT_EQ(setter.currentDevice(), QStringLiteral("Gudang"));
    EXPECT_TRUE(setter.lastFailure().isEmpty());
}

TEST_F(cSetDfltPrinterTest, TheCurrentDefaultGivesTrueWithoutAnyWrite)
{
    {
        // The inner block ends the setter's life before the checks below, so a write made by its
        // destructor would show in the list. Other tests here use the same block for the same
        // reason.
        cSetDfltPrinter setter(printers);
        EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Gudang")));
        EXPECT_TRUE(setter.lastFailure().isEmpty());
    }
    EXPECT_TRUE(printers.writes.isEmpty());
    EXPECT_EQ(printers.stored(), QStringLiteral("Gudang"));
}

TEST_F(cSetDfltPrinterTest, AnUnknownPrinterGivesFalseAndChangesNothing)
{
    {
        cSetDfltPrinter setter(printers);
        EXPECT_FALSE(setter.SetPrinterAsDefault(QStringLiteral("Dapur")));
        // The message names the printer as it was asked for.
        EXPECT_EQ(setter.lastFailure(), QStringLiteral("Printer \"Dapur\" tidak dikenal"));
        EXPECT_EQ(setter.currentDevice(), QStringLiteral("Gudang"));
    }
    EXPECT_TRUE(printers.writes.isEmpty());
    EXPECT_EQ(printers.stored(), QStringLiteral("Gudang"));
    // No change was made, so the destructor has nothing to put back and no reason to log.
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

TEST_F(cSetDfltPrinterTest, ThePrinterIsTheDefaultUntilTheObjectGoes)
{
    {
        cSetDfltPrinter setter(printers);
        EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
        EXPECT_EQ(printers.stored(), QStringLiteral("Kasir"));
        EXPECT_EQ(setter.currentDevice(), QStringLiteral("Kasir"));
    }
    // The second write comes from the destructor, which puts back the name read at creation.
    EXPECT_EQ(printers.writes, (QStringList{QStringLiteral("Kasir"), QStringLiteral("Gudang")}));
    EXPECT_EQ(printers.stored(), QStringLiteral("Gudang"));
}

TEST_F(cSetDfltPrinterTest, SeveralChangesPutBackTheFirstDefaultOnce)
{
    {
        cSetDfltPrinter setter(printers);
        EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
        EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Timbangan")));
        EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
        // The original stays the one read at creation; it does not move to "Kasir" or "Timbangan"
        // as the changes go on.
        EXPECT_EQ(setter.originalDevice(), QStringLiteral("Gudang"));
    }
    // Three changes, then a single restore. Undoing them step by step would have added "Timbangan"
    // and "Kasir" once more before "Gudang".
    EXPECT_EQ(printers.writes, (QStringList{QStringLiteral("Kasir"), QStringLiteral("Timbangan"),
                                            QStringLiteral("Kasir"), QStringLiteral("Gudang")}));
}

TEST_F(cSetDfltPrinterTest, ThePrinterSetLastGivesTrueWithoutAnotherWrite)
{
    cSetDfltPrinter setter(printers);
    EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
    EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
    // Checked while the setter still lives, so the restoring write is not in the list yet: the one
    // entry is the first call's.
    EXPECT_EQ(printers.writes, QStringList{QStringLiteral("Kasir")});
}

TEST_F(cSetDfltPrinterTest, TheFirstDefaultSetBackByTheCallerLeavesNothingToRestore)
{
    {
        cSetDfltPrinter setter(printers);
        EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
        EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Gudang")));
    }
    // Here "Gudang" is the second call's write. A destructor that restored regardless would add a
    // second "Gudang".
    EXPECT_EQ(printers.writes, (QStringList{QStringLiteral("Kasir"), QStringLiteral("Gudang")}));
}

TEST_F(cSetDfltPrinterTest, AFailedChangeAfterASuccessfulOneStillRestoresTheFirst)
{
    {
        cSetDfltPrinter setter(printers);
        EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
        EXPECT_FALSE(setter.SetPrinterAsDefault(QStringLiteral("Dapur")));
        // The failed call leaves the current device at the last success, and the duty to restore
        // with it.
        EXPECT_EQ(setter.currentDevice(), QStringLiteral("Kasir"));
    }
    EXPECT_EQ(printers.writes, (QStringList{QStringLiteral("Kasir"), QStringLiteral("Gudang")}));
}

TEST_F(cSetDfltPrinterTest, TheNameIsKeptAsThePrintingSystemSpellsIt)
{
    {
        cSetDfltPrinter setter(printers);
        EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("KASIR")));
        // The spelling comes from the printing system's answer, not from the argument.
        EXPECT_EQ(setter.currentDevice(), QStringLiteral("Kasir"));
    }
    EXPECT_EQ(printers.writes, (QStringList{QStringLiteral("Kasir"), QStringLiteral("Gudang")}));
}

TEST_F(cSetDfltPrinterTest, AnEmptyNameGivesFalseWithoutAskingThePrintingSystem)
{
    // This system has no default at all, so an empty name equals its current default. Were the
    // comparison with the default made before the check for an empty name, the call would give
    // true here; with the first system it would be an unknown printer instead.
    FakePrinters none({QStringLiteral("Kasir")}, QString());
    for (FakePrinters* system : {&printers, &none}) {
        {
            cSetDfltPrinter setter(*system);
            EXPECT_FALSE(setter.SetPrinterAsDefault(QString()));
            // The same message from both systems shows that the name is refused before either is
            // asked.
            EXPECT_EQ(setter.lastFailure(), QStringLiteral("Nama printer kosong"));
        }
        EXPECT_TRUE(system->writes.isEmpty());
    }
}

TEST_F(cSetDfltPrinterTest, AFailedWriteIsToldAndLeavesNothingToRestore)
{
    // Set before the setter exists, yet creation succeeds, since reading the default does not
    // depend on it.
    printers.writeFails = true;
    {
        cSetDfltPrinter setter(printers);
        EXPECT_FALSE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
        EXPECT_EQ(setter.lastFailure(),
                  QStringLiteral("Printer \"Kasir\" tidak dapat dijadikan printer default: disk penuh"));
        EXPECT_EQ(setter.currentDevice(), QStringLiteral("Gudang"));
        // Writes work again before the object goes. A restore that should not happen would then
        // succeed and show up in writes, instead of failing unseen.
        printers.writeFails = false;
    }
    EXPECT_TRUE(printers.writes.isEmpty());
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

TEST_F(cSetDfltPrinterTest, ASuccessClearsTheLastFailure)
{
    cSetDfltPrinter setter(printers);
    EXPECT_FALSE(setter.SetPrinterAsDefault(QStringLiteral("Dapur")));
    EXPECT_FALSE(setter.lastFailure().isEmpty());
    EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
    // The text belongs to the latest call only; a caller may read it after a false without meeting
    // an older failure.
    EXPECT_TRUE(setter.lastFailure().isEmpty());
}

// The stored choice is written, but something else names the default (as
// $PRINTER does): false, every time, and the stored choice is still put back.
TEST_F(cSetDfltPrinterTest, AChangeThatDoesNotTakeEffectIsFalseAndStillRestored)
{
    // The override names the same printer as the stored default, so after a write of "Kasir"
    // reading back still gives "Gudang", and the setter can tell that the change had no effect.
    printers.overriddenBy = QStringLiteral("Gudang");
    {
        cSetDfltPrinter setter(printers);
        EXPECT_FALSE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
        EXPECT_EQ(setter.lastFailure(),
                  QStringLiteral("Printer \"Kasir\" tidak menjadi printer default (printer default: \"Gudang\")"));
        // The first attempt did not take effect, so the second is not short-cut as already done:
        // it writes again and is false again.
        EXPECT_FALSE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
    }
    // Two attempts and one restore. The restore has to happen although the effective default
    // already reads "Gudang", because the stored choice is still "Kasir".
    EXPECT_EQ(printers.writes,
              (QStringList{QStringLiteral("Kasir"), QStringLiteral("Kasir"), QStringLiteral("Gudang")}));
    EXPECT_EQ(printers.stored(), QStringLiteral("Gudang"));
}

TEST_F(cSetDfltPrinterTest, APrintingSystemDownAtCreationIsToldAndNothingIsRestored)
{
    printers.unavailable = true;
    {
        cSetDfltPrinter setter(printers);
        // The constructor does not throw when the default cannot be read; it leaves an empty
        // original and keeps the reason in lastFailure().
        EXPECT_TRUE(setter.originalDevice().isEmpty());
        EXPECT_EQ(setter.lastFailure(), QStringLiteral("Daftar printer tidak dapat dibaca: scheduler mati"));
        EXPECT_FALSE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
        EXPECT_EQ(setter.lastFailure(), QStringLiteral("Daftar printer tidak dapat dibaca: scheduler mati"));

        printers.unavailable = false;
        // The setter can still be used once the system is back, but the original stays unknown,
        // since it is read only at creation.
        EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
    }
    // The default before is not known: it cannot be put back, and the log says so.
    EXPECT_EQ(printers.writes, QStringList{QStringLiteral("Kasir")});
    // An assertion that stops the test, because front() below needs a line to exist.
    ASSERT_EQ(LogCapture::lines().size(), 1);
    EXPECT_TRUE(LogCapture::lines().front().contains(QStringLiteral("Kasir")));
    EXPECT_TRUE(LogCapture::lines().front().contains(QStringLiteral("not known")));
}

TEST_F(cSetDfltPrinterTest, ARestoreThatFailsAsTheObjectGoesIsLogged)
{
    {
        cSetDfltPrinter setter(printers);
        EXPECT_TRUE(setter.SetPrinterAsDefault(QStringLiteral("Kasir")));
        // Switched on after the change has succeeded, so the only write to meet it is the restore
        // in the destructor.
        printers.writeFails = true;
    }
    ASSERT_EQ(LogCapture::lines().size(), 1);
    const QString& line = LogCapture::lines().front();
    // The log names the printer that could not be put back and the reason, as a destructor has no
    // caller to return a failure to.
    EXPECT_TRUE(line.contains(QStringLiteral("Gudang"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("disk penuh"))) << line.toStdString();
    // The failed restore leaves the temporary printer as the stored default.
    EXPECT_EQ(printers.stored(), QStringLiteral("Kasir"));
}

// The machine's own printing system, only read: with the scheduler's socket
// pointing at nothing, creation tells the failure at once, and the object goes
// without writing. A fresh thread, since libcups reads its environment once
// per thread.
TEST_F(cSetDfltPrinterTest, TheMachinesPrintingSystemWithoutASchedulerIsToldAtCreation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray previousServer = qgetenv("CUPS_SERVER");
    // Asked separately, since qgetenv gives an empty array both for an unset variable and for one
    // set to nothing; the two are put back differently below.
    const bool hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    // The directory is new and empty, so no socket exists at this path and the connection fails
    // without a wait for an answer.
    qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("no-scheduler.sock")).toUtf8());

    // Still without a value if the thread never got that far, which an empty string alone could
    // not tell from an unknown default.
    std::optional<QString> original;
    QString failure;
    std::thread reader([&] {
        // Made without a service argument, so it uses the machine's own printing system instead of
        // the fake.
        cSetDfltPrinter setter;
        original = setter.originalDevice();
        failure = setter.lastFailure();
    });
    // Joined before the environment is put back and before the results are read: the thread reads
    // the variable and writes both locals.
    reader.join();

    if (hadServer)
        qputenv("CUPS_SERVER", previousServer);
    else
        qunsetenv("CUPS_SERVER");
    ASSERT_TRUE(original.has_value());
    EXPECT_TRUE(original->isEmpty());
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Daftar printer tidak dapat dibaca"))) << failure.toStdString();
}

}  // namespace
}  // namespace vurno
