// A ticket printed from a window: the window takes no input while the ticket prints, and a failure
// is told, never passed off as done.
#pragma once

#include <QString>

class QWidget;

namespace vurno {

// CetakTiket with `window` disabled meanwhile; the window gets its input back however the print
// ends (one closed meanwhile is left alone). A failure thrown on the way is told in a "Pesan" box
// ("Tiket tidak dicetak. " and its text) rather than passed on. True when the ticket went to the
// printer.
bool printTicketFrom(QWidget* window, const QString& key, int kind, const QString& suffix);

}  // namespace vurno
