// Password storage: hashes for new passwords, scrambled values still accepted.
#include "vurno/core/PasswordHash.h"

#include "platform/vb/VbError.h"
#include "vurno/core/Passwords.h"

#include <gtest/gtest.h>

using namespace vurno;

namespace {

// Passwords go in through storedPasswordFor or EncryptPassword and come back through
// checkPassword, which answers two things: whether the typed password matches, and whether the
// stored value should be replaced. isPasswordHash tells the two kinds of stored value apart, and
// newPasswordProblem judges a new password before it is stored. The fixture sets the hashing cost
// for tests before each test, because the cases hash and check many times.
class PasswordHashTest : public ::testing::Test {
protected:
    void SetUp() override { usePasswordHashCostForTests(); }
};

TEST_F(PasswordHashTest, AStoredHashMatchesOnlyThePasswordTrimmedAndCaseSensitive)
{
    const QString stored = storedPasswordFor(QStringLiteral("  Rahasia1 "));
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Rahasia1")));
    // The same password gives a different value each time, so stored values cannot be compared
    // with each other; a password has to be checked through checkPassword.
    EXPECT_NE(stored, storedPasswordFor(QStringLiteral("Rahasia1")));  // salted

    const struct {
        const char* typed;
        bool matches;
    } cases[] = {{"Rahasia1", true}, {" Rahasia1  ", true}, {"rahasia1", false}, {"RAHASIA1", false},
                 {"Rahasia", false}, {"", false},           {"Raha sia1", false}};
    for (const auto& c : cases) {
        const PasswordCheck check = checkPassword(stored, QString::fromLatin1(c.typed));
        EXPECT_EQ(check.matches, c.matches) << c.typed;
        // A value that is already a hash asks for no upgrade, whether the password was right or
        // wrong.
        EXPECT_FALSE(check.needsUpgrade) << c.typed;
    }
}

TEST_F(PasswordHashTest, AScrambledValueStillMatchesAndAsksForAnUpgrade)
{
    const QString legacy = EncryptPassword(QStringLiteral("admin"));
    EXPECT_FALSE(isPasswordHash(legacy));

    // Blanks are ignored on both sides: three after the stored value, one on each side of the
    // typed one.
    const PasswordCheck right = checkPassword(legacy + QStringLiteral("   "), QStringLiteral(" admin "));
    EXPECT_TRUE(right.matches);
    EXPECT_TRUE(right.needsUpgrade);

    const PasswordCheck wrong = checkPassword(legacy, QStringLiteral("Admin"));
    EXPECT_FALSE(wrong.matches);
    // The upgrade hashes what was typed, so it may be asked for only after a match; a wrong
    // password would otherwise replace the right one.
    EXPECT_FALSE(wrong.needsUpgrade);
}

TEST_F(PasswordHashTest, AValueThatCannotBeUnscrambledNeverMatches)
{
    // Code 1 cannot be shifted back by 24, 25 characters exceed the limit of 20, and the last
    // character has no Windows-1252 code. Each must end as a plain mismatch, not as an exception
    // in the login.
    const QString broken[] = {QStringLiteral("\u0001\u0002"), QString(25, u'y'), QStringLiteral("\u4E2D")};
    for (const QString& stored : broken) {
        EXPECT_NO_THROW({
            const PasswordCheck check = checkPassword(stored, QStringLiteral("x"));
            EXPECT_FALSE(check.matches);
        });
    }
    // The prefix is that of an argon2id hash but no usable hash follows, which also counts as a
    // mismatch.
    EXPECT_FALSE(checkPassword(QStringLiteral("$argon2id$v=19$garbage"), QStringLiteral("x")).matches);
}

TEST_F(PasswordHashTest, NewPasswordRules)
{
    // The length counts after trimming: two blanks, 20 letters and one blank are 23 typed
    // characters and pass, while 21 letters do not.
    const struct {
        QString typed;
        std::optional<PasswordProblem> problem;
    } cases[] = {
        {QString(), PasswordProblem::Empty},
        {QStringLiteral("    "), PasswordProblem::Empty},
        {QString(20, u'a'), std::nullopt},
        {QStringLiteral("  ") + QString(20, u'a') + QStringLiteral(" "), std::nullopt},
        {QString(21, u'a'), PasswordProblem::TooLong},
        {QStringLiteral("\u00FFabc"), PasswordProblem::BadCharacter},
        {QStringLiteral("kunci"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(newPasswordProblem(c.typed), c.problem) << c.typed.toStdString();
    // storedPasswordFor applies the length rule itself, so a caller that skipped
    // newPasswordProblem gets an error instead of a stored value.
    EXPECT_THROW(storedPasswordFor(QString(21, u'a')), platform::VbError);
}

}  // namespace
