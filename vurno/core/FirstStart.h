// The first start of the program on a machine: a start with no settings file.
// It makes the program-data folder, a new weighing database and a settings
// file naming it.
#pragma once

#include <QString>

namespace vurno {

// True when the settings file does not exist.
bool isFirstStart(const QString& settingsFile);

// Makes the folder of `settingsFile`, the database at `databasePath` (unless a
// file is already there: an existing database is never overwritten) and then
// the settings file with its one key AlamatDB. The settings file is written
// last, so a start that fails half-way is a first start again next time.
// Throws platform::VbError with the reason in Indonesian when any step fails.
void runFirstStart(const QString& settingsFile, const QString& databasePath);

}  // namespace vurno
