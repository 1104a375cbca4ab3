// The login window, the main window's menus by rights, logout and exit.
#include "vurno/core/frmLogin.h"

#include "ProgramFixture.h"
#include "platform/db/Connection.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/FormTimer.h"
#include "platform/forms/KeyboardState.h"
#include "platform/forms/StatusBar.h"
#include "platform/vb/Clock.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/Passwords.h"
#include "vurno/core/PendingScreen.h"
#include "vurno/core/Program.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/frmHelp_About.h"
#include "vurno/core/frmMiscl_DB.h"
#include "vurno/core/frmMiscl_TutupTahun.h"
#include "vurno/core/frmMstBarang_View.h"
#include "vurno/core/frmMstPerusahaan_View.h"
#include "vurno/core/frmUtama.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>

#include <unistd.h>

using namespace vurno;
using namespace platform::forms;
using vurno::testing::checkLogin;
using vurno::testing::logIn;
using vurno::testing::ProgramEnded;

namespace {

// The tests run against the started program with its main window, login window and database
// connection. They reach these through FormRegistry, mainWindow() and mdlGlbVar, which a logout
// replaces, so nothing fetched before a logout may be used after it without a QPointer.
class frmLoginTest : public vurno::testing::ProgramFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp would only return from that function. The macro stops
        // this one too, before the main window is used.
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        mainWindow()->activateWindow();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        ProgramFixture::TearDown();
        platform::db::Connection::setBusyTimeoutForTests(5000);  // the usual wait, after a test that shortened it
    }

    // A short wait for locks, on a connection opened afresh (a logout reopens it).
    void waitBrieflyForLocks()
    {
        platform::db::Connection::setBusyTimeoutForTests(200);
        // The wait is set first, so the connection opened in the course of the logout already has
        // it.
        logout();
        flush();
    }

    // Looked up afresh at each call, so after a logout the same expression gives the new login
    // window.
    frmLogin& login()
    {
        QPointer<frmLogin> form = FormRegistry::instance<frmLogin>();
        EXPECT_TRUE(form);
        return *form;
    }

    void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        for (QChar c : text) {
            // The key code is 0 and the character travels in the text alone, which is enough for a
            // line edit to insert it. One event for each character lets the field's own handling,
            // such as upper-casing, run as in real typing.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &press);
        }
    }

    void pressEnter(QWidget* w)
    {
        // Sent straight to the given widget and not to whatever has the focus, so a test that
        // cares about the focus checks it itself.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(w, &press);
    }

    void addUserWithRights(const QString& name, const QStringList& rights)
    {
        // The name and the hash are bound as values, so a name with an apostrophe needs no
        // escaping.
        mdlGlbVar::Conn->exec(QStringLiteral("INSERT INTO TblMst_Login (Nama, pwd, Bagian) VALUES (?, ?, 'GUDANG')"),
                              {name, storedPasswordFor(QStringLiteral("rahasia"))});
        // A column name cannot be bound as a parameter, so it is put into the statement text; the
        // names come from the constants in these tests. Rights that are not listed are left as the
        // insert made them.
        for (const QString& right : rights)
            mdlGlbVar::Conn->exec(QStringLiteral("UPDATE TblMst_Login SET %1 = 1 WHERE Nama = ?").arg(right), {name});
    }

    static bool shown(QAction* action) { return action->isVisible(); }
};

TEST_F(frmLoginTest, StartShowsTheLoginWithTheMenusClosedAndTheCaption)
{
    frmUtama& main = *mainWindow();
    EXPECT_EQ(main.windowTitle(), QStringLiteral(":: Vurno Software %1 :: ").arg(QStringLiteral(VURNO_VERSION)));
    for (QMenu* menu : {main.mnuFile, main.mnuTrans, main.mnuLaporan, main.mnuTools})
        EXPECT_FALSE(menu->menuAction()->isEnabled());
    // The entry button stays closed until a check of name and password succeeds.
    EXPECT_FALSE(login().cmdEntry->isEnabled());
    EXPECT_EQ(login().wrongPasswords(), 0);
    EXPECT_TRUE(mdlGlbVar::Conn);
}

TEST_F(frmLoginTest, TypedUserNameIsUpperCasedAndEnterWalksToTheCheck)
{
    type(login().txtUser, QStringLiteral("admin"));
    // Typed in lower case, shown in upper case: the field changes the text as it comes in, before
    // any check.
    EXPECT_EQ(login().txtUser->text(), QStringLiteral("ADMIN"));
    pressEnter(login().txtUser);
    EXPECT_EQ(QApplication::focusWidget(), login().txtPwd);
    login().txtPwd->setText(QStringLiteral("admin"));
    // Enter in the password field runs the check, whose results the next lines read: the button
    // opens, the role appears, and the user name is kept for the rest of the program.
    pressEnter(login().txtPwd);
    EXPECT_TRUE(login().cmdEntry->isEnabled());
    EXPECT_EQ(login().txtOtorisasi->text(), QStringLiteral("ADMINISTRATOR"));
    EXPECT_EQ(mdlGlbVar::UserName, QStringLiteral("ADMIN"));
    // Stops the test if the focus did not move on, since the next Enter stands for one pressed on
    // the focused button.
    ASSERT_EQ(QApplication::focusWidget(), login().cmdEntry);

    // Enter on the focused entry button enters.
    pressEnter(login().cmdEntry);
    // The login is looked for only after the pending work has been run, as its closing need not be
    // complete when the key event returns.
    flush();
    EXPECT_FALSE(FormRegistry::instance<frmLogin>());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmLoginTest, LoginWritesTheStatusLineAndOpensTheMenus)
{
    // The blanks around the password are part of the test: they must not keep the user out.
    logIn(QStringLiteral("ADMIN"), QStringLiteral(" admin "));
    EXPECT_FALSE(FormRegistry::instance<frmLogin>());
    frmUtama& main = *mainWindow();
    // The panel joins the user name with the role that the login window shows after the check.
    EXPECT_EQ(main.sbrUtama->text(7), QStringLiteral("Login As : ADMIN - ADMINISTRATOR"));
    EXPECT_EQ(main.sbrUtama->bevel(7), Bevel::Raised);
    for (QMenu* menu : {main.mnuFile, main.mnuTrans, main.mnuLaporan, main.mnuTools})
        EXPECT_TRUE(menu->menuAction()->isEnabled());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmLoginTest, ThePasswordComparisonTrimsAndIsCaseSensitive)
{
    const struct {
        const char* typed;
        bool enters;
    } cases[] = {{"admin", true}, {"  admin  ", true}, {"ADMIN", false}, {"Admin", false}, {"admi n", false}};
    for (const auto& c : cases) {
        login().txtUser->setText(QStringLiteral("ADMIN"));
        login().txtPwd->setText(QString::fromLatin1(c.typed));
        boxes->clear();
        // An answer is queued only for a case that is to show a box.
        if (!c.enters)
            boxes->answer(vbOK);
        login().CheckPassword();
        EXPECT_EQ(login().cmdEntry->isEnabled(), c.enters) << c.typed;
        EXPECT_EQ(boxes->shown().empty(), c.enters) << c.typed;
        expectBoxesSettled();  // before the next case's clear forgets it
    }
}

TEST_F(frmLoginTest, UnknownUserIsToldAndNotCounted)
{
    login().txtUser->setText(QStringLiteral("SIAPA"));
    login().txtPwd->setText(QStringLiteral("x"));
    boxes->answer(vbOK);
    pressEnter(login().txtPwd);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Nama user : SIAPA belum terdaftar !"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Message"));
    EXPECT_EQ(boxes->last().style, vbInformation);
    // The unknown name is cleared; after a wrong password it is the password field that is
    // emptied.
    EXPECT_TRUE(login().txtUser->text().isEmpty());
    // Only a wrong password for a known user counts towards the limit.
    EXPECT_EQ(login().wrongPasswords(), 0);
}

TEST_F(frmLoginTest, ThreeWrongPasswordsThenTheRightOneEnters)
{
    // Three is the highest number that still leaves a way in; the next test takes the fourth.
    for (int i = 0; i < 3; ++i) {
        boxes->answer(vbOK);
        checkLogin(QStringLiteral("ADMIN"), QStringLiteral("salah"));
        EXPECT_TRUE(login().txtPwd->text().isEmpty());
        EXPECT_FALSE(login().cmdEntry->isEnabled());
    }
    EXPECT_EQ(boxes->shown().size(), 3u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Password salah ! Periksa status tombol Caps Lock"));
    EXPECT_EQ(boxes->last().style, vbCritical);

    // The three failures do not block the right password.
    logIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    EXPECT_FALSE(FormRegistry::instance<frmLogin>());
}

TEST_F(frmLoginTest, TheFourthWrongPasswordEndsTheProgramEvenAfterASuccess)
{
    // Set once for all the attempts, since a wrong password leaves the user name standing.
    login().txtUser->setText(QStringLiteral("ADMIN"));
    for (int i = 0; i < 3; ++i) {
        login().txtPwd->setText(QStringLiteral("salah"));
        boxes->answer(vbOK);
        login().CheckPassword();
    }
    login().txtPwd->setText(QStringLiteral("admin"));
    login().CheckPassword();  // a success does not reset the count
    // Still 3 after the success, so the next wrong one is the fourth.
    EXPECT_EQ(login().wrongPasswords(), 3);

    login().txtPwd->setText(QStringLiteral("salah"));
    // Two answers, because the fourth failure shows two boxes; the refusal checked below is the
    // last of them.
    boxes->answer(vbOK).answer(vbOK);
    // In these tests the end of the program arrives as an exception, so the checks after it can
    // still run.
    EXPECT_THROW(login().CheckPassword(), ProgramEnded);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda tidak dapat mengakses aplikasi ini !"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Peringatan"));
    EXPECT_EQ(boxes->last().style, vbCritical);
}

TEST_F(frmLoginTest, EditingAfterACheckClosesTheEntryAgain)
{
    checkLogin(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ASSERT_TRUE(login().cmdEntry->isEnabled());
    login().txtUser->setText(QStringLiteral("ADMINX"));
    // A check holds only for the text it was made on. If the button stayed open, a user could pass
    // the check with one name and enter with another.
    EXPECT_FALSE(login().cmdEntry->isEnabled());

    login().txtUser->setText(QStringLiteral("ADMIN"));
    // The password field was not touched by the change of name, so the check succeeds without
    // setting it again.
    login().CheckPassword();
    ASSERT_TRUE(login().cmdEntry->isEnabled());
    login().txtPwd->setText(QStringLiteral("admin2"));
    EXPECT_FALSE(login().cmdEntry->isEnabled());
}

TEST_F(frmLoginTest, EntryRefusesEmptyFieldsInOrder)
{
    login().txtUser->setText(QString());
    // Blanks alone count as an empty password. Both fields are empty in effect, and the message
    // about the password comes first.
    login().txtPwd->setText(QStringLiteral("  "));
    login().cmdEntry->setEnabled(true);  // as after a check
    boxes->answer(vbOK);
    login().cmdEntry->click();
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda harus mengisi password terlebih dulu"));
    EXPECT_EQ(boxes->last().style, vbExclamation);

    login().txtPwd->setText(QStringLiteral("x"));
    // Opened again by hand, because setting the password text has just closed it.
    login().cmdEntry->setEnabled(true);
    boxes->answer(vbOK);
    login().cmdEntry->click();
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda harus mengisi user name anda terlebih dulu"));
    // Neither refusal closes the login.
    EXPECT_TRUE(FormRegistry::instance<frmLogin>());
}

TEST_F(frmLoginTest, ANameWithAnApostropheIsOnlyEverAValue)
{
    // A quote inside the name would end the literal in a statement put together from text; here it
    // has to work in the insert and in the login's lookup alike.
    addUserWithRights(QStringLiteral("O'NEIL"), {});
    logIn(QStringLiteral("O'NEIL"), QStringLiteral("rahasia"));
    EXPECT_FALSE(FormRegistry::instance<frmLogin>());
    EXPECT_EQ(mdlGlbVar::UserName, QStringLiteral("O'NEIL"));

    logout();
    flush();
    boxes->answer(vbOK);
    // As part of the statement text this would be a condition true for any row. Taken as a value
    // it is just a name nobody has, and the message about an unknown user shows that.
    checkLogin(QStringLiteral("X' OR '1'='1"), QStringLiteral("x"));
    EXPECT_TRUE(boxes->last().prompt.endsWith(QStringLiteral(" belum terdaftar !")));
}

TEST_F(frmLoginTest, AScrambledPasswordIsReplacedByAHashAtLogin)
{
    // The row holds the password in its scrambled form, unlike those of addUserWithRights, which
    // store what storedPasswordFor gives.
    mdlGlbVar::Conn->exec(QStringLiteral("INSERT INTO TblMst_Login (Nama, pwd, Bagian) VALUES ('LAMA', ?, 'X')"),
                          {EncryptPassword(QStringLiteral("kunci"))});
    logIn(QStringLiteral("LAMA"), QStringLiteral("kunci"));
    EXPECT_FALSE(FormRegistry::instance<frmLogin>());
    const QString stored =
        mdlGlbVar::Conn->scalar(QStringLiteral("SELECT pwd FROM TblMst_Login WHERE Nama = 'LAMA'")).toString();
    // The login itself has rewritten the row. The new value must be a hash and must still match
    // the same password, or the user would be locked out next time.
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(checkPassword(stored, QStringLiteral("kunci")).matches);
}

TEST_F(frmLoginTest, AScrambledPasswordLetsTheUserInWhileAnotherStationHoldsTheWriteLock)
{
    // Done before the lock is taken, so the blocked rewrite of the password gives up after a short
    // wait and not after the usual one.
    waitBrieflyForLocks();
    const QString scrambled = EncryptPassword(QStringLiteral("kunci"));
    // The one right given here, HA_FPV, lets the test see below that the rights are read as well
    // while the other station is writing.
    mdlGlbVar::Conn->exec(
        QStringLiteral("INSERT INTO TblMst_Login (Nama, pwd, Bagian, HA_FPV) VALUES ('LAMA', ?, 'GUDANG', 1)"),
        {scrambled});
    // Goes through the global connection at each call, so it also works after the logout has
    // replaced it.
    const auto storedNow = [] {
        return mdlGlbVar::Conn->scalar(QStringLiteral("SELECT pwd FROM TblMst_Login WHERE Nama = 'LAMA'")).toString();
    };

    {
        // Another station in the middle of a write: BEGIN IMMEDIATE on its own connection.
        auto station = platform::db::Connection::open(defaultDatabasePath());
        // Lives until the end of the inner block and holds the write lock that long. Other
        // connections can still read, so the user's row is found, but it cannot be updated.
        platform::db::Transaction writing(station);

        checkLogin(QStringLiteral("LAMA"), QStringLiteral("kunci"));
        // The failed rewrite is not shown to the user: the password was right, and replacing the
        // stored value can wait.
        EXPECT_TRUE(boxes->shown().empty()) << boxes->last().prompt.toStdString();
        EXPECT_TRUE(login().cmdEntry->isEnabled());
        EXPECT_EQ(login().txtOtorisasi->text(), QStringLiteral("GUDANG"));
        login().cmdEntry->click();
        flush();
        EXPECT_FALSE(FormRegistry::instance<frmLogin>());
        EXPECT_EQ(mdlGlbVar::UserName, QStringLiteral("LAMA"));
        EXPECT_TRUE(mainWindow()->mnuFilePerusahaan->isVisible());
        EXPECT_EQ(storedNow(), scrambled) << "left for a later login";
    }

    // The lock is gone: the next login replaces the scrambled value.
    logout();
    flush();
    logIn(QStringLiteral("LAMA"), QStringLiteral("kunci"));
    EXPECT_FALSE(FormRegistry::instance<frmLogin>());
    const QString stored = storedNow();
    // The same login as before, now without the lock, does the replacement that was put off.
    EXPECT_TRUE(isPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(checkPassword(stored, QStringLiteral("kunci")).matches);
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmLoginTest, ADatabaseLockedForReadingIsToldInIndonesianAndNotCounted)
{
    waitBrieflyForLocks();
    auto station = platform::db::Connection::open(defaultDatabasePath());
    // Stronger than the lock in the test before: readers are kept out too, so the check cannot
    // even read the user's row.
    station.exec(QStringLiteral("BEGIN EXCLUSIVE"));

    boxes->answer(vbOK);
    checkLogin(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("File database \"%1\" sedang dikunci oleh komputer atau program "
                                                   "lain. Coba lagi sebentar lagi.")
                                        .arg(defaultDatabasePath()));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_FALSE(login().cmdEntry->isEnabled());
    // A check that could not be made is not a wrong password; otherwise a busy database could use
    // up the user's attempts.
    EXPECT_EQ(login().wrongPasswords(), 0);

    station.exec(QStringLiteral("ROLLBACK"));
    // The name and the password are still in their fields, so the check can be repeated as it is
    // once the lock is gone.
    login().CheckPassword();
    EXPECT_TRUE(login().cmdEntry->isEnabled());
}

TEST_F(frmLoginTest, AScrambledPasswordLetsTheUserInFromAReadOnlyDatabase)
{
    // Root is not bound by file permissions, so the file would stay writable and the test would
    // prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes to read-only files";
    const QString scrambled = EncryptPassword(QStringLiteral("kunci"));
    mdlGlbVar::Conn->exec(QStringLiteral("INSERT INTO TblMst_Login (Nama, pwd, Bagian) VALUES ('LAMA', ?, 'X')"),
                          {scrambled});
    // Done before the logout, because a connection that is already open keeps the access it was
    // opened with.
    ASSERT_TRUE(QFile::setPermissions(defaultDatabasePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Queued before the logout, since the warning comes up while the program starts again.
    boxes->answer(vbOK);  // the start-up warning about the read-only file
    logout();             // reopened on the read-only file
    flush();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().title, QStringLiteral("Peringatan"));

    login().txtUser->setText(QStringLiteral("LAMA"));
    login().txtPwd->setText(QStringLiteral("kunci"));
    // The start-up warning is already in the list, so the check compares with this count and not
    // with zero.
    const auto shownBefore = boxes->shown().size();
    login().CheckPassword();
    EXPECT_EQ(boxes->shown().size(), shownBefore);
    EXPECT_TRUE(login().cmdEntry->isEnabled());
    // The scrambled value stays as it was: the rewrite failed, and the login went through all the
    // same.
    EXPECT_EQ(mdlGlbVar::Conn->scalar(QStringLiteral("SELECT pwd FROM TblMst_Login WHERE Nama = 'LAMA'")).toString(),
              scrambled);
    QFile::setPermissions(defaultDatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(frmLoginTest, AStoredValueThatCannotBeUnscrambledIsAWrongPassword)
{
    mdlGlbVar::Conn->exec(QStringLiteral("INSERT INTO TblMst_Login (Nama, pwd, Bagian) VALUES ('RUSAK', ?, 'X')"),
                          {QStringLiteral("\u0001")});
    boxes->answer(vbOK);
    checkLogin(QStringLiteral("RUSAK"), QStringLiteral("apa"));
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Password salah ! Periksa status tombol Caps Lock"));
    // Counted like a mistyped password, unlike an unknown user or a locked database: the user
    // exists, and the stored value just does not match.
    EXPECT_EQ(login().wrongPasswords(), 1);
}

TEST_F(frmLoginTest, MenusFollowTheRights)
{
    // The column names of the rights that decide which menus are seen. The user "ALL" gets them
    // all; the others, apart from "NONE", get one each, so a menu tied to the wrong right shows
    // up.
    const QStringList all = {QStringLiteral("HA_FPV"), QStringLiteral("HA_FMV"),  QStringLiteral("HA_TransV"),
                             QStringLiteral("HA_Lap"), QStringLiteral("HA_TOpt"), QStringLiteral("HA_THA"),
                             QStringLiteral("HA_TBD")};
    const struct {
        const char* name;
        QStringList rights;
    } cases[] = {
        {"NONE", {}},
        {"ALL", all},
        {"PERU", {QStringLiteral("HA_FPV")}},
        {"MAT", {QStringLiteral("HA_FMV")}},
        {"TRANS", {QStringLiteral("HA_TransV")}},
        {"LAP", {QStringLiteral("HA_Lap")}},
        {"OPT", {QStringLiteral("HA_TOpt")}},
        {"THA", {QStringLiteral("HA_THA")}},
        {"TBD", {QStringLiteral("HA_TBD")}},
    };
    // Added before the first login. The rows are in the database file, so they are still there
    // when a logout has opened a new connection.
    for (const auto& c : cases)
        addUserWithRights(QString::fromLatin1(c.name), c.rights);

    for (const auto& c : cases) {
        logIn(QString::fromLatin1(c.name), QStringLiteral("rahasia"));
        frmUtama& main = *mainWindow();
        // The expected state comes from the same list the user was created with, so a new case
        // needs no second table.
        const auto has = [&](const char* right) { return c.rights.contains(QString::fromLatin1(right)); };
        // Each menu is compared for each user, hidden ones included: for "PERU" only this one may
        // be visible, and the other seven must not be.
        EXPECT_EQ(shown(main.mnuFilePerusahaan), has("HA_FPV")) << c.name;
        EXPECT_EQ(shown(main.mnuFileMaterial), has("HA_FMV")) << c.name;
        EXPECT_EQ(shown(main.mnuTransPenimbangan), has("HA_TransV")) << c.name;
        EXPECT_EQ(shown(main.mnuLaporan->menuAction()), has("HA_Lap")) << c.name;
        EXPECT_EQ(shown(main.mnuPengaturan), has("HA_TOpt")) << c.name;
        EXPECT_EQ(shown(main.mnuAkses), has("HA_THA")) << c.name;
        EXPECT_EQ(shown(main.mnuBackup), has("HA_TBD")) << c.name;
        // The right HA_TBD opens two menus, the backup above and the year end here.
        EXPECT_EQ(shown(main.mnuTutupTahun), has("HA_TBD")) << c.name;
        // Always there, whatever the rights.
        for (QAction* a : {main.mnuFileLogout, main.mnuFileExit, main.mnuTransEditTimbangI, main.mnuTransEditTimbangII,
                           main.mnuPassword, main.mnuAbout})
            EXPECT_TRUE(shown(a)) << c.name << " " << a->text().toStdString();
        // The next round logs in through the login window, which only comes back with a logout.
        logout();
        flush();
    }
}

TEST_F(frmLoginTest, WeighingEntryWithoutTheInputRightIsRefused)
{
    // This right shows the menu but does not allow input, so the refusal has to come when the menu
    // is used.
    addUserWithRights(QStringLiteral("LIHAT"), {QStringLiteral("HA_TransV")});
    logIn(QStringLiteral("LIHAT"), QStringLiteral("rahasia"));
    frmUtama& main = *mainWindow();
    ASSERT_TRUE(main.mnuTransPenimbangan->isVisible());
    boxes->answer(vbOK);
    main.mnuTransPenimbangan->trigger();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt,
              QStringLiteral("Anda tidak memiliki hak untuk Melakukan input transaksi ! Hubungi Administrator anda."));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_EQ(boxes->last().style, vbCritical);
    // The refusal comes instead of the screen, not on top of it.
    EXPECT_FALSE(FormRegistry::instance<PendingScreen<Screen::WeighingEntry>>());
}

TEST_F(frmLoginTest, AMenuOfAnOpenScreenBringsTheSameScreenForward)
{
    logIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    frmUtama& main = *mainWindow();
    main.mnuLapHarian->trigger();
    QPointer<PendingScreen<Screen::DailyReport>> first = FormRegistry::instance<PendingScreen<Screen::DailyReport>>();
    ASSERT_TRUE(first);
    // Another window opens in between, so the daily report is no longer the latest one when its
    // menu is used again.
    main.mnuAbout->trigger();
    main.mnuLapHarian->trigger();
    // The same object, not just one of the same type: a screen that is already open keeps its
    // state.
    EXPECT_EQ(FormRegistry::instance<PendingScreen<Screen::DailyReport>>(), first);

    main.mnuFilePerusahaan->trigger();
    main.mnuFileMaterial->trigger();
    EXPECT_TRUE(FormRegistry::instance<frmMstPerusahaan_View>());
    EXPECT_TRUE(FormRegistry::instance<frmMstBarang_View>());
}

TEST_F(frmLoginTest, TheToolsMenusOpenTheBackupAndTheYearEndWindows)
{
    // Registered as the program registers them at its start.
    registerScreen(Screen::Backup, showScreen<frmMiscl_DB>);
    registerScreen(Screen::YearEnd, showScreen<frmMiscl_TutupTahun>);
    // The registered screens outlive the test, so they are emptied again on leaving the scope,
    // also when an assertion returns early.
    const auto forget = qScopeGuard([] {
        registerScreen(Screen::Backup, {});
        registerScreen(Screen::YearEnd, {});
    });
    logIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    frmUtama& main = *mainWindow();
    main.mnuBackup->trigger();
    main.mnuTutupTahun->trigger();
    const QPointer<frmMiscl_DB> backup = FormRegistry::instance<frmMiscl_DB>();
    const QPointer<frmMiscl_TutupTahun> yearEnd = FormRegistry::instance<frmMiscl_TutupTahun>();
    // Both must exist before their captions are read below.
    ASSERT_TRUE(backup);
    ASSERT_TRUE(yearEnd);
    EXPECT_EQ(backup->caption(), QStringLiteral("::  Backup & compact data ::"));
    EXPECT_EQ(yearEnd->caption(), QStringLiteral(":: Tutup Tahun ::"));
    EXPECT_TRUE(boxes->shown().empty());  // opening runs nothing
}

TEST_F(frmLoginTest, LogoutClosesEveryScreenAndStartsAfreshThenMoreRightsShowMoreMenus)
{
    // A user without rights comes first, so menus that appear later can only come from the second
    // login.
    addUserWithRights(QStringLiteral("SEMPIT"), {});
    logIn(QStringLiteral("SEMPIT"), QStringLiteral("rahasia"));
    QPointer<frmUtama> first = mainWindow();
    ASSERT_FALSE(first->mnuFilePerusahaan->isVisible());
    // Opens a second window for the logout to close.
    first->mnuAbout->trigger();

    first->mnuFileLogout->trigger();
    flush();

    // The QPointer is null, so the old main window was deleted, not hidden; the one found below is
    // a new object.
    EXPECT_FALSE(first);
    ASSERT_TRUE(mainWindow());
    EXPECT_TRUE(FormRegistry::instance<frmLogin>());
    // A logout brings a fresh login window and with it a count of zero.
    EXPECT_EQ(FormRegistry::instance<frmLogin>()->wrongPasswords(), 0);
    EXPECT_TRUE(mdlGlbVar::UserName.isEmpty());
    // The user is forgotten, but there is a connection again, since the next login needs one.
    EXPECT_TRUE(mdlGlbVar::Conn);
    EXPECT_FALSE(FormRegistry::instance<frmHelp_About>());
    for (QMenu* menu : {mainWindow()->mnuFile, mainWindow()->mnuTools})
        EXPECT_FALSE(menu->menuAction()->isEnabled());

    logIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    // The menus hidden from the first user are visible now, so nothing of the narrower rights is
    // left.
    EXPECT_TRUE(mainWindow()->mnuFilePerusahaan->isVisible());
    EXPECT_TRUE(mainWindow()->mnuLaporan->menuAction()->isVisible());
}

TEST_F(frmLoginTest, ExitAnsweredNoChangesNothingAndYesClosesEverything)
{
    logIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    QPointer<frmUtama> main = mainWindow();
    main->mnuAbout->trigger();

    // The answer is queued before the menu is used, since the question is asked and answered
    // within trigger().
    boxes->answer(vbNo);
    main->mnuFileExit->trigger();
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda yakin akan menutup aplikasi ini ?"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Konfirmasi"));
    EXPECT_EQ(boxes->last().style, vbYesNo | vbQuestion);
    flush();
    // Checked after flush(), so a close put off until later would be seen too. Window, connection
    // and user all stay.
    EXPECT_TRUE(main);
    EXPECT_TRUE(mdlGlbVar::Conn);
    EXPECT_EQ(mdlGlbVar::UserName, QStringLiteral("ADMIN"));

    boxes->answer(vbYes);
    main->mnuFileExit->trigger();
    flush();
    // After a yes the window is gone, the connection is closed and no new main window follows,
    // unlike after a logout.
    EXPECT_FALSE(main);
    EXPECT_FALSE(mdlGlbVar::Conn);
    EXPECT_FALSE(mainWindow());
}

TEST_F(frmLoginTest, TheLoginsExitButtonEndsTheProgram)
{
    login().cmdKeluar->click();
    flush();
    EXPECT_FALSE(mainWindow());
    EXPECT_FALSE(mdlGlbVar::Conn);
    // Leaving from the login asks no question, while the menu's exit asks for confirmation.
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmLoginTest, StatusBarShowsDateClockAndLockKeys)
{
    // Two seconds before midnight, so that a small step below changes the date. The fixed clock
    // holds until the end of the test.
    platform::vb::ScopedClock clock(
        std::make_shared<platform::vb::FixedClock>(QDateTime(QDate(2025, 3, 5), QTime(23, 59, 58))));
    // One lock key on and the other off, so that the two panels cannot be mixed up: the first
    // shows "CAPS" and the second stays empty.
    KeyboardState::setForTests(true, false);
    frmUtama& main = *mainWindow();
    QEvent activate(QEvent::WindowActivate);
    // The activation is sent by hand, so the test does not depend on the window system giving the
    // window the focus.
    QCoreApplication::sendEvent(&main, &activate);
    // One step of the timer is run directly; waiting for it would make the test slow and its
    // moment uncertain.
    main.tmrWaktu->tick();
    EXPECT_EQ(main.sbrUtama->text(2), QStringLiteral("05 Maret 2025"));
    EXPECT_EQ(main.sbrUtama->text(3), QStringLiteral("23:59:58"));
    EXPECT_EQ(main.sbrUtama->text(4), QStringLiteral("CAPS"));
    EXPECT_EQ(main.sbrUtama->text(5), QString());

    // Past midnight the date follows without the window being activated again.
    std::static_pointer_cast<platform::vb::FixedClock>(platform::vb::currentClock())->advance(std::chrono::seconds(3));
    // 23:59:58 and three seconds make 00:00:01 of the next day; this step alone has to bring the
    // new date.
    main.tmrWaktu->tick();
    EXPECT_EQ(main.sbrUtama->text(2), QStringLiteral("06 Maret 2025"));
    // The values set for the test are shared, so they are taken back for the tests that follow.
    KeyboardState::clearForTests();
}

TEST_F(frmLoginTest, InsertTogglesTheInsertPanel)
{
    frmUtama& main = *mainWindow();
    // The insert mode is kept outside the window and may be left over from elsewhere; the expected
    // order below starts from off.
    KeyboardState::setInsertMode(false);
    login().txtUser->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), login().txtUser);
    // Each press turns the mode over, and the panel follows at once: on, off, on.
    for (const char* expected : {"INS", "", "INS"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
        // Sent to the text field and not to the main window, so the key has to have its effect
        // while the login has the focus.
        QCoreApplication::sendEvent(login().txtUser, &press);
        EXPECT_EQ(main.sbrUtama->text(6), QString::fromLatin1(expected));
    }
    // The third press left the mode on, so it is turned off again for later tests.
    KeyboardState::setInsertMode(false);
}

}  // namespace
