// SQLite result codes and messages to error numbers.
#include "platform/db/ErrorMapping.h"

#include "platform/db/Connection.h"

namespace platform::db {

namespace {

// SQLite result codes. Extended codes are on (Qt 6.4 turns them on), so a
// clash arrives as 2067 or 1555; but a RESTRICT delete arrives as 1811 (a
// trigger constraint), and a connection without extended codes gives plain
// 19 for every constraint: the message decides then.
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kCorrupt = 11;
constexpr int kNotADb = 26;
constexpr int kConstraintForeignKey = 787;
constexpr int kConstraintPrimaryKey = 1555;
constexpr int kConstraintUnique = 2067;

}  // namespace

int errorNumber(int code, const QString& text)
{
    const int primary = code >= 0 ? (code & 0xff) : -1;
    if (code == kConstraintUnique || code == kConstraintPrimaryKey ||
        text.contains(u"UNIQUE constraint failed", Qt::CaseInsensitive))
        return err::UniqueKey;
    if (code == kConstraintForeignKey || text.contains(u"FOREIGN KEY constraint failed", Qt::CaseInsensitive))
        return err::RowReferenced;
    if (primary == kBusy || primary == kLocked || text.contains(u"database is locked", Qt::CaseInsensitive) ||
        text.contains(u"database table is locked", Qt::CaseInsensitive))
        return err::Busy;
    if (primary == kNotADb || primary == kCorrupt)
        return err::NotADatabase;
    return err::Failed;
}

VbError sqliteError(int code, const QString& text)
{
    return VbError(errorNumber(code, text), QStringLiteral("%1 (SQLite result code %2)").arg(text).arg(code));
}

VbError toVbError(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const QString db = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    QString description = db.isEmpty() ? driver : driver.isEmpty() ? db : QStringLiteral("%1 (%2)").arg(db, driver);
    if (description.isEmpty())
        description = QStringLiteral("Unknown database error");
    return VbError(errorNumber(ok ? code : -1, db), description);
}

}  // namespace platform::db
