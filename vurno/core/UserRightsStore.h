// The user table as the user-rights screen and the new-user window read and write it: the users, one
// user's rights, and the changes that must never leave the station without a user who may edit rights.
#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace vurno::userrights {

inline constexpr int kRightCount = 17;
// One value per rights field, in kRightNames' order.
using Rights = std::array<bool, kRightCount>;
// The index in kRightNames of HA_THA, the right to edit users' rights.
inline constexpr int kRightsAdminIndex = 14;

struct UserRow {
    QString nama;    // trimmed
    QString bagian;  // trimmed
};

struct UserRecord {
    QString bagian;  // trimmed
    Rights rights{};
};

// Every user in the table's order.
std::vector<UserRow> listUsers(platform::db::Connection& conn);
// Every user name (trimmed), by name.
QStringList userNames(platform::db::Connection& conn);
// The distinct divisions (trimmed) as the table gives them.
QStringList divisions(platform::db::Connection& conn);

// The user of that name (compared without case, as the table does), or nothing.
std::optional<UserRecord> findUser(platform::db::Connection& conn, const QString& name);

enum class Change {
    Done,
    NoSuchUser,         // the user is gone (deleted by another station); nothing changed
    NoRightsAdminLeft,  // no user would hold HA_THA any more; nothing changed
};

// Writes the 17 rights of one user. Refused when it would leave no user holding HA_THA; the check runs
// in the same write transaction as the change, so two stations cannot both remove the last holder.
Change saveRights(platform::db::Connection& conn, const QString& name, const Rights& rights);
// Deletes one user, under the same rule.
Change deleteUser(platform::db::Connection& conn, const QString& name);
// Replaces one user's stored password (already made with storedPasswordFor).
Change setPassword(platform::db::Connection& conn, const QString& name, const QString& storedPassword);

// True when the user is the only one holding HA_THA: deleting him would leave nobody to grant rights.
bool isLastRightsAdmin(platform::db::Connection& conn, const QString& name);

enum class AddResult { Added, NameTaken };
// Adds a user with the table's default rights (none). The unique name decides: a name already there,
// whether found first or stored by another station a moment before, gives NameTaken.
AddResult addUser(platform::db::Connection& conn, const QString& name, const QString& bagian,
                  const QString& storedPassword);

}  // namespace vurno::userrights
