// The completed-weighing editor on a real database, opened from the browser: what it loads, the
// save with its reason and history row, the plate's photos, a row gone before saving, the reprint
// question, and the browser refreshed on its row however the editor closes.
#include "vurno/weighing/frmTra_Edit.h"

#include "CompletedWeighingsFixture.h"
#include "Printers.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/weighing/frmTra_View.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace vurno {
namespace {

using namespace platform::forms;

// Every test goes through the browser: editRow2 picks the row and opens the editor, the test
// changes fields, scripts the dialogs on boxes in the order they will appear, and presses Save.
// Only after settle does the registry show whether the editor is gone, and the database, photo
// folder and browser grid are then checked.
class frmTra_EditTest : public testing::CompletedWeighingsFixture {
protected:
    // The browser with row 2 (26000041) picked for editing; the editor it opened.
    frmTra_Edit* editRow2()
    {
        browser = &FormRegistry::show<frmTra_View>();
        // Row 0 is the heading and the list runs from the highest record down, so row 1 is
        // 26000042 and row 2 is 26000041.
        browser->Flex->setRow(2);
        browser->cmdCust_Click(frmTra_View::BtnEdit);
        // The registry's pointer is null when the editor is already gone, so callers assert on the
        // result before using it. The raw pointer returned dangles once a closed editor has been
        // destroyed by settle.
        return FormRegistry::instance<frmTra_Edit>().data();
    }
    // Deferred deletes normally wait for an event loop, which these tests do not run. Delivering
    // them by hand destroys closed forms, and the registry's pointer to the editor turns null.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QString photo(const QString& name) const { return QDir(photos).filePath(name); }
    // ASSERT_TRUE needs a function returning void, and it leaves only this helper: after a failed
    // open the calling test still runs on.
    static void touch(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty bytes, just like an empty file. Tests that must
    // prove a file is gone therefore use QFileInfo::exists.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The column name is put into the SQL text because a name cannot be bound as a parameter, so
    // pass only literal column names. The record is fixed to the one editRow2 picks.
    QString storedField(const QString& field)
    {
        return conn()
            .scalar(QStringLiteral("SELECT %1 FROM TblTrans_Penimbangan2 WHERE NoRecord = '26000041'").arg(field))
            .toString();
    }

    // Null until editRow2 has run; it stays usable after the editor has closed.
    frmTra_View* browser = nullptr;
};

TEST_F(frmTra_EditTest, LoadsThePickedWeighing)
{
    // With two companies of one name, a selection made by name could land on key 4. The check for
    // key 3 below shows that the stored key decides.
    testing::storeCompany(conn(), 4, QStringLiteral("P04"),
                          QStringLiteral("Sinar Jaya"));  // the same name, another key
    frmTra_Edit* e = editRow2();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->caption(), QStringLiteral(":: Edit Transaksi ::"));
    // The browser is disabled while the editor is open, so its picked row cannot change underneath
    // the edit.
    EXPECT_FALSE(browser->isEnabled());
    EXPECT_EQ(e->lblNoRecord->text(), QStringLiteral("26000041"));
    EXPECT_EQ(e->TxtNopol->text(), QStringLiteral("B-1-AA"));
    EXPECT_EQ(e->cboPeru->selectedKey(), std::optional<std::int64_t>(3));
    EXPECT_EQ(e->cboBrg->selectedKey(), std::optional<std::int64_t>(1));
    EXPECT_EQ(e->txtNama->text(), QStringLiteral("Budi"));
    EXPECT_EQ(e->TxtKet->text(), QStringLiteral("SJ-41"));
    EXPECT_EQ(e->lblTglJam[1]->text(), QStringLiteral("14/03/2026 08:00:07"));
    EXPECT_EQ(e->lblBerat1->text(), QStringLiteral("12,500"));
    EXPECT_EQ(e->lblBerat2->text(), QStringLiteral("4,300"));
    // Netto is the first weight less the second: 12,500 - 4,300 = 8,200.
    EXPECT_EQ(e->lblNetto->text(), QStringLiteral("8,200"));
    EXPECT_FALSE(e->imgTimbang[1]->isVisibleTo(e));
}

TEST_F(frmTra_EditTest, ChangingOnlyTheDriverRenamesNothingAndOffersTheReprint)
{
    // The plate stays the same, so the photo's old and new names are equal. A rename attempted
    // anyway would find its target already there; the photo must come through with its bytes
    // unchanged.
    touch(photo(QStringLiteral("26000041.B-1-AA.jpg")), "second");
    frmTra_Edit* e = editRow2();
    ASSERT_NE(e, nullptr);
    e->txtNama->setText(QStringLiteral("Joko"));
    // The typed text answers the reason box and vbNo the reprint question, in the order the save
    // shows them.
    boxes->type(QStringLiteral("sopir salah")).answer(vbNo);
    e->cmdEntry_Click(frmTra_Edit::SaveButton);
    settle();

    EXPECT_EQ(boxes->shown()[0].prompt, QStringLiteral("Alasan Edit data"));
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Data sudah Tersimpan, Apakah anda akan mencetak ulang tiket?"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("konfirmasi"));
    EXPECT_EQ(boxes->last().style, vbYesNo | vbQuestion);
    EXPECT_EQ(storedField(QStringLiteral("Sopir")), QStringLiteral("Joko"));
    EXPECT_EQ(storedField(QStringLiteral("NoPolisi")), QStringLiteral("B-1-AA"));
    // A history entry reads kind, record number, reason and EKO, joined by bars.
    EXPECT_EQ(history(), QStringList{"Edit Transaksi|26000041|sopir salah|EKO"});
    EXPECT_EQ(contents(photo(QStringLiteral("26000041.B-1-AA.jpg"))), QByteArray("second"));
    EXPECT_TRUE(FormRegistry::instance<frmTra_Edit>().isNull());
}

TEST_F(frmTra_EditTest, PlateChangeRenamesBothPhotos)
{
    // The first weighing's photo is named record, dot, plate and Timb1; the second weighing's has
    // no suffix. The different contents show that the two files were not swapped by the rename.
    touch(photo(QStringLiteral("26000041.B-1-AATimb1.jpg")), "first");
    touch(photo(QStringLiteral("26000041.B-1-AA.jpg")), "second");
    frmTra_Edit* e = editRow2();
    ASSERT_NE(e, nullptr);
    // Typed in lower case on purpose: the stored plate and both new photo names must come out in
    // capitals.
    e->TxtNopol->setText(QStringLiteral("b-1-ac"));
    boxes->type(QStringLiteral("plat salah")).answer(vbNo);
    e->cmdEntry_Click(frmTra_Edit::SaveButton);
    settle();

    EXPECT_EQ(storedField(QStringLiteral("NoPolisi")), QStringLiteral("B-1-AC"));
    EXPECT_EQ(contents(photo(QStringLiteral("26000041.B-1-ACTimb1.jpg"))), QByteArray("first"));
    EXPECT_EQ(contents(photo(QStringLiteral("26000041.B-1-AC.jpg"))), QByteArray("second"));
    EXPECT_FALSE(QFileInfo::exists(photo(QStringLiteral("26000041.B-1-AATimb1.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(photo(QStringLiteral("26000041.B-1-AA.jpg"))));
}

TEST_F(frmTra_EditTest, PlateChangeNeverOverwritesAPhoto)
{
    touch(photo(QStringLiteral("26000041.B-1-AA.jpg")), "second");
    // The name the second photo would move to is already taken before the save.
    touch(photo(QStringLiteral("26000041.B-1-AC.jpg")), "someone else's");
    frmTra_Edit* e = editRow2();
    ASSERT_NE(e, nullptr);
    e->TxtNopol->setText(QStringLiteral("B-1-AC"));
    // Three dialogs are expected: the reason, a warning about the photo answered with OK, and the
    // reprint question.
    boxes->type(QStringLiteral("plat salah")).answer(vbOK).answer(vbNo);
    e->cmdEntry_Click(frmTra_Edit::SaveButton);
    settle();

    // An ASSERT, because the next lines index into the list and would read past its end if the
    // warning were absent.
    ASSERT_EQ(boxes->shown().size(), 3u);
    EXPECT_EQ(boxes->shown()[1].style, vbExclamation);
    EXPECT_FALSE(boxes->shown()[1].prompt.isEmpty());
    EXPECT_EQ(storedField(QStringLiteral("NoPolisi")), QStringLiteral("B-1-AC"));  // the row stays corrected
    EXPECT_EQ(contents(photo(QStringLiteral("26000041.B-1-AA.jpg"))), QByteArray("second"));
    EXPECT_EQ(contents(photo(QStringLiteral("26000041.B-1-AC.jpg"))), QByteArray("someone else's"));
}

TEST_F(frmTra_EditTest, RowDeletedByAnotherStationBeforeSaving)
{
    frmTra_Edit* e = editRow2();
    ASSERT_NE(e, nullptr);
    {
        // A second connection to the same database file stands for the other station. The inner
        // scope ends it before the editor saves.
        platform::db::Connection other = platform::db::Connection::open(conn().path());
        other.exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan2 WHERE NoRecord = '26000041'"));
    }
    e->txtNama->setText(QStringLiteral("Joko"));
    boxes->type(QStringLiteral("x")).answer(vbOK);
    e->cmdEntry_Click(frmTra_Edit::SaveButton);
    settle();

    ASSERT_EQ(boxes->shown().size(), 2u);  // no reprint question
    EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("Perubahan tidak disimpan")));
    // No row was updated, so no history entry may claim an edit.
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(FormRegistry::instance<frmTra_Edit>().isNull());
    EXPECT_EQ(browser->Flex->Rows(), 2);  // refreshed without the deleted row
}

TEST_F(frmTra_EditTest, RefusesAnIncompleteEditBeforeAskingTheReason)
{
    // Each case spoils one field and names the message it must bring. The plate case uses two
    // spaces, so a blank plate counts as missing.
    struct Case {
        const char* name;
        std::function<void(frmTra_Edit&)> spoil;
        const char* prompt;
    };
    const Case cases[] = {
        {"plate", [](frmTra_Edit& e) { e.TxtNopol->setText(QStringLiteral("  ")); }, "No Polisi harus diisi"},
        {"company", [](frmTra_Edit& e) { e.cboPeru->clearSelection(); },
         "Supplier belum dipilih. Pilih supplier dari daftar."},
        {"material", [](frmTra_Edit& e) { e.cboBrg->clearSelection(); },
         "Barang belum dipilih. Pilih barang dari daftar."},
    };
    frmTra_Edit* e = editRow2();
    ASSERT_NE(e, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the record's values again, undoing the previous case's damage; otherwise the
        // missing plate would still be refused first in the later cases.
        e->PanggilData();
        c.spoil(*e);
        boxes->clear();
        boxes->answer(vbOK);
        e->cmdEntry_Click(frmTra_Edit::SaveButton);
        // Exactly one dialog means the refusal came before the reason box.
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->last().prompt, QString::fromUtf8(c.prompt));
    }
    EXPECT_TRUE(history().isEmpty());
    EXPECT_EQ(storedField(QStringLiteral("NoPolisi")), QStringLiteral("B-1-AA"));
}

TEST_F(frmTra_EditTest, ReasonIsRequiredAndABlankIsAccepted)
{
    frmTra_Edit* e = editRow2();
    ASSERT_NE(e, nullptr);
    e->txtNama->setText(QStringLiteral("Joko"));
    // Cancelling the box and confirming it empty are refused alike, with the same text, title and
    // style.
    for (bool cancelled : {true, false}) {
        boxes->clear();
        if (cancelled)
            boxes->cancel();
        else
            boxes->type(QString());
        boxes->answer(vbOK);
        e->cmdEntry_Click(frmTra_Edit::SaveButton);
        EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda harus mengisi alasan pengeditan data"));
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
        EXPECT_EQ(boxes->last().style, vbExclamation);
    }
    EXPECT_EQ(storedField(QStringLiteral("Sopir")), QStringLiteral("Budi"));
    // A refused reason leaves the editor open with its input, and the third save below relies on
    // that.
    EXPECT_FALSE(FormRegistry::instance<frmTra_Edit>().isNull());

    boxes->type(QStringLiteral(" ")).answer(vbNo);
    e->cmdEntry_Click(frmTra_Edit::SaveButton);
    // The single space is stored as typed, between the bars, without trimming.
    EXPECT_EQ(history(), QStringList{"Edit Transaksi|26000041| |EKO"});
}

TEST_F(frmTra_EditTest, FailedHistoryLeavesTheRowAndIsReported)
{
    // From here on an insert into the history fails with the text checked below, so the save
    // breaks at its history row.
    failHistoryInserts();
    frmTra_Edit* e = editRow2();
    ASSERT_NE(e, nullptr);
    e->txtNama->setText(QStringLiteral("Joko"));
    e->TxtNopol->setText(QStringLiteral("B-1-AC"));
    // The photo is there so that a rename done before the history row is secured would show: it
    // must still bear the old plate at the end.
    touch(photo(QStringLiteral("26000041.B-1-AA.jpg")), "second");
    boxes->type(QStringLiteral("x")).answer(vbOK);
    e->cmdEntry_Click(frmTra_Edit::SaveButton);
    EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("history is read-only")));
    EXPECT_EQ(storedField(QStringLiteral("Sopir")), QStringLiteral("Budi"));
    EXPECT_EQ(storedField(QStringLiteral("NoPolisi")), QStringLiteral("B-1-AA"));
    EXPECT_TRUE(QFileInfo::exists(photo(QStringLiteral("26000041.B-1-AA.jpg"))));
    // After a failure the editor stays open, so the input is not lost.
    EXPECT_FALSE(FormRegistry::instance<frmTra_Edit>().isNull());
}

TEST_F(frmTra_EditTest, ReprintNeedsTheRightAndLeavesCopyAlone)
{
    const QString port = ticketsToFile();
    frmTra_Edit* e = editRow2();
    ASSERT_NE(e, nullptr);
    // The flags are edit, delete and reprint, in that order. They change while the editor is
    // already open, so the reprint right must be looked up at saving time.
    setRights(true, true, false);
    boxes->type(QStringLiteral("x"));
    e->cmdEntry_Click(frmTra_Edit::SaveButton);
    settle();
    EXPECT_EQ(boxes->shown().size(), 1u);  // the reason only: no reprint question without the right
    EXPECT_TRUE(contents(port).isEmpty());

    setRights(true, true, true);
    // The first editor was destroyed by settle, so a new one is opened and the old pointer
    // replaced.
    e = editRow2();
    ASSERT_NE(e, nullptr);
    boxes->clear();
    boxes->type(QStringLiteral("y")).answer(vbYes);
    e->cmdEntry_Click(frmTra_Edit::SaveButton);
    settle();
    EXPECT_TRUE(contents(port).contains("26000041 (Cetak Ulang)") || contents(port).contains(" (Cetak Ulang)"))
        << contents(port).toStdString();
    // A reprint from the editor does not raise Copy, unlike the browser's own reprint, which adds
    // one.
    EXPECT_EQ(storedField(QStringLiteral("Copy")), QStringLiteral("0"));
}

// However the editor ends, the browser is enabled, refilled and back on the picked row.
TEST_F(frmTra_EditTest, EveryWayOfClosingRefreshesTheBrowserOnItsRow)
{
    // The script queues the dialog answers a way of closing needs; it must run before close, which
    // shows those dialogs.
    struct Case {
        const char* name;
        std::function<void(frmTra_Edit&)> close;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"Tutup", [](frmTra_Edit& e) { e.cmdEntry_Click(frmTra_Edit::CloseButton); }, [] {}},
        {"close box", [](frmTra_Edit& e) { e.close(); }, [] {}},
        {"save",
         [](frmTra_Edit& e) {
             e.txtNama->setText(QStringLiteral("Joko"));
             e.cmdEntry_Click(frmTra_Edit::SaveButton);
         },
         [this] { boxes->type(QStringLiteral("x")).answer(vbNo); }},
    };
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmTra_Edit* e = editRow2();
        ASSERT_NE(e, nullptr);
        // A weighing stored meanwhile by another station shows after the return.
        ++added;
        // The new records are 25000001, 25000002 and 25000003. They sort below 26000041, so the
        // picked record stays on row 2 while the row count shows that the list was read again.
        storeCompleted(conn(), testing::CompletedRow(QStringLiteral("2500000%1").arg(added), kEntry41, kNow,
                                                     QStringLiteral("X-%1").arg(added))
                                   .masters(3, 1));
        c.script();
        c.close(*e);
        settle();
        EXPECT_TRUE(FormRegistry::instance<frmTra_Edit>().isNull());
        EXPECT_TRUE(browser->isEnabled());
        // The heading, the two original weighings and those added so far: 4 rows after the first
        // pass, 6 after the third.
        EXPECT_EQ(browser->Flex->Rows(), 3 + added);
        EXPECT_EQ(browser->Flex->Row(), 2);
        EXPECT_EQ(browser->Flex->RowData(2).toString(), QStringLiteral("26000041"));
    }

    // Not found at load: the editor closes at once and the browser comes back all the same.
    browser->Flex->setRow(2);
    // The grid still lists the record, so the browser opens the editor for a row that no longer
    // exists.
    conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan2 WHERE NoRecord = '26000041'"));
    browser->cmdCust_Click(frmTra_View::BtnEdit);
    settle();
    EXPECT_TRUE(FormRegistry::instance<frmTra_Edit>().isNull());
    EXPECT_TRUE(browser->isEnabled());
    // With three added this is 5: the heading, 26000042 and the three new records. The selection
    // stays at position 2, which now belongs to another record.
    EXPECT_EQ(browser->Flex->Rows(), 2 + added);
    EXPECT_EQ(browser->Flex->Row(), 2);
}

}  // namespace
}  // namespace vurno
