// The first ticket printed again, with the calling window disabled meanwhile.
#include "vurno/weighing/FirstTicketReprint.h"

#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"
#include "vurno/weighing/CetakTiket.h"

#include <QPointer>
#include <QWidget>

namespace vurno {

bool reprintFirstTicket(QWidget* window, std::int64_t kodeTimb1)
{
    QPointer<QWidget> disabled(window);
    if (disabled)
        disabled->setEnabled(false);
    bool printed = false;
    try {
        // The key travels as the number it is; the ticket printer reads it back as a number.
        printed = CetakTiket(QString::number(kodeTimb1), kFirstWeighingTicket, nullptr, kFirstTicketReprintSuffix);
    } catch (const platform::VbError& e) {
        platform::forms::MsgBox(QStringLiteral("Tiket tidak dicetak. ") + e.description(), platform::forms::vbCritical,
                                QStringLiteral("Pesan"));
    }
    if (disabled)
        disabled->setEnabled(true);
    return printed;
}

}  // namespace vurno
