// What the operator reads when the ticket printer on "Lpt1" cannot take a
// ticket: the cause in Indonesian words, made from the kind of failure the
// printer port reports. The system's own text is added only where the port
// cannot name the cause.
#pragma once

#include "platform/printing/PrintingErrors.h"

#include <QString>

namespace vurno {

// The first line of every such message (the program's title for the failure).
inline const QString kTicketPrinterUnusable = QStringLiteral("Printer tiket (Lpt1) tidak dapat dipakai.");

// The lines that explain `error`, without the first line: the cause naming the
// device, what to check, and how much of the ticket went out when some did.
QString ticketPrinterFailureText(const platform::printing::PrinterPortError& error);

}  // namespace vurno
