// A second weighing killed part-way: a helper program (tools/weighing-crash) runs the screen's
// store on a real database file and is killed with SIGKILL at a chosen step. Afterwards the
// weighing is either wholly completed or wholly still open, never both or neither, and the file
// passes SQLite's integrity check. After the next start every completed weighing has exactly one
// log line, and the operator is told that its ticket did not print.
#include "Printers.h"
#include "WeighingRows.h"
#include "WeighingStoreFixture.h"
#include "platform/db/Connection.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/weighing/OwedTracesAtStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace vurno {
namespace {

using testing::OpenRow;

const QDateTime kIn(QDate(2026, 3, 15), QTime(8, 0, 0));

QString crashProgram()
{
    const QString given = qEnvironmentVariable("WEIGHING_CRASH");
    if (!given.isEmpty())
        return given;
    // build/tests/vurno/weighing/<test> beside build/tools/weighing-crash/weighing-crash
    return QFileInfo(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/../../../tools/weighing-crash/weighing-crash"))
        .absoluteFilePath();
}

class WeighingCrashTest : public testing::WeighingStoreFixture {
protected:
    void SetUp() override
    {
        WeighingStoreFixture::SetUp();
        testing::storeOpen(conn(),
                           OpenRow(5, "B-123-XY", kIn).masters(3, 1).weight(12500).details("SJ", "Udin", "ANI"));
        fotoDir = dir.filePath(QStringLiteral("foto"));
        ASSERT_TRUE(QDir().mkpath(fotoDir));
        ASSERT_TRUE(WriteINI(kSettingsSection, QStringLiteral("AlamatFoto"), fotoDir, mdlGlbVar::IniFile));
        // The ticket prints by itself; the helper prints none, so a completed weighing's stays owed.
        ASSERT_TRUE(WriteINI(kSettingsSection, QStringLiteral("cetakTiket2"), QStringLiteral("1"), mdlGlbVar::IniFile));
        QFile photo(QDir(fotoDir).filePath(QStringLiteral("Timbang1B-123-XY.jpg")));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("jpeg");
        // The helper is the only one using the file while it runs.
        mdlGlbVar::Conn.reset();
    }

    void TearDown() override
    {
        if (helper.state() != QProcess::NotRunning) {
            helper.kill();
            helper.waitForFinished(5000);
        }
        WeighingStoreFixture::TearDown();
    }

    // Starts the helper on the second weighing; true once it said "ready" at `stop` (or finished,
    // for "none").
    bool runHelper(const QString& stop, QString& error)
    {
        return startHelper(
            {QStringLiteral("--db"), mdlGlbVar::DBPath, QStringLiteral("--settings"), mdlGlbVar::IniFile,
             QStringLiteral("--data"), programDataDir(), QStringLiteral("--plate"), QStringLiteral("B-123-XY"),
             QStringLiteral("--norecord"), QStringLiteral("26000001"), QStringLiteral("--berat2"),
             QStringLiteral("4300"), QStringLiteral("--user"), QStringLiteral("BUDI"), QStringLiteral("--stop"), stop},
            stop == QStringLiteral("none") ? "done stored" : "ready", error);
    }

    // Starts the helper paying the owed log lines as a start does; true once it said `expected`.
    bool runSettlingHelper(const QString& stop, const QByteArray& expected, QString& error)
    {
        return startHelper(
            {QStringLiteral("--settle"), QStringLiteral("yes"), QStringLiteral("--db"), mdlGlbVar::DBPath,
             QStringLiteral("--data"), programDataDir(), QStringLiteral("--stop"), stop},
            expected, error);
    }

    void killHelper()
    {
        helper.kill();  // SIGKILL: no handler, no clean-up
        ASSERT_TRUE(helper.waitForFinished(5000));
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
    }

    // The program's next start on the file: what the main window's load settles. Returns the
    // boxes it showed; with `ticketOwed` the notice of an unprinted ticket is expected and answered.
    std::vector<platform::forms::Box> restart(bool ticketOwed)
    {
        mdlGlbVar::Conn = std::make_unique<platform::db::Connection>(
            platform::db::Connection::open(mdlGlbVar::DBPath, weighingTables()));
        boxes->clear();
        if (ticketOwed)
            boxes->answer(platform::forms::vbOK);
        settleOwedTraces();
        mdlGlbVar::Conn.reset();
        expectBoxesSettled();  // before the next start's clear forgets it
        return boxes->shown();
    }

    QList<QByteArray> logLines() const
    {
        QFile log(logFile());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = log.readAll().split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.pop_back();
        return lines;
    }

    bool startHelper(const QStringList& arguments, const QByteArray& expected, QString& error)
    {
        const QString program = crashProgram();
        if (!QFileInfo(program).isExecutable()) {
            error = QStringLiteral("no helper at %1: build the weighing-crash target").arg(program);
            return false;
        }
        helper.setProgram(program);
        helper.setArguments(arguments);
        helper.start();
        if (!helper.waitForStarted(5000)) {
            error = helper.errorString();
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (clock.elapsed() < 10000) {
            if (helper.canReadLine()) {
                out = helper.readLine().trimmed();
                break;
            }
            if (helper.state() == QProcess::NotRunning)
                break;
            helper.waitForReadyRead(100);
        }
        if (out != expected) {
            error = QStringLiteral("the helper said \"%1\"; stderr: %2")
                        .arg(QString::fromLocal8Bit(out), QString::fromLocal8Bit(helper.readAllStandardError()));
            return false;
        }
        return true;
    }

    QProcess helper;
    QString fotoDir;
};

TEST_F(WeighingCrashTest, SecondWeighingIsAtomicUnderKill)
{
    const struct {
        const char* stop;
        bool completed;  // else still open
        int logLines;    // at the kill, before the next start
        bool photoMoved;
        int owedLines;  // log lines still owed at the kill
    } cases[] = {
        {"before-commit", false, 0, false, 0},
        {"after-commit", true, 0, false, 1},
        {"after-append", true, 1, false, 1},  // appended, its debt not yet forgotten
        {"after-log", true, 1, false, 0},
        {"none", true, 1, true, 0},  // not killed: the whole road, for comparison
    };
    const QString database = mdlGlbVar::DBPath;
    const QByteArray pristine = [&] {
        QFile file(database);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(pristine.isEmpty());
    const QString openPhoto = QDir(fotoDir).filePath(QStringLiteral("Timbang1B-123-XY.jpg"));
    const QString completedPhoto = QDir(fotoDir).filePath(QStringLiteral("26000001.B-123-XYTimb1.jpg"));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        // Every row starts from the same prepared file and files.
        QFile::remove(database + QStringLiteral("-journal"));
        QFile::remove(database);
        {
            QFile file(database);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(pristine);
        }
        QFile::remove(logFile());
        if (QFileInfo::exists(completedPhoto)) {
            ASSERT_TRUE(QFile::rename(completedPhoto, openPhoto));
        }

        QString error;
        ASSERT_TRUE(runHelper(QString::fromLatin1(c.stop), error)) << error.toStdString();
        if (QString::fromLatin1(c.stop) != QStringLiteral("none")) {
            helper.kill();  // SIGKILL: no handler, no clean-up
            ASSERT_TRUE(helper.waitForFinished(5000));
            EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
        } else {
            ASSERT_TRUE(helper.waitForFinished(5000));
            EXPECT_EQ(helper.exitCode(), 0);
        }

        auto after = platform::db::Connection::open(database, weighingTables());
        EXPECT_EQ(after.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const std::int64_t open =
            after.scalar(QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = 5")).toInt();
        const std::int64_t completed =
            after.scalar(QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan2 WHERE NoRecord = '26000001'"))
                .toInt();
        EXPECT_EQ(open + completed, 1) << "open " << open << ", completed " << completed;
        EXPECT_EQ(completed == 1, c.completed);
        EXPECT_EQ(after.scalar(QStringLiteral("SELECT noRecord FROM TblMst_NoRec")).toString(),
                  c.completed ? QStringLiteral("26000001") : QString());
        if (c.completed) {
            const auto row = after.selectOne(QStringLiteral("SELECT * FROM TblTrans_Penimbangan2"));
            ASSERT_TRUE(row);
            EXPECT_EQ((*row)["Berat1"].toInt(), 12500);
            EXPECT_EQ((*row)["Berat2"].toInt(), 4300);
            EXPECT_EQ((*row)["TglMasuk"].toDateTime(), kIn);
            EXPECT_EQ((*row)["Clerk2"].toString(), QStringLiteral("BUDI"));
        }
        // The file takes writes again: no lock or journal was left behind.
        EXPECT_NO_THROW({
            platform::db::Transaction write(after);
            after.exec(QStringLiteral("UPDATE TblMst_NoRec SET noRecord = noRecord"));
            write.commit();
        });

        QFile log(logFile());
        const int lines = log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count("\r\n")) : 0;
        EXPECT_EQ(lines, c.logLines);
        EXPECT_EQ(QFileInfo::exists(completedPhoto), c.photoMoved);
        EXPECT_NE(QFileInfo::exists(openPhoto), c.photoMoved);
        EXPECT_EQ(after.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_LogTertunda")).toInt(), c.owedLines);
        // The ticket is owed exactly when the weighing is stored: it went with the transaction.
        EXPECT_EQ(after.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_TiketTertunda")).toInt(),
                  c.completed ? 1 : 0);

        // The next start: the completed weighing has its one line, and the operator hears of its
        // ticket; a start after that has nothing more to do.
        const std::vector<platform::forms::Box> told = restart(c.completed);
        const QList<QByteArray> linesAfterStart = logLines();
        ASSERT_EQ(linesAfterStart.size(), c.completed ? 1 : 0);
        if (c.completed) {
            EXPECT_TRUE(linesAfterStart.front().startsWith("26000001,B-123-XY,15/03/2026 08:00:00,"))
                << linesAfterStart.front().toStdString();
            EXPECT_TRUE(linesAfterStart.front().endsWith(",3,1,12500,4300,8200\r"))
                << linesAfterStart.front().toStdString();
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told.front().prompt,
                      QStringLiteral(
                          "Tiket penimbangan dengan No Record berikut belum tercetak:\r\n26000001\r\n"
                          "Cetak ulang tiket hari ini dengan tombol \"Cetak Ulang Tiket\" di layar penimbangan; "
                          "tiket hari sebelumnya dengan tombol \"Cetak [^P]\" di menu Transaksi, Edit Penimbangan."));
        } else {
            EXPECT_TRUE(told.empty());
        }
        EXPECT_TRUE(restart(false).empty());
        EXPECT_EQ(logLines(), linesAfterStart);
    }
}

TEST_F(WeighingCrashTest, AStartKilledWhilePayingStillLeavesExactlyOneLine)
{
    QString error;
    ASSERT_TRUE(runHelper(QStringLiteral("after-commit"), error)) << error.toStdString();
    killHelper();
    EXPECT_TRUE(logLines().isEmpty());

    // The next start is killed right after it appended the owed line.
    ASSERT_TRUE(runSettlingHelper(QStringLiteral("after-append"), "ready", error)) << error.toStdString();
    killHelper();
    ASSERT_EQ(logLines().size(), 1);

    // And the start after that only forgets the debt: still one line.
    ASSERT_TRUE(runSettlingHelper(QStringLiteral("none"), "done settled 1", error)) << error.toStdString();
    ASSERT_TRUE(helper.waitForFinished(5000));
    EXPECT_EQ(helper.exitCode(), 0);
    const QList<QByteArray> lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().startsWith("26000001,B-123-XY,")) << lines.front().toStdString();

    auto after = platform::db::Connection::open(mdlGlbVar::DBPath, weighingTables());
    EXPECT_EQ(after.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_LogTertunda")).toInt(), 0);
    EXPECT_EQ(after.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

}  // namespace
}  // namespace vurno
