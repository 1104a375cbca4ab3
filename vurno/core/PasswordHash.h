// How passwords are stored: new and changed passwords as salted Argon2id
// hashes; values stored by older versions as the scramble, which a login
// still accepts and then replaces with a hash.
#pragma once

#include <QString>
#include <optional>

namespace vurno {

// What is stored for a password the user typed (trimmed first, as every
// comparison trims). Throws platform::VbError for a password over 20
// characters or one that cannot be stored.
QString storedPasswordFor(const QString& typed);

// True when `stored` is a hash rather than a scrambled value.
bool isPasswordHash(const QString& stored);

struct PasswordCheck {
    bool matches = false;
    bool needsUpgrade = false;  // matched a scrambled value: store a hash now
};

// Compares the typed password (trimmed, case-sensitive) with a stored value
// of either kind. A value that cannot be unscrambled never matches.
PasswordCheck checkPassword(const QString& stored, const QString& typed);

// Why a typed new password cannot be stored, or nothing when it can: blanks
// only count as empty.
enum class PasswordProblem { Empty, TooLong, BadCharacter };
std::optional<PasswordProblem> newPasswordProblem(const QString& typed);

// The hashing cost. The program uses the interactive limits; tests lower them
// to the minimum so they run fast.
void setPasswordHashCost(unsigned long long opsLimit, std::size_t memLimit);
void usePasswordHashCostForTests();

}  // namespace vurno
