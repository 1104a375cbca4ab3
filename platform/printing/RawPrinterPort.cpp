// The printer port "Lpt1" on a device file.
#include "platform/printing/RawPrinterPort.h"

#include "platform/printing/PrintingErrors.h"
#include "platform/vb/VbError.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace platform::printing {

namespace {

using Clock = std::chrono::steady_clock;

// A write to a pipe or FIFO whose reader went away raises SIGPIPE, which would end
// the whole program. While a guard lives the signal is blocked on this thread (it
// is sent to the writing thread), and one raised by our write is taken off again.
class SigpipeGuard {
public:
    SigpipeGuard()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeGuard() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

    // After EPIPE: removes the signal our write raised, unless one was waiting before.
    void takeRaisedSignal()
    {
        if (wasPending_)
            return;
        const timespec none{};
        while (sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {
        }
    }

private:
    sigset_t pipe_;
    sigset_t previous_;
    bool wasPending_ = false;
};

// Milliseconds left until the deadline, rounded up so that poll() does not wake
// just before it; 0 once it has passed.
int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(left.count(), 1 << 30));
}

}  // namespace

QString RawPrinterPort::devicePath()
{
    const QString fromEnv = qEnvironmentVariable("VURNO_LPT1");
    return fromEnv.isEmpty() ? QStringLiteral("/dev/usb/lp0") : fromEnv;
}

RawPrinterPort::RawPrinterPort(const QString& path, std::chrono::milliseconds timeLimit)
    : path_(path), timeLimit_(timeLimit)
{
    // No O_CREAT: a missing printer must fail here. O_NONBLOCK: neither the open
    // (a FIFO without a reader gives ENXIO at once) nor a write may wait without
    // a limit. O_APPEND: a file standing in for the printer collects every job.
    const QByteArray encoded = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK | O_APPEND | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        throw PrinterPortError({PrinterPortError::openFailureOf(error), error, path, 0, 0, timeLimit});
    }
    fd_ = FileDescriptor(fd);
}

void RawPrinterPort::write(QByteArrayView bytes)
{
    const qsizetype total = bytes.size();
    if (!fd_.isValid())
        throw PrinterPortError({PortFailure::NotOpen, EBADF, path_, 0, total, timeLimit_});

    const auto failure = [&](PortFailure kind, int error, qsizetype written) {
        return PrinterPortError({kind, error, path_, written, total, timeLimit_});
    };

    SigpipeGuard sigpipe;
    const Clock::time_point deadline = Clock::now() + timeLimit_;
    qsizetype written = 0;
    bool deviceReportedError = false;
    while (written < total) {
        const ssize_t n = ::write(fd_.get(), bytes.data() + written, static_cast<size_t>(total - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            const int error = errno;
            if (error == EPIPE)
                sigpipe.takeRaisedSignal();
            throw failure(PrinterPortError::writeFailureOf(error), error, written);
        }

        // A device that flagged an error and still takes nothing would otherwise be
        // polled in a busy loop until the deadline.
        if (deviceReportedError)
            throw failure(PortFailure::WriteFailed, EIO, written);

        // The printer's buffer is full: wait until it takes bytes again, or give up
        // at the deadline.
        pollfd entry{fd_.get(), POLLOUT, 0};
        int ready = 0;
        do {
            ready = ::poll(&entry, 1, millisecondsUntil(deadline));
        } while (ready < 0 && errno == EINTR);
        if (ready < 0)
            throw failure(PortFailure::WriteFailed, errno, written);
        if (ready == 0)
            throw failure(PortFailure::TimedOut, ETIMEDOUT, written);
        // On POLLERR or POLLHUP the next write reports the device's own error.
        deviceReportedError = (entry.revents & POLLOUT) == 0;
    }
}

void RawPrinterPort::close()
{
    if (const int error = fd_.reset())
        throw PrinterPortError({PortFailure::CloseFailed, error, path_, 0, 0, timeLimit_});
}

void printRaw(QByteArrayView bytes, const QString& path, std::chrono::milliseconds timeLimit)
{
    RawPrinterPort port(path, timeLimit);
    port.write(bytes);
    port.close();
}

}  // namespace platform::printing
