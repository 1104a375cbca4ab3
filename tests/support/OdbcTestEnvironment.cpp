// unixODBC in a test's folder, and queries through the driver manager.
#include "OdbcTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <array>
#include <stdexcept>

#include <sql.h>
#include <sqlext.h>

namespace testsupport {

namespace {

// Points unixODBC at a folder of the test's own and runs a query through the driver manager. The
// constructor writes odbcinst.ini there and then sets the two environment variables, and the
// destructor puts back what it found. Because the variables belong to the whole process, an
// OdbcTestEnvironment has to be alive while queryDataSource runs, and two that overlap must end in
// reverse order of construction.
std::optional<QByteArray> currentValue(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}

void restore(const char* name, const std::optional<QByteArray>& value)
{
    // An unset variable and one set to an empty text are different states, so a variable that did
    // not exist is removed again rather than left empty.
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

// Records are numbered from 1 and read until SQLGetDiagRec has no more, each added as state,
// space, message and "; ". It must run before the handle is freed, since the records belong to the
// handle.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::string text;
    for (SQLSMALLINT record = 1;; ++record) {
        std::array<SQLCHAR, 6> state{};
        std::array<SQLCHAR, SQL_MAX_MESSAGE_LENGTH> message{};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, record, state.data(), &native, message.data(),
                                         static_cast<SQLSMALLINT>(message.size()), &length)))
            break;
        text += reinterpret_cast<const char*>(state.data());
        text += ' ';
        text += reinterpret_cast<const char*>(message.data());
        text += "; ";
    }
    return text;
}

// Frees the handle however the query ends.
struct Handle {
    SQLSMALLINT type;
    SQLHANDLE handle = SQL_NULL_HANDLE;
    ~Handle()
    {
        if (handle != SQL_NULL_HANDLE)
            SQLFreeHandle(type, handle);
    }
};

}  // namespace

OdbcTestEnvironment::OdbcTestEnvironment(const QString& folder)
    : odbcIni_(QDir(folder).filePath(QStringLiteral("odbc.ini"))),
      oldSysIni_(currentValue("ODBCSYSINI")),
      oldIni_(currentValue("ODBCINI"))
{
    // The old values were already read in the initialiser list, before the variables change below.
    // The throw also comes before that change: the destructor does not run for a half-built
    // object, so a failure here leaves the environment as it was.
    QDir().mkpath(folder);
    QFile drivers(QDir(folder).filePath(QStringLiteral("odbcinst.ini")));
    if (!drivers.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write odbcinst.ini");
    drivers.write("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" VURNO_SQLITE3_ODBC_DRIVER "\n");
    drivers.close();
    qputenv("ODBCSYSINI", QFile::encodeName(folder));
    qputenv("ODBCINI", QFile::encodeName(odbcIni_));
}

OdbcTestEnvironment::~OdbcTestEnvironment()
{
    restore("ODBCSYSINI", oldSysIni_);
    restore("ODBCINI", oldIni_);
}

std::optional<QString> queryDataSource(const QString& dsn, const QString& sql)
{
    Handle env{SQL_HANDLE_ENV};
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env.handle)))
        throw std::runtime_error("no ODBC environment");
    // The driver manager needs the ODBC version on the environment before it gives out a
    // connection handle.
    SQLSetEnvAttr(env.handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Handle dbc{SQL_HANDLE_DBC};
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env.handle, &dbc.handle)))
        throw std::runtime_error("no ODBC connection handle");

    QByteArray connect = QStringLiteral("DSN=%1;").arg(dsn).toUtf8();
    SQLSMALLINT outLength = 0;
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc.handle, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS,
                                        nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT)))
        throw std::runtime_error("connect: " + diagnostics(SQL_HANDLE_DBC, dbc.handle));

    // The inner block frees the statement before SQLDisconnect runs on its connection.
    std::optional<QString> result;
    {
        Handle stmt{SQL_HANDLE_STMT};
        SQLAllocHandle(SQL_HANDLE_STMT, dbc.handle, &stmt.handle);
        QByteArray text = sql.toUtf8();
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt.handle, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)))
            throw std::runtime_error("query: " + diagnostics(SQL_HANDLE_STMT, stmt.handle));
        if (SQLFetch(stmt.handle) == SQL_SUCCESS) {
            std::array<SQLCHAR, 4096> value{};
            SQLLEN length = 0;
            // An SQL NULL gives a null QString inside the optional, so a caller can tell it from a
            // query without rows, which leaves std::nullopt.
            if (SQL_SUCCEEDED(SQLGetData(stmt.handle, 1, SQL_C_CHAR, value.data(), value.size(), &length)))
                result = length == SQL_NULL_DATA ? QString() : QString::fromUtf8(reinterpret_cast<char*>(value.data()));
        }
    }
    SQLDisconnect(dbc.handle);
    return result;
}

}  // namespace testsupport
