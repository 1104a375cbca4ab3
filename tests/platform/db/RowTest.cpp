// Row: values found by column name without regard to case.
#include "platform/db/Connection.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace platform::db {
namespace {

using testing_support::expectVbError;

// Names and values are matched by position. The name list is held by a shared pointer, so several
// rows can use one list. The last value is null, to tell a null column from an unknown one.
Row sampleRow()
{
    auto names = std::make_shared<const QStringList>(QStringList{"NoRecord", "Bruto", "Waktu"});
    return Row(names, {Value("A0001"), Value(31250), Value()});
}

TEST(RowTest, FindsColumnsWithoutRegardToCase)
{
    const Row row = sampleRow();
    for (const char* name : {"NoRecord", "norecord", "NORECORD", "nOrEcOrD"})
        EXPECT_EQ(row[QString::fromLatin1(name)].toString(), QStringLiteral("A0001")) << name;
    EXPECT_EQ(row[QStringLiteral("bruto")].toInt(), 31250);
    EXPECT_TRUE(row[QStringLiteral("WAKTU")].isNull());
    EXPECT_EQ(row.size(), 3);
    // The lookup ignores case, but the names keep the spelling they were given.
    EXPECT_EQ(row.columns(), (QStringList{"NoRecord", "Bruto", "Waktu"}));
    EXPECT_EQ(row.at(1).toInt(), 31250);
}

TEST(RowTest, AnUnknownColumnNameIsItemNotFound)
{
    const Row row = sampleRow();
    // The empty name and the one with a trailing blank must fail as well: names are not trimmed
    // before they are compared.
    for (const char* name : {"Netto", "", "NoRecord "}) {
        SCOPED_TRACE(name);
        const QString description = expectVbError(err::ItemNotFound, [&] { (void)row[QString::fromLatin1(name)]; });
        EXPECT_TRUE(description.startsWith(
            "Item cannot be found in the collection corresponding to the requested name or ordinal."));
        EXPECT_TRUE(description.contains(QString::fromLatin1(name)));
    }
    // Pins the value itself. Renumbering the constant would leave the checks above passing but
    // fail here.
    EXPECT_EQ(err::ItemNotFound, 3265);
}

TEST(RowTest, AnIndexOutOfRangeIsItemNotFound)
{
    const Row row = sampleRow();
    // With three columns the valid indexes are 0 to 2, so 3 is the first one past the end.
    for (int index : {-1, 3, 100})
        expectVbError(err::ItemNotFound, [&] { (void)row.at(index); });
}

}  // namespace
}  // namespace platform::db
