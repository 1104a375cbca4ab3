// The text weighing ticket: the bytes sent to the dot-matrix ticket printer on
// "Lpt1", its lines with ESC/P codes for condensed and bold print, made from
// values only (no database, no clock, no settings), so a ticket can be checked
// byte for byte.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace vurno {

// The program's version as tickets print it: "1.0.0".
struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// Ticket kinds: the first weighing's ticket of an open weighing, and the ticket
// of a completed weighing (any kind but 1 prints as completed).
inline constexpr int kFirstWeighingTicket = 1;
inline constexpr int kCompletedTicket = 2;

// What a ticket prints. Fields the database holds as Null are std::nullopt and
// print as "-".
struct TicketData {
    int kind = kFirstWeighingTicket;
    QString key;     // KodeTimb1 or NoRecord, as the caller gave it
    QString suffix;  // appended to the title: "" or a reprint wording
    QString companyName;
    QString companyAddress1;
    QString companyAddress2;
    std::optional<QString> noPolisi;
    std::optional<QDateTime> timeIn;   // Tgl of an open weighing, TglMasuk of a completed one
    std::optional<QDateTime> timeOut;  // TglKeluar; completed tickets only
    std::optional<QString> namaPeru;
    std::optional<QString> namaBrg;
    std::optional<QString> deliveryNote;
    std::optional<QString> sopir;
    std::optional<QString> clerk;  // Clerk1 of an open weighing, Clerk2 of a completed one
    std::int64_t berat1 = 0;       // kilograms; a Null weight prints as 0
    std::int64_t berat2 = 0;
    ProgramVersion version;
    QDateTime printedAt;
    int feedLines = 10;  // jaraktiket: blank lines after a first ticket; 3 fewer after a completed one
};

// The ticket's bytes: its lines, each ended by CR LF, then the paper feed. Text
// is encoded as Windows-1252, the printer's character set; a character outside it
// prints as "?".
QByteArray ticketText(const TicketData& data);

// A weight line: the label, the weight as "###,###" right-aligned in seven
// characters (blank for 0; a longer figure is printed whole), and " kg".
QString ticketWeightLine(const QString& label, std::int64_t kilograms);

// The signature line: "(" driver ")" and "(" clerk ")", each name cut to 25
// characters, the clerk's bracket in column 31.
QString ticketSignatureLine(const QString& sopir, const QString& clerk);

}  // namespace vurno
