// Replacing a scrambled password with a hash after a login: done when the row
// still holds the scrambled value, left alone when another station changed it,
// and never an error when the file cannot be written just now.
#include "vurno/core/PasswordUpgrade.h"

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/Passwords.h"

namespace vurno {
namespace {

// Each test starts from a fresh database with one login, LAMA, whose password is stored scrambled,
// and calls upgradeStoredPassword with the value the login had read. The result says whether the
// row was replaced, and stored() reads the row back to prove it. The scrambled value passed in is
// the guard: the row changes only while it still holds that value.
class PasswordUpgradeTest : public testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The lock in the last test is held by the test's own thread, so waiting cannot free it; a
        // short timeout lets the attempt give up soon.
        platform::db::Connection::setBusyTimeoutForTests(100);
        openFreshDatabase();
        mdlGlbVar::Conn->exec(QStringLiteral("INSERT INTO TblMst_Login (Nama, pwd) VALUES ('LAMA', ?)"), {scrambled});
    }
    void TearDown() override
    {
        CoreFixture::TearDown();
        // The timeout is a static setting that outlives the fixture, so later tests need the
        // longer one back.
        platform::db::Connection::setBusyTimeoutForTests(5000);
    }

    static QString stored()
    {
        return mdlGlbVar::Conn->scalar(QStringLiteral("SELECT pwd FROM TblMst_Login WHERE Nama = 'LAMA'")).toString();
    }

    // Initialised with the fixture object, before SetUp runs, so the INSERT there can already use
    // it.
    const QString scrambled = EncryptPassword(QStringLiteral("kunci"));
};

TEST_F(PasswordUpgradeTest, TheScrambledValueBecomesAHashOfTheTypedPassword)
{
    EXPECT_TRUE(upgradeStoredPassword(*mdlGlbVar::Conn, QStringLiteral("LAMA"), scrambled, QStringLiteral(" kunci ")));
    EXPECT_TRUE(isPasswordHash(stored()));
    EXPECT_TRUE(checkPassword(stored(), QStringLiteral("kunci")).matches);
}

TEST_F(PasswordUpgradeTest, APasswordChangedMeanwhileIsLeftAsTheOtherStationStoredIt)
{
    // The row now holds a hash of "baru" while the call still passes the old scrambled value.
    // Overwriting it would bring back the password that was just replaced.
    const QString changed = storedPasswordFor(QStringLiteral("baru"));
    mdlGlbVar::Conn->exec(QStringLiteral("UPDATE TblMst_Login SET pwd = ? WHERE Nama = 'LAMA'"), {changed});

    EXPECT_FALSE(upgradeStoredPassword(*mdlGlbVar::Conn, QStringLiteral("LAMA"), scrambled, QStringLiteral("kunci")));
    EXPECT_EQ(stored(), changed);
}

TEST_F(PasswordUpgradeTest, AWriteLockOfAnotherStationLeavesTheValueForLaterWithoutAnError)
{
    {
        // A second connection to the same file plays the other station. At the end of the block
        // the transaction is destroyed before its connection, and the lock goes with it, so the
        // retry below can write.
        auto station = platform::db::Connection::open(defaultDatabasePath());
        platform::db::Transaction writing(station);
        EXPECT_FALSE(
            upgradeStoredPassword(*mdlGlbVar::Conn, QStringLiteral("LAMA"), scrambled, QStringLiteral("kunci")));
        // Reading still works while the other station holds the write lock.
        EXPECT_EQ(stored(), scrambled);
    }
    EXPECT_TRUE(upgradeStoredPassword(*mdlGlbVar::Conn, QStringLiteral("LAMA"), scrambled, QStringLiteral("kunci")));
    EXPECT_TRUE(isPasswordHash(stored()));
}

}  // namespace
}  // namespace vurno
