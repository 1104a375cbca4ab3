// The temporary default printer: the first default remembered at creation,
// each change checked by reading the default back, the first default restored
// at the end.
#include "vurno/core/cSetDfltPrinter.h"

#include "platform/printing/DefaultPrinter.h"

#include <QDebug>

#include <exception>

namespace vurno {

cSetDfltPrinter::cSetDfltPrinter() : cSetDfltPrinter(platform::printing::systemDefaultPrinter()) {}

cSetDfltPrinter::cSetDfltPrinter(platform::printing::DefaultPrinterService& printers) : printers_(printers)
{
    try {
        OriginalDevice = printers_.defaultPrinter();
    } catch (const std::exception& e) {
        // Nothing to put back then: the object still works, it only restores nothing.
        lastFailure_ = QString::fromUtf8(e.what());
    }
    CurrentDevice = OriginalDevice;
}

cSetDfltPrinter::~cSetDfltPrinter()
{
    if (!changed_ || (currentConfirmed_ && CurrentDevice == OriginalDevice))
        return;
    if (OriginalDevice.isEmpty()) {
        qWarning().noquote() << "vurno: printer" << CurrentDevice
                             << "stays the default printer: the default before it is not known";
        return;
    }
    if (!SetPrinterAsDefault(OriginalDevice))
        qWarning().noquote() << "vurno: the default printer" << OriginalDevice
                             << "could not be put back:" << lastFailure_;
}

bool cSetDfltPrinter::SetPrinterAsDefault(QString DeviceName)
{
    // No printer has an empty name; the default of an object that found none
    // at creation cannot be "set back" to nothing either.
    if (DeviceName.isEmpty()) {
        lastFailure_ = QStringLiteral("Nama printer kosong");
        return false;
    }
    if (currentConfirmed_ && DeviceName == CurrentDevice) {
        lastFailure_.clear();
        return true;
    }
    try {
        const QString chosen = printers_.setDefaultPrinter(DeviceName);
        // From here the stored default has changed: it is put back at the end
        // even when the check below fails.
        changed_ = true;
        CurrentDevice = chosen;
        currentConfirmed_ = false;
        // The stored choice can be overridden ($PRINTER, $LPDEST): a printer
        // counts as the default only when the printing system says so.
        const QString nowDefault = printers_.defaultPrinter();
        if (nowDefault != chosen) {
            lastFailure_ = QStringLiteral("Printer \"%1\" tidak menjadi printer default (printer default: \"%2\")")
                               .arg(chosen, nowDefault);
            return false;
        }
        currentConfirmed_ = true;
    } catch (const std::exception& e) {
        lastFailure_ = QString::fromUtf8(e.what());
        return false;
    }
    lastFailure_.clear();
    return true;
}

}  // namespace vurno
