// What the backup and the year-end windows tell the operator when a copy of
// the database fails: one line in the operator's words by the cause, then the
// system's own text as the detail for whoever looks after the computer.
#pragma once

#include "platform/vb/VbError.h"

#include <QString>

namespace vurno {

// `opening` starts the text ("Backup tidak berhasil."); the cause line and
// "Keterangan sistem: " with the system's text and the error number follow.
QString databaseCopyFailureText(const QString& opening, const platform::VbError& error);

// The cause line alone.
QString databaseCopyCause(const platform::VbError& error);

// The second line after a copy that was written while the live file could
// not be rebuilt afterwards: the work counts as done.
QString notCompacted(const platform::VbError& error);

}  // namespace vurno
