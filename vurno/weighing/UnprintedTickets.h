// Tickets of completed weighings that were to print and have not: a second weighing whose ticket
// prints by itself notes it as owed in its own transaction; a print of that ticket (the automatic
// one or any reprint) clears the note. What a stopped or failed run left is told to the operator
// at the next start, so a truck that left without its ticket is not forgotten.
#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

namespace vurno {

// Notes that the ticket of `noRecord` is owed by this station. Runs inside the caller's
// transaction. Throws platform::VbError when the database fails.
void noteTicketOwed(platform::db::Connection& conn, const QString& noRecord);

// The ticket of `noRecord` has printed, at whatever station: no note of it is kept. Throws
// platform::VbError when the database fails.
void ticketPrinted(platform::db::Connection& conn, const QString& noRecord);

// This station's noted tickets whose completed weighing still exists, by record number. Throws
// platform::VbError when the database fails.
QStringList unprintedTickets(platform::db::Connection& conn);

// Forgets this station's notes of `told` (the operator has been told of them) and of weighings
// that no longer exist. Throws platform::VbError when the database fails.
void forgetUnprintedTickets(platform::db::Connection& conn, const QStringList& told);

// What the operator is told of `noRecords`: "Tiket penimbangan dengan No Record berikut belum
// tercetak:", one number a line, and where to print them again.
QString unprintedTicketsMessage(const QStringList& noRecords);

}  // namespace vurno
