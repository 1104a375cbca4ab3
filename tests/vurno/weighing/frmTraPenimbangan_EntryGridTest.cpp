// The weighing screen's open-weighings grid (the Delete key and the double click, by the picked
// weighing's key even after a refresh moved the rows), and the screen's life: opened from the
// main window's menu, closed and opened again with the indicator link live, and the status
// bar it leaves behind.
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include "IndicatorSimulator.h"
#include "WaitFor.h"
#include "WeighingScreenFixture.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/FormTimer.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/StatusBar.h"
#include "vurno/core/PendingScreen.h"
#include "vurno/core/Program.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/frmUtama.h"
#include "vurno/weighing/IndicatorLink.h"
#include "vurno/weighing/WeighingGrids.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vurno {
namespace {

using namespace platform::forms;
using testing::gridColumn;
using testing::kNow;
using testing::storeCompany;
using testing::storeMaterial;
using testing::storeOpen;
using testing::typeKey;
using WeighScreen = frmTraPenimbangan_Entry;

// Passed whole to expectBox by the tests that answer the question, so the space before the
// question mark counts as part of the wording.
const QString kDeleteQuestion = QStringLiteral("Apakah Anda yakin ingin menghapus data transaksi ini ?");

// Takes an hour from 0 to 23, since QTime treats any other as invalid. Times hang on kNow's date,
// so the order of the rows does not depend on when the test runs.
QDateTime at(int hour)
{
    return QDateTime(kNow.date(), QTime(hour, 0));
}

// Code, plate and hour run in step: code 2 is B-2, weighed at 8:00. With the newest on top, B-3
// starts in row 1 and B-1 in row 3, so for those two a mix-up of row number and code shows.
class OpenWeighingsGridTest : public testing::WeighingScreenFixture {
protected:
    void SetUp() override
    {
        WeighingScreenFixture::SetUp();
        storeCompany(conn(), 1, QStringLiteral("P01"), QStringLiteral("Sinar Jaya"));
        storeMaterial(conn(), 1, QStringLiteral("M01"), QStringLiteral("Pasir"));
        // Shown newest first: B-3, B-2, B-1.
        for (int k = 1; k <= 3; ++k)
            storeOpen(conn(), {k, QStringLiteral("B-%1").arg(k), at(6 + k)});
        // The right is a global, so it is granted afresh before each test; the test that withdraws
        // it cannot spoil the next one here.
        mdlGlbVar::HA_TransH = true;
    }

    // Reads the table itself, not the grid, so a weighing that merely vanished from the screen
    // still counts as stored. The ORDER BY lets callers compare with a plain ascending list.
    std::vector<std::int64_t> openCodes()
    {
        std::vector<std::int64_t> codes;
        for (const auto& row :
             conn().select(QStringLiteral("SELECT KodeTimb1 FROM TblTrans_Penimbangan1 ORDER BY KodeTimb1")))
            codes.push_back(row.at(0).toInt());
        return codes;
    }

    // Picks the row of the weighing with this code, as the operator would, and focuses the grid.
    void pick(WeighScreen& form, const QString& plate)
    {
        // gridColumn leaves out the heading, so the list index is one less than the grid row: B-2
        // in B-3, B-2, B-1 has index 1 and sits in row 2. A plate that is not shown gives -1 + 1 =
        // 0, the heading, which the assertion below catches.
        const int row = static_cast<int>(gridColumn(*form.Flex, 0).indexOf(plate)) + 1;
        ASSERT_GE(row, 1) << plate.toStdString();
        form.Flex->setFocus();
        form.Flex->setRow(row);
    }

    // Another station weighs in a new truck; the next refresh puts it on top and moves the rest.
    void newTruckElsewhere(std::int64_t code)
    {
        // Written over a second connection, so the open screen learns nothing of it until its
        // refresh timer ticks. 11:00 is later than the 7:00 to 9:00 of the first three, which is
        // what puts the truck on top.
        auto other = otherStation();
        storeOpen(other, {code, QStringLiteral("B-%1").arg(code), at(11)});
    }

    // The key goes to the form, not to the grid, so the grid must have been given the focus
    // beforehand, as pick() does.
    void pressDelete(WeighScreen& form) { typeKey(&form, Qt::Key_Delete); }
};

TEST_F(OpenWeighingsGridTest, DeleteAfterARefreshMovedTheRowsDeletesThePickedWeighing)
{
    WeighScreen& form = open();
    pick(form, QStringLiteral("B-2"));
    ASSERT_EQ(form.Flex->Row(), 2);
    ASSERT_EQ(form.SRow->text(), QStringLiteral("2"));

    newTruckElsewhere(4);
    // Ticked by hand, so the moment of the refresh is fixed and the test need not wait for the
    // interval.
    form.timerRefreshData->tick();
    // The rest proves something only if the rows really moved: B-2 is now in row 3 and row 2 shows
    // B-3.
    ASSERT_EQ(gridColumn(*form.Flex, 0), (QStringList{"B-4", "B-3", "B-2", "B-1"}));
    EXPECT_EQ(form.Flex->TextMatrix(form.Flex->Row(), 0), QStringLiteral("B-2")) << "the pick follows its weighing";

    expectBox(vbYes, kDeleteQuestion, QStringLiteral("Konfirmasi"), vbYesNo | vbQuestion, [&] { pressDelete(form); });

    // A delete that went by the old row number 2 would have removed B-3 and left 1, 2, 4.
    EXPECT_EQ(openCodes(), (std::vector<std::int64_t>{1, 3, 4}));
    EXPECT_EQ(gridColumn(*form.Flex, 0), (QStringList{"B-4", "B-3", "B-1"}));
}

TEST_F(OpenWeighingsGridTest, DeleteWhileTheQuestionIsOpenStillDeletesThePickedWeighing)
{
    WeighScreen& form = open();
    pick(form, QStringLiteral("B-2"));
    // The refresh timer fires while the operator reads the question.
    boxes->answer(vbYes);
    // Kept for two uses: the wrapper hands the boxes on to it, and it is put back once the key has
    // been handled.
    auto presenter = currentPresenter();
    // Wraps another presenter and runs a callback inside the message call, that is, after the
    // screen has asked and before it gets its answer.
    class RefreshingBoxes final : public Presenter {
    public:
        RefreshingBoxes(std::shared_ptr<Presenter> inner, std::function<void()> during)
            : inner_(std::move(inner)), during_(std::move(during))
        {
        }
        int message(const Box& box) override
        {
            // Must come before the inner call: the Yes then reaches the screen when the rows have
            // already moved.
            during_();
            return inner_->message(box);
        }
        std::optional<QString> input(const Box& box) override { return inner_->input(box); }

    private:
        std::shared_ptr<Presenter> inner_;
        std::function<void()> during_;
    };
    // The callback holds the test's form by reference, so this presenter must not outlive the test
    // body.
    setPresenter(std::make_shared<RefreshingBoxes>(presenter, [&] {
        newTruckElsewhere(4);
        form.timerRefreshData->tick();
    }));
    pressDelete(form);
    setPresenter(presenter);

    // By the time Yes arrives B-3 has slid into row 2, so a row number remembered from before the
    // question would have cost code 3.
    EXPECT_EQ(openCodes(), (std::vector<std::int64_t>{1, 3, 4}));
}

TEST_F(OpenWeighingsGridTest, DeleteWithoutTheRightIsRefused)
{
    // Withdrawn before the screen opens, so the test holds whether the right is read at opening or
    // at the key press.
    mdlGlbVar::HA_TransH = false;
    WeighScreen& form = open();
    pick(form, QStringLiteral("B-2"));
    expectBox(vbOK, QStringLiteral("Anda tidak memiliki otoritas untuk menghapus data"), QStringLiteral("Pesan"),
              vbCritical, [&] { pressDelete(form); });
    EXPECT_EQ(openCodes(), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(OpenWeighingsGridTest, DeleteOnTheHeadingRowDoesNothing)
{
    WeighScreen& form = open();
    // pick() finds rows by plate and cannot reach the heading, so focus and row are set directly.
    form.Flex->setFocus();
    form.Flex->setRow(0);
    expectNoBox([&] { pressDelete(form); });
    EXPECT_EQ(openCodes(), (std::vector<std::int64_t>{1, 2, 3}));
    // Rows() counts the heading too: three weighings and one heading make 4.
    EXPECT_EQ(form.Flex->Rows(), 4);
}

TEST_F(OpenWeighingsGridTest, DeleteAnsweredNoKeepsTheWeighing)
{
    WeighScreen& form = open();
    pick(form, QStringLiteral("B-1"));
    expectBox(vbNo, kDeleteQuestion, QStringLiteral("Konfirmasi"), vbYesNo | vbQuestion, [&] { pressDelete(form); });
    EXPECT_EQ(openCodes(), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(form.Flex->Rows(), 4);
}

TEST_F(OpenWeighingsGridTest, DeleteOfAWeighingGoneAtAnotherStationSaysSo)
{
    WeighScreen& form = open();
    pick(form, QStringLiteral("B-2"));
    // No refresh follows, so the grid still offers B-2 when Delete is pressed.
    otherStation().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = 2"));
    // Answers are used in order: Yes for the question, then OK for the notice that the weighing is
    // gone.
    boxes->answer(vbYes).answer(vbOK);
    pressDelete(form);
    // Fatal on purpose, because the lines below index the second box.
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[1].prompt,
              QStringLiteral("Data sudah tidak ada, mungkin telah dihapus dari komputer lain."));
    EXPECT_EQ(boxes->shown()[1].title, QStringLiteral("Pesan"));
    // No timer was ticked, so the grid was refilled by the failed delete itself.
    EXPECT_EQ(gridColumn(*form.Flex, 0), (QStringList{"B-3", "B-1"})) << "the grid shows what is left";
    EXPECT_EQ(openCodes(), (std::vector<std::int64_t>{1, 3}));
}

TEST_F(OpenWeighingsGridTest, DeletingTheLastOpenWeighingLeavesTheHeadingAlone)
{
    // Done before opening, so the grid starts with B-3 as its single weighing.
    conn().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1 WHERE KodeTimb1 <> 3"));
    WeighScreen& form = open();
    pick(form, QStringLiteral("B-3"));
    boxes->answer(vbYes);
    pressDelete(form);
    EXPECT_TRUE(openCodes().empty());
    EXPECT_EQ(form.Flex->Rows(), 1);
    EXPECT_EQ(form.Flex->Row(), 0);
    // With the pick back on row 0 a second Delete has nothing to act on and must not even ask.
    expectNoBox([&] { pressDelete(form); });
}

TEST_F(OpenWeighingsGridTest, OtherKeysInTheGridDeleteNothing)
{
    WeighScreen& form = open();
    pick(form, QStringLiteral("B-2"));
    expectNoBox([&] {
        typeKey(&form, Qt::Key_Backspace);
        typeKey(&form, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    });
    EXPECT_EQ(openCodes().size(), 3u);
}

TEST_F(OpenWeighingsGridTest, DoubleClickPicksTheWeighingOfTheRow)
{
    WeighScreen& form = open();
    expectNoBox([&] { testing::doubleClickRow(*form.Flex, 2); });
    EXPECT_EQ(form.Flex->Row(), 2);
    // Row and code happen to be equal here; the tests that act on row 3, whose code is 1, tell the
    // two apart.
    EXPECT_EQ(form.pickedKodeTimb1(), 2);
    EXPECT_FALSE(form.TxtNopol[0]->isHidden());
    EXPECT_EQ(form.TxtNopol[0]->text(), QStringLiteral("B-2"));
    EXPECT_EQ(form.Flex->Col(), 0);
}

TEST_F(OpenWeighingsGridTest, DoubleClickTakesThePlateByTheKeyNotTheShownText)
{
    WeighScreen& form = open();
    // Corrected at another station since the grid was filled: the stored plate counts.
    otherStation().exec(QStringLiteral("UPDATE TblTrans_Penimbangan1 SET NoPolisi = 'B-22' WHERE KodeTimb1 = 2"));
    // The grid has not been refreshed and still reads B-2, so B-22 can only come from the stored
    // record.
    testing::doubleClickRow(*form.Flex, 2);
    EXPECT_EQ(form.TxtNopol[0]->text(), QStringLiteral("B-22"));
    EXPECT_EQ(form.pickedKodeTimb1(), 2);
}

TEST_F(OpenWeighingsGridTest, ActionsGoByTheCodeTheRowCarriesNotTheHiddenColumnsText)
{
    WeighScreen& form = open();
    ASSERT_EQ(gridColumn(*form.Flex, 0), (QStringList{"B-3", "B-2", "B-1"}));
    // The code column of B-2's row reads B-3's code, of B-1's row a formatted number.
    form.Flex->setTextMatrix(2, kOpenKeyColumn, QStringLiteral("3"));
    // Read as text this would not yield code 1, yet the double click on row 3 must still find B-1.
    form.Flex->setTextMatrix(3, kOpenKeyColumn, QStringLiteral("1,000"));

    testing::doubleClickRow(*form.Flex, 3);
    EXPECT_EQ(form.pickedKodeTimb1(), 1);
    EXPECT_EQ(form.TxtNopol[0]->text(), QStringLiteral("B-1"));

    // Set again so that the misleading text is in place for the delete, whatever the double click
    // did to the grid.
    form.Flex->setTextMatrix(2, kOpenKeyColumn, QStringLiteral("3"));
    pick(form, QStringLiteral("B-2"));
    expectBox(vbYes, kDeleteQuestion, QStringLiteral("Konfirmasi"), vbYesNo | vbQuestion, [&] { pressDelete(form); });
    // Had the delete believed the column's text, code 3 would be gone and 1, 2 left.
    EXPECT_EQ(openCodes(), (std::vector<std::int64_t>{1, 3}));
}

TEST_F(OpenWeighingsGridTest, ARefreshKeepsThePickByTheCarriedCode)
{
    WeighScreen& form = open();
    pick(form, QStringLiteral("B-1"));
    form.Flex->setTextMatrix(3, kOpenKeyColumn, QStringLiteral("2"));  // a text that names another weighing
    newTruckElsewhere(4);
    form.timerRefreshData->tick();
    ASSERT_EQ(gridColumn(*form.Flex, 0), (QStringList{"B-4", "B-3", "B-2", "B-1"}));
    // Going by the text "2" the pick would have landed on B-2, now in row 3; the carried code 1
    // leads to row 4.
    EXPECT_EQ(form.Flex->Row(), 4) << "B-1 stays picked";
}

TEST_F(OpenWeighingsGridTest, DoubleClickOnAWeighingGoneAtAnotherStationSaysSo)
{
    WeighScreen& form = open();
    otherStation().exec(QStringLiteral("DELETE FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = 2"));
    expectBox(vbOK, QStringLiteral("Data sudah tidak ada, mungkin telah dihapus dari komputer lain."),
              QStringLiteral("Pesan"), vbExclamation, [&] { testing::doubleClickRow(*form.Flex, 2); });
    EXPECT_TRUE(form.TxtNopol[0]->isHidden());
    // The pick stays empty rather than keeping code 2, so no later step can work on a weighing
    // that no longer exists.
    EXPECT_EQ(form.pickedKodeTimb1(), std::nullopt);
    EXPECT_EQ(gridColumn(*form.Flex, 0), (QStringList{"B-3", "B-1"}));
}

TEST_F(OpenWeighingsGridTest, DoubleClickWithNothingPickedDoesNothing)
{
    WeighScreen& form = open();
    // Row 0 is the heading, which carries no weighing.
    form.Flex->setRow(0);
    // The grid's event without a row under the pointer, as a click on its empty area gives.
    expectNoBox([&] { emit form.Flex->DblClick(); });
    EXPECT_TRUE(form.TxtNopol[0]->isHidden());
    EXPECT_EQ(form.pickedKodeTimb1(), std::nullopt);
}

// ---- the screen's life ----

class WeighingScreenLifeTest : public testing::WeighingScreenFixture {};

TEST_F(WeighingScreenLifeTest, OpenCloseAndReopenWithTheLinkLive)
{
    testing::IndicatorSimulator simulator;
    // Port 0 lets the system choose a free one, so the real number is read back with tcpPort() and
    // stored before the screen opens.
    ASSERT_TRUE(simulator.start({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--weight"),
                                 QStringLiteral("12340"), QStringLiteral("--interval"), QStringLiteral("50")}))
        << simulator.error().toStdString();
    writeSetting(QStringLiteral("IPPort"), QString::number(simulator.tcpPort()));

    // The second round shows that closing released the link well enough for a new screen to
    // connect to the same simulator.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        WeighScreen& form = open();
        ASSERT_TRUE(testing::waitFor([&] { return form.lblBeratTim->text() == QStringLiteral("12,340"); }, 8000));
        EXPECT_EQ(form.link().reading(), (LiveReading{12340, true, true}));
        EXPECT_EQ(form.lblStatusTim->text(), QStringLiteral("O"));
        // A QPointer turns null when its object is destroyed, so it can be asked after closing,
        // when the reference form must no longer be used.
        QPointer<WeighScreen> closed(&form);
        closeScreen();
        EXPECT_TRUE(closed.isNull());
        EXPECT_FALSE(FormRegistry::instance<WeighScreen>());
        // Frames still arriving meet no window.
        testing::runEventsFor(150);
    }
}

TEST_F(WeighingScreenLifeTest, MenuOpensTheScreenAndClosingItLeavesReadyInPanel1)
{
    startProgram();
    ASSERT_TRUE(mainWindow());
    frmUtama& main = *mainWindow();
    mdlGlbVar::HA_TransI = true;
    registerScreen(Screen::WeighingEntry, showScreen<frmTraPenimbangan_Entry>);

    // Queued ahead of the click, since the box appears while the screen is being opened.
    boxes->answer(vbOK);  // the camera notice
    main.mnuTransPenimbangan_Click();
    QPointer<WeighScreen> form = FormRegistry::instance<WeighScreen>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(FormRegistry::instance<PendingScreen<Screen::WeighingEntry>>());

    // Panel 1 gets another text first, so the "Ready..." checked at the end must have been written
    // by the closing.
    main.sbrUtama->setText(1, QStringLiteral("Komunikasi Normal"));
    form->cmdEntry[WeighScreen::CloseButton]->click();
    flush();
    EXPECT_FALSE(form);
    EXPECT_EQ(main.sbrUtama->text(1), QStringLiteral("Ready..."));
}

TEST_F(WeighingScreenLifeTest, WithoutAnOpenerTheMenuShowsThePendingScreen)
{
    // An empty opener stands for a screen nobody registered; openScreen then falls back to the
    // pending one.
    registerScreen(Screen::WeighingEntry, {});
    openScreen(Screen::WeighingEntry);
    EXPECT_TRUE(FormRegistry::instance<PendingScreen<Screen::WeighingEntry>>());
    EXPECT_FALSE(FormRegistry::instance<WeighScreen>());
}

TEST_F(WeighingScreenLifeTest, ClosingWithoutAMainWindowIsQuiet)
{
    // This test does not call startProgram(), so the status bar that closing normally resets does
    // not exist.
    ASSERT_FALSE(mainWindow());
    open();
    expectNoBox([&] { closeScreen(); });
    EXPECT_FALSE(FormRegistry::instance<WeighScreen>());
}

}  // namespace
}  // namespace vurno
