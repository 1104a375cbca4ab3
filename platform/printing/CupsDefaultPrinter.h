// The default printer of the machine's printing system (CUPS): the
// destination marked default, and a new default stored as `lpoptions -d`
// stores it (in the user's option file; for root, in the machine's).
//
// Without a scheduler the list cannot be read and every call throws
// DefaultPrinterError (Unavailable) at once. $LPDEST and $PRINTER, when set,
// name the default in place of the stored choice.
#pragma once

#include "platform/printing/DefaultPrinter.h"

namespace platform::printing {

class CupsDefaultPrinter final : public DefaultPrinterService {
public:
    QString defaultPrinter() override;
    QString setDefaultPrinter(const QString& name) override;
};

}  // namespace platform::printing
