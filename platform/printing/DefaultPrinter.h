// The machine's default printer as a small service: which printer it is, and
// making another printer the default. The program talks to this interface;
// CupsDefaultPrinter is the one over the printing system, and tests hand in
// a stand-in, since making a printer the default changes the machine's
// settings (for root, those of every user).
//
// Failures throw DefaultPrinterError (a platform::VbError): its kind() tells
// whether the printing system could not be asked, the printer is unknown to
// it, or the change could not be stored.
#pragma once

#include "platform/vb/VbError.h"

#include <QString>

namespace platform::printing {

enum class DefaultPrinterFailure {
    Unavailable,     // the printing system cannot be asked (no scheduler, no connection)
    UnknownPrinter,  // no printer of that name
    WriteFailed,     // the printer is known, but the new default could not be stored
};

class DefaultPrinterError : public VbError {
public:
    // `printer` is the printer concerned (empty for Unavailable); `systemText`
    // the printing system's own words, when it gave any.
    DefaultPrinterError(DefaultPrinterFailure kind, const QString& printer, const QString& systemText = {});

    DefaultPrinterFailure kind() const noexcept { return kind_; }
    const QString& printer() const noexcept { return printer_; }

private:
    DefaultPrinterFailure kind_;
    QString printer_;
};

class DefaultPrinterService {
public:
    virtual ~DefaultPrinterService() = default;

    // The default printer's name; empty when the machine has none. Throws
    // DefaultPrinterError (Unavailable).
    virtual QString defaultPrinter() = 0;

    // Makes `name` the default printer and gives its name as the printing
    // system spells it (names may be matched without case). Throws
    // DefaultPrinterError: Unavailable, UnknownPrinter (nothing is changed
    // then) or WriteFailed.
    virtual QString setDefaultPrinter(const QString& name) = 0;
};

// The service over the machine's printing system, one per process.
DefaultPrinterService& systemDefaultPrinter();

}  // namespace platform::printing
