// The company logo the settings screen stores: the picture file's bytes in the one row of
// TblMisc_Logo, and a copy in the fixed logo file the weighing screen shows.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform::db {
class Connection;
}

namespace vurno {

// Replaces the logo row with these bytes in one write transaction: on any failure the old row
// stays. Throws platform::VbError.
void storeLogoRow(platform::db::Connection& conn, const QByteArray& picture);

// Whether two paths name the same existing file, however they are spelled.
bool isSameFile(const QString& a, const QString& b);

// Puts the bytes into `logoFile` whole or not at all (a temporary file beside it, renamed into
// place); the folder is created when missing. Throws platform::VbError with the reason.
void writeLogoFile(const QString& logoFile, const QByteArray& picture);

}  // namespace vurno
