// Password storage on libsodium's Argon2id, with the scramble kept for values
// stored before.
#include "vurno/core/PasswordHash.h"

#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "vurno/core/Passwords.h"

#include <sodium.h>

namespace vurno {

namespace {

// Turns typed passwords into Argon2id hashes and checks them against stored values of either kind.
// The stored value's prefix decides the path: a hash goes to libsodium, anything else is
// unscrambled and compared as text. Both sides are trimmed first, so outer blanks never decide a
// match. The hashing cost is one process-wide setting that is read when a hash is made, and
// libsodium is initialised before its hashing functions are called.
struct Cost {
    unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    std::size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
};

Cost& cost()
{
    static Cost c;
    return c;
}

void ensureSodium()
{
    // Runs once per process and keeps the result. sodium_init returns 1 when the library was
    // already initialised, so only a negative value is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw platform::VbError(platform::err::InvalidProcedureCall,
                                QStringLiteral("Pustaka password tidak dapat dijalankan."));
}

}  // namespace

void setPasswordHashCost(unsigned long long opsLimit, std::size_t memLimit)
{
    cost() = {opsLimit, memLimit};
}

void usePasswordHashCostForTests()
{
    setPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
}

bool isPasswordHash(const QString& stored)
{
    // A scrambled value starting with the prefix's "$" (code 36) would need a password starting
    // with code 12, a control character, so the two kinds stay apart.
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

std::optional<PasswordProblem> newPasswordProblem(const QString& typed)
{
    const QString password = platform::vb::Trim(typed);
    if (password.isEmpty())
        return PasswordProblem::Empty;
    // Tested before the scramble, which throws the same error type for excess length; whatever it
    // still throws below can then be reported as a bad character.
    if (password.size() > kMaxPasswordLength)
        return PasswordProblem::TooLong;
    try {
        // Every password stays within what the scramble can hold, so that a
        // value can always be checked the way older versions stored it.
        EncryptPassword(password);
    } catch (const platform::VbError&) {
        return PasswordProblem::BadCharacter;
    }
    return std::nullopt;
}

QString storedPasswordFor(const QString& typed)
{
    const QString password = platform::vb::Trim(typed);
    EncryptPassword(password);  // the same limits as ever: throws when over them
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    // The size includes the terminating zero, so the result can be read as a C string.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), cost().ops,
                              cost().mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw platform::VbError(7, QStringLiteral("Memori tidak cukup untuk menyimpan password."));
    return QString::fromLatin1(out);
}

PasswordCheck checkPassword(const QString& stored, const QString& typed)
{
    const QString password = platform::vb::Trim(typed);
    const QString value = platform::vb::Trim(stored);
    if (isPasswordHash(value)) {
        ensureSodium();
        const QByteArray hash = value.toLatin1();
        const QByteArray utf8 = password.toUtf8();
        // The salt and cost are read from the hash itself, so hashes made under an earlier cost
        // setting still verify.
        const bool ok = crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                                 static_cast<unsigned long long>(utf8.size())) == 0;
        return {ok, false};
    }
    try {
        const bool ok = platform::vb::Trim(DecryptPassword(value)) == password;
        // Only a match asks for the upgrade, because only then is the typed text known to be the
        // password to hash.
        return {ok, ok};
    } catch (const platform::VbError&) {
        return {};
    }
}

}  // namespace vurno
