// Storing a weighing: the first weighing's open row, and the second weighing that completes it
// (the completed row, the open row removed, the last record number kept, its log line and, when it
// prints by itself, its ticket noted as owed) as one transaction each, then the completed
// weighing's traces in files (the owed log lines paid, the first photo's new name).
// Plain functions on a connection, used by the weighing screen and by the crash test's helper.
#pragma once

#include "platform/db/Connection.h"
#include "vurno/weighing/PhotoRename.h"
#include "vurno/weighing/WeighingLog.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

namespace vurno {

// An open first weighing as it is stored.
struct FirstWeighing {
    std::int64_t kodeTimb1 = 0;
    QString plate;
    QString sopir;
    std::int64_t kodePeru = 0;
    std::int64_t kodeBrg = 0;
    QDateTime tgl;
    std::int64_t berat1 = 0;  // kilograms
    QString deliveryNote;
    QString clerk1;
};

// A completed weighing as it is stored, and the open weighing it completes.
struct SecondWeighing {
    QString noRecord;
    // The open weighing that was loaded: its row is the one removed, and only while it still
    // has this plate and time (codes are used again once their weighing is gone).
    std::int64_t kodeTimb1 = 0;
    QDateTime tglMasuk;
    QDateTime tglKeluar;
    QString plate;
    QString sopir;
    std::int64_t kodePeru = 0;
    std::int64_t kodeBrg = 0;
    QString deliveryNote;
    std::int64_t berat1 = 0;
    std::int64_t berat2 = 0;
    QString clerk1;
    QString clerk2;
    // The ticket prints by itself after the store: it is noted as owed until it has printed.
    bool ticketToPrint = false;
};

enum class SaveOutcome {
    Stored,
    KeyTaken,          // the KodeTimb1 or NoRecord is in use: draw a fresh one and weigh again
    PlateAlreadyOpen,  // a first weighing: the plate has an open weighing (another station's)
    OpenWeighingGone,  // a second weighing: the loaded open weighing is no longer there
};

// The steps of a second weighing at which a checkpoint runs (the crash test stops there).
enum class SaveStep {
    BeforeCommit,    // everything written, the transaction not yet committed
    AfterCommit,     // committed; no log line yet (it is owed)
    AfterLogAppend,  // the log line appended; its debt not yet forgotten
    AfterLog,        // the log line written and its debt forgotten; the photo not yet renamed
};
using SaveCheckpoint = std::function<void(SaveStep)>;

// Stores the open row in one transaction. Refuses (storing nothing) when the code is in use or
// the plate already has an open weighing, both checked inside the transaction. Throws
// platform::VbError for any other database failure (nothing stored).
SaveOutcome storeFirstWeighing(platform::db::Connection& conn, const FirstWeighing& weighing);

// Stores the completed row (Copy 0), removes the loaded open row (exactly one row must go), keeps
// the record number in TblMst_NoRec, records the log line as owed and, with `ticketToPrint`, the
// ticket as unprinted, in one transaction. Refuses (storing nothing) when the
// record number is in use or the open row is gone. Throws platform::VbError for any other
// database failure (nothing stored).
SaveOutcome storeSecondWeighing(platform::db::Connection& conn, const SecondWeighing& weighing,
                                const SaveCheckpoint& checkpoint = {});

// The log line's fields of a completed weighing.
WeighingLogEntry logEntryOf(const SecondWeighing& weighing);

// What a second weighing's run gave: the store's outcome and, once stored, its file traces.
struct SecondWeighingResult {
    SaveOutcome outcome = SaveOutcome::Stored;
    bool logWritten = false;  // its line and every line owed before it are in the log
    QString logFailure;
    PhotoRenameResult photo;

    // The traces that went wrong, for the operator; empty when there is nothing to say (a
    // missing first photo is no fault: the camera may have taken none).
    QString traceFailures() const;
};

// The second weighing from start to end: storeSecondWeighing, then, only once committed, the
// payment of the owed log lines (older ones first, then its own) and the first photo's rename. A
// failed trace never undoes the stored weighing; a line not written stays owed.
SecondWeighingResult completeSecondWeighing(platform::db::Connection& conn, const SecondWeighing& weighing,
                                            const SaveCheckpoint& checkpoint = {});

}  // namespace vurno
