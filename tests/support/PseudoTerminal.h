// Test support: a pseudo-terminal pair standing in for a serial cable. The test holds the
// master end; the code under test opens the slave path as its port.
#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isValid() const { return master_ >= 0; }
    // "/dev/pts/N"
    QString slavePath() const { return slavePath_; }

    // What the far end sends.
    void send(const QByteArray& bytes);
    // What the far end received: reads until `count` bytes came or a few seconds passed.
    QByteArray receive(qsizetype count);
    // Hangs up the far end, as an unplugged cable would.
    void hangUp();

private:
    int master_ = -1;
    QString slavePath_;
};

}  // namespace testsupport
