// The shared texts of the user windows.
#include "vurno/core/UserRightsMessages.h"

namespace vurno::userrights {

QString trappedErrorText(int number, const QString& description, const QString& where)
{
    return QStringLiteral("%1 : %2 Ada Kesalahan Harap Hubungi IT ! (Err on :%3)").arg(number).arg(description, where);
}

QString passwordProblemText(PasswordProblem problem, const QString& emptyText)
{
    switch (problem) {
        case PasswordProblem::Empty:
            return emptyText;
        case PasswordProblem::TooLong:
            return kPasswordTooLong;
        case PasswordProblem::BadCharacter:
            break;
    }
    return kPasswordBadCharacter;
}

}  // namespace vurno::userrights
