// Error numbers for SQLite's result codes and messages, however they arrive.
#include "platform/db/ErrorMapping.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

namespace platform::db {
namespace {

// One row of the table below: an SQLite result code, the message that came with it and the error
// number both together must give. Rows with code -1 have no SQLite code to go by, so there the
// text decides.
struct MappingCase {
    int code;
    const char* text;
    int expected;
};

TEST(ErrorMappingTest, MapsCodesAndMessagesToErrorNumbers)
{
    // SQLite's extended codes carry the primary code in their low byte: 517 & 0xff is 5 and 267 &
    // 0xff is 11. The code alone isn't enough, though: 19 appears with three messages and has to
    // give UniqueKey, RowReferenced or Failed according to the text. Anything unrecognised falls
    // back to Failed.
    const MappingCase cases[] = {
        {2067, "UNIQUE constraint failed: Timbang.NoRecord", err::UniqueKey},
        {1555, "UNIQUE constraint failed: Timbang.Id", err::UniqueKey},
        {19, "UNIQUE constraint failed: Timbang.NoRecord", err::UniqueKey},  // without extended codes
        {-1, "UNIQUE constraint failed: a.b", err::UniqueKey},
        {787, "FOREIGN KEY constraint failed", err::RowReferenced},
        {1811, "FOREIGN KEY constraint failed", err::RowReferenced},  // a RESTRICT delete
        {19, "FOREIGN KEY constraint failed", err::RowReferenced},
        {5, "database is locked", err::Busy},
        {517, "database is locked", err::Busy},  // BUSY_SNAPSHOT
        {261, "database is locked", err::Busy},  // BUSY_RECOVERY
        {6, "database table is locked", err::Busy},
        {262, "database table is locked", err::Busy},  // LOCKED_SHAREDCACHE
        {-1, "database is locked", err::Busy},
        {26, "file is not a database", err::NotADatabase},
        {11, "database disk image is malformed", err::NotADatabase},
        {267, "database disk image is malformed", err::NotADatabase},  // CORRUPT_VTAB
        {1299, "NOT NULL constraint failed: Perusahaan.Nama", err::Failed},
        {275, "CHECK constraint failed: x > 0", err::Failed},
        {19, "CHECK constraint failed: x > 0", err::Failed},
        {1, "no such table: Nothing", err::Failed},
        {14, "unable to open database file", err::Failed},
        {-1, "", err::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " " << c.text);
        EXPECT_EQ(errorNumber(c.code, QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(ErrorMappingTest, DescriptionCarriesTheDatabaseText)
{
    const VbError e = sqliteError(2067, QStringLiteral("UNIQUE constraint failed: Timbang.NoRecord"));
    EXPECT_EQ(e.number(), err::UniqueKey);
    EXPECT_TRUE(e.description().contains("UNIQUE constraint failed: Timbang.NoRecord"));
    // The numeric code is part of the description, so the exact SQLite cause can still be read
    // after several codes were mapped to one number.
    EXPECT_TRUE(e.description().contains("2067"));
}

TEST(ErrorMappingTest, QtErrorsUseTheNativeCodeAndBothTexts)
{
    // QSqlError takes the driver's text, the database's text, the type and then the native code as
    // a string, so "5" has to be parsed before it can be mapped to Busy.
    const QSqlError busy(QStringLiteral("Unable to fetch row"), QStringLiteral("database is locked"),
                         QSqlError::StatementError, QStringLiteral("5"));
    const VbError e = toVbError(busy);
    EXPECT_EQ(e.number(), err::Busy);
    // The database's text comes first, with the driver's text in parentheses behind it.
    EXPECT_EQ(e.description(), QStringLiteral("database is locked (Unable to fetch row)"));

    // Without a database text or a native code, the number falls back to Failed and the driver's
    // text stands alone, with no empty parentheses.
    const QSqlError mismatch(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
    EXPECT_EQ(toVbError(mismatch).number(), err::Failed);
    EXPECT_EQ(toVbError(mismatch).description(), QStringLiteral("Parameter count mismatch"));

    const QSqlError notDb(QStringLiteral("Unable to execute statement"), QStringLiteral("file is not a database"),
                          QSqlError::StatementError, QStringLiteral("26"));
    EXPECT_EQ(toVbError(notDb).number(), err::NotADatabase);
}

}  // namespace
}  // namespace platform::db
