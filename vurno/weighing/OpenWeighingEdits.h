// The corrections of an open first weighing that the open-weighings browser and its editor make:
// loading one for the editor, deleting it, and writing the editor's changes. Each change and its
// history row are one write transaction, so a history row that cannot be written leaves the
// weighing as it was.
#pragma once

#include "platform/db/Connection.h"
#include "vurno/weighing/CorrectionHistory.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace vurno {

// An open first weighing as the editor shows it.
struct OpenWeighing {
    std::int64_t kodeTimb1 = 0;
    QString plate;  // NoPolisi, trimmed
    QDateTime tgl;
    std::int64_t berat1 = 0;
    std::int64_t kodePeru = 0;
    std::int64_t kodeBrg = 0;
    QString namaPeru;
    QString namaBrg;
    QString sopir;
    QString deliveryNote;
};

// The open weighing with this code, with its company and material names; none when there is
// none (another station completed or deleted it). Throws platform::VbError.
std::optional<OpenWeighing> loadOpenWeighing(platform::db::Connection& conn, std::int64_t kodeTimb1);

// Deletes the open weighing and writes its "Hapus timbang 1" history row (no record number).
// False when no row had the code: nothing deleted, no history row. Throws platform::VbError,
// and then nothing is changed.
bool deleteOpenWeighingCorrected(platform::db::Connection& conn, std::int64_t kodeTimb1, const CorrectionStamp& stamp);

// The history row of a reprinted first-weighing ticket ("cetak ulang Tiket 1"). Throws
// platform::VbError.
void storeOpenReprint(platform::db::Connection& conn, const CorrectionStamp& stamp);

// What the editor may change; the weight, the time and the clerk stay.
struct OpenWeighingChange {
    QString plate;
    std::int64_t kodePeru = 0;
    std::int64_t kodeBrg = 0;
    QString sopir;
    QString deliveryNote;
};

struct OpenWeighingSave {
    enum class Outcome {
        Saved,
        Missing,    // the weighing is gone: nothing written, no history row
        PlateOpen,  // another open weighing has the new plate: nothing written
    };
    Outcome outcome = Outcome::Saved;
    QString previousPlate;  // the stored plate before the save (Saved only)
};

// Writes the change (texts trimmed) and the "Edit Timbang 1" history row in one transaction.
// Throws platform::VbError (a foreign key that is gone, a failing history row), and then
// nothing is changed.
OpenWeighingSave saveOpenWeighingChange(platform::db::Connection& conn, std::int64_t kodeTimb1,
                                        const OpenWeighingChange& change, const CorrectionStamp& stamp);

}  // namespace vurno
