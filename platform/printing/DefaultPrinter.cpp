// The default printer's exception: the kind of failure and a description that
// names the printer and carries the printing system's own words.
#include "platform/printing/DefaultPrinter.h"

#include "platform/printing/PrintingErrors.h"

namespace platform::printing {

namespace {

int numberOf(DefaultPrinterFailure kind)
{
    return kind == DefaultPrinterFailure::WriteFailed ? err::DeviceIoError : err::DeviceUnavailable;
}

QString descriptionOf(DefaultPrinterFailure kind, const QString& printer, const QString& systemText)
{
    QString text;
    switch (kind) {
        case DefaultPrinterFailure::Unavailable:
            text = QStringLiteral("Daftar printer tidak dapat dibaca");
            break;
        case DefaultPrinterFailure::UnknownPrinter:
            text = QStringLiteral("Printer \"%1\" tidak dikenal").arg(printer);
            break;
        case DefaultPrinterFailure::WriteFailed:
            text = QStringLiteral("Printer \"%1\" tidak dapat dijadikan printer default").arg(printer);
            break;
    }
    return systemText.isEmpty() ? text : QStringLiteral("%1: %2").arg(text, systemText);
}

}  // namespace

DefaultPrinterError::DefaultPrinterError(DefaultPrinterFailure kind, const QString& printer, const QString& systemText)
    : VbError(numberOf(kind), descriptionOf(kind, printer, systemText)), kind_(kind), printer_(printer)
{
}

}  // namespace platform::printing
