// The open-weighings browser: its list, its rights and their order, its keys, and its
// corrections (delete, reprint), each with its reason and history row in one transaction.
#include "OpenWeighingsFixture.h"
#include "Printers.h"
#include "WidgetInput.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/weighing/frmTraBelumTimbang2_View.h"
#include "vurno/weighing/frmTraBelumtimbang2_edit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace vurno;
using namespace vurno::testing;
using namespace platform::forms;

namespace {

// Runs the browser of open weighings against a real database and scripted message boxes. The base
// fixture supplies two open weighings, code 9 (D-55-ZZ) and code 7 (B-1234-XY), which the grid
// shows in rows 1 and 2 under the heading in row 0. A test queues its box answers in the order the
// boxes will appear, presses a button by index or by key, then checks the boxes, the grid, the
// table and the history rows. A window that was unloaded is destroyed only by flush(), so tests
// that open the browser again call it in between.
class frmTraBelumTimbang2_ViewTest : public OpenWeighingsFixture {
protected:
    frmTraBelumTimbang2_View& open()
    {
        frmTraBelumTimbang2_View& view = FormRegistry::show<frmTraBelumTimbang2_View>();
        activate(&view);
        return view;
    }

    static QPushButton* button(frmTraBelumTimbang2_View& view, int index) { return view.cmdCust.at(index); }

    static void flush()
    {
        // Ordinary posted events run first, since they may themselves ask for a deletion;
        // processEvents() does not carry out the deferred deletes, so they are sent by type
        // afterwards.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::int64_t openCount() { return countRows(conn(), QStringLiteral("TblTrans_Penimbangan1")); }
};

TEST_F(frmTraBelumTimbang2_ViewTest, ListsTheOpenWeighingsHighestCodeFirstWithTheirCount)
{
    // Code 8 is stored last and dated a day earlier than code 7. Sorting by time would give 9, 7,
    // 8 and by insertion would put 8 at an end; only sorting by code, highest first, gives 9, 8,
    // 7.
    storeOpen(conn(), OpenRow(8, QStringLiteral("F-1-A"), weighedIn().addDays(-1)).masters(3, 1).weight(950));
    frmTraBelumTimbang2_View& view = open();

    EXPECT_EQ(view.caption(), QStringLiteral("::: Daftar kendaraan belum timbang dua :::"));
    const QStringList headings = {QStringLiteral("Kode"),       QStringLiteral("No.Polisi"), QStringLiteral("Waktu"),
                                  QStringLiteral("Perusahaan"), QStringLiteral("Material"),  QStringLiteral("Sopir"),
                                  QStringLiteral("Berat 1")};
    for (int col = 0; col < headings.size(); ++col)
        EXPECT_EQ(view.Flex->TextMatrix(0, col), headings[col]) << col;
    // The code column is squeezed to a width of 1 but keeps its text, which the checks on column 0
    // below still read.
    EXPECT_EQ(view.Flex->ColWidth(0), 1);

    // The heading plus three weighings.
    ASSERT_EQ(view.Flex->Rows(), 4);
    EXPECT_EQ(gridColumn(*view.Flex, frmTraBelumTimbang2_View::ColNoPolisi),
              (QStringList{QStringLiteral("D-55-ZZ"), QStringLiteral("F-1-A"), QStringLiteral("B-1234-XY")}));
    EXPECT_EQ(view.rowKey(1), 9);
    EXPECT_EQ(view.rowKey(2), 8);
    EXPECT_EQ(view.rowKey(3), 7);
    // The heading row has no key, which is how a caller can tell it from a data row.
    EXPECT_EQ(view.rowKey(0), std::nullopt);
    const QStringList first = {
        QStringLiteral("9"),          QStringLiteral("D-55-ZZ"),    QStringLiteral("12/12/26 08:15"),
        QStringLiteral("Sinar Jaya"), QStringLiteral("Batu Split"), QStringLiteral("Asep"),
        QStringLiteral("8,000")};
    // Row 1 is checked whole, so a column swapped or a format changed shows up: the weight has a
    // thousands separator, and the time has a two-digit year and no seconds.
    for (int col = 0; col < first.size(); ++col)
        EXPECT_EQ(view.Flex->TextMatrix(1, col), first[col]) << col;
    EXPECT_EQ(view.Flex->TextMatrix(3, frmTraBelumTimbang2_View::ColBerat1), QStringLiteral("12,500"));
    EXPECT_EQ(view.txtJml->text(), QStringLiteral("3"));
    // Loading selects the first data row, so a button pressed right after opening acts on the
    // highest code.
    EXPECT_EQ(view.Flex->Row(), 1);
    EXPECT_TRUE(view.Flex->isVisible());
    EXPECT_FALSE(view.pgbLoad->isVisible());
}

TEST_F(frmTraBelumTimbang2_ViewTest, WithNoOpenWeighingOnlyTheHeadingAndACountOfZero)
{
    // Without a WHERE clause this removes both weighings of the fixture before the list is read.
    conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1"));
    frmTraBelumTimbang2_View& view = open();
    EXPECT_EQ(view.Flex->Rows(), 1);
    // With no data row to select, the selection rests on the heading, which the buttons treat as
    // nothing picked.
    EXPECT_EQ(view.Flex->Row(), 0);
    EXPECT_EQ(view.txtJml->text(), QStringLiteral("0"));
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmTraBelumTimbang2_ViewTest, AFailedRefreshIsToldAndNeverLeavesTheGridHidden)
{
    // The browser opens while the tables are whole, so the failure comes from the refresh below
    // and there is an earlier list to keep.
    frmTraBelumTimbang2_View& view = open();
    // The masters' table is not there for the list's join.
    conn().exec(QStringLiteral("ALTER TABLE TblMst_Barang RENAME TO TblMst_BarangLain"));
    boxes->answer(vbOK);
    view.refresh_data(0);
    EXPECT_EQ(boxes->last().title, QStringLiteral("Kesalahan"));
    EXPECT_EQ(boxes->last().style, vbInformation);
    EXPECT_TRUE(boxes->last().prompt.endsWith(
        QStringLiteral(" Ada Kesalahan, Harap Hubungi PT Koradun (Err on :Sub Refresh_Data)")));
    // A refresh that fails must still undo its loading state: the grid is shown again and the
    // progress bar is hidden.
    EXPECT_TRUE(view.Flex->isVisible());
    EXPECT_FALSE(view.pgbLoad->isVisible());
    // The heading and both weighings of the earlier load are still there, and the count still
    // agrees with them.
    EXPECT_EQ(view.Flex->Rows(), 3);
    EXPECT_EQ(view.txtJml->text(), QStringLiteral("2"));
}

TEST_F(frmTraBelumTimbang2_ViewTest, TheReprintButtonShowsOnlyWhenFirstTicketsArePrinted)
{
    // Text that is not a number counts as 0 and hides the button, just as a missing key does; 2
    // shows it as well as 1 does.
    const struct {
        const char* value;  // nullptr: the key is missing
        bool visible;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"2", true}, {"x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        setting(QStringLiteral("cetakTiket1"), c.value ? QString::fromLatin1(c.value) : QString());
        frmTraBelumTimbang2_View& view = open();
        EXPECT_EQ(button(view, ListPrint)->isVisible(), c.visible);
        EXPECT_TRUE(button(view, ListEdit)->isVisible());
        // The window is unloaded and destroyed inside the loop, so that the next case opens one
        // that has not yet read the earlier setting.
        view.unload();
        flush();
    }
}

// A setting too large to read ends the load in its box; the list is there and the window stays.
TEST_F(frmTraBelumTimbang2_ViewTest, AnUnreadableTicketSettingEndsTheLoadInItsBox)
{
    // 1e999 is beyond the range of a double, so reading it as a number overflows instead of giving
    // 0 as "x" does.
    setting(QStringLiteral("cetakTiket1"), QStringLiteral("1e999"));
    // Queued before open(), because the box appears while the window is still loading.
    boxes->answer(vbOK);
    frmTraBelumTimbang2_View& view = open();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().title, QStringLiteral("Kesalahan"));
    EXPECT_EQ(boxes->last().style, vbInformation);
    EXPECT_TRUE(boxes->last().prompt.startsWith(QStringLiteral("6 : Overflow")));
    EXPECT_TRUE(boxes->last().prompt.endsWith(
        QStringLiteral(" Ada Kesalahan, Harap Hubungi PT Koradun (Err on :Simpan Data)")));
    EXPECT_TRUE(view.isVisible());
    // The heading and both weighings: the overflow did not cost the list its rows.
    EXPECT_EQ(view.Flex->Rows(), 3);
}

// Each button with and without its right, on the heading and on a data row. The reprint tests
// the selection before the right; the others the right first.
TEST_F(frmTraBelumTimbang2_ViewTest, RightsAndTheHeadingRowAsOneTable)
{
    // Each case holds a pointer to the global flag it depends on, so the loop can set that one
    // right and leave the others granted.
    const struct {
        int button;
        bool* right;
        bool haveRight;
        int row;
        const char* prompt;  // the first box the press shows
        int style;
        const char* title;
    } cases[] = {
        {ListEdit, &mdlGlbVar::HA_TransE, false, 1, "Anda tidak memiliki otoritas untuk mengedit data", vbOKOnly,
         "Pesan"},
        {ListEdit, &mdlGlbVar::HA_TransE, false, 0, "Anda tidak memiliki otoritas untuk mengedit data", vbOKOnly,
         "Pesan"},
        {ListEdit, &mdlGlbVar::HA_TransE, true, 0, "Anda Belum Memilih data yang akan dirubah !", vbInformation,
         "Pesan"},
        {ListDelete, &mdlGlbVar::HA_TransH, false, 1, "Anda tidak memiliki otoritas untuk menghapus data", vbOKOnly,
         "Pesan"},
        {ListDelete, &mdlGlbVar::HA_TransH, false, 0, "Anda tidak memiliki otoritas untuk menghapus data", vbOKOnly,
         "Pesan"},
        {ListDelete, &mdlGlbVar::HA_TransH, true, 0, "Anda belum memilih data yang akan dihapus", vbCritical, "Pesan"},
        {ListDelete, &mdlGlbVar::HA_TransH, true, 1, "Anda yakin akan menghapus data Ini?", vbOKCancel | vbQuestion,
         "Pesan"},
        {ListPrint, &mdlGlbVar::HA_TransCU, false, 0, "Anda Belum Memilih data yang akan dicetak ulang !",
         vbInformation, "Pesan"},
        {ListPrint, &mdlGlbVar::HA_TransCU, true, 0, "Anda Belum Memilih data yang akan dicetak ulang !", vbInformation,
         "Pesan"},
        {ListPrint, &mdlGlbVar::HA_TransCU, false, 1, "Anda tidak memiliki hak mencetak ulang tiket", vbCritical,
         "Pesan"},
    };
    frmTraBelumTimbang2_View& view = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("button ") + std::to_string(c.button) + (c.haveRight ? " with" : " without") +
                     " right, row " + std::to_string(c.row));
        *c.right = c.haveRight;
        view.Flex->setRow(c.row);
        boxes->clear();
        // Only the delete question carries the vbOKCancel bit, so it alone is answered with
        // Cancel; the plain notices get OK. That keeps the one case that has both its right and a
        // data row from deleting anything.
        boxes->answer(c.style & vbOKCancel ? vbCancel : vbOK);
        view.cmdCust_Click(c.button);
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].prompt, QString::fromUtf8(c.prompt));
        EXPECT_EQ(boxes->shown()[0].style, c.style);
        EXPECT_EQ(boxes->shown()[0].title, QString::fromUtf8(c.title));
        // The browser is disabled while an editor waits on it, so being enabled shows that none
        // was opened.
        EXPECT_TRUE(view.isEnabled());
        *c.right = true;
    }
    // Checked once after the loop, since no case may have deleted a row, written history or opened
    // the editor.
    EXPECT_EQ(openCount(), 2);
    EXPECT_TRUE(history().empty());
    EXPECT_FALSE(FormRegistry::instance<frmTraBelumtimbang2_edit>());
}

TEST_F(frmTraBelumTimbang2_ViewTest, DeleteRemovesTheRowWritesItsHistoryAndRefreshes)
{
    frmTraBelumTimbang2_View& view = open();
    // Row 2 is code 7, as the list runs from the highest code down.
    view.Flex->setRow(2);
    // Three boxes in order: OK to the question, the reason, and OK to the closing notice.
    boxes->answer(vbOK).type(QStringLiteral("salah timbang")).answer(vbOK);
    view.cmdCust_Click(ListDelete);

    ASSERT_EQ(boxes->shown().size(), 3u);
    EXPECT_EQ(boxes->shown()[1].prompt, QStringLiteral("Alasan hapus data"));
    EXPECT_EQ(boxes->shown()[1].title, QStringLiteral("Pesan"));
    EXPECT_EQ(boxes->shown()[2].prompt, QStringLiteral("Data telah terhapus !"));
    EXPECT_EQ(boxes->shown()[2].style, vbInformation);
    EXPECT_FALSE(openRow(7));
    EXPECT_TRUE(openRow(9));
    const std::vector<HistoryRow> rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operatorName, QStringLiteral("ADMIN"));
    EXPECT_EQ(rows[0].waktu, now());
    // An open weighing's history row carries no record number.
    EXPECT_EQ(rows[0].noRecord, std::nullopt);
    EXPECT_EQ(rows[0].jenis, QStringLiteral("Hapus timbang 1"));
    EXPECT_EQ(rows[0].description, QStringLiteral("salah timbang"));
    EXPECT_EQ(view.txtJml->text(), QStringLiteral("1"));
    // The heading and code 9 remain, so the grid was read again after the delete.
    EXPECT_EQ(view.Flex->Rows(), 2);
    // Deleting an open weighing touches no photo, so nothing here names one.
}

TEST_F(frmTraBelumTimbang2_ViewTest, DeletingTheOnlyOpenWeighingEmptiesTheList)
{
    conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = 9"));
    frmTraBelumTimbang2_View& view = open();
    boxes->answer(vbOK).type(QStringLiteral("batal")).answer(vbOK);
    // No row is set here: the load has already selected row 1, which is code 7 once code 9 is
    // gone.
    view.cmdCust_Click(ListDelete);
    EXPECT_EQ(view.Flex->Rows(), 1);
    EXPECT_EQ(view.txtJml->text(), QStringLiteral("0"));
    EXPECT_EQ(openCount(), 0);
}

// The reason rule over the browser's two corrections: Cancel at the question, Cancel or "" at the
// reason are refused with the action's text and title; a blank is a reason and is kept.
TEST_F(frmTraBelumTimbang2_ViewTest, ReasonRuleForDeleteAndReprint)
{
    setting(QStringLiteral("cetakTiket1"), QStringLiteral("1"));
    enum class Answer { CancelQuestion, CancelReason, Empty, Blank };
    // A null refusal covers two outcomes: Cancel at the question, which ends the action without a
    // further box, and a blank reason, which carries it out. The accepted flag below tells them
    // apart.
    const struct {
        int button;
        Answer answer;
        const char* refusal;  // nullptr: accepted
        const char* refusalTitle;
    } cases[] = {
        {ListDelete, Answer::CancelQuestion, nullptr, nullptr},
        {ListDelete, Answer::CancelReason, "Anda harus mengisi alasan penghapusan data", "Data belum terhapus"},
        {ListDelete, Answer::Empty, "Anda harus mengisi alasan penghapusan data", "Data belum terhapus"},
        {ListDelete, Answer::Blank, nullptr, nullptr},
        {ListPrint, Answer::CancelReason, "Anda harus mengisi alasan Mencetak ulang", "Pesan"},
        {ListPrint, Answer::Empty, "Anda harus mengisi alasan Mencetak ulang", "Pesan"},
        {ListPrint, Answer::Blank, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " answer " + std::to_string(static_cast<int>(c.answer)));
        // Starts each case with an empty history, so that a size of 1 or 0 speaks for this case
        // alone.
        conn().exec(QStringLiteral("DELETE FROM TblMisc_History"));
        frmTraBelumTimbang2_View& view = open();
        view.Flex->setRow(2);
        boxes->clear();
        // Only the delete asks a question before the reason; the reprint goes straight to the
        // reason. The answers have to be queued in that order.
        if (c.button == ListDelete)
            boxes->answer(c.answer == Answer::CancelQuestion ? vbCancel : vbOK);
        // Cancelling the input box and entering an empty text are scripted as separate answers,
        // although both must lead to the same refusal.
        if (c.answer == Answer::CancelReason)
            boxes->cancel();
        else if (c.answer == Answer::Empty)
            boxes->type(QString());
        else if (c.answer == Answer::Blank)
            boxes->type(QStringLiteral(" "));
        if (c.refusal)
            boxes->answer(vbOK);
        // A single space is the only answer in the table that carries the action out, so the rule
        // tests for an empty text and does not trim first.
        const bool accepted = c.answer == Answer::Blank;
        if (accepted && c.button == ListDelete)
            boxes->answer(vbOK);  // "Data telah terhapus !"

        view.cmdCust_Click(c.button);

        if (c.refusal) {
            EXPECT_EQ(boxes->last().prompt, QString::fromUtf8(c.refusal));
            EXPECT_EQ(boxes->last().title, QString::fromUtf8(c.refusalTitle));
            EXPECT_EQ(boxes->last().style, vbExclamation);
        }
        // An accepted reason leaves exactly one row with the text untrimmed; every other answer
        // leaves no row and code 7 still stored.
        const std::vector<HistoryRow> rows = history();
        if (accepted) {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].description, QStringLiteral(" "));
            EXPECT_EQ(rows[0].jenis, c.button == ListDelete ? QStringLiteral("Hapus timbang 1")
                                                            : QStringLiteral("cetak ulang Tiket 1"));
            EXPECT_EQ(rows[0].noRecord, std::nullopt);
        } else {
            EXPECT_TRUE(rows.empty());
            EXPECT_TRUE(openRow(7));
            // The grid has the focus back on the row that was picked.
            EXPECT_EQ(view.Flex->Row(), 2);
        }
        // An accepted delete has removed code 7, so it is stored again; without it the next case
        // would find no row 2 to pick.
        if (accepted && c.button == ListDelete)
            storeOpen(conn(), OpenRow(7, QStringLiteral("B-1234-XY"), weighedIn()).masters(4, 1).weight(12500));
        view.unload();
        flush();
    }
}

TEST_F(frmTraBelumTimbang2_ViewTest, ADeleteThatFindsNoRowIsNotReportedDone)
{
    frmTraBelumTimbang2_View& view = open();
    // The list still shows code 7 when the row goes, so the delete works from a key that no longer
    // exists.
    view.Flex->setRow(2);
    // Another station weighs the truck out while this list shows it.
    conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = 7"));
    boxes->answer(vbOK).type(QStringLiteral("salah")).answer(vbOK);
    view.cmdCust_Click(ListDelete);
    // Deleting zero rows raises no database error, so the browser has to notice it from the result
    // and say so instead of reporting success.
    EXPECT_NE(boxes->last().prompt, QStringLiteral("Data telah terhapus !"));
    EXPECT_TRUE(boxes->last().prompt.startsWith(QStringLiteral("Data tidak ditemukan")));
    EXPECT_EQ(boxes->last().style, vbExclamation);
    EXPECT_TRUE(history().empty());
    // The list is refreshed even so: the heading and code 9, without the stale row.
    EXPECT_EQ(view.Flex->Rows(), 2);
}

TEST_F(frmTraBelumTimbang2_ViewTest, AHistoryRowThatCannotBeWrittenKeepsTheWeighingAndSaysSo)
{
    // Makes the history insert fail, so the delete that belongs to the same transaction has to be
    // undone.
    breakHistory();
    frmTraBelumTimbang2_View& view = open();
    view.Flex->setRow(2);
    boxes->answer(vbOK).type(QStringLiteral("salah")).answer(vbOK);
    view.cmdCust_Click(ListDelete);
    EXPECT_EQ(boxes->last().title, QStringLiteral("Kesalahan"));
    EXPECT_TRUE(boxes->last().prompt.endsWith(
        QStringLiteral(" Ada Kesalahan, Harap Hubungi PT Koradun (Err on :Sub Hapus Data)")));
    EXPECT_TRUE(openRow(7));
    // The heading and both weighings, the same as before the attempt.
    EXPECT_EQ(view.Flex->Rows(), 3);
}

TEST_F(frmTraBelumTimbang2_ViewTest, CtrlPReprintsTheFirstTicketWhileTheButtonIsHiddenThenKeepsTheReason)
{
    frmTraBelumTimbang2_View& view = open();
    // The rest of the test depends on this: the shortcut has to work without a visible button to
    // press.
    ASSERT_FALSE(button(view, ListPrint)->isVisible());
    view.Flex->setRow(2);
    view.Flex->setFocus();
    // One answer is enough, as a reprint has no question before the reason and no notice after a
    // ticket that printed.
    boxes->type(QStringLiteral("kertas macet"));
    ASSERT_TRUE(typeKey(&view, Qt::Key_P, Qt::ControlModifier));

    EXPECT_EQ(boxes->shown().at(0).prompt, QStringLiteral("Alasan Cetak ulang "));
    const QByteArray ticket = ticketBytes();
    EXPECT_TRUE(ticket.contains("B-1234-XY")) << ticket.toStdString();
    // The reprint is marked as such on the ticket, so it cannot pass for the first one.
    EXPECT_TRUE(ticket.contains("(Cetak Ulang)")) << ticket.toStdString();
    const std::vector<HistoryRow> rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].jenis, QStringLiteral("cetak ulang Tiket 1"));
    EXPECT_EQ(rows[0].description, QStringLiteral("kertas macet"));
    EXPECT_EQ(rows[0].noRecord, std::nullopt);
    EXPECT_TRUE(view.isEnabled());
}

TEST_F(frmTraBelumTimbang2_ViewTest, AReprintWhoseHistoryCannotBeWrittenIsReported)
{
    breakHistory();
    frmTraBelumTimbang2_View& view = open();
    view.Flex->setRow(1);
    boxes->type(QStringLiteral("ulang")).answer(vbOK);
    view.cmdCust_Click(ListPrint);
    // The history row is written before the ticket is sent, so when it fails nothing reaches the
    // printer.
    EXPECT_TRUE(ticketBytes().isEmpty()) << "no reprint without its reason kept";
    EXPECT_EQ(boxes->last().title, QStringLiteral("Kesalahan"));
    // The box carries the database's own message as well as the remark that the ticket was not
    // printed.
    EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("history refused")));
    EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("tiket tidak dicetak")));
}

// The reason is kept whatever the printer does: a ticket that did not print still has its row.
TEST_F(frmTraBelumTimbang2_ViewTest, AReprintThatDoesNotPrintKeepsItsReason)
{
    const QString port = dir.filePath(QStringLiteral("lp0"));
    // The printer port of these tests is a file. Taking it away and putting a folder under the
    // same name makes opening it for writing fail.
    ASSERT_TRUE(QFile::remove(port));
    ASSERT_TRUE(QDir().mkpath(port));  // a folder where the printer should be
    frmTraBelumTimbang2_View& view = open();
    view.Flex->setRow(1);
    boxes->type(QStringLiteral("kertas macet")).answer(vbOK);
    view.cmdCust_Click(ListPrint);
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan")) << boxes->last().prompt.toStdString();
    // The row was committed before printing began, so the printer's failure does not take it back.
    const std::vector<HistoryRow> rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].jenis, QStringLiteral("cetak ulang Tiket 1"));
    EXPECT_EQ(rows[0].description, QStringLiteral("kertas macet"));
}

TEST_F(frmTraBelumTimbang2_ViewTest, KeysPressTheButtonsTheirCaptionsName)
{
    frmTraBelumTimbang2_View& view = open();
    EXPECT_EQ(button(view, ListEdit)->text(), QStringLiteral("View/Edit [Enter]"));
    EXPECT_EQ(button(view, ListDelete)->text(), QStringLiteral("Hapus [Del]"));
    EXPECT_EQ(button(view, ListPrint)->text(), QStringLiteral("Cetak [^P]"));
    EXPECT_EQ(button(view, ListClose)->text(), QStringLiteral("Tutup [Esc]"));

    view.Flex->setFocus();
    view.Flex->setRow(1);
    // Cancel keeps both weighings, which the key presses further down still need.
    boxes->answer(vbCancel);
    ASSERT_TRUE(typeKey(&view, Qt::Key_Delete));
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda yakin akan menghapus data Ini?"));
    EXPECT_EQ(openCount(), 2);

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } editKeys[] = {{Qt::Key_E, Qt::ControlModifier}, {Qt::Key_Return, Qt::NoModifier}};
    for (const auto& k : editKeys) {
        view.Flex->setFocus();
        view.Flex->setRow(2);
        ASSERT_TRUE(typeKey(&view, k.key, k.modifiers));
        // The editor is looked up in the registry, since the key press does not hand it back.
        QPointer<frmTraBelumtimbang2_edit> editor = FormRegistry::instance<frmTraBelumtimbang2_edit>();
        ASSERT_TRUE(editor) << k.key;
        EXPECT_EQ(editor->kodeTimb1(), 7);
        EXPECT_FALSE(view.isEnabled());
        editor->unload();
        // Unloading only schedules the destruction; after this the editor is gone and the browser
        // must be enabled again for the next key.
        flush();
        EXPECT_TRUE(view.isEnabled());
    }

    // Enter on a button presses that button, not the edit button.
    button(view, ListDelete)->setFocus();
    view.Flex->setRow(1);
    boxes->answer(vbCancel);
    ASSERT_TRUE(typeKey(&view, Qt::Key_Return));
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda yakin akan menghapus data Ini?"));
    EXPECT_FALSE(FormRegistry::instance<frmTraBelumtimbang2_edit>());

    // Turns null when the window is destroyed, which is how the last check sees it. The reference
    // view must not be used after that flush.
    QPointer<frmTraBelumTimbang2_View> kept(&view);
    view.Flex->setFocus();
    ASSERT_TRUE(typeKey(&view, Qt::Key_Escape));
    flush();
    EXPECT_FALSE(kept);
}

TEST_F(frmTraBelumTimbang2_ViewTest, ADoubleClickOnlyRecordsThePickedRow)
{
    frmTraBelumTimbang2_View& view = open();
    // Cleared first, so that a code left by an earlier selection cannot satisfy the check.
    mdlGlbVar::SelectedKodeTimb1 = 0;
    view.Flex->setRow(2);
    // The grid's signal is raised directly, without mouse events, so the test covers the browser's
    // handler and not the hit test of the grid.
    emit view.Flex->DblClick();
    EXPECT_EQ(mdlGlbVar::SelectedKodeTimb1, 7);
    EXPECT_EQ(mdlGlbVar::SelectedRow, 2);
    EXPECT_FALSE(FormRegistry::instance<frmTraBelumtimbang2_edit>());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmTraBelumTimbang2_ViewTest, TheMenuOpensTheBrowserThroughTheScreenRegistry)
{
    registerScreen(Screen::OpenWeighings, showScreen<frmTraBelumTimbang2_View>);
    openScreen(Screen::OpenWeighings);
    QPointer<frmTraBelumTimbang2_View> view = FormRegistry::instance<frmTraBelumTimbang2_View>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    // Empties the entry again, so that later tests do not find an opener registered here.
    registerScreen(Screen::OpenWeighings, {});
}

}  // namespace
