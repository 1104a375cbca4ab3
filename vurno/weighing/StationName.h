// The name of this weighing station among the stations that share one weighing database: what a
// station still owes (log lines, tickets) is its own, since each keeps its own log file and printer.
#pragma once

#include <QString>

namespace vurno {

// The machine's host name; "stasiun" when the machine has none.
QString stationName();

}  // namespace vurno
