// Reprinting an open weighing's first ticket from the open-weighings browser and its editor: the
// window takes no input while the ticket prints, and a failure is told, never passed off as done.
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace vurno {

// The title suffix of a first ticket printed again.
inline const QString kFirstTicketReprintSuffix = QStringLiteral(" (Cetak Ulang)");

// Prints the first-weighing ticket of the open weighing `kodeTimb1` with the reprint suffix while
// `window` is disabled. True when the ticket went to the printer.
bool reprintFirstTicket(QWidget* window, std::int64_t kodeTimb1);

}  // namespace vurno
