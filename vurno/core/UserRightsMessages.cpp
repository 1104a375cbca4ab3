// The shared texts of the user windows.
#include "vurno/core/UserRightsMessages.h"

namespace vurno::userrights {

// Starts with a blank because it is appended directly to the description.
QString trappedErrorTail(const QString& where)
{
    return QStringLiteral(" Ada Kesalahan Harap Hubungi IT ! (Err on :%1)").arg(where);
}

// BadCharacter leaves the switch for the final return, which also gives a result for a value
// outside the enum.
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
