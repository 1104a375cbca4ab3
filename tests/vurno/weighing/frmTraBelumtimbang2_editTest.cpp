// The open-weighing editor: what it loads, what a save writes (the row and its history row in one
// transaction), the reprint offer, the photo that follows a corrected plate, the refusals, and the
// browser that waits on it coming back refreshed however the editor closes.
#include "OpenWeighingsFixture.h"
#include "Printers.h"
#include "WidgetInput.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/weighing/frmTraBelumTimbang2_View.h"
#include "vurno/weighing/frmTraBelumtimbang2_edit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

using namespace vurno;
using namespace vurno::testing;
using namespace platform::forms;

namespace {

// Opens the editor the way the operator does, through the browser's edit button, and follows a
// correction from the fields to the database, the photo folder and the browser behind it. Most
// tests edit row 2, which is code 7 with plate B-1234-XY, and queue the reason and the answers to
// any notices before pressing Save. The browser and editor members turn null when their windows
// are destroyed, so a test can check after flush() whether a window closed. The browser stays
// disabled while the editor is open and comes back refreshed.
class frmTraBelumtimbang2_editTest : public OpenWeighingsFixture {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns only from that function; the macro stops
        // this one too, before it works on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(OpenWeighingsFixture::SetUp());
        // With 0 a successful save shows its notice and offers no reprint, so the tests that keep
        // this setting queue just the reason and one OK.
        setting(QStringLiteral("cetakTiket1"), QStringLiteral("0"));
    }

    // The browser with the weighing of `row` picked, and the editor it opened on it.
    frmTraBelumtimbang2_edit* openFromBrowser(int row)
    {
        frmTraBelumTimbang2_View& view = FormRegistry::show<frmTraBelumTimbang2_View>();
        browser = &view;
        view.Flex->setRow(row);
        view.cmdCust_Click(ListEdit);
        // This is null when the editor closed itself during loading or was refused, so callers
        // assert on the result before they use it.
        editor = FormRegistry::instance<frmTraBelumtimbang2_edit>();
        return editor;
    }

    static void flush()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void typePlate(QLineEdit& box, const QString& text)
    {
        // Inserting over the selection replaces the whole plate as an edit would and runs any
        // validator on the box.
        box.selectAll();
        box.insert(text);
    }

    QString photo(const QString& name) const { return QDir(photoFolder()).filePath(name); }

    QPointer<frmTraBelumTimbang2_View> browser;
    QPointer<frmTraBelumtimbang2_edit> editor;
};

TEST_F(frmTraBelumtimbang2_editTest, LoadsThePickedWeighingWithTheCompanyChosenByItsKey)
{
    // Row 2 is code 7, since code 9 stands above it.
    ASSERT_TRUE(openFromBrowser(2));
    EXPECT_EQ(editor->caption(), QStringLiteral(":: Edit Transaksi belum timbang 2 ::"));
    EXPECT_EQ(editor->kodeTimb1(), 7);
    EXPECT_EQ(editor->TxtNopol->text(), QStringLiteral("B-1234-XY"));
    // Companies 3 and 4 share the name; the stored key 4 is the one chosen.
    EXPECT_EQ(editor->cboPeru->selectedKey(), 4);
    EXPECT_EQ(editor->cboPeru->text(), QStringLiteral("Sinar Jaya"));
    EXPECT_EQ(editor->cboBrg->selectedKey(), 1);
    EXPECT_EQ(editor->txtNama->text(), QStringLiteral("Budi Santoso"));
    EXPECT_EQ(editor->TxtKet->text(), QStringLiteral("SJ-001"));
    // The editor shows the full year and the seconds, unlike the browser's shorter time column.
    EXPECT_EQ(editor->lblTglJam1->text(), QStringLiteral("12/12/2026 08:05:09"));
    EXPECT_EQ(editor->lblBerat1->text(), QStringLiteral("12,500"));
    // isHidden() asks about the label's own state; isVisible() would also be false merely because
    // a parent window is not shown.
    EXPECT_TRUE(editor->imgTimbang1->isHidden());
    EXPECT_EQ(editor->lblNoPhoto->text(), QStringLiteral("Foto tidak ditemukan"));
    EXPECT_FALSE(browser->isEnabled());
}

TEST_F(frmTraBelumtimbang2_editTest, EnterWalksTheFieldsToTheSaveButtonAndThePlateTakesPlateCharactersOnly)
{
    ASSERT_TRUE(openFromBrowser(2));
    // QApplication::focusWidget() follows the active window, so the editor has to be made active
    // before the focus can be checked.
    activate(editor);
    editor->TxtNopol->setFocus();
    const QWidget* order[] = {editor->cboPeru, editor->cboBrg, editor->txtNama, editor->TxtKet,
                              editor->cmdEntry[frmTraBelumtimbang2_edit::SaveButton]};
    // Five presses of Enter from the plate, each moving one step: company, material, driver, note,
    // Save. A sixth would press the button.
    for (const QWidget* next : order) {
        typeKey(editor, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }
    EXPECT_TRUE(boxes->shown().empty()) << "Enter reaching the button only moves there";

    editor->TxtNopol->setFocus();
    // The underscore and the star are dropped and the letters raised, so b_12*x becomes B12X.
    typePlate(*editor->TxtNopol, QStringLiteral("b_12*x"));
    EXPECT_EQ(editor->TxtNopol->text(), QStringLiteral("B12X"));
}

TEST_F(frmTraBelumtimbang2_editTest, ThePhotoOfTheFirstWeighingIsShownWhenItExists)
{
    // A real JPEG is written here because the editor has to decode it; the tests that only look at
    // file names make do with arbitrary bytes.
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The name is Timbang1 followed by the plate and .jpg, which is how the editor finds the
    // picture of a first weighing.
    ASSERT_TRUE(image.save(photo(QStringLiteral("Timbang1B-1234-XY.jpg")), "JPG"));
    ASSERT_TRUE(openFromBrowser(2));
    EXPECT_FALSE(editor->imgTimbang1->isHidden());
}

TEST_F(frmTraBelumtimbang2_editTest, AWeighingGoneBeforeTheEditorOpensClosesItAndRefreshesTheBrowser)
{
    frmTraBelumTimbang2_View& view = FormRegistry::show<frmTraBelumTimbang2_View>();
    // The browser has code 7 selected from its earlier load and does not know that the row is
    // about to go.
    view.Flex->setRow(2);
    // A second station deletes it meanwhile.
    {
        // The block closes the second connection before the click, so it holds nothing open on the
        // file while the editor reads.
        platform::db::Connection other = platform::db::Connection::open(mdlGlbVar::DBPath);
        other.exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = 7"));
    }
    view.cmdCust_Click(ListEdit);
    flush();
    EXPECT_FALSE(FormRegistry::instance<frmTraBelumtimbang2_edit>());
    EXPECT_TRUE(view.isEnabled());
    // The heading and code 9, so the browser read its list again when the editor gave up.
    EXPECT_EQ(view.Flex->Rows(), 2);
    EXPECT_EQ(view.txtJml->text(), QStringLiteral("1"));
    // The missing row is not announced; the refreshed list is the operator's only sign.
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmTraBelumtimbang2_editTest, SaveWritesTheCorrectionAndItsHistoryRowAndLeavesWeightTimeAndClerk)
{
    ASSERT_TRUE(openFromBrowser(2));
    // Spaces around it and small letters: the stored plate must come out as B-77-Q, so the save
    // trims and raises it.
    typePlate(*editor->TxtNopol, QStringLiteral(" b-77-q "));
    // Company 3 bears the same name as the loaded company 4, so only the stored key can show that
    // the change was saved.
    editor->cboPeru->setSelectedKey(3);
    editor->cboBrg->setSelectedKey(2);
    editor->txtNama->setText(QStringLiteral("  Joko "));
    editor->TxtKet->setText(QStringLiteral("SJ-009 "));
    boxes->type(QStringLiteral("plat salah")).answer(vbOK);
    editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
    flush();

    EXPECT_EQ(boxes->shown().at(0).prompt, QStringLiteral("Alasan Edit data"));
    EXPECT_EQ(boxes->shown().at(1).prompt, QStringLiteral("Data Telah Disimpan."));
    EXPECT_EQ(boxes->shown().at(1).style, vbInformation);
    const std::optional<platform::db::Row> row = openRow(7);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)[QStringLiteral("NoPolisi")].toString(), QStringLiteral("B-77-Q"));
    EXPECT_EQ((*row)[QStringLiteral("KodePeru")].toInt(), 3);
    EXPECT_EQ((*row)[QStringLiteral("KodeBrg")].toInt(), 2);
    EXPECT_EQ((*row)[QStringLiteral("Sopir")].toString(), QStringLiteral("Joko"));
    EXPECT_EQ((*row)[QStringLiteral("DeliveryNote")].toString(), QStringLiteral("SJ-009"));
    // From here on the fields that a correction must leave alone: the time, the weight and the
    // clerk of the first weighing.
    EXPECT_EQ((*row)[QStringLiteral("Tgl")].toDateTime(), weighedIn());
    EXPECT_EQ((*row)[QStringLiteral("Berat1")].toInt(), 12500);
    EXPECT_EQ((*row)[QStringLiteral("Clerk1")].toString(), QStringLiteral("ADMIN"));

    const std::vector<HistoryRow> rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].jenis, QStringLiteral("Edit Timbang 1"));
    EXPECT_EQ(rows[0].noRecord, std::nullopt);
    EXPECT_EQ(rows[0].description, QStringLiteral("plat salah"));
    EXPECT_EQ(rows[0].operatorName, QStringLiteral("ADMIN"));
    EXPECT_EQ(rows[0].waktu, now());

    EXPECT_FALSE(editor);
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->isEnabled());
    // The code is unchanged, so the weighing keeps its place in row 2 and shows the new plate
    // there.
    EXPECT_EQ(browser->Flex->TextMatrix(2, frmTraBelumTimbang2_View::ColNoPolisi), QStringLiteral("B-77-Q"));
    EXPECT_EQ(browser->Flex->Row(), 2);
}

// The two reads of cetakTiket1 with their two defaults, and the reprint offer that needs the right.
TEST_F(frmTraBelumtimbang2_editTest, TheNoticeAndTheReprintOfferFollowTheSettingAndTheRight)
{
    // A missing key acts like 0 for the notice and like 1 for the question, which is why it alone
    // gives both. A stored 0 gives just the notice, 1 just the question and only with the right,
    // and 2 neither.
    const struct {
        const char* value;  // nullptr: missing
        bool reprintRight;
        bool notice;
        bool question;
    } cases[] = {
        {nullptr, true, true, true},
        {"0", true, true, false},
        {"1", true, false, true},
        {"1", false, false, false},
        {"2", true, false, false},
        // Too large to read: one box says the data is saved, nothing is offered.
        {"1e999", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "(missing)") + (c.reprintRight ? " with" : " without") +
                     " the reprint right");
        setting(QStringLiteral("cetakTiket1"), c.value ? QString::fromLatin1(c.value) : QString());
        mdlGlbVar::HA_TransCU = c.reprintRight;
        ASSERT_TRUE(openFromBrowser(2));
        // With 1e999 the browser's own load has already shown an error box, which must not be
        // counted with the boxes of the save.
        boxes->clear();
        boxes->type(QStringLiteral("cek"));
        if (c.notice)
            boxes->answer(vbOK);
        // The answer is No, so that no ticket is printed in any case and the check on the empty
        // printer file holds for the whole table.
        if (c.question)
            boxes->answer(vbNo);
        const bool unreadable = QString::fromLatin1(c.value ? c.value : "") == u"1e999";
        if (unreadable)
            boxes->answer(vbOK);
        editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
        flush();
        QStringList prompts;
        for (const Box& box : boxes->shown())
            prompts << box.prompt;
        // The save is already committed when the setting is read, so the error box has to say that
        // the data is stored, or the operator might enter it again.
        if (unreadable) {
            EXPECT_EQ(boxes->last().title, QStringLiteral("Kesalahan"));
            EXPECT_TRUE(
                boxes->last().prompt.contains(QStringLiteral("Data Telah Disimpan, tetapi setting cetakTiket1")))
                << boxes->last().prompt.toStdString();
        }
        EXPECT_EQ(prompts.contains(QStringLiteral("Data Telah Disimpan.")), c.notice)
            << prompts.join(u'|').toStdString();
        const bool asked =
            prompts.contains(QStringLiteral("Data sudah Tersimpan, Apakah anda akan mencetak ulang tiket?"));
        EXPECT_EQ(asked, c.question);
        if (asked) {
            EXPECT_EQ(boxes->last().title, QStringLiteral("konfirmasi"));
            EXPECT_EQ(boxes->last().style, vbYesNo | vbQuestion);
        }
        // The editor closes in every case, including the one whose setting cannot be read.
        EXPECT_FALSE(editor);
        EXPECT_TRUE(ticketBytes().isEmpty());
        browser->unload();
        flush();
    }
    // One history row per pass, six in all: neither the setting nor the right has a say in whether
    // the correction is stored.
    EXPECT_EQ(history().size(), std::size(cases));
}

TEST_F(frmTraBelumtimbang2_editTest, YesToTheOfferReprintsTheFirstTicket)
{
    setting(QStringLiteral("cetakTiket1"), QStringLiteral("1"));
    ASSERT_TRUE(openFromBrowser(2));
    // With the setting at 1 there is no separate notice, so the Yes comes directly after the
    // reason.
    boxes->type(QStringLiteral("cek")).answer(vbYes);
    editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
    flush();
    const QByteArray ticket = ticketBytes();
    EXPECT_TRUE(ticket.contains("B-1234-XY")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains("(Cetak Ulang)")) << ticket.toStdString();
    EXPECT_FALSE(editor);
}

TEST_F(frmTraBelumtimbang2_editTest, NoReasonWritesNothingAndKeepsTheEditorOpen)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "empty");
        ASSERT_TRUE(openFromBrowser(2));
        // hasFocus() below is true only in the active window.
        activate(editor);
        // The plate is changed first, so that an unwanted write would show in the stored row.
        typePlate(*editor->TxtNopol, QStringLiteral("B-9-Q"));
        boxes->clear();
        if (cancel)
            boxes->cancel();
        else
            boxes->type(QString());
        boxes->answer(vbOK);
        editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
        flush();
        EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda harus mengisi alasan pengeditan data"));
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
        EXPECT_EQ(boxes->last().style, vbExclamation);
        ASSERT_TRUE(editor);
        // The focus is back on Save, so the operator can press it again and give a reason.
        EXPECT_TRUE(editor->cmdEntry[frmTraBelumtimbang2_edit::SaveButton]->hasFocus());
        EXPECT_EQ((*openRow(7))[QStringLiteral("NoPolisi")].toString(), QStringLiteral("B-1234-XY"));
        EXPECT_TRUE(history().empty());
        // The editor goes first, then the browser that waits on it, and flush() destroys both
        // before the second pass opens new ones.
        editor->unload();
        browser->unload();
        flush();
    }
}

TEST_F(frmTraBelumtimbang2_editTest, ABlankReasonIsAReasonAndIsKept)
{
    ASSERT_TRUE(openFromBrowser(2));
    boxes->type(QStringLiteral(" ")).answer(vbOK);
    editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
    const std::vector<HistoryRow> rows = history();
    ASSERT_EQ(rows.size(), 1u);
    // The space is stored as it was typed; the rule refuses an empty text only.
    EXPECT_EQ(rows[0].description, QStringLiteral(" "));
}

TEST_F(frmTraBelumtimbang2_editTest, ARowDeletedByASecondConnectionBeforeSavingIsToldAndLeavesNoHistory)
{
    // With 1 a successful save would offer a reprint, so the absence of the question below means
    // something.
    setting(QStringLiteral("cetakTiket1"), QStringLiteral("1"));
    ASSERT_TRUE(openFromBrowser(2));
    {
        // The editor has already loaded code 7, so the loss can only be noticed when the update
        // finds no row.
        platform::db::Connection other = platform::db::Connection::open(mdlGlbVar::DBPath);
        other.exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = 7"));
    }
    boxes->type(QStringLiteral("koreksi")).answer(vbOK);
    editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
    flush();
    // The notice, and no reprint offer for a weighing that is gone.
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_TRUE(boxes->last().prompt.startsWith(QStringLiteral("Data tidak ditemukan")));
    EXPECT_EQ(boxes->last().style, vbExclamation);
    // The history row belongs to the same transaction and is not kept when the update changes
    // nothing.
    EXPECT_TRUE(history().empty());
    EXPECT_FALSE(editor);
    // The editor closes although nothing was saved, and the browser is down to the heading and
    // code 9.
    EXPECT_EQ(browser->Flex->Rows(), 2);
}

TEST_F(frmTraBelumtimbang2_editTest, APlateChangeMovesThePhotoButNeverOverAnotherOne)
{
    // The contents mark which photo is which, so that the check further down can tell an
    // overwritten file from one left alone.
    makePhoto(QStringLiteral("Timbang1B-1234-XY.jpg"), QByteArrayLiteral("first"));
    ASSERT_TRUE(openFromBrowser(2));
    typePlate(*editor->TxtNopol, QStringLiteral("B-77-Q"));
    boxes->type(QStringLiteral("plat")).answer(vbOK);
    editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
    flush();
    EXPECT_FALSE(QFile::exists(photo(QStringLiteral("Timbang1B-1234-XY.jpg"))));
    EXPECT_TRUE(QFile::exists(photo(QStringLiteral("Timbang1B-77-Q.jpg"))));
    browser->unload();
    flush();

    // Back to the old plate while a photo already has that name: the row is saved, both photos
    // stay, and the operator is told.
    makePhoto(QStringLiteral("Timbang1B-1234-XY.jpg"), QByteArrayLiteral("other"));
    // The stored plate is now B-77-Q, and its photo, the one holding "first", is the one that
    // would have to move.
    ASSERT_TRUE(openFromBrowser(2));
    typePlate(*editor->TxtNopol, QStringLiteral("B-1234-XY"));
    boxes->clear();
    // One answer more than usual: the reason, then the warning about the photo, then the notice
    // that the data is saved.
    boxes->type(QStringLiteral("plat lagi")).answer(vbOK).answer(vbOK);
    editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
    flush();
    // Index 0 is the reason, so index 1 is the warning.
    EXPECT_EQ(boxes->shown().at(1).style, vbExclamation);
    EXPECT_EQ((*openRow(7))[QStringLiteral("NoPolisi")].toString(), QStringLiteral("B-1234-XY"));
    QFile kept(photo(QStringLiteral("Timbang1B-1234-XY.jpg")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Still "other": the move gave way to the file that was already there.
    EXPECT_EQ(kept.readAll(), QByteArrayLiteral("other"));
    EXPECT_TRUE(QFile::exists(photo(QStringLiteral("Timbang1B-77-Q.jpg"))));
}

TEST_F(frmTraBelumtimbang2_editTest, APlateChangeWithoutAPhotoStillStoresThePlate)
{
    ASSERT_TRUE(openFromBrowser(2));
    typePlate(*editor->TxtNopol, QStringLiteral("B-77-Q"));
    boxes->type(QStringLiteral("plat")).answer(vbOK);
    editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
    // A photo that does not exist is nothing to report, so the save goes through with its usual
    // notice.
    EXPECT_EQ((*openRow(7))[QStringLiteral("NoPolisi")].toString(), QStringLiteral("B-77-Q"));
    EXPECT_EQ(boxes->shown().size(), 2u);  // the reason and "Data Telah Disimpan."
}

TEST_F(frmTraBelumtimbang2_editTest, APlateThatIsStillOpenElsewhereIsRefused)
{
    ASSERT_TRUE(openFromBrowser(2));
    // Small letters on purpose: the plate of code 9 is D-55-ZZ, so the comparison has to work on
    // the raised form.
    typePlate(*editor->TxtNopol, QStringLiteral("d-55-zz"));
    boxes->type(QStringLiteral("plat")).answer(vbOK);
    editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
    EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("D-55-ZZ")));
    EXPECT_EQ(boxes->last().style, vbExclamation);
    EXPECT_EQ((*openRow(7))[QStringLiteral("NoPolisi")].toString(), QStringLiteral("B-1234-XY"));
    EXPECT_TRUE(history().empty());
    // The editor stays open with the operator's entries, unlike after a row that has vanished.
    EXPECT_TRUE(editor);
}

TEST_F(frmTraBelumtimbang2_editTest, AnEmptyPlateOrNothingChosenIsRefusedBeforeTheReason)
{
    const struct {
        const char* name;
        // Each function ruins one field of a freshly loaded weighing, so the other two required
        // fields are valid and the refusal can only come from that one.
        std::function<void(frmTraBelumtimbang2_edit&)> spoil;
        const char* focused;
    } cases[] = {
        {"plate", [](frmTraBelumtimbang2_edit& e) { e.TxtNopol->setText(QStringLiteral("   ")); }, "TxtNopol"},
        {"company", [](frmTraBelumtimbang2_edit& e) { e.cboPeru->clearSelection(); }, "cboPeru"},
        {"material", [](frmTraBelumtimbang2_edit& e) { e.cboBrg->clearSelection(); }, "cboBrg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openFromBrowser(2));
        activate(editor);
        c.spoil(*editor);
        boxes->clear();
        boxes->answer(vbOK);
        editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
        ASSERT_EQ(boxes->shown().size(), 1u);
        // The single box is a message and not an input box, so the fields were checked before the
        // reason was asked for.
        EXPECT_EQ(boxes->last().kind, Box::Kind::Message);
        EXPECT_EQ(boxes->last().style, vbExclamation);
        EXPECT_TRUE(history().empty());
        EXPECT_TRUE(editor);
        editor->unload();
        browser->unload();
        flush();
    }
}

TEST_F(frmTraBelumtimbang2_editTest, AHistoryRowThatCannotBeWrittenLeavesTheWeighingUnchanged)
{
    makePhoto(QStringLiteral("Timbang1B-1234-XY.jpg"));
    // The history insert will fail after the reason is given, and the plate change in the same
    // transaction has to go back with it.
    breakHistory();
    ASSERT_TRUE(openFromBrowser(2));
    typePlate(*editor->TxtNopol, QStringLiteral("B-77-Q"));
    boxes->type(QStringLiteral("plat")).answer(vbOK);
    editor->cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
    EXPECT_EQ(boxes->last().title, QStringLiteral("Kesalahan"));
    EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("history refused")));
    EXPECT_EQ((*openRow(7))[QStringLiteral("NoPolisi")].toString(), QStringLiteral("B-1234-XY"));
    // The photo follows the plate only when the row is really stored; otherwise the old plate
    // would be left without its picture.
    EXPECT_TRUE(QFile::exists(photo(QStringLiteral("Timbang1B-1234-XY.jpg"))));
    EXPECT_TRUE(editor);
}

// Tutup, the close box and a save each bring the browser back enabled, refreshed, with the row
// that was picked selected again.
TEST_F(frmTraBelumtimbang2_editTest, EveryWayOfClosingRefreshesTheBrowserOnTheSelectedRow)
{
    const struct {
        const char* name;
        // The boxes are passed along because the save needs answers queued; the other two ways of
        // closing ask nothing.
        std::function<void(frmTraBelumtimbang2_edit&, ScriptedBoxes&)> close;
    } ways[] = {
        {"Tutup",
         [](frmTraBelumtimbang2_edit& e, ScriptedBoxes&) { e.cmdEntry_Click(frmTraBelumtimbang2_edit::CloseButton); }},
        {"close box", [](frmTraBelumtimbang2_edit& e, ScriptedBoxes&) { e.close(); }},
        {"save",
         [](frmTraBelumtimbang2_edit& e, ScriptedBoxes& b) {
             b.type(QStringLiteral("cek")).answer(vbOK);
             e.cmdEntry_Click(frmTraBelumtimbang2_edit::SaveButton);
         }},
    };
    // The new trucks get the codes 20, 21 and 22, above those already listed, so each one enters
    // the list at the top.
    std::int64_t code = 20;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(openFromBrowser(2));
        // Taken afresh in each pass, because the added trucks stay in the table: 3 rows at first,
        // then 4, then 5.
        const int rowsBefore = browser->Flex->Rows();
        // Another station weighs a truck in meanwhile; the refresh shows it.
        storeOpen(conn(), OpenRow(code, QStringLiteral("K-") + QString::number(code), weighedIn()).masters(3, 1));
        ++code;
        way.close(*editor, *boxes);
        flush();
        EXPECT_FALSE(editor);
        ASSERT_TRUE(browser);
        EXPECT_TRUE(browser->isEnabled());
        EXPECT_EQ(browser->Flex->Rows(), rowsBefore + 1);
        // The check is on the row number. In the first pass row 2 held code 7, and after code 20
        // came in on top it holds code 9.
        EXPECT_EQ(browser->Flex->Row(), 2);
        browser->unload();
        flush();
    }
}

}  // namespace
