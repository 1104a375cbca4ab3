// Test support: unixODBC pointed at files of a test's own folder (its odbc.ini and an
// odbcinst.ini naming the system's SQLite3 driver library), and a query run through the ODBC
// driver manager on a data source, as an ODBC tool would run it.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace testsupport {

class OdbcTestEnvironment {
public:
    // Sets ODBCSYSINI and ODBCINI to `folder` while it lives; puts the old values back after.
    explicit OdbcTestEnvironment(const QString& folder);
    ~OdbcTestEnvironment();
    OdbcTestEnvironment(const OdbcTestEnvironment&) = delete;
    OdbcTestEnvironment& operator=(const OdbcTestEnvironment&) = delete;

    // The user data-source file the installer writes.
    QString odbcIni() const { return odbcIni_; }

private:
    QString odbcIni_;
    std::optional<QByteArray> oldSysIni_, oldIni_;
};

// The first column of the first row `sql` gives through the data source `dsn`; std::nullopt
// when the query gives no row. Throws std::runtime_error with the driver's diagnostics.
std::optional<QString> queryDataSource(const QString& dsn, const QString& sql);

}  // namespace testsupport
