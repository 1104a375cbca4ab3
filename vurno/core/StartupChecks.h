// The checks of a start: the settings file that names the database, the
// database file itself, and whether the program will be able to save. Each
// problem is worded for the operator, in Indonesian, naming the file and what
// is wrong with it.
//
// A settings file or database that cannot be used stops the program after
// saying why (as the main window's load always did). A database, database
// folder or program-data folder that can be read but not written is a warning
// only: the station can still look up weighings, reprint tickets and print
// reports, and the operator knows before the first weighing that saving will
// fail, so the administrator can be called while the station keeps serving.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vurno {

// Why the settings file cannot give the database's path (missing, a folder,
// unreadable, empty, not a settings file, no AlamatDB), or nothing when it can.
// `databasePath` is what was read from it.
std::optional<QString> settingsFileProblem(const QString& settingsFile, const QString& databasePath);

// Why `databasePath` (named by `settingsFile`) cannot be opened as the
// weighing database, or nothing when it can be. Does not open it.
std::optional<QString> databaseFileProblem(const QString& databasePath, const QString& settingsFile);

// The message for a failure of opening the database (a platform::VbError of
// the database layer): locked by another station, not a database, other.
QString databaseOpenFailureText(const QString& databasePath, int errorNumber, const QString& description);

// What will not be saved because the database file, its folder or the
// program-data folder cannot be written; empty when everything can be.
QStringList readOnlyWarnings(const QString& databasePath, const QString& dataFolder);

// The main window's start: checks the settings file (IniFile) and the
// database (DBPath), opens Conn on it, and warns of what cannot be saved. A
// problem that stops the start is shown in a "Pesan" box and ends the
// program; a warning in a "Peringatan" box.
void openDatabaseAtStart();

// The first start when there is no settings file (see runFirstStart); a
// failure is shown in a "Pesan" box. False when the program cannot go on.
bool prepareFirstStart(const QString& settingsFile, const QString& databasePath);

}  // namespace vurno
