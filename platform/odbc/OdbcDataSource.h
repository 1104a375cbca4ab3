// The ODBC installer: (re)writes a data source in unixODBC's odbc.ini (the user's file, or
// $ODBCINI), so that ODBC tools such as isql can query a database by the source's name.
//
// Written entry by entry (SQLWriteDSNToIni, then SQLWritePrivateProfileString): the SQLite
// drivers' setup libraries have no ConfigDSN, so SQLConfigDataSource cannot make the source.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace platform::odbc {

inline constexpr int ErrDataSource = 3146;  // the installer refused the data source

// The attributes of the source beside its driver, such as {"Database", "/data/db.sqlite"}.
using Attributes = std::vector<std::pair<QString, QString>>;

// Replaces the data source `name` (any earlier entry of that name is removed) with one using
// the installed driver `driver` and the given attributes. Throws platform::VbError
// (ErrDataSource) with the installer's own text when any step fails.
void writeDataSource(const QString& name, const QString& driver, const Attributes& attributes);

// The value of one attribute of a data source; empty when the source or attribute is missing.
QString dataSourceAttribute(const QString& name, const QString& attribute);

}  // namespace platform::odbc
