// Settling owed traces at start.
#include "vurno/weighing/OwedTracesAtStart.h"

#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"
#include "vurno/core/StartUpHooks.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/OwedLogLines.h"
#include "vurno/weighing/UnprintedTickets.h"

namespace vurno {

using namespace platform::forms;

namespace {

const QString kPesan = QStringLiteral("Pesan");

void tellUnprintedTickets(platform::db::Connection& conn)
{
    try {
        const QStringList tickets = unprintedTickets(conn);
        if (tickets.isEmpty())
            return;
        MsgBox(unprintedTicketsMessage(tickets), vbExclamation, kPesan);
        // Told once: the numbers are in the operator's hands, and the reprint is theirs to do. A
        // note is forgotten only after the box was seen, so a program stopped meanwhile tells again.
        forgetUnprintedTickets(conn, tickets);
    } catch (const platform::VbError& e) {
        MsgBox(QStringLiteral("Catatan tiket yang belum tercetak tidak dapat dibaca atau dihapus: ") + e.description(),
               vbExclamation, kPesan);
    }
}

}  // namespace

void settleOwedTraces()
{
    if (!mdlGlbVar::Conn)
        return;
    platform::db::Connection& conn = *mdlGlbVar::Conn;
    try {
        addLaterTables(conn);
    } catch (const platform::VbError& e) {
        MsgBox(QStringLiteral("Tabel catatan log dan tiket tidak dapat dibuat: ") + e.description(), vbExclamation,
               kPesan);
        return;
    }
    const LogPayment payment = payOwedWeighingLog(conn);
    if (!payment.complete())
        MsgBox(QStringLiteral("Log penimbangan (TimbangLog.csv) belum lengkap: %1 baris belum tertulis.\r\n")
                       .arg(payment.owed) +
                   payment.failure,
               vbExclamation, kPesan);
    tellUnprintedTickets(conn);
}

void registerOwedTracesAtStart()
{
    setStartUpHook(settleOwedTraces);
}

}  // namespace vurno
