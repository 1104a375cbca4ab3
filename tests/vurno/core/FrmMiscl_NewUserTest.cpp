// The new-user window: what it refuses and with which words, what it stores (a hashed password and no
// rights), a name taken by another station at the last moment, and its keys.
#include "vurno/core/FrmMiscl_NewUser.h"

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/UserRightsMessages.h"
#include "vurno/core/UserRightsStore.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace vurno;
using namespace vurno::userrights;
using platform::forms::FormRegistry;
using platform::forms::vbInformation;
using platform::forms::vbOK;

namespace {

// Drives the new-user window as an operator would, by filling its fields, clicking its buttons and
// sending keys, then checks the boxes, the focus and the rows in TblMst_Login. Each test starts
// from a fresh database that already holds ADMIN, so a count of 1 means nothing was added. A box
// needs its answer scripted before the action that brings it up, because the fixture counts
// unanswered boxes as failures. The two index constants pick the save and close buttons out of
// cmdEntry.
constexpr int kSimpan = 0, kTutup = 1;

class NewUserTest : public vurno::testing::CoreFixture {
protected:
    // The base SetUp goes first, because openFreshDatabase takes its paths from the data folder
    // set there and hashing must already be cheap.
    void SetUp() override
    {
        CoreFixture::SetUp();
        openFreshDatabase();
        mdlGlbVar::UserName = QStringLiteral("ADMIN");
    }

    // The registry keeps the window, and the fixture's TearDown unloads it, so tests hold a
    // reference and do not delete it.
    FrmMiscl_NewUser& open() { return FormRegistry::show<FrmMiscl_NewUser>(); }

    static void fill(FrmMiscl_NewUser& form, const QString& name, const QString& division, const QString& password)
    {
        form.txtNama->setText(name);
        form.cboDiv->setEditText(division);
        form.txtPwd->setText(password);
    }

    int userCount() { return mdlGlbVar::Conn->scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Login")).toInt(); }

    static QStringList comboItems(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // Sends press and release straight to the widget, whether or not it has the focus. The text
    // matters as much as the key, since a line edit inserts the event's text. The result tells
    // whether the press was accepted.
    static bool sendKey(QWidget* to, int key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &press);
        QCoreApplication::sendEvent(to, &release);
        return press.isAccepted();
    }

    // Shows the window as the active one with the focus in `control`.
    static void focus(FrmMiscl_NewUser& form, QWidget* control)
    {
        // Activation has to be processed before setFocus, as focus is given only within the active
        // window. The second round of events lets the focus handlers finish before a test sends
        // keys.
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
        control->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }
};

TEST_F(NewUserTest, LoadOffersTheDivisionsUsersAlreadyHave)
{
    addUser(QStringLiteral("BUDI"), QStringLiteral("budi"), QStringLiteral("GUDANG"));
    // The spaces must be gone from the list, where this division is expected as plain TIMBANGAN.
    addUser(QStringLiteral("CITRA"), QStringLiteral("citra"), QStringLiteral("  TIMBANGAN "));
    addUser(QStringLiteral("DEDI"), QStringLiteral("dedi"), QStringLiteral("gudang"));
    // A user without a division must not add a second empty entry beside the one at the top.
    addUser(QStringLiteral("EKO"), QStringLiteral("eko"), QString());

    auto& form = open();

    EXPECT_EQ(form.caption(), QStringLiteral("::Entry User Baru ::"));
    QStringList items = comboItems(form.cboDiv);
    // takeFirst needs a non-empty list, so the test stops here if nothing was offered.
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.takeFirst(), QString());
    // Only the empty first entry has a fixed place; the order of the others is not tested.
    items.sort();
    // Divisions compare without case, as the table does: "gudang" is GUDANG's.
    EXPECT_EQ(items, (QStringList{"ADMINISTRATOR", "GUDANG", "TIMBANGAN"}));
    EXPECT_TRUE(form.cboDiv->currentText().isEmpty());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(NewUserTest, RefusesMissingOrTakenInputWithItsWordsAndStoresNothing)
{
    struct Case {
        QString name, division, password;
        QString message;
        bool focusPassword;
    };
    // One character over the 20 that the message allows.
    const QString tooLong(21, u'p');
    const Case cases[] = {
        {"", "GUDANG", "rahasia", "Nama User Masih Kosong!!!", false},
        {"   ", "GUDANG", "rahasia", "Nama User Masih Kosong!!!", false},
        {"BUDI", "", "rahasia", "Divisi User Masih Kosong!!!", false},
        {"BUDI", "  ", "rahasia", "Divisi User Masih Kosong!!!", false},
        {"BUDI", "GUDANG", "", "Password User Masih Kosong!!!", true},
        {"BUDI", "GUDANG", "    ", "Password User Masih Kosong!!!", true},
        {"BUDI", "GUDANG", tooLong, QStringLiteral("Password maksimal 20 karakter !"), true},
        {"BUDI", "GUDANG", QStringLiteral("kunci\u0109"),
         QStringLiteral("Password mengandung karakter yang tidak diizinkan !"), true},
        // A name taken is told first, whatever else is missing; the name compares without case.
        {"admin", "GUDANG", "rahasia", "Nama User Ini Sudah Ada!!!", false},
        {" ADMIN ", "", "", "Nama User Ini Sudah Ada!!!", false},
    };
    auto& form = open();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + "|" + c.division + "|" + c.password).toStdString());
        fill(form, c.name, c.division, c.password);
        // The level plays no part in these refusals; it is filled in to show that a refused save
        // leaves it alone.
        form.txtLevel->setText(QStringLiteral("3"));
        // Starts the focus in a field that no case expects, so the focus check below passes only
        // if the refusal moved it.
        focus(form, form.txtLevel);
        boxes->clear();
        boxes->answer(vbOK);

        form.cmdEntry[kSimpan]->click();

        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->last().prompt, c.message);
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
        EXPECT_EQ(boxes->last().style, vbInformation);
        expectBoxesSettled();  // before the next case's clear forgets it
        EXPECT_EQ(form.focusWidget(), c.focusPassword ? form.txtPwd : form.txtNama);
        // Only ADMIN is there: the refused entry left no row.
        EXPECT_EQ(userCount(), 1);
        // The fields stay as typed, to be put right.
        EXPECT_EQ(form.txtNama->text(), c.name);
        EXPECT_EQ(form.cboDiv->currentText(), c.division);
        EXPECT_EQ(form.txtPwd->text(), c.password);
        EXPECT_EQ(form.txtLevel->text(), QStringLiteral("3"));
    }
}

TEST_F(NewUserTest, StoresTheUserWithAHashedPasswordAndNoRightsThenClearsTheFields)
{
    // BUDI brings in GUDANG only, so finding TIMBANGAN in the list at the end proves the save
    // refreshed it.
    addUser(QStringLiteral("BUDI"), QStringLiteral("budi"), QStringLiteral("GUDANG"));
    auto& form = open();
    // Name, division and password carry outer spaces that must not be stored, and the apostrophe
    // would break an insert that pasted the name into its SQL.
    fill(form, QStringLiteral(" O'NEIL "), QStringLiteral(" TIMBANGAN "), QStringLiteral("  rahasia  "));
    form.txtLevel->setText(QStringLiteral("5"));
    boxes->answer(vbOK);

    form.cmdEntry[kSimpan]->click();

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Data Telah Tersimpan!!!"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_EQ(boxes->last().style, vbInformation);

    const auto row = mdlGlbVar::Conn->selectOne(QStringLiteral("SELECT * FROM TblMst_Login WHERE Nama = ?"),
                                                {QStringLiteral("O'NEIL")});
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["Nama"].toString(), QStringLiteral("O'NEIL"));
    EXPECT_EQ((*row)["Bagian"].toString(), QStringLiteral("TIMBANGAN"));
    const QString pwd = (*row)["pwd"].toString();
    EXPECT_TRUE(isPasswordHash(pwd));
    // The stored hash must match the word without the spaces typed around it.
    EXPECT_TRUE(checkPassword(pwd, QStringLiteral("rahasia")).matches);
    // Rights{} has no right set, so a new user can do nothing until rights are given.
    EXPECT_EQ(findUser(*mdlGlbVar::Conn, QStringLiteral("O'NEIL"))->rights, Rights{});

    EXPECT_TRUE(form.txtNama->text().isEmpty());
    EXPECT_TRUE(form.cboDiv->currentText().isEmpty());
    EXPECT_TRUE(form.txtPwd->text().isEmpty());
    EXPECT_TRUE(form.txtLevel->text().isEmpty());
    EXPECT_TRUE(comboItems(form.cboDiv).contains(QStringLiteral("TIMBANGAN")));  // offered from now on
    EXPECT_TRUE(form.isLoaded());
}

TEST_F(NewUserTest, ANameStoredByAnotherStationAfterTheCheckIsRefusedByTheInsert)
{
    auto& form = open();
    fill(form, QStringLiteral("EKO"), QStringLiteral("GUDANG"), QStringLiteral("rahasia"));
    // The window found no EKO; before its insert, another station stores one (in another case).
    platform::db::Connection::open(mdlGlbVar::DBPath)
        .exec(QStringLiteral("INSERT INTO TblMst_Login (Nama, Bagian) VALUES ('eko', 'IT')"));
    boxes->answer(vbOK);

    // Calls the storing step directly instead of clicking the button, so the refusal has to come
    // from the insert and not from the check before it.
    EXPECT_FALSE(form.SimpanData());

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Nama User Ini Sudah Ada!!!"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
    EXPECT_EQ(boxes->last().style, vbInformation);
    EXPECT_EQ(userCount(), 2);
    // The division is still the other station's IT and not GUDANG, so the existing row was not
    // overwritten.
    EXPECT_EQ(findUser(*mdlGlbVar::Conn, QStringLiteral("EKO"))->bagian, QStringLiteral("IT"));
    EXPECT_EQ(form.txtNama->text(), QStringLiteral("EKO"));

    // The store function gives the same answer for a third spelling. The qualified name is needed
    // because plain addUser would mean the fixture's member here.
    EXPECT_EQ(userrights::addUser(*mdlGlbVar::Conn, QStringLiteral("Eko"), QString(), QString()), AddResult::NameTaken);
}

// RAISE(ABORT) cancels the insert and hands its message on as the error text. The window must tell
// this from a taken name, so the title is Kesalahan and not Pesan.
TEST_F(NewUserTest, AFailedInsertShowsTheErrorBoxAndNeverSaysStored)
{
    // Something the database refuses that is not the name: the station's disk is full, say.
    mdlGlbVar::Conn->exec(
        QStringLiteral("CREATE TRIGGER refuse_users BEFORE INSERT ON TblMst_Login "
                       "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    auto& form = open();
    fill(form, QStringLiteral("EKO"), QStringLiteral("GUDANG"), QStringLiteral("rahasia"));
    boxes->answer(vbOK);

    form.cmdEntry[kSimpan]->click();

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().title, QStringLiteral("Kesalahan"));
    EXPECT_EQ(boxes->last().style, vbInformation);
    // The system's text and the closing words are checked apart, which leaves the rest of the
    // prompt free.
    EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("database or disk is full")));
    EXPECT_TRUE(
        boxes->last().prompt.endsWith(QStringLiteral(" Ada Kesalahan Harap Hubungi IT ! (Err on :Simpan Data)")));
    EXPECT_EQ(userCount(), 1);
    // The entry stays in the window after the failure, so the operator can try again without
    // typing it anew.
    EXPECT_EQ(form.txtNama->text(), QStringLiteral("EKO"));
    EXPECT_EQ(form.cboDiv->currentText(), QStringLiteral("GUDANG"));
    EXPECT_EQ(form.txtPwd->text(), QStringLiteral("rahasia"));
}

TEST_F(NewUserTest, LevelTakesDigitsAndBackspaceOnly)
{
    auto& form = open();
    focus(form, form.txtLevel);
    // Of the five keys sent only 1 and 2 get through, giving "12"; the letter, the space and the
    // minus sign are dropped.
    for (const auto& [key, text] : std::initializer_list<std::pair<int, QString>>{
             {Qt::Key_1, "1"}, {Qt::Key_A, "a"}, {Qt::Key_2, "2"}, {Qt::Key_Space, " "}, {Qt::Key_Minus, "-"}})
        sendKey(form.txtLevel, key, text);
    EXPECT_EQ(form.txtLevel->text(), QStringLiteral("12"));
    // Backspace carries the control character as its text, so a filter that let only digits
    // through would block it.
    sendKey(form.txtLevel, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(form.txtLevel->text(), QStringLiteral("1"));
    // Enter is no digit either: dropped, the focus stays.
    sendKey(form.txtLevel, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(form.focusWidget(), form.txtLevel);
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(NewUserTest, EnterMovesFromDivisionToPasswordToSaveWithoutSavingAndEscIsNotBound)
{
    auto& form = open();
    // The password is left empty on purpose: Enter must move on from it without a complaint, as
    // only saving checks the fields.
    fill(form, QStringLiteral("EKO"), QStringLiteral("GUDANG"), QString());
    focus(form, form.cboDiv);

    sendKey(form.cboDiv, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(form.focusWidget(), form.txtPwd);
    sendKey(form.txtPwd, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(form.focusWidget(), form.cmdEntry[kSimpan]);

    // Its close button says nothing of Esc, so Esc closes nothing.
    sendKey(form.cmdEntry[kSimpan], Qt::Key_Escape);
    EXPECT_TRUE(form.isLoaded());
    EXPECT_TRUE(boxes->shown().empty());
    // Enter brought the focus to the save button but did not press it, so ADMIN is still the only
    // user.
    EXPECT_EQ(userCount(), 1);

    // The reference dangles once the window is deleted, so a QPointer, which turns null by itself,
    // is used to see it go.
    const QPointer<FrmMiscl_NewUser> ref(&form);
    form.cmdEntry[kTutup]->click();
    // Closing only queues the deletion, which has to be delivered by hand before the pointer can
    // be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ref.isNull());
}

}  // namespace
