// Test support: the indicator simulator program, started and driven from a test. Every wait
// has a deadline; a simulator that does not answer fails the test instead of hanging it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vurno::testing {

class IndicatorSimulator {
public:
    IndicatorSimulator() = default;
    ~IndicatorSimulator();
    IndicatorSimulator(const IndicatorSimulator&) = delete;
    IndicatorSimulator& operator=(const IndicatorSimulator&) = delete;

    // Where the build put the program ($INDICATOR_SIM overrides).
    static QString programPath();

    // Starts it and reads its endpoint line; false (with `error()`) when it did not come up.
    bool start(const QStringList& arguments);
    // "w 12340", "s off" ...; true once the simulator confirmed it.
    bool command(const QString& line);
    // Ends it at once, as a pulled plug would.
    void kill();

    // "127.0.0.1:PORT" or the pty's slave path.
    QString endpoint() const { return endpoint_; }
    quint16 tcpPort() const { return static_cast<quint16>(endpoint_.section(u':', -1).toUInt()); }
    QString error() const { return error_; }

private:
    QString readLine(int deadlineMs);

    QProcess process_;
    QString endpoint_;
    QString error_;
};

}  // namespace vurno::testing
