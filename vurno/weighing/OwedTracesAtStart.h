// What a completed weighing still owed when the program last stopped, settled at the next start
// once the database is open: the owed log lines are written, and the operator is told which
// completed weighings' tickets did not print.
#pragma once

namespace vurno {

// Settles on the open connection `Conn`: adds the tables a file of an older version lacks, pays
// this station's owed log lines into the weighing log, then tells (box "Pesan") the record numbers
// of this station's unprinted tickets and forgets them. Every failure is told; the debts stay.
void settleOwedTraces();

// Makes settleOwedTraces the main window's start-up work.
void registerOwedTracesAtStart();

}  // namespace vurno
