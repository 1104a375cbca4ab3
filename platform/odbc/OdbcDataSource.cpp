// Data sources through unixODBC's installer library.
#include "platform/odbc/OdbcDataSource.h"

#include "platform/vb/VbError.h"

#include <array>

// clang-format off
#include <sql.h>
#include <odbcinst.h>
// clang-format on

namespace platform::odbc {

namespace {

constexpr const char* kOdbcIni = "odbc.ini";

// The installer's messages of the failed call, joined, or a general text when it kept none.
QString installerErrors()
{
    QString text;
    for (WORD index = 1; index <= 8; ++index) {
        DWORD code = 0;
        std::array<char, SQL_MAX_MESSAGE_LENGTH> message{};
        WORD length = 0;
        const RETCODE rc = SQLInstallerError(index, &code, message.data(), static_cast<WORD>(message.size()), &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        if (!text.isEmpty())
            text += QStringLiteral("; ");
        text += QString::fromLocal8Bit(message.data());
    }
    return text.isEmpty() ? QStringLiteral("ODBC installer error") : text;
}

[[noreturn]] void fail(const QString& step)
{
    throw VbError(ErrDataSource, step + QStringLiteral(": ") + installerErrors());
}

}  // namespace

void writeDataSource(const QString& name, const QString& driver, const Attributes& attributes)
{
    const QByteArray dsn = name.toLocal8Bit();
    if (!SQLValidDSN(dsn.constData()))
        throw VbError(ErrDataSource, QStringLiteral("Invalid data source name: ") + name);
    // Removes an earlier source of that name, then writes its section with the driver.
    if (!SQLWriteDSNToIni(dsn.constData(), driver.toLocal8Bit().constData()))
        fail(name);
    for (const auto& [key, value] : attributes) {
        if (!SQLWritePrivateProfileString(dsn.constData(), key.toLocal8Bit().constData(),
                                          value.toLocal8Bit().constData(), kOdbcIni))
            fail(name + QStringLiteral(" ") + key);
    }
}

QString dataSourceAttribute(const QString& name, const QString& attribute)
{
    std::array<char, 4096> value{};
    const int length = SQLGetPrivateProfileString(name.toLocal8Bit().constData(), attribute.toLocal8Bit().constData(),
                                                  "", value.data(), static_cast<int>(value.size()), kOdbcIni);
    return length > 0 ? QString::fromLocal8Bit(value.data(), length) : QString();
}

}  // namespace platform::odbc
