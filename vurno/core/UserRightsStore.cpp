// Reads and writes of TblMst_Login for the user-rights screen and the new-user window.
#include "vurno/core/UserRightsStore.h"

#include "platform/vb/Strings.h"
#include "vurno/core/mdlGlbVar.h"

namespace vurno::userrights {

namespace {

using platform::db::Connection;
using platform::db::Transaction;
using platform::db::Value;
using platform::vb::Trim;

const QString kListUsers = QStringLiteral("SELECT Nama, Bagian FROM TblMst_Login");
const QString kUserNames = QStringLiteral("SELECT Nama FROM TblMst_Login ORDER BY Nama");
const QString kDivisions = QStringLiteral("SELECT DISTINCT Bagian FROM TblMst_Login");
// Names are bound as parameters here and in the changes below, so a quote in a name is plain data.
const QString kFindUser = QStringLiteral("SELECT * FROM TblMst_Login WHERE Nama = ?");
const QString kCountRightsAdmins = QStringLiteral("SELECT COUNT(*) FROM TblMst_Login WHERE HA_THA <> 0");
const QString kDeleteUser = QStringLiteral("DELETE FROM TblMst_Login WHERE Nama = ?");
const QString kSetPassword = QStringLiteral("UPDATE TblMst_Login SET pwd = ? WHERE Nama = ?");
const QString kAddUser = QStringLiteral("INSERT INTO TblMst_Login (Nama, Bagian, pwd) VALUES (?, ?, ?)");

// "UPDATE TblMst_Login SET HA_FPV = ?, ... WHERE Nama = ?", the fields in kRightNames' order.
const QString& updateRightsSql()
{
    // Built once, on first use. Field names cannot be bound as parameters, so they go into the
    // text; they come from the constant kRightNames, not from input.
    static const QString sql = [] {
        QStringList sets;
        for (const char* field : kRightNames)
            sets << QStringLiteral("%1 = ?").arg(QLatin1String(field));
        return QStringLiteral("UPDATE TblMst_Login SET %1 WHERE Nama = ?").arg(sets.join(QStringLiteral(", ")));
    }();
    return sql;
}

bool someoneHoldsRightsAdmin(Connection& conn)
{
    return conn.scalar(kCountRightsAdmins).toInt() > 0;
}

// Runs a change of one user's row inside a write transaction and commits it only when the row was
// there and some user still holds HA_THA afterwards.
template <class Run>
Change changeUser(Connection& conn, Run run)
{
    // Opened before the change, so that the change and the count that judges it stand or fall
    // together. Each return without commit undoes the change.
    Transaction tx(conn);
    // Zero rows touched means the name is not in the table.
    if (run() == 0)
        return Change::NoSuchUser;
    // Must follow run(), as the count has to see the change. With two holders, removing one leaves
    // 1 and commits; with a single holder it leaves 0 and is refused.
    if (!someoneHoldsRightsAdmin(conn))
        return Change::NoRightsAdminLeft;  // rolled back as the transaction ends
    tx.commit();
    return Change::Done;
}

}  // namespace

std::vector<UserRow> listUsers(Connection& conn)
{
    std::vector<UserRow> users;
    for (const auto& row : conn.select(kListUsers))
        users.push_back({Trim(row[QStringLiteral("Nama")].toString()), Trim(row[QStringLiteral("Bagian")].toString())});
    return users;
}

QStringList userNames(Connection& conn)
{
    QStringList names;
    // Read by position, as the query selects a single column.
    for (const auto& row : conn.select(kUserNames))
        names << Trim(row.at(0).toString());
    return names;
}

QStringList divisions(Connection& conn)
{
    QStringList result;
    for (const auto& row : conn.select(kDivisions))
        result << Trim(row.at(0).toString());
    return result;
}

std::optional<UserRecord> findUser(Connection& conn, const QString& name)
{
    // Nama is unique in the table, so at most one row can match.
    const std::optional<platform::db::Row> row = conn.selectOne(kFindUser, {name});
    if (!row)
        return std::nullopt;
    UserRecord user;
    user.bagian = Trim((*row)[QStringLiteral("Bagian")].toString());
    // Fields are fetched by name, so the column order of SELECT * does not matter; only the index
    // ties a value to its right.
    for (int i = 0; i < kRightCount; ++i)
        user.rights[i] = (*row)[QLatin1String(kRightNames[i])].toBool();
    return user;
}

Change saveRights(Connection& conn, const QString& name, const Rights& rights)
{
    // The order must match updateRightsSql: the 17 rights first, then the name for its WHERE.
    std::vector<Value> params(rights.begin(), rights.end());
    params.emplace_back(name);
    return changeUser(conn, [&] { return conn.exec(updateRightsSql(), params); });
}

Change deleteUser(Connection& conn, const QString& name)
{
    return changeUser(conn, [&] { return conn.exec(kDeleteUser, {name}); });
}

Change setPassword(Connection& conn, const QString& name, const QString& storedPassword)
{
    // Needs no changeUser: a password does not affect who holds HA_THA, and the single statement's
    // row count tells whether the user exists.
    return conn.exec(kSetPassword, {storedPassword, name}) == 0 ? Change::NoSuchUser : Change::Done;
}

bool isLastRightsAdmin(Connection& conn, const QString& name)
{
    const std::optional<UserRecord> user = findUser(conn, name);
    // Both halves are needed: a count of 1 may belong to someone else. The answer can be out of
    // date by the time of a deletion, so deleteUser makes its own check inside the transaction.
    return user && user->rights[kRightsAdminIndex] && conn.scalar(kCountRightsAdmins).toInt() == 1;
}

AddResult addUser(Connection& conn, const QString& name, const QString& bagian, const QString& storedPassword)
{
    try {
        conn.exec(kAddUser, {name, bagian, storedPassword});
    } catch (const platform::VbError& e) {
        // Only the unique-name violation becomes a result; every other database error is rethrown
        // unchanged. Trying the insert, instead of looking for the name first, leaves no gap for
        // another station.
        if (e.number() == platform::db::err::UniqueKey)
            return AddResult::NameTaken;
        throw;
    }
    return AddResult::Added;
}

}  // namespace vurno::userrights
