// The errors of the printer port: the error numbers it raises, numbered as the
// old runtime numbered device errors (so a caller's "Err number" box reads as it
// always did), and the one exception it throws, which says what kind of failure
// it was and carries the system's own text. The port knows the cause; the
// program words the message for the operator.
#pragma once

#include "platform/vb/VbError.h"

#include <QString>
#include <chrono>

namespace platform::printing {

namespace err {

// The printer took no byte within the port's time limit (offline, out of paper, jammed).
inline constexpr int DeviceTimeout = 24;
// The device failed a write.
inline constexpr int DeviceIoError = 57;
// The device cannot be opened: missing, not connected, no permission, no reader on a FIFO.
inline constexpr int DeviceUnavailable = 68;

}  // namespace err

// What went wrong, as far as the system lets the port tell.
enum class PortFailure {
    Missing,       // no device (or folder) at the path
    NoPermission,  // the device is there, but this user may not write to it
    Busy,          // another program holds the device
    NotConnected,  // the device exists but nothing answers (printer off, FIFO without reader)
    NotAPrinter,   // the path is a folder
    OpenFailed,    // any other failure to open: see the system's text
    TimedOut,      // the printer took no more bytes within the time limit
    Disconnected,  // the printer went away in the middle of a job
    WriteFailed,   // any other failed write: see the system's text
    CloseFailed,   // closing the device failed (the last bytes may be lost)
    NotOpen,       // a write on a port that was already closed
};

class PrinterPortError : public VbError {
public:
    struct Details {
        PortFailure kind;
        int systemError = 0;  // the errno behind it
        QString path;
        qsizetype written = 0;  // bytes the printer took before the failure
        qsizetype total = 0;    // bytes of the job
        std::chrono::milliseconds timeLimit{0};
    };

    explicit PrinterPortError(Details details);

    PortFailure kind() const noexcept { return details_.kind; }
    int systemError() const noexcept { return details_.systemError; }
    // The system's own words for systemError() (in the machine's language).
    QString systemText() const;
    const QString& path() const noexcept { return details_.path; }
    qsizetype bytesWritten() const noexcept { return details_.written; }
    qsizetype bytesTotal() const noexcept { return details_.total; }
    std::chrono::milliseconds timeLimit() const noexcept { return details_.timeLimit; }

    // The error number a kind is raised under (err::...).
    static int numberOf(PortFailure kind);
    // The kind of failure an errno of open() means, and one of write().
    static PortFailure openFailureOf(int systemError);
    static PortFailure writeFailureOf(int systemError);

private:
    Details details_;
};

}  // namespace platform::printing
