// The scrambled-to-hash replacement after a login.
#include "vurno/core/PasswordUpgrade.h"

#include "platform/db/Connection.h"
#include "platform/vb/VbError.h"
#include "vurno/core/PasswordHash.h"

#include <QDebug>

namespace vurno {

namespace {
// The old value is part of the condition: what another station stored since
// the check is newer than what this login knows.
const QString kReplaceScrambled = QStringLiteral("UPDATE TblMst_Login SET pwd = ? WHERE Nama = ? AND pwd = ?");
}  // namespace

bool upgradeStoredPassword(platform::db::Connection& conn, const QString& name, const QString& stored,
                           const QString& typed)
{
    try {
        return conn.exec(kReplaceScrambled, {storedPasswordFor(typed), name, stored}) == 1;
    } catch (const platform::VbError& e) {
        // Not the operator's concern: the password was right, and the value
        // stays scrambled until a login that can write.
        qWarning().noquote() << "vurno: password of" << name << "stays in its old form for now:" << e.description();
        return false;
    }
}

}  // namespace vurno
