// The ticket printer's failures in the operator's words.
#include "vurno/weighing/TicketPrinterMessage.h"

namespace vurno {

namespace {

using platform::printing::PortFailure;
using platform::printing::PrinterPortError;

// "5 detik" for whole seconds, "200 milidetik" otherwise: the program writes no
// decimal fractions of its own wording.
QString durationText(std::chrono::milliseconds limit)
{
    const auto ms = limit.count();
    // 5000 gives "5 detik", while 1500 stays "1500 milidetik" because the division would lose the
    // half second.
    return ms % 1000 == 0 ? QStringLiteral("%1 detik").arg(ms / 1000) : QStringLiteral("%1 milidetik").arg(ms);
}

// Brings its own line break and heading, so callers append it directly to the cause; without a
// system text nothing is added and no bare heading is left.
QString systemDetail(const PrinterPortError& e)
{
    const QString text = e.systemText();
    return text.isEmpty() ? QString() : QStringLiteral("\r\nKeterangan sistem: ") + text;
}

// Kinds with a cause of their own return from inside the switch; the rest break out to the general
// sentence at the end. There is no default case, so a compiler that checks enum switches can point
// out a new kind that has no text yet.
QString causeText(const PrinterPortError& e)
{
    const QString device = e.path();
    switch (e.kind()) {
        case PortFailure::Missing:
            return QStringLiteral(
                       "Perangkat printer \"%1\" tidak ditemukan. Periksa kabel printer dan apakah printer "
                       "sudah menyala.")
                .arg(device);
        case PortFailure::NoPermission:
            return QStringLiteral(
                       "User komputer ini tidak memiliki izin menulis ke perangkat printer \"%1\". Hubungi "
                       "Administrator anda.")
                .arg(device);
        case PortFailure::Busy:
            return QStringLiteral(
                       "Perangkat printer \"%1\" sedang dipakai program lain. Coba cetak ulang sebentar lagi.")
                .arg(device);
        case PortFailure::NotConnected:
            return QStringLiteral("Printer \"%1\" tidak menjawab: printer mati atau tidak tersambung.").arg(device);
        case PortFailure::NotAPrinter:
            return QStringLiteral("\"%1\" adalah folder, bukan perangkat printer. Periksa alamat printer (VURNO_LPT1).")
                .arg(device);
        case PortFailure::TimedOut:
            // Both values go into one arg() call, which fills the places in a single pass: a "%2"
            // inside the device path is not mistaken for the place of the duration.
            return QStringLiteral(
                       "Printer \"%1\" tidak menerima data dalam %2: printer offline, kertas habis atau macet.")
                .arg(device, durationText(e.timeLimit()));
        case PortFailure::Disconnected:
            return QStringLiteral("Sambungan ke printer \"%1\" terputus saat mencetak.").arg(device);
        case PortFailure::CloseFailed:
            // The system's text is joined on after arg() has run, so a percent sign in it is left
            // as it is. The same holds for the other texts that end in systemDetail.
            return QStringLiteral(
                       "Perangkat printer \"%1\" tidak dapat ditutup dengan benar; akhir tiket mungkin tidak "
                       "tercetak.")
                       .arg(device) +
                   systemDetail(e);
        case PortFailure::OpenFailed:
            return QStringLiteral("Perangkat printer \"%1\" tidak dapat dibuka.").arg(device) + systemDetail(e);
        // These two kinds share the sentence below the switch, which says only that sending failed
        // and leaves the detail to the system's text.
        case PortFailure::WriteFailed:
        case PortFailure::NotOpen:
            break;
    }
    return QStringLiteral("Pengiriman data ke printer \"%1\" gagal.").arg(device) + systemDetail(e);
}

}  // namespace

QString ticketPrinterFailureText(const PrinterPortError& error)
{
    // The cause comes first and the note on a torn ticket is added only for a count strictly
    // between nothing and everything: 300 of 1200 bytes adds it, 0 or 1200 of 1200 does not. A
    // ticket that went out whole before the failure therefore brings no request to throw a piece
    // away.
    QString text = causeText(error);
    // Part of a ticket on the paper: the operator tears it off before a reprint.
    if (error.bytesWritten() > 0 && error.bytesWritten() < error.bytesTotal())
        text += QStringLiteral(
                    "\r\nSebagian tiket sudah terkirim ke printer (%1 dari %2 byte); buang potongan tiket "
                    "itu sebelum mencetak ulang.")
                    .arg(error.bytesWritten())
                    .arg(error.bytesTotal());
    return text;
}

}  // namespace vurno
