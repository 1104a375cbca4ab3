// The texts the user-rights screen and the new-user window show for users and passwords, kept in one
// place because both windows show several of them.
#pragma once

#include "vurno/core/PasswordHash.h"

#include <QString>

namespace vurno::userrights {

inline const QString kTitlePesan = QStringLiteral("Pesan");

inline const QString kUserMissing = QStringLiteral("User Belum Ada !!");
inline const QString kNoUserChosen = QStringLiteral("Anda belum memilih user");
inline const QString kNameTaken = QStringLiteral("Nama User Ini Sudah Ada!!!");
inline const QString kLoggedInUser = QStringLiteral("User yang sedang login tidak dapat dihapus !");
inline const QString kLastRightsAdmin =
    QStringLiteral("Minimal satu user harus memiliki hak akses Edit hak akses user !");
inline const QString kPasswordTooLong = QStringLiteral("Password maksimal 20 karakter !");
inline const QString kPasswordBadCharacter = QStringLiteral("Password mengandung karakter yang tidak diizinkan !");

// The tail of the user windows' "Kesalahan" box (showTrappedFailure) after "<number> : <description>":
// " Ada Kesalahan ... (Err on :<where>)".
QString trappedErrorTail(const QString& where);

// What to say about a password that cannot be stored; `emptyText` is the window's own text for an empty one.
QString passwordProblemText(PasswordProblem problem, const QString& emptyText);

}  // namespace vurno::userrights
