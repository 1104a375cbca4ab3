// The simulator's standard input: "w N" sets the weight, "s on" / "s off" the stability, "q"
// quits. Each accepted command is echoed on standard output as "ok ...".
#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace indicatorsim {

class Indicator;

class Console : public QObject {
    Q_OBJECT

public:
    Console(Indicator& indicator, QObject* parent = nullptr);

signals:
    void quitRequested();

private:
    void readInput();
    void runCommand(const QByteArray& line);

    Indicator& indicator_;
    QSocketNotifier* notifier_;
    QByteArray pending_;
};

}  // namespace indicatorsim
