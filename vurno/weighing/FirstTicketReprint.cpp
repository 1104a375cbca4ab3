// The first ticket printed again, with the calling window disabled meanwhile.
#include "vurno/weighing/FirstTicketReprint.h"

#include "vurno/weighing/CetakTiket.h"
#include "vurno/weighing/WindowTicketPrint.h"

namespace vurno {

bool reprintFirstTicket(QWidget* window, std::int64_t kodeTimb1)
{
    // The key travels as the number it is; the ticket printer reads it back as a number.
    return printTicketFrom(window, QString::number(kodeTimb1), kFirstWeighingTicket, kFirstTicketReprintSuffix);
}

}  // namespace vurno
