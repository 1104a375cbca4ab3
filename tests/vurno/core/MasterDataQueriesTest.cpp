// The master data's SQL over both tables: the literal name filter, the next key, the weighings
// that keep a row, and the checked writes, with a second connection standing in for another
// station.
#include "vurno/core/MasterDataQueries.h"

#include "CoreFixture.h"
#include "MasterDataTestSupport.h"
#include "platform/db/Connection.h"
#include "platform/vb/VbError.h"

#include <string>

using namespace vurno;
using vurno::testing::countRows;
using vurno::testing::storeMaster;
using vurno::testing::storeWeighing;
namespace dberr = platform::db::err;

namespace {

// The text is trimmed of blanks first and then compared with "[ALL]" exactly, case included. So "
// [ALL]  " gives the empty filter, while "[all]" and "[ALL] x" stay ordinary search text.
TEST(MasterDataFilterTest, ComboTextGivesTheFilter)
{
    const struct {
        const char* combo;
        const char* filter;
    } cases[] = {
        {"[ALL]", ""},          {"  [ALL]  ", ""},      {"[all]", "[all]"}, {"[All]", "[All]"},
        {"[ALL] x", "[ALL] x"}, {" ab ", "ab"},         {"", ""},           {"PT O'Neil", "PT O'Neil"},
        {"50%", "50%"},         {"\t[ALL]", "\t[ALL]"},  // only blanks are trimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterFromComboText(QString::fromUtf8(c.combo)), QString::fromUtf8(c.filter)) << c.combo;
}

// Each percent sign, underscore and backslash gets a backslash in front, and the result is wrapped
// in percent signs. The filter 50% becomes %50\%%, where only the outer two are wildcards. The
// literals below double each backslash for C++.
TEST(MasterDataFilterTest, PatternEscapesWildcardsAndTheEscapeCharacter)
{
    const struct {
        const char* filter;
        const char* pattern;
    } cases[] = {
        {"", "%%"},           {"ab", "%ab%"},         {"50%", "%50\\%%"},   {"a_b", "%a\\_b%"},
        {"x\\y", "%x\\\\y%"}, {"O'Neil", "%O'Neil%"}, {"[ALL]", "%[ALL]%"}, {"%_\\", "%\\%\\_\\\\%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(containsPattern(QString::fromUtf8(c.filter)), QString::fromUtf8(c.pattern)) << c.filter;
}

// The parameter points to a table description, so each TEST_P below runs once for every table in
// the instantiation at the end and must take its table and column names from table().
class MasterDataQueriesTest : public vurno::testing::CoreFixture,
                              public ::testing::WithParamInterface<const MasterTable*> {
protected:
    // Each test starts on an empty database, which the fixed keys and the exact row counts below
    // rely on.
    void SetUp() override
    {
        CoreFixture::SetUp();
        openFreshDatabase();
    }

    const MasterTable& table() const { return *GetParam(); }
    // The functions under test take no connection. They work on this global one, which is why a
    // temporary trigger created here reaches their writes and inTransaction() tells whether they
    // left a transaction open.
    platform::db::Connection& conn() { return *mdlGlbVar::Conn; }

    // Another station: its own connection to the same file.
    platform::db::Connection otherStation() { return platform::db::Connection::open(mdlGlbVar::DBPath); }

    // Names are kept in the order the rows arrive, so comparing the list checks the sorting as
    // well as the filter.
    QStringList listed(const QString& filter)
    {
        QStringList names;
        auto rows = openMasterRows(table(), filter);
        while (rows.next())
            names << rows.value(table().nameColumn).toString();
        return names;
    }

    // Code, name and the further text columns, as an editor hands them over.
    QStringList texts(const QString& code, const QString& name)
    {
        // Code and name take positions 0 and 1, and the loop fills up to the number of text
        // columns the table has. The filler has blanks at both ends, as in " isi 2 ", so that
        // trimming shows in those columns too.
        QStringList all{code, name};
        while (all.size() < table().textColumns.size())
            all << QStringLiteral(" isi %1 ").arg(all.size());
        return all;
    }

    QString stored(std::int64_t key, const QString& column)
    {
        return conn()
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table().table, table().keyColumn),
                    {key})
            .toString();
    }

    // A trigger on this connection only that refuses the next write the way the database's
    // own constraints do, for the refusals the checks before a write cannot meet.
    void refuseWrites(const QString& operation, const QString& message)
    {
        // The trigger has a fixed name, so it must be dropped before another is created on the
        // same connection. The message is placed between single quotes in the SQL and must not
        // contain one itself.
        conn().exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, '%3'); END")
                        .arg(operation, table().table, message));
    }
};

TEST_P(MasterDataQueriesTest, FilterIsALiteralSubstringOfNamedRowsInNameOrder)
{
    const QStringList names = {"PT O'Neil", "Semen 50% Jaya", "Semen 500 Jaya",  "a_b Trading", "axb Trading",
                               "x\\y Corp", "xy Corp",        "Toko [ALL] Jaya", "abadi",       "Kabar",
                               "zeta"};
    int key = 0;
    for (const QString& name : names) {
        ++key;
        storeMaster(conn(), table(), key, QStringLiteral("K%1").arg(key), name);
    }
    // A null name is stored as NULL, which no LIKE pattern matches, not even the %% of an empty
    // filter. The row is therefore missing from the first expected list.
    storeMaster(conn(), table(), key + 1, QStringLiteral("NULL"), QString());  // a row without a name

    // Similar names come in pairs to catch an unescaped wildcard: 50% must not find "Semen 500
    // Jaya", and a_b must not find "axb Trading". The order ignores case, with "Kabar" after "axb
    // Trading", and "ab" and "AB" find the same rows.
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"",
         {"a_b Trading", "abadi", "axb Trading", "Kabar", "PT O'Neil", "Semen 50% Jaya", "Semen 500 Jaya",
          "Toko [ALL] Jaya", "x\\y Corp", "xy Corp", "zeta"}},
        {"[all]", {"Toko [ALL] Jaya"}},
        {"50%", {"Semen 50% Jaya"}},
        {"%", {"Semen 50% Jaya"}},
        {"a_b", {"a_b Trading"}},
        {"_", {"a_b Trading"}},
        {"x\\y", {"x\\y Corp"}},
        {"O'Neil", {"PT O'Neil"}},
        {"ab", {"abadi", "Kabar"}},
        {"AB", {"abadi", "Kabar"}},
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        const QString filter = QString::fromUtf8(c.filter);
        EXPECT_EQ(listed(filter), c.expected) << c.filter;
        // The count has to apply the same filter as the listing, or the two would disagree about
        // the rows found.
        EXPECT_EQ(countMasterRows(table(), filter), c.expected.size()) << c.filter;
    }
}

// "alpha" before "Beta" shows that case does not affect the order. Both spellings of Beta stay in
// the list as duplicates, and key 3 drops out because its name is NULL.
TEST_P(MasterDataQueriesTest, NamesForTheFilterListAreTrimmedSortedWithDuplicatesAndNoNull)
{
    storeMaster(conn(), table(), 1, "A", "  Beta ");
    storeMaster(conn(), table(), 2, "B", "alpha");
    storeMaster(conn(), table(), 3, "C", QString());
    storeMaster(conn(), table(), 4, "D", "Beta");
    EXPECT_EQ(masterNames(table()), (QStringList{"Beta", "alpha", "Beta"}))
        << "sorted as stored (the leading blanks sort first), shown trimmed";
}

// An empty table gives 1. With keys 1, 2 and 7 the answer is 8, not the free 3.
TEST_P(MasterDataQueriesTest, NextKeyIsTheHighestPlusOneAndGapsAreNotReused)
{
    EXPECT_EQ(nextMasterKey(table()), 1);
    for (int key : {1, 2, 7})
        storeMaster(conn(), table(), key, QStringLiteral("K%1").arg(key), "x");
    EXPECT_EQ(nextMasterKey(table()), 8);
}

// Key 1 has one weighing of the first kind and two of the second, which add up to 3. Key 3 has no
// master row at all and still gives 0, not an error.
TEST_P(MasterDataQueriesTest, WeighingsOfBothKindsAreCounted)
{
    storeMaster(conn(), table(), 1, "A", "dipakai");
    storeMaster(conn(), table(), 2, "B", "lain");
    storeWeighing(conn(), table(), 1, false);
    storeWeighing(conn(), table(), 1, true);
    storeWeighing(conn(), table(), 1, true);
    storeWeighing(conn(), table(), 2, false);

    EXPECT_EQ(weighingsReferring(table(), 1), 3);
    EXPECT_EQ(weighingsReferring(table(), 2), 1);
    EXPECT_EQ(weighingsReferring(table(), 3), 0);
}

// The three outcomes are met in turn on two rows: key 1 goes, key 2 stays because of its one
// weighing, and a second delete of key 1 finds nothing. One row is left, and no outcome leaves a
// transaction open.
TEST_P(MasterDataQueriesTest, DeleteRemovesAFreeRowKeepsAReferredOneAndTellsAMissingOne)
{
    storeMaster(conn(), table(), 1, "A", "bebas");
    storeMaster(conn(), table(), 2, "B", "dipakai");
    storeWeighing(conn(), table(), 2, true);

    const DeleteResult free = deleteMasterRow(table(), 1);
    EXPECT_EQ(free.outcome, DeleteOutcome::Deleted);

    const DeleteResult used = deleteMasterRow(table(), 2);
    EXPECT_EQ(used.outcome, DeleteOutcome::Referenced);
    EXPECT_EQ(used.references, 1);

    EXPECT_EQ(deleteMasterRow(table(), 1).outcome, DeleteOutcome::Missing);
    EXPECT_EQ(countRows(conn(), table()), 1);
    EXPECT_FALSE(conn().inTransaction());
}

// No weighing is stored, so the count before the delete finds nothing and the refusal comes from
// the DELETE statement itself. It must give the same outcome as a counted reference, with the row
// still there.
TEST_P(MasterDataQueriesTest, DeleteRefusedByTheDatabasesRestrictIsAReferenceToo)
{
    storeMaster(conn(), table(), 1, "A", "bebas");
    refuseWrites("DELETE", "FOREIGN KEY constraint failed");

    const DeleteResult result = deleteMasterRow(table(), 1);

    EXPECT_EQ(result.outcome, DeleteOutcome::Referenced);
    EXPECT_EQ(countRows(conn(), table()), 1);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_P(MasterDataQueriesTest, InsertStoresTrimmedTexts)
{
    ASSERT_EQ(insertMasterRow(table(), 5, texts(" A1 ", "  Nama  ")), SaveOutcome::Saved);
    EXPECT_EQ(stored(5, table().codeColumn), "A1");
    EXPECT_EQ(stored(5, table().nameColumn), "Nama");
    EXPECT_EQ(stored(5, table().textColumns.at(2)), "isi 2");
    EXPECT_FALSE(conn().inTransaction());
}

// Each refusal has a single cause: first key 2 is free but the code clashes, then B1 is free but
// key 1 is taken. The last insert combines the free key with the free code, which shows that the
// refused attempts stored nothing.
TEST_P(MasterDataQueriesTest, InsertRefusesACodeOrKeyAnotherStationStoredMeanwhile)
{
    platform::db::Connection other = otherStation();
    storeMaster(other, table(), 1, "A1", "dari stasiun lain");

    EXPECT_EQ(insertMasterRow(table(), 2, texts(" a1 ", "baru")), SaveOutcome::CodeTaken)
        << "codes compare trimmed and without case, as the unique index does";
    EXPECT_EQ(insertMasterRow(table(), 1, texts("B1", "baru")), SaveOutcome::KeyTaken);
    EXPECT_EQ(countRows(conn(), table()), 1);
    EXPECT_EQ(insertMasterRow(table(), 2, texts("B1", "baru")), SaveOutcome::Saved);
    EXPECT_FALSE(conn().inTransaction());
}

// The table is empty, so the checks before the insert pass and the trigger's message alone decides
// the outcome. The column after the dot selects CodeTaken or KeyTaken.
TEST_P(MasterDataQueriesTest, InsertRefusedByAUniqueIndexTellsTheClashByTheColumnItNames)
{
    const struct {
        QString column;
        SaveOutcome outcome;
    } cases[] = {{table().codeColumn, SaveOutcome::CodeTaken}, {table().keyColumn, SaveOutcome::KeyTaken}};
    for (const auto& c : cases) {
        refuseWrites("INSERT", QStringLiteral("UNIQUE constraint failed: %1.%2").arg(table().table, c.column));
        EXPECT_EQ(insertMasterRow(table(), 1, texts("A1", "baru")), c.outcome) << c.column.toStdString();
        // The next round creates a trigger of the same name, so this one has to go first.
        conn().exec("DROP TRIGGER refuse");
    }
    // A clash on an unknown column must come out as the database error with its own number, and
    // the transaction must be closed on that path as well.
    refuseWrites("INSERT", "UNIQUE constraint failed: Elsewhere.Other");
    try {
        insertMasterRow(table(), 1, texts("A1", "baru"));
        ADD_FAILURE() << "a clash on no column of ours is not hidden";
    } catch (const platform::VbError& e) {
        EXPECT_EQ(e.number(), dberr::UniqueKey);
    }
    EXPECT_EQ(countRows(conn(), table()), 0);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_P(MasterDataQueriesTest, UpdateRefusesAnotherRowsCodeAndTellsAMissingRow)
{
    storeMaster(conn(), table(), 1, "A1", "satu");
    storeMaster(conn(), table(), 2, "B1", "dua");

    EXPECT_EQ(updateMasterRow(table(), 2, texts(" a1 ", "dua")), SaveOutcome::CodeTaken);
    EXPECT_EQ(stored(2, table().codeColumn), "B1");

    // "b1" equals the stored "B1" when case is ignored, so the search for a clash has to leave out
    // the row being updated.
    EXPECT_EQ(updateMasterRow(table(), 2, texts("b1", " dua baru ")), SaveOutcome::Saved)
        << "the row's own code is no clash";
    EXPECT_EQ(stored(2, table().codeColumn), "b1");
    EXPECT_EQ(stored(2, table().nameColumn), "dua baru");

    // The row disappears through the other connection, as if deleted while an editor was open. C1
    // is a free code, so the result can only come from the missing row.
    otherStation().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 2").arg(table().table, table().keyColumn));
    EXPECT_EQ(updateMasterRow(table(), 2, texts("C1", "dua")), SaveOutcome::Missing);
    EXPECT_EQ(countRows(conn(), table()), 1);
    EXPECT_FALSE(conn().inTransaction());
}

// One text is fewer than either table's columns. The update throws although row 1 does not exist,
// so the number of texts is judged before a missing row could be reported.
TEST_P(MasterDataQueriesTest, WrongNumberOfTextsIsRefusedBeforeAnythingIsWritten)
{
    EXPECT_THROW(insertMasterRow(table(), 1, {"A1"}), platform::VbError);
    EXPECT_THROW(updateMasterRow(table(), 1, {"A1"}), platform::VbError);
    EXPECT_EQ(countRows(conn(), table()), 0);
}

// The suite keeps the addresses, so both functions must return references to objects that outlive
// the tests. The table name becomes part of the test name and must be unique, with only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, MasterDataQueriesTest, ::testing::Values(&companyTable(), &materialTable()),
                         [](const auto& info) { return info.param->table.toStdString(); });

}  // namespace
