// Making a named printer the machine's default printer for a while: the
// object remembers the default of the moment it was made and puts it back when
// it goes, if it changed it.
//
// Every failure is a false result, as the callers expect; the reason is kept
// in lastFailure() for a caller that wants to tell, and a restore that fails
// while the object goes is written to the log, since nobody is left to ask.
#pragma once

#include <QString>

namespace platform::printing {
class DefaultPrinterService;
}

namespace vurno {

class cSetDfltPrinter {
public:
    // Over the machine's printing system.
    cSetDfltPrinter();
    // Over `printers`, which must outlive the object.
    explicit cSetDfltPrinter(platform::printing::DefaultPrinterService& printers);
    // Puts the first default back when this object made another printer the default.
    ~cSetDfltPrinter();

    cSetDfltPrinter(const cSetDfltPrinter&) = delete;
    cSetDfltPrinter& operator=(const cSetDfltPrinter&) = delete;

    // True when `DeviceName` is the default printer afterwards. The printer
    // this object set last (at first: the default found at creation) gives
    // true without asking the printing system again.
    bool SetPrinterAsDefault(QString DeviceName);

    // Why the last call (or the creation) failed; empty after a success.
    const QString& lastFailure() const { return lastFailure_; }
    // The default printer at creation; empty when there was none or it could not be read.
    const QString& originalDevice() const { return OriginalDevice; }
    // The printer this object made the default last (at first: the original one).
    const QString& currentDevice() const { return CurrentDevice; }

private:
    platform::printing::DefaultPrinterService& printers_;
    QString CurrentDevice;
    QString OriginalDevice;
    QString lastFailure_;
    // CurrentDevice is confirmed as the default (false after a change the
    // printing system did not confirm, so the next call asks again).
    bool currentConfirmed_ = true;
    // This object stored a default since its creation.
    bool changed_ = false;
};

}  // namespace vurno
