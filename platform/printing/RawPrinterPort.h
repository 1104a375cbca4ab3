// The printer port "Lpt1": raw bytes (text with the printer's own control codes)
// written to the ticket printer's device file, as they are given.
//
// The device is opened without blocking and written within a time limit, so an
// offline or jammed printer gives an error instead of freezing the window that
// prints. The port never creates a file: a missing device is an error, not a new
// file in /dev. To print into a file (tests do), create the file and point
// $VURNO_LPT1 at it; the bytes are appended to it.
//
// Every failure throws PrinterPortError (a platform::VbError): its kind() tells
// what went wrong and its systemText() the system's own words; the wording for
// the operator is the program's.
#pragma once

#include "platform/printing/FileDescriptor.h"
#include "platform/printing/PrintingErrors.h"

#include <QByteArrayView>
#include <QString>
#include <chrono>

namespace platform::printing {

class RawPrinterPort {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{5000};

    // The device behind "Lpt1": $VURNO_LPT1, or /dev/usb/lp0 when it is unset or empty.
    static QString devicePath();

    // Opens the device for writing at once, without waiting for it. Throws
    // PrinterPortError (err::DeviceUnavailable) of the kind the system's error
    // means: Missing, NoPermission, Busy, NotConnected, NotAPrinter, OpenFailed.
    explicit RawPrinterPort(const QString& path = devicePath(),
                            std::chrono::milliseconds timeLimit = kDefaultTimeLimit);

    RawPrinterPort(RawPrinterPort&&) noexcept = default;
    RawPrinterPort& operator=(RawPrinterPort&&) noexcept = default;

    // Writes every byte, continuing after partial writes, within the time limit
    // counted from this call. Throws PrinterPortError: TimedOut (err::DeviceTimeout)
    // when the printer stops taking bytes until the limit; Disconnected, WriteFailed
    // or NotOpen (err::DeviceIoError) otherwise. It tells how many bytes went out.
    void write(QByteArrayView bytes);

    // Closes the device now and throws CloseFailed (err::DeviceIoError). The
    // destructor closes too, without a report (a print already failed then).
    void close();

    bool isOpen() const { return fd_.isValid(); }
    const QString& path() const { return path_; }
    std::chrono::milliseconds timeLimit() const { return timeLimit_; }

private:
    QString path_;
    std::chrono::milliseconds timeLimit_;
    FileDescriptor fd_;
};

// One print job: opens "Lpt1" (or `path`), writes the bytes and closes it.
// Throws what RawPrinterPort throws; the device is closed on every path.
void printRaw(QByteArrayView bytes, const QString& path = RawPrinterPort::devicePath(),
              std::chrono::milliseconds timeLimit = RawPrinterPort::kDefaultTimeLimit);

}  // namespace platform::printing
