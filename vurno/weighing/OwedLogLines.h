// Log lines owed by completed weighings: a second weighing records its log line in its own
// transaction, so a weighing that is committed always has its line either in the log or still
// owed. The owed lines are paid (appended, then forgotten) right after the commit, before any
// later line, and at the next start when the program was stopped in between.
#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <functional>

namespace vurno {

// Records that `line` (without its ending) is owed to this station's log for record `noRecord`.
// Runs inside the caller's transaction, so it is kept or rolled back with the weighing. Throws
// platform::VbError when the database fails.
void oweLogLine(platform::db::Connection& conn, const QString& noRecord, const QString& line);

// What a payment did.
struct LogPayment {
    int paid = 0;     // lines appended (or found already appended) and forgotten
    int owed = 0;     // this station's lines still owed afterwards
    QString failure;  // why paying stopped (Indonesian, for the operator); empty when all is paid
    bool complete() const { return owed == 0 && failure.isEmpty(); }
};

// Called after a line is appended and before its debt is forgotten (the crash test stops there).
using AfterAppend = std::function<void(const QString& noRecord)>;

// Pays this station's owed lines in the order they were owed into `fileName` in `folder`: each is
// appended, then forgotten. A kill between the two leaves the line as the log's last line with its
// debt still recorded; the next payment finds it there and only forgets it, so a line is never
// written twice and never lost. Stops at the first failure, keeping that debt and those after it
// (the log keeps the order of the weighings). Reports every failure, database ones included, in
// the result; never throws for them.
LogPayment payOwedLogLines(platform::db::Connection& conn, const QString& folder, const QString& fileName,
                           const AfterAppend& afterAppend = {});

// The same into the weighing log "TimbangLog.csv" in the program-data folder.
LogPayment payOwedWeighingLog(platform::db::Connection& conn, const AfterAppend& afterAppend = {});

}  // namespace vurno
