// A truck weighed in and out through the weighing screen against the indicator simulator: the
// plate typed, the weigh button's checks, both stores with every field, the log line, the photo,
// the tickets, and what the screen does when another station got there first or a trace fails.
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include "Printers.h"
#include "WaitFor.h"
#include "WeighingRoadFixture.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Format.h"
#include "vurno/core/AppPaths.h"
#include "vurno/weighing/IndicatorLink.h"
#include "vurno/weighing/OwedTracesAtStart.h"
#include "vurno/weighing/StationName.h"
#include "vurno/weighing/WeighingSave.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vurno {
namespace {

using namespace platform::forms;
using testing::countRows;
using testing::kNow;
using testing::OpenRow;
using testing::rowTexts;
using testing::storeCompleted;
using testing::storeOpen;
using WeighScreen = frmTraPenimbangan_Entry;
using Fields = std::map<QString, QString>;

// The operator's texts word for word. The tests compare them as whole lists with prompts(), so a
// box too many, missing or out of order fails as well.
const QString kReady = QStringLiteral("Apakah Truck sudah siap menimbang?");
const QString kSave = QStringLiteral("Apakah anda akan menyimpan data ini?");
const QString kSaved = QStringLiteral("Data Telah Tersimpan.");
const QString kPressAgain = QStringLiteral("Tekan Tombol Timbang Sekali Lagi !");
const QString kNoPlate =
    QStringLiteral("No Polisi Kendaraan Masih Kosong, \r\n atau anda belum menekan enter di kolom nomor polisi");

// The columns are listed by name and compared as a whole map, so a value stored in the wrong
// column shows up.
const QString kSelectOpen = QStringLiteral(
    "SELECT KodeTimb1, NoPolisi, Sopir, KodePeru, KodeBrg, Tgl, Berat1, DeliveryNote, Clerk1 "
    "FROM TblTrans_Penimbangan1 WHERE NoPolisi = ?");
const QString kSelectCompleted = QStringLiteral(
    "SELECT NoRecord, TglMasuk, TglKeluar, NoPolisi, Sopir, KodePeru, KodeBrg, DeliveryNote, Berat1, Berat2, "
    "Clerk1, Clerk2, Copy FROM TblTrans_Penimbangan2 WHERE NoRecord = ?");

class WeighingRoadTest : public testing::WeighingRoadFixture {
protected:
    // A truck has a row here between its two weighings; storing the second one removes it and adds
    // a row to TblTrans_Penimbangan2. The two counts together show whether a save happened
    // completely or not at all.
    std::int64_t openRows() { return countRows(conn(), QStringLiteral("TblTrans_Penimbangan1")); }
    std::int64_t completedRows() { return countRows(conn(), QStringLiteral("TblTrans_Penimbangan2")); }
    // The counter of record numbers. After a completed weighing it holds the number that weighing
    // was stored under, whichever station stored it.
    QString lastNoRecord() { return conn().scalar(QStringLiteral("SELECT noRecord FROM TblMst_NoRec")).toString(); }
    void expectBoxStyle(int index, int style, const QString& title)
    {
        // Keeps the indexing below within range. ASSERT leaves only this helper, so the calling
        // test goes on after a failure.
        ASSERT_GT(boxes->shown().size(), static_cast<size_t>(index));
        EXPECT_EQ(boxes->shown()[index].style, style) << index;
        EXPECT_EQ(boxes->shown()[index].title, title) << index;
    }
    // The state expected after a stored weighing and also after a refusal because the truck was
    // dealt with elsewhere: no plate, no capture, the plate box open for typing and the company
    // box locked until the next plate.
    void expectClearedForTheNextTruck(WeighScreen& form)
    {
        EXPECT_TRUE(form.TxtNopol[0]->isHidden());
        EXPECT_EQ(form.TxtNopol[0]->text(), QString());
        EXPECT_EQ(form.lblSequence->text(), QStringLiteral("Ready"));
        EXPECT_FALSE(form.TxtNopol[1]->isReadOnly());
        EXPECT_FALSE(form.cboPeru->isEnabled());
        EXPECT_EQ(form.capturedWeighing(), std::nullopt);
        EXPECT_TRUE(form.isEnabled());
    }
    // A truck with an open first weighing of 12,340 kg, weighed in at kNow by ANI.
    void storeOpenTruck(std::int64_t code, const QString& plate, std::int64_t berat1 = 12340)
    {
        storeOpen(conn(), OpenRow(code, plate, kNow).masters(3, 1).weight(berat1).details("SJ-001", "Udin", "ANI"));
    }
    // The other station's second weighing of the open truck 1 (B-123-XY) under its own number.
    static SecondWeighing otherStationsWeighingOut(const QString& noRecord)
    {
        // The values go by position, so they must follow the member order of SecondWeighing. Code
        // 1 has to match the row that storeOpenTruck(1, ...) made. The weight 4290 and the clerk
        // EKO differ from this station's values, so a test can tell whose row was stored.
        return {noRecord,
                1,
                kNow,
                kNow.addSecs(60),
                QStringLiteral("B-123-XY"),
                QStringLiteral("Udin"),
                3,
                1,
                QStringLiteral("SJ-001"),
                12340,
                4290,
                QStringLiteral("ANI"),
                QStringLiteral("EKO")};
    }
};

TEST_F(WeighingRoadTest, TruckWeighedInAndOutThroughTheScreen)
{
    // The fixture turns both automatic tickets off; this test checks the paper of each weighing.
    writeSetting(QStringLiteral("cetakTiket1"), QStringLiteral("1"));
    writeSetting(QStringLiteral("cetakTiket2"), QStringLiteral("1"));
    startIndicator(12340, true);
    WeighScreen& form = openWithIndicator();

    // ---- in: a plate without an open weighing ----
    expectNoBox([&] { typePlate("b", "123", "xy"); });
    // The plate was typed in lower case: the boxes show capitals, and box 0 joins the segments
    // with hyphens.
    EXPECT_EQ(form.TxtNopol[1]->text(), QStringLiteral("B"));
    EXPECT_EQ(form.TxtNopol[2]->text(), QStringLiteral("123"));
    EXPECT_EQ(form.TxtNopol[3]->text(), QStringLiteral("XY"));
    EXPECT_EQ(form.TxtNopol[0]->text(), QStringLiteral("B-123-XY"));
    EXPECT_FALSE(form.TxtNopol[0]->isHidden());
    // No open weighing has this plate, so this is a first one. The same plate typed again further
    // down finds the stored row and gives "Trans 2".
    EXPECT_EQ(form.TransMode, QStringLiteral("Trans 1"));
    EXPECT_EQ(form.lblSequence->text(), QStringLiteral("Penimbangan Pertama"));
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("1"));
    for (QLabel* weight : {form.lblBerat1, form.lblBerat2, form.lblNetto})
        EXPECT_EQ(weight->text(), QStringLiteral("0"));
    EXPECT_TRUE(form.TxtNopol[1]->isReadOnly());
    EXPECT_TRUE(form.cboPeru->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form.cboPeru);
    fillDetails(3, 1, QStringLiteral("Udin"), QStringLiteral("SJ-001"));

    // While the save question is open the truck rolls and the clock runs: what was checked
    // and captured is what is stored.
    pressWeigh({vbYes, vbYes, vbOK}, [&](const Box& box) {
        // The boxes before and after the save question are passed over. Only at this one has the
        // weight been captured but not yet stored.
        if (box.prompt != kSave)
            return;
        EXPECT_EQ(form.lblBerat1->text(), QStringLiteral("12,340"));
        EXPECT_EQ(form.lblTglJam.at(1)->text(), QStringLiteral("15/03/2026 10:30:00"));
        // If the save read the link or the clock again, the row below would hold 99999 and
        // 10:30:30 instead of 12340 and 10:30:00.
        setReading(99999, true);
        time->advance(std::chrono::seconds(30));
    });
    EXPECT_EQ(prompts(), (QStringList{kReady, kSave, kSaved}));
    expectBoxStyle(0, vbYesNo | vbQuestion, QStringLiteral("Konfirmasi"));
    expectBoxStyle(1, vbYesNo | vbQuestion, QStringLiteral("Konfirmasi"));
    expectBoxStyle(2, vbInformation, QStringLiteral("Pesan"));
    EXPECT_EQ(rowTexts(conn(), kSelectOpen, {QStringLiteral("B-123-XY")}),
              (Fields{{"KodeTimb1", "1"},
                      {"NoPolisi", "B-123-XY"},
                      {"Sopir", "Udin"},
                      {"KodePeru", "3"},  // the chosen row's key, though two companies share the name
                      {"KodeBrg", "1"},
                      {"Tgl", "2026-03-15 10:30:00"},
                      {"Berat1", "12340"},
                      {"DeliveryNote", "SJ-001"},
                      {"Clerk1", "ANI"}}));
    // Only the first ticket has been printed so far, so the whole port file can be searched.
    const QByteArray firstTicket = printed();
    EXPECT_TRUE(firstTicket.contains("TIKET TIMBANG PERTAMA")) << firstTicket.toStdString();
    EXPECT_TRUE(firstTicket.contains("No Polisi : B-123-XY"));
    expectClearedForTheNextTruck(form);
    // The stored weighing took code 1, so the emptied screen offers the next one.
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("2"));
    EXPECT_EQ(testing::gridColumn(*form.Flex, 0), QStringList{"B-123-XY"});
    EXPECT_EQ(QApplication::focusWidget(), form.TxtNopol[1]);

    // ---- out, an hour later, another operator ----
    time->set(kNow.addSecs(3600));
    // The clock now stands at 11:30:00. With a new user, the completed row must keep ANI as Clerk1
    // from the first weighing and take BUDI as Clerk2.
    mdlGlbVar::UserName = QStringLiteral("BUDI");
    // While the weighing is open, the photo's name holds only the plate; completing it must rename
    // the file so that it starts with the record number.
    const QString openPhoto = QDir(fotoDir()).filePath(QStringLiteral("Timbang1B-123-XY.jpg"));
    const QString completedPhoto = QDir(fotoDir()).filePath(QStringLiteral("26000001.B-123-XYTimb1.jpg"));
    {
        QFile photo(openPhoto);
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("jpeg");
    }
    setReading(4300, true);
    expectNoBox([&] { typePlate("B", "123", "XY"); });
    EXPECT_EQ(form.TransMode, QStringLiteral("Trans 2"));
    EXPECT_EQ(form.lblSequence->text(), QStringLiteral("Penimbangan Kedua"));
    // The number is shown as soon as the truck is loaded, before anything is stored. Another
    // station can therefore still take it, which later tests play through.
    EXPECT_EQ(form.lblNoRec->text(), QStringLiteral("26000001"));
    ASSERT_TRUE(form.loadedWeighing().has_value());
    EXPECT_EQ(form.loadedWeighing()->kodeTimb1, 1);
    EXPECT_EQ(form.loadedWeighing()->berat1, 12340);
    EXPECT_EQ(form.cboPeru->selectedKey(), 3);
    EXPECT_EQ(form.txtClerk1->text(), QStringLiteral("ANI"));

    // The port file keeps growing, so the length before the press marks where the second ticket
    // starts.
    const qsizetype ticketStart = printed().size();
    pressWeigh({vbYes, vbYes}, [&](const Box& box) {
        if (box.prompt != kSave)
            return;
        EXPECT_EQ(form.lblBerat2->text(), QStringLiteral("4,300"));
        // 12340 - 4300 = 8040, worked out at the capture and on the screen before the operator
        // confirms.
        EXPECT_EQ(form.lblNetto->text(), QStringLiteral("8,040"));
        EXPECT_EQ(form.lblTglJam.at(2)->text(), QStringLiteral("15/03/2026 11:30:00"));
        // The truck leaves the scale while the question is open; the row must still get 4300.
        setReading(0, true);
    });
    EXPECT_EQ(prompts(), (QStringList{kReady, kSave})) << "no saved notice: the ticket and the grids confirm";
    EXPECT_EQ(rowTexts(conn(), kSelectCompleted, {QStringLiteral("26000001")}),
              (Fields{{"NoRecord", "26000001"},
                      {"TglMasuk", "2026-03-15 10:30:00"},
                      {"TglKeluar", "2026-03-15 11:30:00"},
                      {"NoPolisi", "B-123-XY"},
                      {"Sopir", "Udin"},
                      {"KodePeru", "3"},
                      {"KodeBrg", "1"},
                      {"DeliveryNote", "SJ-001"},
                      {"Berat1", "12340"},
                      {"Berat2", "4300"},
                      {"Clerk1", "ANI"},
                      {"Clerk2", "BUDI"},
                      {"Copy", "0"}}));
    // The open row goes and the counter moves on with the same save that adds the completed row.
    EXPECT_EQ(openRows(), 0);
    EXPECT_EQ(lastNoRecord(), QStringLiteral("26000001"));
    EXPECT_EQ(logLines(), QStringList{"26000001,B-123-XY,15/03/2026 10:30:00,15/03/2026 11:30:00,3,1,12340,4300,8040"});
    // The photo was moved, not copied: the old name is gone and the new one exists.
    EXPECT_FALSE(QFileInfo::exists(openPhoto));
    EXPECT_TRUE(QFileInfo::exists(completedPhoto));
    const QByteArray secondTicket = printed().mid(ticketStart);
    EXPECT_TRUE(secondTicket.contains("TIKET PENIMBANGAN  ")) << secondTicket.toStdString();
    EXPECT_TRUE(secondTicket.contains("No Record      : 26000001"));
    // Only a reprint carries this mark, so the automatic ticket must not show it.
    EXPECT_FALSE(secondTicket.contains("Cetak Ulang"));
    // Printed: nothing is left owed for the next start.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_TiketTertunda")).toInt(), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_LogTertunda")).toInt(), 0);
    expectClearedForTheNextTruck(form);
    // The one row left is the heading; data rows start at 1.
    EXPECT_EQ(form.Flex->Rows(), 1);
    EXPECT_EQ(testing::gridColumn(*form.FlexDataSelesai, 1), QStringList{"26000001"});

    // Pressing again stores nothing a second time.
    expectBox(vbOK, kNoPlate, QStringLiteral("Pesan"), vbInformation,
              [&] { form.cmdEntry[WeighScreen::WeighButton]->click(); });
    EXPECT_EQ(completedRows(), 1);
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(WeighingRoadTest, WeighButtonChecksTheReadingInOrder)
{
    startIndicator(0, true);
    WeighScreen& form = openWithIndicator();
    // One truck serves all cases: neither a refusal nor "No" to the save question stores it or
    // clears the plate.
    typePlate("B", "1", "");
    fillDetails(1, 1, QString(), QString());
    const QString below = QStringLiteral("Berat timbangan tidak boleh lebih kecil dari ");
    // The weight must be above the minimum, not equal to it: with "10", 10 is refused and 11
    // passes. Without the key the limit is 0, so 0 is refused and 1 passes. "10 ton" counts as 10,
    // while the message repeats the text as it was written. "1e999" is beyond the range of a
    // double and refuses even 12340. The refused cases stand before the passing ones, because a
    // passing case leaves its capture on the screen and a refused one expects none.
    const struct {
        const char* name;
        std::int64_t weight;
        bool stable;
        const char* minimum;  // nullptr: key absent
        QString refusal;      // empty: passes to the save question
        int style;
    } cases[] = {
        {"unstable is told before the minimum", 5, false, "10", QStringLiteral("Angka Timbangan belum stabil"),
         vbCritical},
        {"equal to the minimum", 10, true, "10", below + QStringLiteral("10 kg"), vbCritical},
        {"below the minimum", 9, true, "10", below + QStringLiteral("10 kg"), vbCritical},
        {"the key's text as read", 10, true, "10 ton", below + QStringLiteral("10 ton kg"), vbCritical},
        {"key absent: 0 kg", 0, true, nullptr, below + QStringLiteral(" kg"), vbCritical},
        {"a minimum too large to read refuses every weight", 12340, true, "1e999", below + QStringLiteral("1e999 kg"),
         vbCritical},
        {"key absent: 1 kg passes", 1, true, nullptr, {}, 0},
        {"above the minimum passes", 11, true, "10", {}, 0},
        {"a thousands figure passes whole", 12340, true, "12339", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSetting(QStringLiteral("BeratMinimum"), c.minimum ? QString::fromLatin1(c.minimum) : QString());
        setReading(c.weight, c.stable);
        // A known starting text: a refusal must leave it at "0", a passing case must replace it
        // with the captured weight.
        form.lblBerat1->setText(QStringLiteral("0"));
        if (!c.refusal.isEmpty()) {
            pressWeigh({vbYes, vbOK});
            EXPECT_EQ(prompts(), (QStringList{kReady, c.refusal}));
            expectBoxStyle(1, c.style, QStringLiteral("Pesan"));
            EXPECT_EQ(form.capturedWeighing(), std::nullopt);
            EXPECT_EQ(form.lblBerat1->text(), QStringLiteral("0"));
        } else {
            // "No" to the save question: nothing stored, the capture stays on the screen.
            pressWeigh({vbYes, vbNo});
            EXPECT_EQ(prompts(), (QStringList{kReady, kSave}));
            // The clock is not moved in this test, so the capture carries kNow. The weight is
            // compared as a number here and as grouped text on the label, for example 12340 and
            // "12,340".
            EXPECT_EQ(form.capturedWeighing(), (CapturedWeighing{c.weight, kNow}));
            EXPECT_EQ(form.lblBerat1->text(), platform::vb::Format(c.weight, QStringLiteral("#,##0")));
            EXPECT_EQ(form.TxtNopol[0]->text(), QStringLiteral("B-1"));
        }
        EXPECT_EQ(openRows(), 0);
    }
    // "No" to the first question: nothing is looked at, the weigh button keeps the focus.
    pressWeigh({vbNo});
    // One box only: after "No", neither the reading nor the minimum is checked.
    EXPECT_EQ(prompts(), QStringList{kReady});
    EXPECT_EQ(QApplication::focusWidget(), form.cmdEntry[WeighScreen::WeighButton]);
}

TEST_F(WeighingRoadTest, SilentIndicatorIsToldBeforeAnythingElse)
{
    // With a minimum set, a check of the weight could refuse as well; the missing connection must
    // be the one that is told.
    writeSetting(QStringLiteral("BeratMinimum"), QStringLiteral("10"));
    WeighScreen& form = open();  // the fixture's indicator accepts the link and says nothing
    typePlate("B", "1", "");
    fillDetails(1, 1, QString(), QString());
    pressWeigh({vbYes, vbOK});
    EXPECT_EQ(prompts(), (QStringList{kReady, QStringLiteral("Timbangan tidak terkoneksi ke komputer")}));
    // vbOKOnly is 0: this box has no icon, unlike the refusals over an unstable or too small
    // reading, which use vbCritical.
    expectBoxStyle(1, vbOKOnly, QStringLiteral("Pesan"));
    EXPECT_EQ(QApplication::focusWidget(), form.cmdEntry[WeighScreen::WeighButton]);
    EXPECT_EQ(form.capturedWeighing(), std::nullopt);
    EXPECT_EQ(openRows(), 0);
}

TEST_F(WeighingRoadTest, NettoIsTheDifferenceWhicheverWeighingIsHeavier)
{
    // The same two weights in both orders; the screen and the log must show 18000 each time, never
    // -18000.
    const struct {
        const char* plate;
        std::int64_t in, out;
    } cases[] = {{"B-1", 12000, 30000}, {"B-2", 30000, 12000}};
    // The weighing code is the digit after "B-", so B-1 gets code 1 and B-2 gets code 2.
    for (const auto& c : cases)
        storeOpenTruck(QString::fromLatin1(c.plate).mid(2).toInt(), QString::fromLatin1(c.plate), c.in);
    startIndicator(0, true);
    WeighScreen& form = openWithIndicator();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plate);
        setReading(c.out, true);
        typePlate("B", QString::fromLatin1(c.plate).mid(2), "");
        // Makes sure the stored first weighing was found. Otherwise the press would store a new
        // first weighing, and the net weight would say nothing.
        ASSERT_EQ(form.TransMode, QStringLiteral("Trans 2"));
        pressWeigh({vbYes, vbYes}, [&](const Box& box) {
            if (box.prompt == kSave) {
                EXPECT_EQ(form.lblNetto->text(), QStringLiteral("18,000"));
            }
        });
        EXPECT_EQ(prompts(), (QStringList{kReady, kSave}));
    }
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    // The net weight is the last field of a log line and has no thousands separator, unlike the
    // "18,000" on the label.
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith(QStringLiteral(",18000"))) << line.toStdString();
}

TEST_F(WeighingRoadTest, DoubleClickedOpenWeighingIsCompleted)
{
    storeOpenTruck(4, QStringLiteral("D-55-ZZ"));
    startIndicator(5000, true);
    WeighScreen& form = openWithIndicator();
    // Row 1 is the first below the heading. The double click must load the truck just as typing
    // its plate does, with no box in between.
    expectNoBox([&] { testing::doubleClickRow(*form.Flex, 1); });
    EXPECT_EQ(form.TransMode, QStringLiteral("Trans 2"));
    EXPECT_EQ(form.lblNoRec->text(), QStringLiteral("26000001"));
    // The code comes from the stored row; it is not a fresh one.
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("4"));
    pressWeigh({vbYes, vbYes});
    EXPECT_EQ(openRows(), 0);
    EXPECT_EQ(rowTexts(conn(), kSelectCompleted, {QStringLiteral("26000001")})[QStringLiteral("Berat2")],
              QStringLiteral("5000"));
}

TEST_F(WeighingRoadTest, SecondStationCompletedTheTruckFirst)
{
    storeOpenTruck(1, QStringLiteral("B-123-XY"));
    startIndicator(4300, true);
    WeighScreen& form = openWithIndicator();
    typePlate("B", "123", "XY");
    // This station has loaded the truck and shows its number before the other one acts, so the
    // press works with outdated data.
    ASSERT_EQ(form.lblNoRec->text(), QStringLiteral("26000001"));

    // The other station weighs the same truck out first, under a number of its own.
    platform::db::Connection other = otherStation();
    // The number differs from the one shown here, so the record numbers do not clash and the only
    // thing wrong is that the open row has gone.
    const SecondWeighing theirs = otherStationsWeighingOut(QStringLiteral("26000007"));
    ASSERT_EQ(storeSecondWeighing(other, theirs), SaveOutcome::Stored);

    // The third answer closes the refusal. The screen asks both questions as usual, since the loss
    // comes to light only when it tries to store.
    pressWeigh({vbYes, vbYes, vbOK});
    ASSERT_EQ(boxes->shown().size(), 3u);
    EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("sudah tidak ada"))) << boxes->last().prompt.toStdString();
    expectBoxStyle(2, vbExclamation, QStringLiteral("Pesan"));
    // Nothing of this station's: the other station's weighing alone.
    EXPECT_EQ(completedRows(), 1);
    // No row stands under the number this station had shown, and the counter holds the other
    // station's number.
    EXPECT_EQ(rowTexts(conn(), kSelectCompleted, {QStringLiteral("26000001")}), Fields{});
    EXPECT_EQ(lastNoRecord(), QStringLiteral("26000007"));
    // The log line belongs to a stored weighing, so a refused save must not leave one.
    EXPECT_TRUE(logLines().isEmpty());
    expectClearedForTheNextTruck(form);
}

// Here the open row is gone and the record number is taken too. The missing truck must be reported
// first: asking the operator to press again would be no use, as there is nothing left to complete.
TEST_F(WeighingRoadTest, RaceLoserIsToldAtOnceThatTheTruckIsGone)
{
    storeOpenTruck(1, QStringLiteral("B-123-XY"));
    startIndicator(4300, true);
    WeighScreen& form = openWithIndicator();
    typePlate("B", "123", "XY");
    ASSERT_EQ(form.lblNoRec->text(), QStringLiteral("26000001"));

    // The other station loaded the same truck, drew the same number and stored first.
    const SecondWeighing theirs = otherStationsWeighingOut(QStringLiteral("26000001"));
    platform::db::Connection other = otherStation();
    ASSERT_EQ(storeSecondWeighing(other, theirs), SaveOutcome::Stored);

    pressWeigh({vbYes, vbYes, vbOK});
    ASSERT_EQ(boxes->shown().size(), 3u);
    EXPECT_EQ(boxes->last().prompt,
              QStringLiteral("Penimbangan pertama truk B-123-XY sudah tidak ada, mungkin telah diselesaikan atau "
                             "dihapus dari komputer lain. Data tidak disimpan."));
    expectBoxStyle(2, vbExclamation, QStringLiteral("Pesan"));
    EXPECT_EQ(completedRows(), 1);
    // The clerk shows that the row is still the other station's and was not overwritten by this
    // save.
    EXPECT_EQ(rowTexts(conn(), kSelectCompleted, {QStringLiteral("26000001")})[QStringLiteral("Clerk2")],
              QStringLiteral("EKO"));
    expectClearedForTheNextTruck(form);
}

TEST_F(WeighingRoadTest, RecordNumberTakenMeanwhileAsksToWeighAgain)
{
    storeOpenTruck(1, QStringLiteral("B-123-XY"));
    startIndicator(4300, true);
    WeighScreen& form = openWithIndicator();
    typePlate("B", "123", "XY");
    ASSERT_EQ(form.lblNoRec->text(), QStringLiteral("26000001"));
    // The row takes the number shown here but belongs to another truck, and B-123-XY stays open.
    // Unlike the tests above, the save can succeed with a new number.
    otherStation().exec(
        QStringLiteral("INSERT INTO TblTrans_Penimbangan2 (NoRecord, NoPolisi, KodePeru, KodeBrg, "
                       "Berat1, Berat2) VALUES ('26000001', 'D-1', 1, 1, 100, 50)"));

    pressWeigh({vbYes, vbYes, vbOK});
    EXPECT_EQ(prompts(), (QStringList{kReady, kSave, kPressAgain}));
    expectBoxStyle(2, vbInformation, QStringLiteral("Pesan"));
    // The refused save has already fetched the next number; the open row and the loaded plate are
    // untouched, so pressing again is enough.
    EXPECT_EQ(form.lblNoRec->text(), QStringLiteral("26000002"));
    EXPECT_EQ(openRows(), 1);
    EXPECT_EQ(form.TxtNopol[0]->text(), QStringLiteral("B-123-XY")) << "the truck stays loaded";

    // Nothing is typed between the presses. The reading is captured afresh, and the weighing is
    // stored under 26000002.
    pressWeigh({vbYes, vbYes});
    EXPECT_EQ(prompts(), (QStringList{kReady, kSave}));
    EXPECT_EQ(rowTexts(conn(), kSelectCompleted, {QStringLiteral("26000002")})[QStringLiteral("NoPolisi")],
              QStringLiteral("B-123-XY"));
    EXPECT_EQ(openRows(), 0);
}

TEST_F(WeighingRoadTest, FirstWeighingRefusedWhenTheCodeOrThePlateWasTakenMeanwhile)
{
    startIndicator(12340, true);
    WeighScreen& form = openWithIndicator();

    // Another station took the code: a fresh code, and the next press stores.
    typePlate("B", "9", "");
    ASSERT_EQ(form.txtKode->text(), QStringLiteral("1"));
    fillDetails(1, 1, QString(), QString());
    platform::db::Connection other = otherStation();
    // Code 1 is the one shown on this screen, but the plate is another, so only the code clashes.
    storeOpen(other, OpenRow(1, "D-4", kNow));
    pressWeigh({vbYes, vbYes, vbOK});
    EXPECT_EQ(prompts(), (QStringList{kReady, kSave, kPressAgain}));
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("2"));
    // The details are not filled in again: after the refusal the screen must still hold them for
    // the second press.
    pressWeigh({vbYes, vbYes, vbOK});
    EXPECT_EQ(prompts(), (QStringList{kReady, kSave, kSaved}));
    EXPECT_EQ(rowTexts(conn(), kSelectOpen, {QStringLiteral("B-9")})[QStringLiteral("KodeTimb1")], QStringLiteral("2"));

    // Another station weighed the truck in since its plate was looked up here.
    typePlate("B", "10", "");
    // At the time of the lookup, no open weighing had this plate. The row added below makes that
    // answer outdated.
    ASSERT_EQ(form.TransMode, QStringLiteral("Trans 1"));
    fillDetails(1, 1, QString(), QString());
    // Code 7 is well clear of codes 1 and 2 used so far, so this time it is the plate that
    // clashes.
    storeOpen(other, OpenRow(7, "B-10", kNow));
    pressWeigh({vbYes, vbYes, vbOK});
    ASSERT_EQ(boxes->shown().size(), 3u);
    EXPECT_TRUE(boxes->last().prompt.contains(QStringLiteral("B-10"))) << boxes->last().prompt.toStdString();
    expectBoxStyle(2, vbExclamation, QStringLiteral("Pesan"));
    // The three rows are D-4, B-9 and the other station's B-10; this station's B-10 must not come
    // on top.
    EXPECT_EQ(countRows(conn(), QStringLiteral("TblTrans_Penimbangan1")), 3);
    EXPECT_EQ(
        conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan1 WHERE NoPolisi = 'B-10'")).toInt(), 1);
    expectClearedForTheNextTruck(form);
}

TEST_F(WeighingRoadTest, FailedTracesAfterTheCommitAreToldAndTheScreenMovesOn)
{
    storeOpenTruck(1, QStringLiteral("B-123-XY"));
    // The log file cannot be written (a folder has its name), the completed photo name is
    // taken, and the ticket printer is missing.
    ASSERT_TRUE(QDir().mkpath(QDir(programDataDir()).filePath(QStringLiteral("TimbangLog.csv"))));
    // Each file holds its own name as its content, so the check further down can tell whether the
    // completed photo was replaced by the open one.
    for (const char* name : {"Timbang1B-123-XY.jpg", "26000001.B-123-XYTimb1.jpg"}) {
        QFile photo(QDir(fotoDir()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write(name);
    }
    writeSetting(QStringLiteral("cetakTiket2"), QStringLiteral("1"));
    // Takes the place of the fixture's port file until the end of this test. The folder "missing"
    // does not exist, so opening the port fails.
    ScopedTicketOutput noPrinter(
        TicketOutput{dir.filePath(QStringLiteral("missing/lp0")), std::chrono::milliseconds(200), QString(), {}});
    startIndicator(4300, true);
    WeighScreen& form = openWithIndicator();
    typePlate("B", "123", "XY");

    // Starts as true, so the check below also fails if the printer's box never comes up.
    bool enabledWhilePrinting = true;
    pressWeigh({vbYes, vbYes, vbOK, vbOK}, [&](const Box& box) {
        if (box.prompt.startsWith(QStringLiteral("Printer tiket")))
            enabledWhilePrinting = form.isEnabled();
    });
    // The two questions, one box for the log and the photo together, then one for the printer. The
    // printer's comes last because the ticket is printed after the other traces.
    ASSERT_EQ(boxes->shown().size(), 4u);
    const QString traces = boxes->shown()[2].prompt;
    EXPECT_TRUE(traces.startsWith(QStringLiteral("Penimbangan No Record 26000001 sudah tersimpan, tetapi:")))
        << traces.toStdString();
    EXPECT_TRUE(traces.contains(QStringLiteral("TimbangLog.csv"))) << traces.toStdString();
    EXPECT_TRUE(traces.contains(QStringLiteral("26000001.B-123-XYTimb1.jpg"))) << traces.toStdString();
    expectBoxStyle(2, vbExclamation, QStringLiteral("Pesan"));
    EXPECT_TRUE(boxes->shown()[3].prompt.startsWith(QStringLiteral("Printer tiket")));
    EXPECT_FALSE(enabledWhilePrinting) << "the screen takes no input while the ticket prints";

    // Stored once and for all; neither file overwritten; the screen is ready for the next truck.
    EXPECT_EQ(completedRows(), 1);
    EXPECT_EQ(openRows(), 0);
    QFile kept(QDir(fotoDir()).filePath(QStringLiteral("26000001.B-123-XYTimb1.jpg")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("26000001.B-123-XYTimb1.jpg"));
    expectClearedForTheNextTruck(form);
    expectBox(vbOK, kNoPlate, QStringLiteral("Pesan"), vbInformation,
              [&] { form.cmdEntry[WeighScreen::WeighButton]->click(); });
    EXPECT_EQ(completedRows(), 1);

    // The line and the ticket stay owed; the next start, with the log writable again, writes the
    // line and tells the operator of the ticket.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT NoRecord FROM TblMisc_LogTertunda")).toString(),
              QStringLiteral("26000001"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT NoRecord FROM TblMisc_TiketTertunda")).toString(),
              QStringLiteral("26000001"));
    // Removes the folder that had the log's name, so the log can be created as a file this time.
    ASSERT_TRUE(QDir(QDir(programDataDir()).filePath(QStringLiteral("TimbangLog.csv"))).removeRecursively());
    boxes->clear();
    boxes->answer(vbOK);
    // Stands for the next program start: it writes the owed line by itself, but it only names the
    // ticket that is owed and does not print it.
    settleOwedTraces();
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().front().startsWith(QStringLiteral("26000001,B-123-XY,")))
        << logLines().front().toStdString();
    // One box, about the ticket alone; the line that could now be written needs no message.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_TRUE(boxes->last().prompt.startsWith(
        QStringLiteral("Tiket penimbangan dengan No Record berikut belum tercetak:\r\n26000001\r\n")))
        << boxes->last().prompt.toStdString();
}

// ---- the reprint button ----

class ReprintRoadTest : public WeighingRoadTest {
protected:
    void SetUp() override
    {
        WeighingRoadTest::SetUp();
        // A completed weighing by ANI and BUDI. The reprint is done by EKO, so the history must
        // name the current user and not one of the clerks in the row.
        storeCompleted(conn(), testing::CompletedRow("26000002", kNow.addSecs(-3600), kNow, "B-2")
                                   .masters(3, 1)
                                   .weights(12500, 4300)
                                   .details("SJ-9", "ANI", "BUDI"));
        mdlGlbVar::HA_TransCU = true;
        mdlGlbVar::UserName = QStringLiteral("EKO");
        // Its automatic ticket did not print.
        conn().exec(QStringLiteral("INSERT INTO TblMisc_TiketTertunda (Stasiun, NoRecord) VALUES (?, '26000002')"),
                    {stationName()});
    }
    // Counts the tickets still owed: 1 after SetUp, 0 once a reprint has come out.
    std::int64_t unprintedTickets()
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_TiketTertunda")).toInt();
    }
    // An empty map means that no history row was written.
    Fields history()
    {
        return rowTexts(conn(),
                        QStringLiteral("SELECT jenis, NoRecord, Operator, Waktu, Description FROM TblMisc_History"));
    }
    // Waktu is the fixed clock's time, kNow, and Description is the reason exactly as it is typed
    // into the input box.
    const Fields kHistory{{"jenis", "cetak ulang"},
                          {"NoRecord", "26000002"},
                          {"Operator", "EKO"},
                          {"Waktu", "2026-03-15 10:30:00"},
                          {"Description", "kertas macet"}};
};

TEST_F(ReprintRoadTest, ReasonIsKeptAndTheTicketPrintsAsAReprint)
{
    WeighScreen& form = open();
    // Reprinting works on the selected row of the completed grid, and row 1 is the first below the
    // heading.
    form.FlexDataSelesai->setRow(1);
    boxes->type(QStringLiteral("kertas macet"));
    form.cmdEntry[WeighScreen::ReprintButton]->click();
    // The box for the reason is the only one: a second would be an error or a printer failure.
    EXPECT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(history(), kHistory);
    const QByteArray ticket = printed();
    EXPECT_TRUE(ticket.contains("TIKET PENIMBANGAN  - - Cetak Ulang")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains("No Record      : 26000002"));
    // A reprint leaves the Copy column of the weighing as it was.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Copy FROM TblTrans_Penimbangan2")).toInt(), 0);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(unprintedTickets(), 0) << "the reprint settles the ticket the next start would have named";
}

TEST_F(ReprintRoadTest, ReasonIsWrittenBeforePrintingAndTheScreenComesBackAfterAFailedPrint)
{
    ScopedTicketOutput noPrinter(
        TicketOutput{dir.filePath(QStringLiteral("missing/lp0")), std::chrono::milliseconds(200), QString(), {}});
    WeighScreen& form = open();
    form.FlexDataSelesai->setRow(1);
    // The typed reason answers the input box and vbOK closes the message about the printer, in
    // that order.
    boxes->type(QStringLiteral("kertas macet")).answer(vbOK);
    Fields historyWhilePrinting;
    bool enabledWhilePrinting = true;
    withPause(
        [&](const Box& box) {
            // Passes over the input box for the reason, where no history can exist yet. The state
            // is taken at the printer's message, while the print is still under way.
            if (box.kind != Box::Kind::Message)
                return;
            historyWhilePrinting = history();
            enabledWhilePrinting = form.isEnabled();
        },
        [&] { form.cmdEntry[WeighScreen::ReprintButton]->click(); });
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_TRUE(boxes->last().prompt.startsWith(QStringLiteral("Printer tiket"))) << boxes->last().prompt.toStdString();
    // The reason was already in the table when the print failed, so it is not written as a result
    // of a successful print.
    EXPECT_EQ(historyWhilePrinting, kHistory);
    EXPECT_FALSE(enabledWhilePrinting);
    EXPECT_TRUE(form.isEnabled());
    // A failed print settles nothing: the ticket stays owed, so the next start can still name it.
    EXPECT_EQ(unprintedTickets(), 1);
}

TEST_F(ReprintRoadTest, NoHistoryNoReprint)
{
    WeighScreen& form = open();
    // Dropped only after the screen has opened, so opening works as usual and it is writing the
    // reason that fails.
    conn().exec(QStringLiteral("DROP TABLE TblMisc_History"));
    form.FlexDataSelesai->setRow(1);
    boxes->type(QStringLiteral("kertas macet")).answer(vbOK);
    form.cmdEntry[WeighScreen::ReprintButton]->click();
    // The input box, then the error. There is no message about the printer, because printing is
    // never reached.
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->last().title, QStringLiteral("Kesalahan"));
    EXPECT_TRUE(printed().isEmpty()) << "a reprint whose reason cannot be kept is not printed";
    // The screen must take input again after this error too, not only after a print.
    EXPECT_TRUE(form.isEnabled());
}

}  // namespace
}  // namespace vurno
