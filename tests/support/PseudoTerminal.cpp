// The pseudo-terminal pair of the serial tests.
#include "tests/support/PseudoTerminal.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace testsupport {

// Opens the master end of a pseudo-terminal and keeps the slave's path for the code under test to
// open. Both members are set only after every step has succeeded, so a failure leaves master_ at
// -1, which isValid reports and which makes send, receive and hangUp do nothing.
PseudoTerminal::PseudoTerminal()
{
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0)
        return;
    char name[128] = {};
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return;
    }
    master_ = fd;
    slavePath_ = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal()
{
    hangUp();
}

void PseudoTerminal::send(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (master_ >= 0 && done < bytes.size()) {
        // A write may take fewer bytes than offered, so the next one starts at the first byte not
        // yet taken.
        const ssize_t n = ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

QByteArray PseudoTerminal::receive(qsizetype count)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (master_ >= 0 && got.size() < count && clock.elapsed() < 3000) {
        // Waiting in steps of 50 ms lets the loop look at the 3000 ms limit again when nothing
        // arrives. The result may be shorter than count, or longer, as a read takes up to 256
        // bytes.
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

void PseudoTerminal::hangUp()
{
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

}  // namespace testsupport
