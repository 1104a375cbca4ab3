// Driving the simulator program from tests.
#include "IndicatorSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

namespace vurno::testing {

// Runs the simulator as a child process and talks to it in lines over standard input and output. A
// start ends any earlier process and takes the first line as the endpoint; after that each command
// is answered by one line, so answers have to be read in order.
IndicatorSimulator::~IndicatorSimulator()
{
    kill();
}

QString IndicatorSimulator::programPath()
{
    const QString given = qEnvironmentVariable("INDICATOR_SIM");
    if (!given.isEmpty())
        return given;
    // build/tests/vurno/weighing/<test> beside build/tools/indicator-sim/indicator-sim
    return QFileInfo(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/../../../tools/indicator-sim/indicator-sim"))
        .absoluteFilePath();
}

bool IndicatorSimulator::start(const QStringList& arguments)
{
    kill();
    endpoint_.clear();
    const QString program = programPath();
    if (!QFileInfo(program).isExecutable()) {
        error_ = QStringLiteral("no simulator at %1: build the indicator-sim target").arg(program);
        return false;
    }
    // Keeps error text out of the line the endpoint is read from, and available for the error
    // message below.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(program, arguments);
    if (!process_.waitForStarted(5000)) {
        error_ = process_.errorString();
        return false;
    }
    endpoint_ = readLine(5000);
    if (endpoint_.isEmpty()) {
        error_ = QStringLiteral("no endpoint line; stderr: ") + QString::fromLocal8Bit(process_.readAllStandardError());
        return false;
    }
    return true;
}

bool IndicatorSimulator::command(const QString& line)
{
    if (process_.state() != QProcess::Running)
        return false;
    process_.write((line + u'\n').toLocal8Bit());
    const QString answer = readLine(5000);
    // The answer repeats the command with its spaces tidied: "w 12340" needs "ok w 12340". A
    // timeout gives an empty answer and so false.
    return answer == QStringLiteral("ok ") + line.simplified();
}

void IndicatorSimulator::kill()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(5000);
}

QString IndicatorSimulator::readLine(int deadlineMs)
{
    QElapsedTimer clock;
    clock.start();
    // Waits in short steps to keep to the deadline and notice an early exit; a line already
    // received is still returned.
    while (!process_.canReadLine() && clock.elapsed() < deadlineMs && process_.state() == QProcess::Running)
        process_.waitForReadyRead(50);
    return process_.canReadLine() ? QString::fromLocal8Bit(process_.readLine()).trimmed() : QString();
}

}  // namespace vurno::testing
