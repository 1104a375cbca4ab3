// The correction history: every correction of a stored weighing made from the browsers and the
// editors (deleting, cancelling a second weighing, reprinting, editing) asks for a reason first
// and leaves one row in TblMisc_History. This module is the one writer of that table and holds
// the texts of each action, so the windows only decide when to ask and when to write.
#pragma once

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vurno {

// What one kind of correction shows and stores.
struct CorrectionAction {
    QString question;      // the OK/Cancel question asked first; empty when the action asks none
    QString prompt;        // the reason prompt of the input box
    QString refusal;       // shown when no reason was given
    QString refusalTitle;  // the title of that refusal
    QString jenis;         // the kind stored in the history row
};

// The completed-weighings browser.
extern const CorrectionAction kDeleteCompleted;
extern const CorrectionAction kCancelSecond;
extern const CorrectionAction kReprintCompleted;
// The open-weighings browser.
extern const CorrectionAction kDeleteOpen;
extern const CorrectionAction kReprintOpen;
// The editors.
extern const CorrectionAction kEditOpen;
extern const CorrectionAction kEditCompleted;

// Who corrects, when and why: what every history row carries.
struct CorrectionStamp {
    QString operatorName;
    QDateTime when;
    QString reason;
};

// Writes one history row: Operator, Waktu, NoRecord (Null when none: the actions on open first
// weighings), jenis and the reason exactly as typed. Runs inside the caller's transaction, so a
// failure rolls the change back with it. Throws platform::VbError when the database fails.
void storeCorrection(platform::db::Connection& conn, const QString& jenis, const std::optional<QString>& noRecord,
                     const QString& operatorName, const QDateTime& when, const QString& reason);

// Asks the action's question (OK/Cancel, question icon, title "Pesan"); true on OK. An action
// without a question is always confirmed.
bool confirmCorrection(const CorrectionAction& action);

// Asks for the reason (input box, title "Pesan", no default text). An empty answer, which the
// box's Cancel gives as well, is refused with the action's refusal (exclamation icon) and gives
// none; a reason of blanks is accepted as it is.
std::optional<QString> askCorrectionReason(const CorrectionAction& action);

}  // namespace vurno
