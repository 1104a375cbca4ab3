// The completed-weighings browser on a real database: the list and its filter, every correction
// with its reason and history row, the rights and the heading row, the keys, and a change that
// goes back whole when its history row cannot be written.
#include "vurno/weighing/frmTra_View.h"

#include "CompletedWeighingsFixture.h"
#include "Printers.h"
#include "WidgetInput.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/weighing/frmTra_Edit.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace vurno {
namespace {

using namespace platform::forms;
using testing::gridColumn;

// Each test opens the browser over the two completed weighings 26000042 and 26000041, scripts the
// dialogs on boxes, and presses a button through cmdCust_Click with its id. Results are read from
// the grid, from the completed and open tables, and from the history. The scripted answers must be
// queued before the press, in the order the dialogs appear.
class frmTra_ViewTest : public testing::CompletedWeighingsFixture {
protected:
    // The reference is good only until the form is closed and its deferred delete delivered; after
    // that, call this again.
    frmTra_View& open() { return FormRegistry::show<frmTra_View>(); }

    // TblTrans_Penimbangan1 holds weighings still waiting for their second weight; completed ones
    // are in TblTrans_Penimbangan2. Cancelling a second weighing moves a row from the latter to
    // the former.
    std::int64_t openRows() { return testing::countRows(conn(), QStringLiteral("TblTrans_Penimbangan1")); }
};

TEST_F(frmTra_ViewTest, ListsTheLastThirtyDaysHighestRecordFirst)
{
    frmTra_View& w = open();
    EXPECT_EQ(w.caption(), QStringLiteral(":: Lihat/ Edit data penimbangan ::"));
    EXPECT_EQ(w.txtTahunAwal->text(), QStringLiteral("26"));
    EXPECT_EQ(w.txtTahunAkhir->text(), QStringLiteral("26"));
    // Thirty days back from 15 March 2026: 15 days reach 28 February and 15 more reach 13
    // February.
    EXPECT_EQ(w.dtPickerFrom->Value(), QDate(2026, 2, 13));
    EXPECT_EQ(w.dtPickerTo->Value(), QDate(2026, 3, 15));
    EXPECT_EQ(gridColumn(*w.Flex, 1), (QStringList{"26000042", "26000041"}));
    EXPECT_EQ(w.Flex->Row(), 1);
    EXPECT_EQ(w.Flex->Cols(), 16);
    const QStringList row2 = {"26000041", "14/03/26 08:00", "14/03/26 09:15", "B-1-AA", "Sinar Jaya", "Pasir",
                              "SJ-41",    "12,500",         "4,300",          "8,200",  "ANI",        "EKO"};
    // Column 0 holds the tick box, so the texts begin at column 1 and the list index is one lower
    // than the column.
    for (int col = 1; col <= 12; ++col)
        EXPECT_EQ(w.Flex->TextMatrix(2, col), row2[col - 1]) << "column " << col;
    EXPECT_EQ(w.Flex->TextMatrix(1, 10), QStringLiteral("0"));  // equal weights: netto 0
    // The row also carries its record number as data, apart from the displayed text.
    EXPECT_EQ(w.Flex->RowData(2).toString(), QStringLiteral("26000041"));
    EXPECT_EQ(w.Flex->cellChecked(1, 0), Qt::Unchecked);
    // The grid must be visible again and the progress bar hidden once the list is filled.
    // isVisibleTo asks about the widget's own state relative to the form, whether or not the form
    // is on screen.
    EXPECT_TRUE(w.Flex->isVisibleTo(&w));
    EXPECT_FALSE(w.pgbLoad->isVisibleTo(&w));
}

TEST_F(frmTra_ViewTest, FiltersByPlateAndExitPeriod)
{
    frmTra_View& w = open();
    // Spaces around the plate and lower case must not matter: this still finds B-1-AA.
    w.TxtNopol->setText(QStringLiteral(" b-1-aa "));
    w.cmdCust_Click(frmTra_View::BtnFilter);
    EXPECT_EQ(gridColumn(*w.Flex, 1), QStringList{"26000041"});

    w.TxtNopol->clear();
    // The period is compared with the exit time. 26000041 left on 14 March at 09:15, so a start of
    // 15 March drops it and keeps 26000042.
    w.dtPickerFrom->setValue(QDate(2026, 3, 15));
    w.cmdCust_Click(frmTra_View::BtnFilter);
    EXPECT_EQ(gridColumn(*w.Flex, 1), QStringList{"26000042"});

    // An empty period shows the heading row alone, with no message.
    w.dtPickerFrom->setValue(QDate(2026, 1, 1));
    w.dtPickerTo->setValue(QDate(2026, 1, 2));
    w.cmdCust_Click(frmTra_View::BtnFilter);
    EXPECT_EQ(w.Flex->Rows(), 1);
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmTra_ViewTest, AFailedFillIsToldAndNeverLeavesTheGridHidden)
{
    frmTra_View& w = open();
    // Renaming the table makes the next fill fail in its query while the connection itself stays
    // usable.
    conn().exec(QStringLiteral("ALTER TABLE TblTrans_Penimbangan2 RENAME TO Elsewhere"));
    boxes->answer(vbOK);
    w.cmdCust_Click(frmTra_View::BtnFilter);
    EXPECT_TRUE(boxes->last().title.startsWith(QStringLiteral("Pesan Kesalahan no :")));
    EXPECT_EQ(boxes->last().style, vbCritical);
    // The failure path has to restore the same state as a good fill, or the user would be left
    // without a list.
    EXPECT_TRUE(w.Flex->isVisibleTo(&w));
    EXPECT_FALSE(w.pgbLoad->isVisibleTo(&w));
    EXPECT_EQ(gridColumn(*w.Flex, 1), (QStringList{"26000042", "26000041"}));  // the list as it was
}

TEST_F(frmTra_ViewTest, RecordRangeEndsAreOpenOnTheirOwnAndLettersAreRefused)
{
    frmTra_View& w = open();
    // The fields hold the six digits after the two-digit year, so 000041 with year 26 means
    // 26000041. Both ends are included: 000041 to 000041 finds that one record. An empty start or
    // end leaves that side without a record limit.
    struct Case {
        const char *from, *to;
        QStringList shown;
    };
    const Case cases[] = {
        {"000041", "000041", {"26000041"}},
        {"000042", "", {"26000042"}},
        {"", "000041", {"26000041"}},
        {"", "", {"26000042", "26000041"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
        w.txtNoRecordawal->setText(QString::fromLatin1(c.from));
        w.txtNoRecordAkhir->setText(QString::fromLatin1(c.to));
        w.cmdCust_Click(frmTra_View::BtnFilter);
        EXPECT_EQ(gridColumn(*w.Flex, 1), c.shown);
    }
    boxes->answer(vbOK);
    // The letter is refused before the list is touched, so the grid keeps both rows from the last
    // case, where both ends were empty.
    w.txtNoRecordawal->setText(QStringLiteral("00004A"));
    w.cmdCust_Click(frmTra_View::BtnFilter);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("No Record harus diisi dengan angka."));
    EXPECT_EQ(gridColumn(*w.Flex, 1), (QStringList{"26000042", "26000041"}));  // the list stays
}

TEST_F(frmTra_ViewTest, RecordNumberFieldsArePaddedOnLeaving)
{
    frmTra_View& w = open();
    // Focus changes only work in an active window, and the padding hangs on a field losing focus.
    testing::activate(&w);
    w.txtNoRecordawal->setFocus();
    w.txtNoRecordawal->setText(QStringLiteral("42"));
    // Return moves on to the next field, and leaving this one fills 42 up with zeros on the left
    // to 000042.
    testing::typeKey(&w, Qt::Key_Return);
    EXPECT_EQ(w.txtNoRecordawal->text(), QStringLiteral("000042"));
    EXPECT_TRUE(w.txtTahunAkhir->hasFocus());
    w.txtNoRecordAkhir->setFocus();
    // Too long a number keeps its last six digits: 12345678 becomes 345678.
    w.txtNoRecordAkhir->setText(QStringLiteral("12345678"));
    w.Flex->setFocus();
    EXPECT_EQ(w.txtNoRecordAkhir->text(), QStringLiteral("345678"));
}

TEST_F(frmTra_ViewTest, DeleteTwoTickedRows)
{
    frmTra_View& w = open();
    // Deleting goes by the tick boxes, not by the current row, so several weighings can go in one
    // press.
    w.Flex->setCellChecked(1, 0, Qt::Checked);
    w.Flex->setCellChecked(2, 0, Qt::Checked);
    // One confirmation and one reason serve both rows; the last OK closes the message that the
    // data is gone.
    boxes->answer(vbOK).type(QStringLiteral("dobel")).answer(vbOK);
    w.cmdCust_Click(frmTra_View::BtnHapus);

    ASSERT_EQ(boxes->shown().size(), 3u);
    EXPECT_EQ(boxes->shown()[0].prompt, QStringLiteral("Anda yakin akan menghapus data Ini?"));
    EXPECT_EQ(boxes->shown()[0].style, vbOKCancel | vbQuestion);
    EXPECT_EQ(boxes->shown()[1].prompt, QStringLiteral("Alasan hapus data"));
    EXPECT_EQ(boxes->shown()[2].prompt, QStringLiteral("Data telah terhapus !"));
    EXPECT_TRUE(completedRecords().isEmpty());
    // Each deleted record gets its own history entry with the shared reason, in the order of the
    // grid.
    EXPECT_EQ(history(), (QStringList{"hapus transaksi|26000042|dobel|EKO", "hapus transaksi|26000041|dobel|EKO"}));
    EXPECT_EQ(w.Flex->Rows(), 1);
}

TEST_F(frmTra_ViewTest, DeleteWithNothingTickedIsRefusedBeforeTheQuestion)
{
    frmTra_View& w = open();
    boxes->answer(vbOK);
    w.cmdCust_Click(frmTra_View::BtnHapus);
    // A single dialog shows that neither the confirmation nor the reason box was reached.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda belum memilih data yang akan dihapus"));
    EXPECT_EQ(boxes->last().style, vbCritical);
    EXPECT_EQ(completedRecords().size(), 2);
    EXPECT_TRUE(history().isEmpty());
}

TEST_F(frmTra_ViewTest, DeleteOfRowsAnotherStationDeletedIsNotReportedAsDone)
{
    frmTra_View& w = open();
    w.Flex->setCellChecked(1, 0, Qt::Checked);
    // The row goes after the list was filled, so the grid still shows it ticked. The press then
    // finds nothing to delete.
    conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan2 WHERE NoRecord = '26000042'"));
    boxes->answer(vbOK).type(QStringLiteral("x")).answer(vbOK);
    w.cmdCust_Click(frmTra_View::BtnHapus);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Data sudah tidak ada, mungkin telah dihapus dari komputer lain."));
    EXPECT_TRUE(history().isEmpty());
    // The list is read again even though nothing was deleted, which clears the stale row away.
    EXPECT_EQ(gridColumn(*w.Flex, 1), QStringList{"26000041"});
}

TEST_F(frmTra_ViewTest, CancelSecondWeighing)
{
    frmTra_View& w = open();
    // Cancelling works on the current row; no tick is set here.
    w.Flex->setRow(2);
    boxes->answer(vbOK).type(QStringLiteral("salah timbang")).answer(vbOK);
    w.cmdCust_Click(frmTra_View::BtnBatal);

    EXPECT_EQ(boxes->shown()[0].prompt, QStringLiteral("Anda yakin akan membatalkan data Timbang II?"));
    EXPECT_EQ(boxes->shown()[1].prompt, QStringLiteral("Alasan Pembatalan data"));
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Data telah terhapus !"));
    // This local name hides the fixture's open() for the rest of the test, so the form had to be
    // opened before it.
    const std::vector<platform::db::Row> open = conn().select(
        QStringLiteral("SELECT KodeTimb1, Tgl, NoPolisi, KodePeru, KodeBrg, Berat1, DeliveryNote, Sopir, Clerk1 "
                       "FROM TblTrans_Penimbangan1"));
    ASSERT_EQ(open.size(), 1u);
    // The weighing gets its record number back as the code of the open weighing, here as an
    // integer.
    EXPECT_EQ(open[0].at(0).toInt(), 26000041);
    // The date restored is the original entry time, not the time of cancelling.
    EXPECT_EQ(open[0].at(1).toDateTime(), kEntry41);
    EXPECT_EQ(open[0].at(2).toString(), QStringLiteral("B-1-AA"));
    EXPECT_EQ(open[0].at(3).toInt(), 3);
    EXPECT_EQ(open[0].at(4).toInt(), 1);
    // The first weight survives; the second, 4,300, is dropped so the vehicle can be weighed out
    // again.
    EXPECT_EQ(open[0].at(5).toInt(), 12500);
    EXPECT_EQ(open[0].at(6).toString(), QStringLiteral("SJ-41"));
    EXPECT_EQ(open[0].at(7).toString(), QStringLiteral("Budi"));
    EXPECT_EQ(open[0].at(8).toString(), QStringLiteral("ANI"));
    EXPECT_EQ(completedRecords(), QStringList{"26000042"});
    // Cancelling is recorded under the same kind as a deletion, so only the reason tells the two
    // apart in the history.
    EXPECT_EQ(history(), QStringList{"hapus transaksi|26000041|salah timbang|EKO"});
    EXPECT_EQ(gridColumn(*w.Flex, 1), QStringList{"26000042"});
}

TEST_F(frmTra_ViewTest, CancelIsRefusedWhileThePlateIsOpen)
{
    // The same plate already waits under code 7. Cancelling would give it two open weighings, so
    // the whole action must be refused.
    storeOpen(conn(), testing::OpenRow(7, QStringLiteral("B-1-AA"), kNow).masters(3, 1));
    frmTra_View& w = open();
    w.Flex->setRow(2);
    boxes->answer(vbOK).type(QStringLiteral("x")).answer(vbOK);
    w.cmdCust_Click(frmTra_View::BtnBatal);
    // Only the plate is looked for in the message; its wording may change without breaking the
    // test.
    EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("B-1-AA")));
    EXPECT_EQ(boxes->last().style, vbExclamation);
    // The refusal comes after the reason was typed, so check that neither table nor the history
    // has changed.
    EXPECT_EQ(completedRecords().size(), 2);
    EXPECT_EQ(openRows(), 1);
    EXPECT_TRUE(history().isEmpty());
}

TEST_F(frmTra_ViewTest, CancelTakesTheNextCodeWhenItsOwnIsTaken)
{
    // Another plate occupies the code that the cancelled weighing would take back.
    storeOpen(conn(), testing::OpenRow(26000041, QStringLiteral("Z-9-ZZ"), kNow).masters(3, 1));
    frmTra_View& w = open();
    w.Flex->setRow(2);
    boxes->answer(vbOK).type(QStringLiteral("x")).answer(vbOK);
    w.cmdCust_Click(frmTra_View::BtnBatal);
    // 26000041 is taken, so the code becomes 26000042. The completed weighing with that same
    // number does not stand in the way, because only codes of open weighings compete.
    EXPECT_EQ(
        conn().scalar(QStringLiteral("SELECT KodeTimb1 FROM TblTrans_Penimbangan1 WHERE NoPolisi = 'B-1-AA'")).toInt(),
        26000042);
    EXPECT_EQ(completedRecords(), QStringList{"26000042"});
    EXPECT_EQ(history().size(), 1);
}

// The reason is kept whatever the printer does; the copy counts only once a ticket printed.
TEST_F(frmTra_ViewTest, AReprintThatDoesNotPrintKeepsItsReasonAndCountsNoCopy)
{
    const QString port = ticketsToFile();
    // The file has to go first, since a folder cannot be made under a name already in use. Writing
    // the ticket to that folder then fails.
    ASSERT_TRUE(QFile::remove(port));
    ASSERT_TRUE(QDir().mkpath(port));  // a folder where the printer should be
    // Starting from 2 tells an untouched count from one that was reset to 0 or raised to 3.
    conn().exec(QStringLiteral("UPDATE TblTrans_Penimbangan2 SET Copy = 2 WHERE NoRecord = '26000041'"));
    frmTra_View& w = open();
    w.Flex->setRow(2);
    boxes->type(QStringLiteral("kertas macet")).answer(vbOK);
    w.cmdCust_Click(frmTra_View::BtnCetak);

    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan")) << boxes->last().prompt.toStdString();
    EXPECT_EQ(
        conn().scalar(QStringLiteral("SELECT Copy FROM TblTrans_Penimbangan2 WHERE NoRecord = '26000041'")).toInt(), 2);
    // The reason is stored although no ticket came out, so the history row must not be undone
    // together with the failed print.
    EXPECT_EQ(history(), QStringList{"cetak ulang|26000041|kertas macet|EKO"});
    // The browser must be usable again after a failed print as well.
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(frmTra_ViewTest, ReprintCountsTheCopyAndPrintsItInTheTitle)
{
    const QString port = ticketsToFile();
    conn().exec(QStringLiteral("UPDATE TblTrans_Penimbangan2 SET Copy = 2 WHERE NoRecord = '26000041'"));
    frmTra_View& w = open();
    w.Flex->setRow(2);
    // Only the reason is scripted: a successful reprint needs no further answer.
    boxes->type(QStringLiteral("kertas macet"));
    w.cmdCust_Click(frmTra_View::BtnCetak);

    EXPECT_EQ(boxes->shown()[0].prompt, QStringLiteral("Alasan Cetak ulang "));
    // The count goes from 2 to 3, and the ticket's title must carry the new number, 3, not the one
    // stored before the print.
    EXPECT_EQ(
        conn().scalar(QStringLiteral("SELECT Copy FROM TblTrans_Penimbangan2 WHERE NoRecord = '26000041'")).toInt(), 3);
    EXPECT_EQ(history(), QStringList{"cetak ulang|26000041|kertas macet|EKO"});
    QFile file(port);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ticket = file.readAll();
    EXPECT_TRUE(ticket.contains(" - Cetak Ulang ke 3")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains("26000041"));
    EXPECT_TRUE(w.isEnabled());
}

// Each of the browser's corrections: Cancel at the question, Cancel or "" at the reason refused
// with its own text and title, and " " accepted and stored.
TEST_F(frmTra_ViewTest, ReasonRuleOfEachCorrection)
{
    // asksFirst marks the actions that confirm before asking the reason, and so how many answers
    // to script. jenis is the kind expected in the history; deleting and cancelling share one.
    struct Action {
        int button;
        bool asksFirst;
        const char* refusal;
        const char* refusalTitle;
        const char* jenis;
    };
    const Action actions[] = {
        {frmTra_View::BtnHapus, true, "Anda harus mengisi alasan penghapusan data", "Data belum terhapus",
         "hapus transaksi"},
        {frmTra_View::BtnBatal, true, "Anda harus mengisi alasan Pembatalan timbang II", "data belum dibatalkan",
         "hapus transaksi"},
        {frmTra_View::BtnCetak, false, "Anda harus mengisi alasan Mencetak ulang", "Pesan", "cetak ulang"},
    };
    // The last action really prints once its blank reason is accepted, so tickets are sent to a
    // file; its path is not needed here.
    ticketsToFile();
    for (const Action& a : actions) {
        SCOPED_TRACE(a.jenis);
        frmTra_View& w = open();
        // Selects and ticks row 2 together, because deleting reads the tick while cancelling and
        // reprinting read the current row. Doing it at each press keeps the three actions
        // interchangeable.
        const auto press = [&] {
            w.Flex->setRow(2);
            w.Flex->setCellChecked(2, 0, Qt::Checked);
            w.cmdCust_Click(a.button);
        };
        if (a.asksFirst) {
            boxes->clear();
            boxes->answer(vbCancel);
            press();
            // After Cancel at the question the reason box must not appear.
            EXPECT_EQ(boxes->shown().size(), 1u);
        }
        // The first pass cancels the reason box, the second confirms it empty; both must end in
        // the same refusal.
        for (bool cancelled : {true, false}) {
            boxes->clear();
            if (a.asksFirst)
                boxes->answer(vbOK);
            if (cancelled)
                boxes->cancel();
            else
                boxes->type(QString());
            boxes->answer(vbOK);
            press();
            EXPECT_EQ(boxes->last().prompt, QString::fromUtf8(a.refusal));
            EXPECT_EQ(boxes->last().title, QString::fromUtf8(a.refusalTitle));
            EXPECT_EQ(boxes->last().style, vbExclamation);
        }
        // Checked before the accepted reason below, because that one does change the data.
        EXPECT_EQ(completedRecords().size(), 2);
        EXPECT_TRUE(history().isEmpty());

        boxes->clear();
        if (a.asksFirst)
            boxes->answer(vbOK);
        boxes->type(QStringLiteral(" "));
        // Deleting and cancelling end with a message to close; the reprint has none.
        if (a.asksFirst)
            boxes->answer(vbOK);
        press();
        EXPECT_EQ(history(), QStringList{QString::fromUtf8(a.jenis) + QStringLiteral("|26000041| |EKO")});

        // Back to two weighings and no history for the next action.
        conn().exec(QStringLiteral("DELETE FROM TblMisc_History"));
        // Cancelling leaves the weighing open for plate B-1-AA, which would clash with the
        // completed row stored again below.
        conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1"));
        // Only deleting and cancelling took the record away; after a reprint it is still there and
        // storing it twice must be avoided.
        if (completedRecords().size() < 2) {
            storeCompleted(conn(),
                           testing::CompletedRow(QStringLiteral("26000041"), kEntry41, kNow, QStringLiteral("B-1-AA"))
                               .masters(3, 1));
        }
        // The form is closed and destroyed so that the next pass opens a new one, with its list
        // filled from the restored rows.
        w.cmdCust_Click(frmTra_View::BtnTutup);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Rights and the heading row as one table: without the right the refusal comes first, with it the
// heading row is "nothing picked".
TEST_F(frmTra_ViewTest, RightsAndTheHeadingRow)
{
    // The three flags go to setRights in this order. Cases that lack a right point at row 1, a
    // real weighing, so only the missing right can cause the refusal. Cancelling a second weighing
    // depends on the delete right and has no flag of its own.
    struct Case {
        int button;
        bool edit, remove, reprint;
        int row;
        const char* prompt;
        int style;
    };
    const Case cases[] = {
        {frmTra_View::BtnEdit, false, true, true, 1, "Anda tidak memiliki otoritas untuk mengedit data", vbOKOnly},
        {frmTra_View::BtnEdit, true, true, true, 0, "Anda belum memilih data yang akan dirubah !", vbInformation},
        {frmTra_View::BtnHapus, true, false, true, 1,
         "Anda tidak memiliki hak untuk proses ini ! Hubungi Administrator anda.", vbCritical},
        {frmTra_View::BtnHapus, true, true, true, 0, "Anda belum memilih data yang akan dihapus", vbCritical},
        {frmTra_View::BtnCetak, true, true, false, 1, "Anda tidak memiliki hak mencetak ulang tiket", vbCritical},
        {frmTra_View::BtnCetak, true, true, true, 0, "Anda belum memilih data yang akan dicetak ulang !",
         vbInformation},
        {frmTra_View::BtnBatal, true, false, true, 1,
         "Anda tidak memiliki hak untuk proses ini ! Hubungi Administrator anda.", vbCritical},
        {frmTra_View::BtnBatal, true, true, true, 0, "Anda belum memilih data yang akan dibatalkan", vbCritical},
    };
    frmTra_View& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prompt) + ", row " + std::to_string(c.row));
        // The rights change while the browser stays open, so each press must look them up anew.
        setRights(c.edit, c.remove, c.reprint);
        w.Flex->setRow(c.row);
        boxes->clear();
        boxes->answer(vbOK);
        w.cmdCust_Click(c.button);
        // One dialog only: neither a confirmation nor a reason box may come before the refusal.
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->last().prompt, QString::fromUtf8(c.prompt));
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
        EXPECT_EQ(boxes->last().style, c.style);
    }
    EXPECT_EQ(completedRecords().size(), 2);
    EXPECT_TRUE(history().isEmpty());
}

// A history row that cannot be written takes its change back with it, and the failure is told.
TEST_F(frmTra_ViewTest, FailedHistoryLeavesEachWeighingUnchanged)
{
    ticketsToFile();
    failHistoryInserts();
    // Both rows start at 1, so the sum is 2 and a reprint that was counted by mistake would make
    // it 3.
    conn().exec(QStringLiteral("UPDATE TblTrans_Penimbangan2 SET Copy = 1"));
    frmTra_View& w = open();
    struct Case {
        int button;
        bool asksFirst;
        const char* title;
    };
    // The reprint reports its failure under another title than deleting and cancelling, but all
    // three must pass on the database's own text.
    const Case cases[] = {
        {frmTra_View::BtnHapus, true, "Kesalahan"},
        {frmTra_View::BtnBatal, true, "Kesalahan"},
        {frmTra_View::BtnCetak, false, "Pesan Kesalahan no :3001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // One form serves all three cases, so the row and the tick are set again before each
        // press.
        w.Flex->setRow(2);
        w.Flex->setCellChecked(2, 0, Qt::Checked);
        boxes->clear();
        if (c.asksFirst)
            boxes->answer(vbOK);
        boxes->type(QStringLiteral("x")).answer(vbOK);
        w.cmdCust_Click(c.button);
        EXPECT_EQ(boxes->last().title, QString::fromUtf8(c.title));
        EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("history is read-only")));
        // Each check would catch one action half done: a deletion leaves one completed row, a
        // cancelled weighing adds an open row, and a counted reprint raises the sum.
        EXPECT_EQ(completedRecords().size(), 2);
        EXPECT_EQ(openRows(), 0);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT SUM(Copy) FROM TblTrans_Penimbangan2")).toInt(), 2);
    }
}

TEST_F(frmTra_ViewTest, DeleteKeyDeletesOnlyFromTheGrid)
{
    frmTra_View& w = open();
    testing::activate(&w);
    w.TxtNopol->setFocus();
    w.TxtNopol->setText(QStringLiteral("AB"));
    // setText leaves the cursor at the end, where Delete removes nothing. At position 0 it turns
    // AB into B, which shows that the text field got the key.
    w.TxtNopol->setCursorPosition(0);
    testing::typeKey(&w, Qt::Key_Delete);
    EXPECT_EQ(w.TxtNopol->text(), QStringLiteral("B"));
    EXPECT_TRUE(boxes->shown().empty());

    w.Flex->setFocus();
    // Nothing is ticked, so the refusal proves that the key reached the delete action without any
    // data being removed.
    boxes->answer(vbOK);
    testing::typeKey(&w, Qt::Key_Delete);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda belum memilih data yang akan dihapus"));
}

TEST_F(frmTra_ViewTest, CtrlKeysAndEscPressTheirButtons)
{
    frmTra_View& w = open();
    testing::activate(&w);
    // The focus is in a text field on purpose: the shortcuts must work from there too.
    w.TxtNopol->setFocus();
    // Without rights each shortcut ends in its button's own refusal. That tells which button was
    // pressed, while nothing is printed and no editor opens.
    setRights(false, false, false);
    boxes->answer(vbOK).answer(vbOK);
    testing::typeKey(&w, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda tidak memiliki hak mencetak ulang tiket"));
    testing::typeKey(&w, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Anda tidak memiliki otoritas untuk mengedit data"));
    testing::typeKey(&w, Qt::Key_Escape);
    // Esc closes the form, and it leaves the registry only when its deferred delete is delivered;
    // w must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormRegistry::instance<frmTra_View>().isNull());
}

TEST_F(frmTra_ViewTest, DoubleClickOnADataRowOpensTheEditorOnIt)
{
    frmTra_View& w = open();
    w.Flex->setRow(0);
    // The signal is emitted directly, without a mouse, so the current row set before it decides
    // what is opened.
    emit w.Flex->DblClick();
    EXPECT_TRUE(FormRegistry::instance<frmTra_Edit>().isNull());
    // A double click on the heading is ignored silently, whereas the edit button on the same row
    // shows a message.
    EXPECT_TRUE(boxes->shown().empty());

    w.Flex->setRow(2);
    emit w.Flex->DblClick();
    const QPointer<frmTra_Edit> editor = FormRegistry::instance<frmTra_Edit>();
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(editor->lblNoRecord->text(), QStringLiteral("26000041"));
    // The browser hands the choice over in these shared variables: the record number names the
    // weighing to edit, and the row is the place in the grid it was picked from.
    EXPECT_EQ(mdlGlbVar::SelectedNoRecord, QStringLiteral("26000041"));
    EXPECT_EQ(mdlGlbVar::SelectedRow, 2);
    // The browser stays disabled for as long as the editor is open.
    EXPECT_FALSE(w.isEnabled());
}

}  // namespace
}  // namespace vurno
