// The printer port's exception: the kind of failure, and the system's text.
#include "platform/printing/PrintingErrors.h"

#include <cerrno>
#include <cstring>

namespace platform::printing {

namespace {

// Gives an empty text for 0, because strerror(0) would return a success message, which makes no
// sense in an error. fromLocal8Bit is used since strerror answers in the machine's own encoding.
QString systemTextOf(int error)
{
    return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

// The description is the path and the system's text, as the system itself
// would put it; the program words the operator's message from kind().
QString descriptionOf(const PrinterPortError::Details& d)
{
    // Both values go into a single arg call, so a path that itself contains "%2" is left as it is.
    return QStringLiteral("%1: %2").arg(d.path, systemTextOf(d.systemError));
}

}  // namespace

// The base class is built before details_, so numberOf and descriptionOf still read the whole
// details; the move comes last.
PrinterPortError::PrinterPortError(Details details)
    : VbError(numberOf(details.kind), descriptionOf(details)), details_(std::move(details))
{
}

QString PrinterPortError::systemText() const
{
    return systemTextOf(details_.systemError);
}

int PrinterPortError::numberOf(PortFailure kind)
{
    // Without a default case the compiler can warn when a new PortFailure is not listed here. The
    // kinds that leave the switch are failures to open and share DeviceUnavailable.
    switch (kind) {
        case PortFailure::TimedOut:
            return err::DeviceTimeout;
        case PortFailure::Disconnected:
        case PortFailure::WriteFailed:
        case PortFailure::CloseFailed:
        case PortFailure::NotOpen:
            return err::DeviceIoError;
        case PortFailure::Missing:
        case PortFailure::NoPermission:
        case PortFailure::Busy:
        case PortFailure::NotConnected:
        case PortFailure::NotAPrinter:
        case PortFailure::OpenFailed:
            break;
    }
    return err::DeviceUnavailable;
}

PortFailure PrinterPortError::openFailureOf(int systemError)
{
    // ENXIO and ENODEV mean NotConnected here, while writeFailureOf maps the same two to
    // Disconnected, because by then the open had succeeded.
    switch (systemError) {
        case ENOENT:
        case ENOTDIR:
            return PortFailure::Missing;
        case EACCES:
        case EPERM:
        case EROFS:
            return PortFailure::NoPermission;
        case EBUSY:
        case ETXTBSY:
            return PortFailure::Busy;
        case ENXIO:
        case ENODEV:
            return PortFailure::NotConnected;
        case EISDIR:
            return PortFailure::NotAPrinter;
        default:
            return PortFailure::OpenFailed;
    }
}

PortFailure PrinterPortError::writeFailureOf(int systemError)
{
    // EPIPE is what a pipe or FIFO gives once its reader has gone. EAGAIN and EINTR are not kinds
    // of failure: RawPrinterPort::write handles them before it asks here.
    switch (systemError) {
        case EPIPE:
        case ENXIO:
        case ENODEV:
            return PortFailure::Disconnected;
        default:
            return PortFailure::WriteFailed;
    }
}

}  // namespace platform::printing
