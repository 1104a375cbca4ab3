// scripts/demo under `timeout`, offscreen and with its input closed: it makes the data
// folder, the program and the simulator start, the closed input ends the simulator and
// the program with it, and nothing is left running. A folder that already holds a day is
// used again as it is, a simulator that cannot listen fails the run (and closes the
// program), and a build folder without the programs is refused, not built.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <sys/types.h>
#include <csignal>

namespace {

struct ScriptRun {
    int exitCode = -1;
    QString output;  // standard output and error together, as a terminal shows them
};

ScriptRun runDemo(const QString& folder, const QString& buildDir = QStringLiteral(DEMO_BUILD_DIR))
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VURNO_BUILD_DIR"), buildDir);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // `timeout` ends the whole group should the script hang; the limit is far above the
    // second or so a run takes.
    process.start(QStringLiteral("timeout"), {QStringLiteral("-k"), QStringLiteral("10"), QStringLiteral("90"),
                                              QStringLiteral(DEMO_SCRIPT), folder});
    process.closeWriteChannel();
    if (!process.waitForFinished(150000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "scripts/demo did not finish";
    }
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// The number a line of the script's output gives, or -1.
long long numberIn(const QString& output, const QString& pattern)
{
    const auto match = QRegularExpression(pattern).match(output);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

bool running(long long pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

TEST(DemoScriptTest, WithItsInputClosedTheProgramAndTheSimulatorStartAndBothEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("day"));

    const ScriptRun run = runDemo(folder);
    const std::string out = run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << out;

    const long long program = numberIn(run.output, QStringLiteral("demo: program started \\(pid (\\d+)\\)"));
    const long long simulator = numberIn(run.output, QStringLiteral("demo: simulator started \\(pid (\\d+)\\)"));
    const long long port = numberIn(run.output, QStringLiteral("(?m)^127\\.0\\.0\\.1:(\\d+)$"));
    ASSERT_GT(program, 0) << out;
    ASSERT_GT(simulator, 0) << out;
    // The simulator listened (its endpoint line), the program got as far as its database.
    EXPECT_GT(port, 0) << out;
    EXPECT_TRUE(
        run.output.contains(QStringLiteral("demo: program has opened ") + folder + QStringLiteral("/dbVurno.mdb")))
        << out;
    EXPECT_TRUE(run.output.contains(QStringLiteral("ok q"))) << out;
    EXPECT_TRUE(run.output.contains(QStringLiteral("demo: program and simulator ended"))) << out;
    EXPECT_FALSE(running(program)) << out;
    EXPECT_FALSE(running(simulator)) << out;

    // The folder the program started on, with the simulator's port in its settings and the
    // file that stands in for the ticket printer, ready for the first ticket.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/dbVurno.mdb")).isFile());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/lpt1.bin")).isFile()) << out;
    QFile settings(folder + QStringLiteral("/Vurno.conf"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(settings.readAll()).contains(QStringLiteral("IPPort=%1").arg(port))) << out;
}

TEST(DemoScriptTest, AFolderThatHoldsADayIsUsedAgainOnItsPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("day"));
    const ScriptRun first = runDemo(folder);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    const long long port = numberIn(first.output, QStringLiteral("(?m)^127\\.0\\.0\\.1:(\\d+)$"));
    {
        QFile tickets(folder + QStringLiteral("/lpt1.bin"));
        ASSERT_TRUE(tickets.open(QIODevice::Append));
        tickets.write("first day's tickets\r\n");
    }

    const ScriptRun again = runDemo(folder);
    const std::string out = again.output.toStdString();
    ASSERT_EQ(again.exitCode, 0) << out;
    EXPECT_TRUE(again.output.contains(QStringLiteral("demo: using the data in ") + folder)) << out;
    EXPECT_FALSE(again.output.contains(QStringLiteral("demo: made "))) << out;
    EXPECT_EQ(numberIn(again.output, QStringLiteral("(?m)^127\\.0\\.0\\.1:(\\d+)$")), port) << out;
    EXPECT_TRUE(again.output.contains(QStringLiteral("demo: program and simulator ended"))) << out;
    QFile tickets(folder + QStringLiteral("/lpt1.bin"));
    ASSERT_TRUE(tickets.open(QIODevice::ReadOnly));
    EXPECT_EQ(tickets.readAll(), QByteArray("first day's tickets\r\n")) << "the day's tickets stay";
}

TEST(DemoScriptTest, ASimulatorThatCannotListenIsAFailureAndTheProgramIsClosed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("day"));
    QTcpServer holder;  // the folder's port, taken by someone else
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    ASSERT_EQ(QProcess::execute(QStringLiteral(DEMO_BUILD_DIR "/tools/demo-data/demo-data"),
                                {folder, QString::number(holder.serverPort())}),
              0);

    const ScriptRun run = runDemo(folder);
    const std::string out = run.output.toStdString();
    EXPECT_EQ(run.exitCode, 1) << out;
    EXPECT_TRUE(run.output.contains(QStringLiteral("demo: the simulator failed (exit status 1)"))) << out;
    EXPECT_FALSE(run.output.contains(QStringLiteral("demo: program and simulator ended"))) << out;
    const long long program = numberIn(run.output, QStringLiteral("demo: program started \\(pid (\\d+)\\)"));
    ASSERT_GT(program, 0) << out;
    EXPECT_FALSE(running(program)) << out;
}

TEST(DemoScriptTest, ABuildFolderWithoutTheProgramsIsRefusedNotBuilt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString emptyBuild = dir.filePath(QStringLiteral("build"));
    ASSERT_TRUE(QDir().mkpath(emptyBuild));
    const ScriptRun run = runDemo(dir.filePath(QStringLiteral("day")), emptyBuild);
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("holds no finished build"))) << run.output.toStdString();
    EXPECT_EQ(QDir(emptyBuild).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("day"))));
}

}  // namespace
