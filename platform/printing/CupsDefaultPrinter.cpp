// The default printer over the printing system's destination list.
#include "platform/printing/CupsDefaultPrinter.h"

#include "platform/printing/CupsDestinations.h"

namespace platform::printing {

// Both operations work on a destination list fetched anew for the call, so no choice is cached
// here; a new default is marked in that list and saved only if the name was found.
QString CupsDefaultPrinter::defaultPrinter()
{
    return CupsDestinations::fetch().defaultName();
}

QString CupsDefaultPrinter::setDefaultPrinter(const QString& name)
{
    CupsDestinations destinations = CupsDestinations::fetch();
    const std::optional<QString> chosen = destinations.markDefault(name);
    if (!chosen)
        throw DefaultPrinterError(DefaultPrinterFailure::UnknownPrinter, name);
    destinations.save(*chosen);
    return *chosen;
}

DefaultPrinterService& systemDefaultPrinter()
{
    // Built on the first call and shared by later ones.
    static CupsDefaultPrinter printers;
    return printers;
}

}  // namespace platform::printing
