// The change-password window: the old password is proved, the new one is
// checked and stored as a hash, and every refusal leaves the stored value alone.
#include "vurno/core/frmMiscl_GP.h"

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/Passwords.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace vurno;
using platform::forms::FormRegistry;
using platform::forms::vbExclamation;
using platform::forms::vbInformation;

namespace {

const QString kUser = QStringLiteral("BUDI");
const QString kOld = QStringLiteral("lama123");

// Each test starts with one stored user, who is also the one logged in. A test that needs another
// name changes mdlGlbVar::UserName before it calls open().
class frmMiscl_GPTest : public vurno::testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        openFreshDatabase();
        addUser(kUser, kOld, QStringLiteral("TIMBANG"));
        mdlGlbVar::UserName = kUser;
    }

    // Focus events reach a widget only in the active window. The window is therefore activated and
    // the waiting events are handled before a test moves the focus, which the Enter and tint tests
    // depend on.
    frmMiscl_GP& open()
    {
        frmMiscl_GP& form = FormRegistry::show<frmMiscl_GP>();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
        return form;
    }

    // Reads the column as it is stored, so a test can compare it before and after, or hand it to
    // checkPassword. The name is bound as a parameter, which lets "D'Arcy" work like any other.
    static QString storedPwd(const QString& user)
    {
        return mdlGlbVar::Conn->scalar(QStringLiteral("SELECT pwd FROM TblMst_Login WHERE Nama = ?"), {user})
            .toString();
    }

    // Types the three boxes and presses the save button, as the operator does
    // with the mouse: the focus stays on the button until the window moves it.
    // Each press answers exactly one box, which the operator confirms.
    void save(frmMiscl_GP& form, const QString& lama, const QString& baru, const QString& conf)
    {
        form.txtPassLama->setText(lama);
        form.txtPassBaru->setText(baru);
        form.txtPassConf->setText(conf);
        form.cmdEntry[0]->setFocus();
        // Laid ready before the click, because click() runs the button's handler at once and the
        // box comes up inside it.
        boxes->answer(platform::forms::vbOK);
        form.cmdEntry[0]->click();
    }

    // Sends the key straight to the widget that has the focus, or to the window if none has. The
    // target is chosen once, so the release goes to the same widget as the press even when the
    // press has moved the focus.
    static void pressEnter(QWidget* window)
    {
        QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
    }

    // Carries out pending deletions first, since a window that deletes itself later would
    // otherwise still exist. A QPointer becomes null when its object is deleted, so tests that
    // expect the window to close hold one instead of a reference.
    static bool isClosed(QPointer<frmMiscl_GP>& form)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return FormRegistry::instance<frmMiscl_GP>().isNull() && form.isNull();
    }
};

TEST_F(frmMiscl_GPTest, LoadNamesTheUserInTheCaptionAndHidesWhatIsTyped)
{
    // Changed before the window opens, because the caption is checked right after loading. The
    // apostrophe must appear in it as typed.
    mdlGlbVar::UserName = QStringLiteral("O'Brien");
    frmMiscl_GP& form = open();

    EXPECT_EQ(form.caption(), QStringLiteral("::  Ganti Password Untuk User : O'Brien :: "));
    for (QLineEdit* box : {form.txtPassLama, form.txtPassBaru, form.txtPassConf})
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmMiscl_GPTest, AChangeStoresAHashOfTheTrimmedPasswordAndClosesTheWindow)
{
    QPointer<frmMiscl_GP> form = &open();

    // A trailing blank in both boxes passes the exact comparison; the blank is not stored.
    save(*form, QStringLiteral(" lama123 "), QStringLiteral("rahasia "), QStringLiteral("rahasia "));

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("BUDI, perubahan password anda telah tersimpan."));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_EQ(boxes->last().style, vbInformation);

    const QString stored = storedPwd(kUser);
    // The value must be a hash that matches the new password without its blank and no longer
    // matches the old one.
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(checkPassword(stored, QStringLiteral("rahasia")).matches);
    EXPECT_FALSE(checkPassword(stored, kOld).matches);
    EXPECT_TRUE(isClosed(form));
}

TEST_F(frmMiscl_GPTest, AnUnknownUserIsToldSoAndNothingIsStored)
{
    mdlGlbVar::UserName = QStringLiteral("HILANG");
    frmMiscl_GP& form = open();
    // The name logged in has no row, so the row of kUser is watched instead: an update that
    // reached the wrong user would change it.
    const QString before = storedPwd(kUser);

    save(form, kOld, QStringLiteral("baru"), QStringLiteral("baru"));

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("User tidak terdaftar !"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_EQ(boxes->last().style, vbInformation);
    EXPECT_EQ(storedPwd(kUser), before);
    EXPECT_TRUE(form.isLoaded());
}

TEST_F(frmMiscl_GPTest, AWrongOldPasswordIsRefusedAndTheFocusGoesBackToIt)
{
    frmMiscl_GP& form = open();
    const QString before = storedPwd(kUser);

    // One character too few, the right letters in the wrong case, and nothing at all. The second
    // shows that upper and lower case count as different.
    for (const QString& wrong : {QStringLiteral("lama12"), QStringLiteral("LAMA123"), QString()}) {
        boxes->clear();
        save(form, wrong, QStringLiteral("baru"), QStringLiteral("baru"));

        ASSERT_EQ(boxes->shown().size(), 1u) << wrong.toStdString();
        EXPECT_EQ(boxes->last().prompt, QStringLiteral("BUDI, password yang anda masukkan salah !"));
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
        EXPECT_EQ(boxes->last().style, vbInformation);
        // save() leaves the focus on the button, so finding it in the old password's box proves
        // that the window moved it there.
        EXPECT_EQ(form.focusWidget(), form.txtPassLama) << wrong.toStdString();
    }
    EXPECT_EQ(storedPwd(kUser), before);
    EXPECT_TRUE(form.isLoaded());
}

TEST_F(frmMiscl_GPTest, ANewPasswordThatCannotBeUsedIsRefusedBeforeAnythingIsStored)
{
    frmMiscl_GP& form = open();
    const QString before = storedPwd(kUser);

    // The rows also fix the order of the checks. An empty password with "x" as confirmation is
    // reported as empty, not as different. "abc" and "abc " are refused, so they are compared
    // before blanks are trimmed. The last two rows hold a character outside Latin-1 and U+00FF,
    // the last one within it.
    const struct {
        QString baru;
        QString conf;
        QString prompt;
        // Points to a box of the open window, so the table can be built only after open().
        QLineEdit* focus;
    } cases[] = {
        {QString(), QStringLiteral("x"), QStringLiteral("Password baru tidak boleh kosong !"), form.txtPassBaru},
        {QStringLiteral("    "), QStringLiteral("    "), QStringLiteral("Password baru tidak boleh kosong !"),
         form.txtPassBaru},
        {QStringLiteral("baru"), QString(), QStringLiteral("Konfirmasi Password baru tidak boleh kosong !"),
         form.txtPassConf},
        {QStringLiteral("baru"), QStringLiteral("   "), QStringLiteral("Konfirmasi Password baru tidak boleh kosong !"),
         form.txtPassConf},
        {QStringLiteral("abc"), QStringLiteral("abc "), QStringLiteral("Password baru dan konfirmasi tidak sama !"),
         form.txtPassBaru},
        {QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("Password baru dan konfirmasi tidak sama !"),
         form.txtPassBaru},
        {QString(21, u'x'), QString(21, u'x'), QStringLiteral("Password baru maksimal 20 karakter !"),
         form.txtPassBaru},
        {QStringLiteral("kata\u4E2D"), QStringLiteral("kata\u4E2D"),
         QStringLiteral("Password baru mengandung karakter yang tidak diizinkan !"), form.txtPassBaru},
        {QStringLiteral("sandi\u00FF"), QStringLiteral("sandi\u00FF"),
         QStringLiteral("Password baru mengandung karakter yang tidak diizinkan !"), form.txtPassBaru},
    };
    for (const auto& c : cases) {
        boxes->clear();
        // The old password is right in each round, so the refusal can only come from the new one
        // or its confirmation.
        save(form, kOld, c.baru, c.conf);

        SCOPED_TRACE("new \"" + c.baru.toStdString() + "\", confirmation \"" + c.conf.toStdString() + "\"");
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->last().prompt, c.prompt);
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
        EXPECT_EQ(boxes->last().style, vbExclamation);
        EXPECT_EQ(form.focusWidget(), c.focus);
        EXPECT_EQ(storedPwd(kUser), before);
        // The window stays open after each refusal, which lets the same form serve all the rounds.
        EXPECT_TRUE(form.isLoaded());
    }
}

TEST_F(frmMiscl_GPTest, ANewPasswordOfExactlyTwentyCharactersWithinBlanksIsAccepted)
{
    QPointer<frmMiscl_GP> form = &open();
    // With a blank on each side 22 characters are typed, and 20 remain after trimming. As 21 are
    // refused in the test above, this marks the limit from the other side and shows that the
    // length is taken from the trimmed text.
    const QString twenty = QStringLiteral("abcdefghij0123456789");

    save(*form, kOld, QStringLiteral(" ") + twenty + QStringLiteral(" "),
         QStringLiteral(" ") + twenty + QStringLiteral(" "));

    EXPECT_EQ(boxes->last().prompt, QStringLiteral("BUDI, perubahan password anda telah tersimpan."));
    EXPECT_TRUE(checkPassword(storedPwd(kUser), twenty).matches);
    EXPECT_TRUE(isClosed(form));
}

TEST_F(frmMiscl_GPTest, AnOldPasswordStoredScrambledIsAcceptedAndReplacedByAHash)
{
    mdlGlbVar::Conn->exec(QStringLiteral("UPDATE TblMst_Login SET pwd = ? WHERE Nama = ?"),
                          {EncryptPassword(QStringLiteral("tua")), kUser});
    // The row now holds the output of EncryptPassword, the older form of storage, which the window
    // has to check as well.
    frmMiscl_GP& form = open();

    save(form, QStringLiteral("salah"), QStringLiteral("baru"), QStringLiteral("baru"));
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("BUDI, password yang anda masukkan salah !"));
    // A failed attempt must not convert the value: it is still the scrambled text, and only a
    // successful change replaces it with a hash.
    EXPECT_EQ(storedPwd(kUser), EncryptPassword(QStringLiteral("tua")));

    boxes->clear();
    save(form, QStringLiteral("tua"), QStringLiteral("baru"), QStringLiteral("baru"));

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("BUDI, perubahan password anda telah tersimpan."));
    const QString stored = storedPwd(kUser);
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(checkPassword(stored, QStringLiteral("baru")).matches);
}

TEST_F(frmMiscl_GPTest, AUserNameWithAnApostropheIsLookedUpAndUpdated)
{
    addUser(QStringLiteral("D'Arcy"), QStringLiteral("kunci"), QStringLiteral("GUDANG"));
    mdlGlbVar::UserName = QStringLiteral("D'Arcy");
    // The value of the other user is kept for comparison, because the update may touch only the
    // row of the one logged in.
    const QString budi = storedPwd(kUser);
    QPointer<frmMiscl_GP> form = &open();

    // Pasted into the SQL text, the apostrophe would end the string early, so both the lookup and
    // the update have to treat the name as data.
    save(*form, QStringLiteral("kunci"), QStringLiteral("pintu"), QStringLiteral("pintu"));

    EXPECT_EQ(boxes->last().prompt, QStringLiteral("D'Arcy, perubahan password anda telah tersimpan."));
    EXPECT_TRUE(checkPassword(storedPwd(QStringLiteral("D'Arcy")), QStringLiteral("pintu")).matches);
    EXPECT_EQ(storedPwd(kUser), budi);
    EXPECT_TRUE(isClosed(form));
}

// RAISE(IGNORE) makes SQLite skip the row without an error, so the statement succeeds with no row
// changed. Only the number of changed rows can tell the window that nothing was stored. The
// trigger does not affect reading, so the old password is still accepted first.
TEST_F(frmMiscl_GPTest, AnUpdateThatFindsTheUserGoneDoesNotClaimSuccess)
{
    // Another station's change lands between the check and the update: the
    // update changes no row.
    mdlGlbVar::Conn->exec(
        QStringLiteral("CREATE TRIGGER gone BEFORE UPDATE ON TblMst_Login BEGIN SELECT RAISE(IGNORE); END"));
    frmMiscl_GP& form = open();
    const QString before = storedPwd(kUser);

    save(form, kOld, QStringLiteral("baru"), QStringLiteral("baru"));

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("User tidak terdaftar !"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_EQ(storedPwd(kUser), before);
    EXPECT_TRUE(form.isLoaded());
}

// RAISE(ABORT) makes the update itself fail with the given text, unlike the test above, where it
// passes without an error. The text must reach the operator within the message.
TEST_F(frmMiscl_GPTest, ADatabaseFailureIsShownAndTheWindowStaysOpen)
{
    mdlGlbVar::Conn->exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON TblMst_Login BEGIN SELECT RAISE(ABORT, 'disk penuh'); END"));
    frmMiscl_GP& form = open();
    const QString before = storedPwd(kUser);

    save(form, kOld, QStringLiteral("baru"), QStringLiteral("baru"));

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("disk penuh"))) << boxes->last().prompt.toStdString();
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_EQ(storedPwd(kUser), before);
    EXPECT_TRUE(form.isLoaded());
    // What was typed stays in the boxes, so the operator can press save again without filling them
    // in anew.
    EXPECT_EQ(form.txtPassBaru->text(), QStringLiteral("baru"));
}

TEST_F(frmMiscl_GPTest, EnterMovesThroughTheBoxesToTheSaveButtonWhichAnotherEnterPresses)
{
    QPointer<frmMiscl_GP> form = &open();
    form->txtPassLama->setText(kOld);
    form->txtPassBaru->setText(QStringLiteral("baru"));
    form->txtPassConf->setText(QStringLiteral("baru"));
    form->txtPassLama->setFocus();
    ASSERT_EQ(form->focusWidget(), form->txtPassLama);

    // The list type is written out because the boxes and the button have different pointer types,
    // from which no common one would be deduced. Three presses lead from the old password through
    // the other two boxes to the save button.
    for (QWidget* next : std::initializer_list<QWidget*>{form->txtPassBaru, form->txtPassConf, form->cmdEntry[0]}) {
        pressEnter(form);
        EXPECT_EQ(form->focusWidget(), next);
    }
    EXPECT_TRUE(boxes->shown().empty());
    // Reaching the button must not save yet: the old password is still the stored one and no box
    // has appeared.
    EXPECT_TRUE(checkPassword(storedPwd(kUser), kOld).matches);

    // Only the fourth Enter brings up a box, so the answer is prepared here and not before the
    // loop.
    boxes->answer(platform::forms::vbOK);
    pressEnter(form);

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("BUDI, perubahan password anda telah tersimpan."));
    EXPECT_TRUE(isClosed(form));
}

TEST_F(frmMiscl_GPTest, TheCloseButtonLeavesThePasswordAsItWas)
{
    QPointer<frmMiscl_GP> form = &open();
    const QString before = storedPwd(kUser);
    // The boxes hold a change that would be accepted, so the password stays the same only because
    // the other button was pressed.
    form->txtPassLama->setText(kOld);
    form->txtPassBaru->setText(QStringLiteral("baru"));
    form->txtPassConf->setText(QStringLiteral("baru"));

    form->cmdEntry[1]->click();

    EXPECT_TRUE(isClosed(form));
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(storedPwd(kUser), before);
}

TEST_F(frmMiscl_GPTest, TheFocusedBoxOrButtonIsTinted)
{
    frmMiscl_GP& form = open();

    form.txtPassBaru->setFocus();
    EXPECT_EQ(form.txtPassBaru->palette().color(QPalette::Base), platform::forms::FocusTextColour);

    // Moving the focus on shows both halves of the rule: the button takes its tint and the box it
    // left loses its own.
    form.cmdEntry[0]->setFocus();
    EXPECT_EQ(form.cmdEntry[0]->palette().color(QPalette::Button), platform::forms::FocusButtonColour);
    EXPECT_NE(form.txtPassBaru->palette().color(QPalette::Base), platform::forms::FocusTextColour);
}

}  // namespace
