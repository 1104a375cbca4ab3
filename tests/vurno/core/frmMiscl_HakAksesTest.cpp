// The user-rights screen: the user list and the rights of the user picked in it, saving, deleting and
// new passwords, the rules that keep a user able to edit rights, and the new-user window it opens.
#include "vurno/core/frmMiscl_HakAkses.h"

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/core/FrmMiscl_NewUser.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/UserRightsMessages.h"
#include "vurno/core/UserRightsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>
#include <string_view>
#include <utility>

using namespace vurno;
using namespace vurno::userrights;
using platform::forms::Box;
using platform::forms::FormRegistry;
using platform::forms::Presenter;
using platform::forms::vbExclamation;
using platform::forms::vbInformation;
using platform::forms::vbNo;
using platform::forms::vbOK;
using platform::forms::vbQuestion;
using platform::forms::vbYes;
using platform::forms::vbYesNo;

namespace {

// Indices into the screen's cmdEntry array. 4 and 5 are missing because those two slots hold null
// pointers. The new-user window has a cmdEntry of its own, which the tests index with bare
// numbers: 0 stores the user and 1 closes the window.
constexpr int kSimpan = 0, kTutup = 1, kEntryUser = 2, kHapus = 3, kEditPassword = 6, kKosongSemua = 7, kIsiSemua = 8;

// Sets entry i when kRightNames[i] is in the list, so the result has the same order as the stored
// rights and the check boxes. {"HA_FPV", "HA_Lap"} gives two true entries and false elsewhere. A
// name that is not in kRightNames is ignored without an error, so a misspelt right shows up as a
// failed comparison.
Rights rightsNamed(const QStringList& names)
{
    Rights rights{};
    for (int i = 0; i < kRightCount; ++i)
        rights[i] = names.contains(QLatin1String(kRightNames[i]));
    return rights;
}

// The full set that ADMIN holds in a fresh database; Rights{} is its opposite, with every entry
// false.
Rights allRights()
{
    Rights rights{};
    rights.fill(true);
    return rights;
}

// Passes every box on to the script, but first runs `between` once, when the box named by `when` is
// asked: what another station does while the operator reads a question or types into a prompt.
class MeanwhileElsewhere final : public Presenter {
public:
    // Question fires on a Yes/No message box, Prompt on any input box. Other messages, such as a
    // plain notice, go straight to the script.
    enum class When { Question, Prompt };

    MeanwhileElsewhere(std::shared_ptr<Presenter> script, When when, std::function<void()> between)
        : script_(std::move(script)), when_(when), between_(std::move(between))
    {
    }

    int message(const Box& box) override
    {
        // The low three bits of a style give its button set and the higher bits the icon, so the
        // mask is needed: vbYesNo | vbQuestion is 4 + 32 = 36, and 36 & 7 is 4 again. A notice
        // such as vbInformation, 64, gives 0 and does not trigger the callback.
        if (when_ == When::Question && (box.style & 7) == vbYesNo)
            runOnce();
        return script_->message(box);
    }
    std::optional<QString> input(const Box& box) override
    {
        // The callback runs before the script answers, so its change is in the database by the
        // time the form receives the typed text and acts on it.
        if (when_ == When::Prompt)
            runOnce();
        return script_->input(box);
    }

private:
    void runOnce()
    {
        // The exchange empties between_ before the callback is called. A later box, or one raised
        // from within the callback, therefore finds nothing left to run. An empty function from
        // the start is harmless too.
        if (auto run = std::exchange(between_, {}))
            run();
    }

    // Shared with the fixture's `scripted`, so answers queued through `boxes` still reach the form
    // while this presenter stands in front.
    std::shared_ptr<Presenter> script_;
    When when_;
    std::function<void()> between_;
};

// Each test starts on a fresh database with ADMIN logged in, opens the screen with open(), and
// drives it through its widgets. Answers to message boxes are queued on `boxes` before the click
// that raises them, because the click handler runs to its end before click() returns. Results are
// then read twice: from the widgets with shown() and gridNames(), and from the table with
// stored().
class HakAksesTest : public vurno::testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        openFreshDatabase();
        // The screen refuses to delete the user named here. Tests that try to delete ADMIN log in
        // as someone else first, or this rule would hide the one they are about.
        mdlGlbVar::UserName = QStringLiteral("ADMIN");
    }

    void TearDown() override
    {
        // A test may have installed a MeanwhileElsewhere whose callback refers to local variables
        // of the finished test body. The plain script goes back before the base class tears down,
        // so no box can reach that callback.
        platform::forms::setPresenter(scripted);
        CoreFixture::TearDown();
    }

    // The two users most tests work on, after ADMIN (who holds every right) in the table's order.
    void addBudiAndCitra()
    {
        // Row 0 of the grid is the heading, so ADMIN stands in row 1, BUDI in row 2 and CITRA in
        // row 3. Neither of these two gets HA_THA, which leaves ADMIN its sole holder until a test
        // grants it to another.
        addUser(QStringLiteral("BUDI"), QStringLiteral("budi"), QStringLiteral("GUDANG"),
                {QStringLiteral("HA_FPV"), QStringLiteral("HA_Lap")});
        addUser(QStringLiteral("CITRA"), QStringLiteral("citra"), QStringLiteral("TIMBANGAN"),
                {QStringLiteral("HA_TransV"), QStringLiteral("HA_TransI")});
    }

    frmMiscl_HakAkses& open()
    {
        auto& form = FormRegistry::show<frmMiscl_HakAkses>();
        // Item views lay out their rows lazily. Forcing it here gives visualRect() real cell
        // positions, which clickRow() needs to aim the mouse.
        form.Flex->doItemsLayout();
        return form;
    }

    // The other station: a second connection to the same file.
    platform::db::Connection otherStation() { return platform::db::Connection::open(mdlGlbVar::DBPath); }

    // Reads through the application's own connection, so it sees what the screen would see,
    // including changes made by the other station. The result is empty when the user does not
    // exist, which is how the tests confirm a deletion.
    std::optional<UserRecord> stored(const QString& name) { return findUser(*mdlGlbVar::Conn, name); }

    // Pairs box i with right i, so it depends on rightBoxes() returning the boxes in the order of
    // kRightNames. If that order changed, comparisons with rightsNamed() would fail.
    static Rights shown(const frmMiscl_HakAkses& form)
    {
        Rights rights{};
        const auto boxes = form.rightBoxes();
        for (int i = 0; i < kRightCount; ++i)
            rights[i] = boxes[i]->isChecked();
        return rights;
    }

    // Ticks the boxes as an operator would before saving; the database is untouched until Simpan
    // is clicked.
    static void check(frmMiscl_HakAkses& form, const Rights& rights)
    {
        const auto boxes = form.rightBoxes();
        for (int i = 0; i < kRightCount; ++i)
            boxes[i]->setChecked(rights[i]);
    }

    // A real mouse click on the name of a grid row.
    static void clickRow(frmMiscl_HakAkses& form, int row)
    {
        QWidget* viewport = form.Flex->viewport();
        // The point is in viewport coordinates, as visualRect() returns them, so the events must
        // go to the viewport and not to the grid itself.
        const QPoint at = form.Flex->visualRect(form.Flex->cellIndex(row, 0)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // The last but one argument is the button that changed and the one after it the buttons
        // still held. On release nothing is held any more, hence NoButton where the press has
        // LeftButton.
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent() delivers at once, so the form has finished loading the row, or has shown its
        // error box, when clickRow() returns.
        QCoreApplication::sendEvent(viewport, &press);
        QCoreApplication::sendEvent(viewport, &release);
    }

    // The text matters for handlers that look at the character and not the key code, so Enter is
    // sent with "\r". The release goes to the same widget even when Escape has just closed the
    // form, which works as long as the form is destroyed by a deferred delete and not inside the
    // press.
    static void sendKey(QWidget* to, int key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &press);
        QCoreApplication::sendEvent(to, &release);
    }

    static QStringList gridNames(const frmMiscl_HakAkses& form)
    {
        QStringList names;
        // Starts at 1 to leave out the heading. With no users the grid has one row and the list
        // comes back empty.
        for (int r = 1; r < form.Flex->Rows(); ++r)
            names << form.Flex->TextMatrix(r, 0);
        return names;
    }

    static QStringList comboItems(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // Counts the boxes since the last clear(), so a test that calls this more than once must clear
    // in between. The ASSERT leaves this helper, not the calling test, which goes on after a wrong
    // count.
    void expectOneBox(const QString& prompt, int style, const QString& title = QStringLiteral("Pesan"))
    {
        ASSERT_EQ(boxes->shown().size(), 1u) << boxes->last().prompt.toStdString();
        EXPECT_EQ(boxes->last().prompt, prompt);
        EXPECT_EQ(boxes->last().style, style);
        EXPECT_EQ(boxes->last().title, title);
        expectBoxesSettled();  // a test may clear the boxes afterwards, forgetting an unplanned one
    }

    // Initialised when the fixture object is built, after the CoreFixture constructor and before
    // SetUp(). It keeps the presenter that was current then, so that it can be wrapped in a
    // MeanwhileElsewhere and put back afterwards.
    std::shared_ptr<Presenter> scripted = platform::forms::currentPresenter();
};

TEST_F(HakAksesTest, LoadListsEveryUserAndShowsTheRightsOfTheFirstRow)
{
    // ANDI is added last but sorts second. That separates the two orders checked below: the grid
    // keeps the table's order and puts him in row 4, while the combo is sorted and puts him right
    // after ADMIN.
    addBudiAndCitra();
    addUser(QStringLiteral("ANDI"), QStringLiteral("andi"), QStringLiteral("GUDANG"));

    auto& form = open();

    EXPECT_EQ(form.Flex->Cols(), 2);
    EXPECT_EQ(form.Flex->TextMatrix(0, 0), QStringLiteral("Nama"));
    EXPECT_EQ(form.Flex->TextMatrix(0, 1), QStringLiteral("Bagian"));
    EXPECT_EQ(form.Flex->ColWidth(0), 2000);
    EXPECT_EQ(form.Flex->ColWidth(1), 1600);
    EXPECT_EQ(form.Flex->RowHeight(0), 300);
    // One row per user below the heading, in the table's order.
    EXPECT_EQ(gridNames(form), (QStringList{"ADMIN", "BUDI", "CITRA", "ANDI"}));
    EXPECT_EQ(form.Flex->TextMatrix(2, 1), QStringLiteral("GUDANG"));

    EXPECT_EQ(form.Flex->Row(), 1);
    EXPECT_EQ(form.loadedUser(), QStringLiteral("ADMIN"));
    EXPECT_EQ(shown(form), allRights());
    EXPECT_EQ(form.lblDivisi->text(), QStringLiteral("ADMINISTRATOR"));
    EXPECT_EQ(form.FraDM->title(), QStringLiteral("Hak Akses untuk ADMIN"));
    // The combo starts with a blank entry, so an index in it does not match a grid row.
    EXPECT_EQ(comboItems(form.cboUser), (QStringList{"", "ADMIN", "ANDI", "BUDI", "CITRA"}));
    EXPECT_TRUE(boxes->shown().empty());

    try {
        // Valid rows run from 0 to Rows() - 1. With four users Rows() is 5, so this asks for row
        // 5, one past the last, and must throw instead of being clamped or ignored.
        form.Flex->setRow(form.Flex->Rows());
        ADD_FAILURE() << "a row past the grid was taken";
    } catch (const platform::VbError& e) {
        EXPECT_EQ(e.number(), 381);
    }
}

TEST_F(HakAksesTest, CaptionsAndTitlesAreTheScreensOwn)
{
    auto& form = open();

    EXPECT_EQ(form.caption(), QStringLiteral(":: Hak Akses User ::"));
    EXPECT_EQ(form.FraDM->title(), QStringLiteral("Hak Akses untuk ADMIN"));
    QStringList frames;
    // These frames and labels are looked up among the form's children by type, and the test asks
    // whether the expected texts are present. Further frames or labels do not make it fail.
    for (const QGroupBox* box : form.findChildren<QGroupBox*>())
        frames << box->title();
    EXPECT_TRUE(frames.contains(QStringLiteral(":: Daftar Pemakai ::"))) << frames.join(" | ").toStdString();
    QStringList labels;
    for (const QLabel* label : form.findChildren<QLabel*>())
        labels << label->text();
    for (const char* label : {"Nama User", "Bagian", "Perusahaan", "Material", "Transaksi", "Laporan"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(label))) << label;

    // Captions such as View and Hapus repeat from group to group, so each box is reached through
    // its member pointer; a search by text could not tell them apart.
    const struct {
        QCheckBox* box;
        const char* caption;
    } checks[] = {
        {form.chkFPV, "View"},
        {form.chkFPI, "Input"},
        {form.chkFPE, "Edit"},
        {form.chkFPH, "Hapus"},
        {form.chkFMV, "View"},
        {form.chkFMI, "Input"},
        {form.chkFME, "Edit"},
        {form.chkFMH, "Hapus"},
        {form.chkTransV, "View"},
        {form.chkTransI, "Input"},
        {form.chkTransE, "Edit"},
        {form.chkTransH, "Hapus"},
        {form.chkTransCU, "Cetak ulang Tiket Penimbangan"},
        {form.chkLap, "View"},
        {form.chkTHA, "Edit hak akses user"},
        {form.chkTBD, "Backup dan Compact Database"},
        {form.chkTOpt, "Ubah Pengaturan sistem"},
    };
    for (const auto& c : checks) {
        ASSERT_NE(c.box, nullptr) << c.caption;
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.caption));
    }

    const std::pair<int, const char*> buttons[] = {{0, "Simpan"},   {1, "Tutup [Esc]"},   {2, "Entry User"},
                                                   {3, "Hapus"},    {6, "Edit Password"}, {7, "Kosong Semua"},
                                                   {8, "Isi Semua"}};
    for (const auto& [index, caption] : buttons) {
        ASSERT_NE(form.cmdEntry[index], nullptr) << caption;
        EXPECT_EQ(form.cmdEntry[index]->text(), QString::fromUtf8(caption));
    }
    // Code that walks over cmdEntry has to expect these null slots.
    EXPECT_EQ(form.cmdEntry[4], nullptr);
    EXPECT_EQ(form.cmdEntry[5], nullptr);
}

TEST_F(HakAksesTest, CheckBoxesFollowTheRowPickedByMouseOrKeyboard)
{
    addBudiAndCitra();
    auto& form = open();

    // Mouse and keyboard are both tried because each must end in the same load: boxes, department,
    // frame title and loadedUser() all change together.
    clickRow(form, 2);
    EXPECT_EQ(form.loadedUser(), QStringLiteral("BUDI"));
    EXPECT_EQ(shown(form), rightsNamed({"HA_FPV", "HA_Lap"}));
    EXPECT_EQ(form.lblDivisi->text(), QStringLiteral("GUDANG"));
    EXPECT_EQ(form.FraDM->title(), QStringLiteral("Hak Akses untuk BUDI"));

    form.Flex->setFocus();
    sendKey(form.Flex, Qt::Key_Down);
    EXPECT_EQ(form.Flex->Row(), 3);
    EXPECT_EQ(form.loadedUser(), QStringLiteral("CITRA"));
    EXPECT_EQ(shown(form), rightsNamed({"HA_TransV", "HA_TransI"}));

    // A click on the row already shown loads it again: edits not saved are dropped.
    form.chkTBD->setChecked(true);
    clickRow(form, 3);
    // CITRA does not hold HA_TBD, so the tick can go only if the click reloaded her rights. The
    // cursor did not move, so loading on a change of row alone would leave the tick standing.
    EXPECT_FALSE(form.chkTBD->isChecked());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(HakAksesTest, FillingOrEmptyingAllBoxesStoresNothingUntilSaved)
{
    addBudiAndCitra();
    // Each button is combined with each way out, Escape and Tutup, because neither closing path
    // may save what the button ticked or cleared.
    for (const int button : {kKosongSemua, kIsiSemua}) {
        SCOPED_TRACE(button);
        for (const bool byEsc : {false, true}) {
            auto& form = open();
            clickRow(form, 2);

            form.cmdEntry[button]->click();
            EXPECT_EQ(shown(form), button == kIsiSemua ? allRights() : Rights{});

            // A QPointer turns null when its object is destroyed, so it can be tested after `form`
            // has become a dangling reference.
            const QPointer<frmMiscl_HakAkses> ref(&form);
            if (byEsc)
                sendKey(form.Flex, Qt::Key_Escape);
            else
                form.cmdEntry[kTutup]->click();
            // No event loop runs in a test, so deferred deletes wait until they are flushed by
            // hand. This also makes the next open() build a new form instead of finding the old
            // one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(ref.isNull());

            EXPECT_EQ(stored(QStringLiteral("BUDI"))->rights, rightsNamed({"HA_FPV", "HA_Lap"}));
            EXPECT_EQ(stored(QStringLiteral("ADMIN"))->rights, allRights());
        }
    }
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(HakAksesTest, SimpanStoresExactlyTheSeventeenBoxesForTheUserShown)
{
    addBudiAndCitra();
    auto& form = open();
    clickRow(form, 2);

    // Every other right, so that a box written to the wrong field shows.
    Rights wanted{};
    // Indices 0, 2, 4 and so on become true. If two neighbouring boxes were swapped on the way to
    // the table, one right would be stored true that should be false and the other the reverse,
    // and the comparison would fail.
    for (int i = 0; i < kRightCount; i += 2)
        wanted[i] = true;
    check(form, wanted);
    boxes->answer(vbOK);
    form.cmdEntry[kSimpan]->click();

    expectOneBox(QStringLiteral("Hak Akses User : BUDI Sudah Di Update!!"), vbInformation);
    EXPECT_EQ(stored(QStringLiteral("BUDI"))->rights, wanted);
    // The other two users are checked because the write must touch the one row it names.
    EXPECT_EQ(stored(QStringLiteral("CITRA"))->rights, rightsNamed({"HA_TransV", "HA_TransI"}));
    EXPECT_EQ(stored(QStringLiteral("ADMIN"))->rights, allRights());
    // Refreshed, and still showing the same user.
    EXPECT_EQ(form.loadedUser(), QStringLiteral("BUDI"));
    EXPECT_EQ(shown(form), wanted);
}

TEST_F(HakAksesTest, ARefillKeepsShowingAndSavingTheUserLoadedWhenRowsMove)
{
    addBudiAndCitra();
    addUser(QStringLiteral("DEDI"), QStringLiteral("dedi"), QStringLiteral("IT"), {QStringLiteral("HA_TBD")});
    auto& form = open();
    // Row 3 is CITRA for now. After BUDI is gone, the same row number belongs to DEDI, so a refill
    // that kept the number would put another user on show.
    clickRow(form, 3);
    ASSERT_EQ(form.loadedUser(), QStringLiteral("CITRA"));

    // Another station deletes BUDI: CITRA moves up a row, and DEDI comes to stand where she was.
    otherStation().exec(QStringLiteral("DELETE FROM TblMst_Login WHERE Nama = 'BUDI'"));
    form.refresh_data();
    EXPECT_EQ(gridNames(form), (QStringList{"ADMIN", "CITRA", "DEDI"}));
    EXPECT_EQ(form.Flex->Row(), 2);
    EXPECT_EQ(form.loadedUser(), QStringLiteral("CITRA"));
    EXPECT_EQ(shown(form), rightsNamed({"HA_TransV", "HA_TransI"}));

    // A change on top of the stored rights proves that the save really ran. CITRA must gain
    // HA_Lap, while DEDI, now in her old row, must keep his HA_TBD alone.
    form.chkLap->setChecked(true);
    boxes->answer(vbOK);
    form.cmdEntry[kSimpan]->click();
    expectOneBox(QStringLiteral("Hak Akses User : CITRA Sudah Di Update!!"), vbInformation);
    EXPECT_EQ(stored(QStringLiteral("CITRA"))->rights, rightsNamed({"HA_TransV", "HA_TransI", "HA_Lap"}));
    EXPECT_EQ(stored(QStringLiteral("DEDI"))->rights, rightsNamed({"HA_TBD"}));

    // Then CITRA and DEDI go too: the cursor stays within the grid, on a user who is shown.
    otherStation().exec(QStringLiteral("DELETE FROM TblMst_Login WHERE Nama IN ('CITRA', 'DEDI')"));
    form.refresh_data();
    // The cursor was on row 2, but with ADMIN alone the grid has just the heading and row 1.
    // Neither the old position nor the old user can be kept, so row 1 is loaded.
    EXPECT_EQ(form.Flex->Row(), 1);
    EXPECT_EQ(form.loadedUser(), QStringLiteral("ADMIN"));
    EXPECT_EQ(shown(form), allRights());
    // This is still the box from the save; neither refill raised one.
    EXPECT_EQ(boxes->shown().size(), 1u);
}

TEST_F(HakAksesTest, NoSaveMayLeaveNobodyAbleToEditRights)
{
    addBudiAndCitra();
    auto& form = open();

    // ADMIN is the only holder of HA_THA.
    form.cmdEntry[kKosongSemua]->click();
    // The one answer is for the refusal. No question is asked before saving.
    boxes->answer(vbOK);
    form.cmdEntry[kSimpan]->click();
    expectOneBox(QStringLiteral("Minimal satu user harus memiliki hak akses Edit hak akses user !"), vbExclamation);
    EXPECT_EQ(stored(QStringLiteral("ADMIN"))->rights, allRights());
    EXPECT_EQ(shown(form), allRights());  // shown again as stored

    // With a second holder, ADMIN may give the right up.
    mdlGlbVar::Conn->exec(QStringLiteral("UPDATE TblMst_Login SET HA_THA = 1 WHERE Nama = 'BUDI'"));
    // Forgets the refusal box, so that expectOneBox() below counts the second save alone.
    boxes->clear();
    form.cmdEntry[kKosongSemua]->click();
    boxes->answer(vbOK);
    form.cmdEntry[kSimpan]->click();
    expectOneBox(QStringLiteral("Hak Akses User : ADMIN Sudah Di Update!!"), vbInformation);
    // ADMIN ends with no rights at all and can still not lock everyone out, because BUDI holds
    // HA_THA now.
    EXPECT_EQ(stored(QStringLiteral("ADMIN"))->rights, Rights{});
}

TEST_F(HakAksesTest, TheLastHolderIsCheckedInsideTheWriteSoTwoStationsCannotBothRemoveOne)
{
    addBudiAndCitra();
    mdlGlbVar::Conn->exec(QStringLiteral("UPDATE TblMst_Login SET HA_THA = 1 WHERE Nama = 'BUDI'"));
    // One connection is kept open for the whole test because the callback further down uses it
    // again.
    auto other = otherStation();

    // Each station saw two holders; the first to write wins, the second is refused.
    EXPECT_EQ(saveRights(other, QStringLiteral("BUDI"), Rights{}), Change::Done);
    // BUDI has just lost the right through the other connection, so ADMIN is the last holder. The
    // check must read the table as part of the write, since a count taken earlier would still say
    // two. Deleting ADMIN is held to the same rule as clearing his right.
    EXPECT_EQ(saveRights(*mdlGlbVar::Conn, QStringLiteral("ADMIN"), Rights{}), Change::NoRightsAdminLeft);
    EXPECT_EQ(deleteUser(*mdlGlbVar::Conn, QStringLiteral("ADMIN")), Change::NoRightsAdminLeft);
    EXPECT_EQ(stored(QStringLiteral("ADMIN"))->rights, allRights());

    // The same through the window: the other holder loses the right while the question is open.
    mdlGlbVar::Conn->exec(QStringLiteral("UPDATE TblMst_Login SET HA_THA = 1 WHERE Nama = 'BUDI'"));
    // With ADMIN logged in, the refusal would come from the rule about the logged-in user and the
    // race would not be reached.
    mdlGlbVar::UserName = QStringLiteral("CITRA");
    // The order is the point: the form's first check sees two holders and lets the question
    // appear, BUDI loses HA_THA while it is open, then Yes arrives. The delete must check again
    // and refuse.
    platform::forms::setPresenter(std::make_shared<MeanwhileElsewhere>(
        scripted, MeanwhileElsewhere::When::Question,
        [&] { other.exec(QStringLiteral("UPDATE TblMst_Login SET HA_THA = 0 WHERE Nama = 'BUDI'")); }));
    auto& form = open();
    boxes->answer(vbYes).answer(vbOK);
    form.cmdEntry[kHapus]->click();  // row 1: ADMIN

    // The question and then the refusal. A check made only before the question would let the
    // delete through, and the second box would report success.
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Minimal satu user harus memiliki hak akses Edit hak akses user !"));
    EXPECT_TRUE(stored(QStringLiteral("ADMIN")));
}

TEST_F(HakAksesTest, TheOnlyUserWhoMayEditRightsCannotBeDeleted)
{
    addBudiAndCitra();
    // BUDI is logged in so that the refusal to delete ADMIN can come from the last-holder rule
    // alone.
    mdlGlbVar::UserName = QStringLiteral("BUDI");
    auto& form = open();

    boxes->answer(vbOK);
    form.cmdEntry[kHapus]->click();  // row 1: ADMIN

    expectOneBox(QStringLiteral("Minimal satu user harus memiliki hak akses Edit hak akses user !"),
                 vbExclamation);  // refused before any question
    EXPECT_TRUE(stored(QStringLiteral("ADMIN")));
}

TEST_F(HakAksesTest, TheLoggedInUserCannotBeDeleted)
{
    addBudiAndCitra();
    // ADMIN holds HA_THA as well, so the last-holder rule has no objection to deleting BUDI. Only
    // the login rule can refuse here.
    mdlGlbVar::Conn->exec(QStringLiteral("UPDATE TblMst_Login SET HA_THA = 1 WHERE Nama = 'BUDI'"));
    mdlGlbVar::UserName = QStringLiteral("budi");  // names compare without case
    auto& form = open();
    clickRow(form, 2);

    boxes->answer(vbOK);
    form.cmdEntry[kHapus]->click();

    expectOneBox(QStringLiteral("User yang sedang login tidak dapat dihapus !"), vbExclamation);
    EXPECT_TRUE(stored(QStringLiteral("BUDI")));
}

TEST_F(HakAksesTest, EveryActionGoesByTheUserTheRowCarriesNotByItsText)
{
    addBudiAndCitra();
    auto& form = open();
    // The texts of rows 2 and 3 swapped: what the screen loads and deletes is the row's own user.
    form.Flex->setTextMatrix(2, 0, QStringLiteral("CITRA"));
    form.Flex->setTextMatrix(3, 0, QStringLiteral("BUDI"));

    clickRow(form, 2);
    EXPECT_EQ(form.loadedUser(), QStringLiteral("BUDI"));
    EXPECT_EQ(shown(form), rightsNamed({"HA_FPV", "HA_Lap"}));
    EXPECT_EQ(form.FraDM->title(), QStringLiteral("Hak Akses untuk BUDI"));

    // Enter on a name finds the row that carries it.
    form.cboUser->setEditText(QStringLiteral("CITRA"));
    // 13 is the character code of Enter. The text CITRA now stands in row 2, but the row that
    // carries her is 3, so a search by cell text would stop one row too early.
    form.cboUser_KeyPress(13);
    EXPECT_EQ(form.Flex->Row(), 3);
    EXPECT_EQ(form.loadedUser(), QStringLiteral("CITRA"));

    clickRow(form, 2);
    boxes->answer(vbYes).answer(vbOK);
    form.cmdEntry[kHapus]->click();
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown().front().prompt, QStringLiteral("Apakah Anda Ingin Menghapus User : BUDI ?"));
    // Had the delete gone by the cell text, CITRA would be missing and BUDI still there.
    EXPECT_FALSE(stored(QStringLiteral("BUDI")));
    EXPECT_TRUE(stored(QStringLiteral("CITRA")));
    // The refill after the delete writes the texts again from the stored users, which ends the
    // swap.
    EXPECT_EQ(gridNames(form), (QStringList{"ADMIN", "CITRA"}));
}

TEST_F(HakAksesTest, DeleteAsksAndYesRemovesTheUserWhileNoKeepsHim)
{
    addBudiAndCitra();
    // No has to come first: Yes removes BUDI, and the other case needs him in the table.
    for (const int answer : {vbNo, vbYes}) {
        SCOPED_TRACE(answer);
        auto& form = open();
        clickRow(form, 2);
        boxes->clear();
        boxes->answer(answer);
        // Yes leads to a second box that reports the deletion, while No ends with the question, so
        // its case queues a single answer.
        if (answer == vbYes)
            boxes->answer(vbOK);

        form.cmdEntry[kHapus]->click();

        const Box question = boxes->shown().front();
        EXPECT_EQ(question.prompt, QStringLiteral("Apakah Anda Ingin Menghapus User : BUDI ?"));
        EXPECT_EQ(question.title, QStringLiteral("Konfirmasi"));
        EXPECT_EQ(question.style, vbYesNo | vbQuestion);
        expectBoxesSettled();  // before the next case's clear forgets it
        if (answer == vbNo) {
            EXPECT_EQ(boxes->shown().size(), 1u);
            EXPECT_TRUE(stored(QStringLiteral("BUDI")));
            EXPECT_EQ(gridNames(form), (QStringList{"ADMIN", "BUDI", "CITRA"}));
        } else {
            ASSERT_EQ(boxes->shown().size(), 2u);
            EXPECT_EQ(boxes->last().prompt, QStringLiteral("Data Telah Terhapus"));
            EXPECT_FALSE(stored(QStringLiteral("BUDI")));
            EXPECT_EQ(gridNames(form), (QStringList{"ADMIN", "CITRA"}));
            // The row the cursor stands on now is the user shown.
            EXPECT_EQ(form.loadedUser(), form.Flex->TextMatrix(form.Flex->Row(), 0));
            // The cursor stays on row 2, where CITRA has moved up, and her rights must be loaded
            // with it. Otherwise the screen would still offer BUDI, who is gone.
            EXPECT_EQ(form.loadedUser(), QStringLiteral("CITRA"));
        }
        // Closes the form and then destroys it, so the next case opens a new one that reads the
        // table again.
        form.unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(HakAksesTest, NewPasswordIsTrimmedCheckedAndStoredAsAHash)
{
    addBudiAndCitra();
    // The value to compare with while no new password has been accepted, since a refused entry
    // must leave the stored one exactly as it was.
    const QString before =
        mdlGlbVar::Conn->scalar(QStringLiteral("SELECT pwd FROM TblMst_Login WHERE Nama = 'BUDI'")).toString();
    struct Case {
        std::optional<QString> typed;  // nothing: the prompt is cancelled
        QString message;
        int style;
    };
    // The two spaces after "Password" are part of the expected message, which is compared
    // character by character.
    const QString changed = QStringLiteral("Password  BUDI sudah berubah");
    const Case cases[] = {
        {std::nullopt, QStringLiteral("Password tidak boleh kosong"), vbInformation},
        {QString(), QStringLiteral("Password tidak boleh kosong"), vbInformation},
        {QStringLiteral("    "), QStringLiteral("Password tidak boleh kosong"), vbInformation},
        {QString(21, u'x'), QStringLiteral("Password maksimal 20 karakter !"), vbExclamation},
        {QStringLiteral("kata\u0109"), QStringLiteral("Password mengandung karakter yang tidak diizinkan !"),
         vbExclamation},
        {QStringLiteral("  ") + QString(20, u'y') + QStringLiteral(" "), changed, vbInformation},
        {QStringLiteral(" rahasia "), changed, vbInformation},
    };

    auto& form = open();
    clickRow(form, 2);
    QString lastGood;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.value_or(QStringLiteral("<cancel>")).toStdString());
        boxes->clear();
        if (c.typed)
            boxes->type(*c.typed);
        else
            boxes->cancel();
        // Answers the message that follows the prompt, which appears for a cancelled or refused
        // entry as well as for an accepted one.
        boxes->answer(vbOK);

        form.cmdEntry[kEditPassword]->click();

        ASSERT_EQ(boxes->shown().size(), 2u);
        const Box prompt = boxes->shown().front();
        EXPECT_EQ(prompt.kind, Box::Kind::Password);
        EXPECT_EQ(prompt.prompt, QStringLiteral("Masukkan password baru untuk user : BUDI"));
        EXPECT_EQ(prompt.title, platform::forms::programTitle());
        EXPECT_EQ(boxes->last().prompt, c.message);
        EXPECT_EQ(boxes->last().style, c.style);
        EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan"));
        expectBoxesSettled();  // before the next case's clear forgets it

        const QString pwd =
            mdlGlbVar::Conn->scalar(QStringLiteral("SELECT pwd FROM TblMst_Login WHERE Nama = 'BUDI'")).toString();
        if (c.message == changed) {
            EXPECT_TRUE(isPasswordHash(pwd));
            // The hash is checked against the trimmed text: " rahasia " must be stored as
            // "rahasia".
            EXPECT_TRUE(checkPassword(pwd, c.typed->trimmed()).matches);
            // BUDI's first password must stop working once a new one is accepted.
            EXPECT_FALSE(checkPassword(pwd, QStringLiteral("budi")).matches);
            lastGood = pwd;
        } else {
            // In the list above the refused entries precede the accepted ones, so the comparison
            // is with `before`. lastGood takes over if a refused entry is ever added after an
            // accepted one.
            EXPECT_EQ(pwd, lastGood.isEmpty() ? before : lastGood);
        }
    }
}

// BUDI disappears at a different moment for each action: after the row was picked for Simpan,
// while the password is being typed for Edit Password, and while the question is open for Hapus.
// In each case the write finds no row and the form has to report that and refill its grid.
TEST_F(HakAksesTest, ActionsOnAUserAnotherStationDeletedReportFailureNotSuccess)
{
    addBudiAndCitra();
    auto other = otherStation();
    const auto deleteBudi = [&] { other.exec(QStringLiteral("DELETE FROM TblMst_Login WHERE Nama = ?"), {"BUDI"}); };

    {
        SCOPED_TRACE("Simpan");
        auto& form = open();
        clickRow(form, 2);
        // Simpan asks nothing before it writes, so there is no box to hook into and the deletion
        // is done directly.
        deleteBudi();
        boxes->answer(vbOK);
        // Ticking everything makes a misdirected write visible: CITRA moves up into row 2, and her
        // two rights are checked below.
        form.cmdEntry[kIsiSemua]->click();
        form.cmdEntry[kSimpan]->click();
        expectOneBox(QStringLiteral("User Belum Ada !!"), vbInformation);
        EXPECT_FALSE(stored(QStringLiteral("BUDI")));
        EXPECT_EQ(gridNames(form), (QStringList{"ADMIN", "CITRA"}));
        EXPECT_EQ(stored(QStringLiteral("CITRA"))->rights, rightsNamed({"HA_TransV", "HA_TransI"}));
        form.unload();
    }
    addUser(QStringLiteral("BUDI"), QStringLiteral("budi"), QStringLiteral("GUDANG"));
    {
        SCOPED_TRACE("Edit Password");
        boxes->clear();
        // A new wrapper for each step, because one runs its callback a single time. It wraps
        // `scripted` and not the presenter of an earlier step, so callbacks do not pile up.
        platform::forms::setPresenter(
            std::make_shared<MeanwhileElsewhere>(scripted, MeanwhileElsewhere::When::Prompt, deleteBudi));
        auto& form = open();
        clickRow(form, 3);  // BUDI, added again after CITRA
        ASSERT_EQ(form.loadedUser(), QStringLiteral("BUDI"));
        // The text goes to the prompt and the OK to the message that the user no longer exists.
        boxes->type(QStringLiteral("baru")).answer(vbOK);
        form.cmdEntry[kEditPassword]->click();
        ASSERT_EQ(boxes->shown().size(), 2u);
        EXPECT_EQ(boxes->last().prompt, QStringLiteral("User Belum Ada !!"));
        EXPECT_FALSE(stored(QStringLiteral("BUDI")));
        EXPECT_EQ(gridNames(form), (QStringList{"ADMIN", "CITRA"}));
        expectBoxesSettled();  // before the next step's clear forgets it
        form.unload();
    }
    addUser(QStringLiteral("BUDI"), QStringLiteral("budi"), QStringLiteral("GUDANG"));
    {
        SCOPED_TRACE("Hapus");
        boxes->clear();
        platform::forms::setPresenter(
            std::make_shared<MeanwhileElsewhere>(scripted, MeanwhileElsewhere::When::Question, deleteBudi));
        auto& form = open();
        clickRow(form, 3);
        // Yes goes to the question, during which BUDI is deleted, and OK to the failure message
        // that must follow in place of a success message.
        boxes->answer(vbYes).answer(vbOK);
        form.cmdEntry[kHapus]->click();
        ASSERT_EQ(boxes->shown().size(), 2u);
        EXPECT_EQ(boxes->last().prompt, QStringLiteral("User Belum Ada !!"));
        EXPECT_EQ(gridNames(form), (QStringList{"ADMIN", "CITRA"}));
    }
}

TEST_F(HakAksesTest, WithNoUsersTheHeadingIsNeverTakenForOne)
{
    addBudiAndCitra();
    auto& form = open();
    const QStringList comboBefore = comboItems(form.cboUser);
    // Done in SQL because the screen itself refuses to delete its last rights editor.
    mdlGlbVar::Conn->exec(QStringLiteral("DELETE FROM TblMst_Login"));

    // The two refills are separate: refresh_data() fills the grid and IsiCboUser() the combo, and
    // they treat an empty table differently.
    form.refresh_data();
    form.IsiCboUser();

    EXPECT_EQ(form.Flex->Rows(), 1);
    // The cursor can stand nowhere but on the heading. The screen must then have no loaded user,
    // since taking the cell text would give a user called "Nama".
    EXPECT_EQ(form.Flex->Row(), 0);
    EXPECT_TRUE(form.loadedUser().isEmpty());
    EXPECT_EQ(shown(form), Rights{});
    EXPECT_EQ(form.FraDM->title(), QStringLiteral("Hak Akses untuk "));
    EXPECT_EQ(comboItems(form.cboUser), comboBefore);  // an empty table leaves the list as it was

    // These three buttons act on the loaded user, so each must stop at the same notice before it
    // asks or writes anything.
    for (const int button : {kSimpan, kHapus, kEditPassword}) {
        SCOPED_TRACE(button);
        boxes->clear();
        boxes->answer(vbOK);
        form.cmdEntry[button]->click();
        expectOneBox(QStringLiteral("Anda belum memilih user"), vbInformation);
    }
    // Saving with nobody shown must not have created a row either.
    EXPECT_EQ(mdlGlbVar::Conn->scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Login")).toInt(), 0);
}

TEST_F(HakAksesTest, EnterInTheUserComboLoadsTheUserItNames)
{
    addBudiAndCitra();
    auto& form = open();

    // Lower case and a trailing space on purpose: the name is trimmed and compared without regard
    // to case before the row is looked up.
    form.cboUser->setEditText(QStringLiteral("citra "));
    sendKey(form.cboUser, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(form.Flex->Row(), 3);
    EXPECT_EQ(form.loadedUser(), QStringLiteral("CITRA"));
    EXPECT_EQ(shown(form), rightsNamed({"HA_TransV", "HA_TransI"}));
    EXPECT_TRUE(boxes->shown().empty());

    // A user another station added after the grid was filled is found too.
    otherStation().exec(QStringLiteral("INSERT INTO TblMst_Login (Nama, Bagian, HA_TBD) VALUES ('DEDI', 'IT', 1)"));
    form.cboUser->setEditText(QStringLiteral("DEDI"));
    sendKey(form.cboUser, Qt::Key_Return, QStringLiteral("\r"));
    // The grid held rows up to 3 when it was opened, so row 4 exists only if Enter led to a
    // refill.
    EXPECT_EQ(form.Flex->Row(), 4);
    EXPECT_EQ(form.loadedUser(), QStringLiteral("DEDI"));
    EXPECT_EQ(shown(form), rightsNamed({"HA_TBD"}));

    // A name nobody has: said so, and the user shown stays.
    boxes->answer(vbOK);
    form.cboUser->setEditText(QStringLiteral("XAVIER"));
    sendKey(form.cboUser, Qt::Key_Return, QStringLiteral("\r"));
    expectOneBox(QStringLiteral("User Belum Ada !!"), vbInformation);
    EXPECT_TRUE(form.cboUser->currentText().isEmpty());
    // A failed search empties the combo but leaves the loaded user and the cursor alone, so a
    // Simpan afterwards would still be for DEDI.
    EXPECT_EQ(form.loadedUser(), QStringLiteral("DEDI"));
    EXPECT_EQ(form.Flex->Row(), 4);
}

TEST_F(HakAksesTest, NewUserWindowKeepsTheScreenDisabledAndRefreshesItHoweverItCloses)
{
    addBudiAndCitra();
    for (const bool byCloseBox : {false, true}) {
        SCOPED_TRACE(byCloseBox ? "close box" : "Tutup button");
        auto& form = open();
        form.cmdEntry[kEntryUser]->click();

        const QPointer<FrmMiscl_NewUser> newUser = FormRegistry::instance<FrmMiscl_NewUser>();
        ASSERT_FALSE(newUser.isNull());
        // The screen stays visible but takes no input while the other window is open, so it must
        // be enabled again by every way of closing that window.
        EXPECT_FALSE(form.isEnabled());
        EXPECT_TRUE(newUser->isVisible());

        // Each stored user shows in the grid at once.
        const QString name = byCloseBox ? QStringLiteral("EKO") : QStringLiteral("FAJAR");
        newUser->txtNama->setText(name);
        newUser->cboDiv->setEditText(QStringLiteral("GUDANG"));
        newUser->txtPwd->setText(QStringLiteral("rahasia"));
        boxes->clear();
        boxes->answer(vbOK);
        newUser->cmdEntry[0]->click();
        expectOneBox(QStringLiteral("Data Telah Tersimpan!!!"), vbInformation);
        EXPECT_EQ(gridNames(form).last(), name);
        // The grid is refilled at each store, the combo not until the window closes. The check
        // after closing expects the name there.
        EXPECT_FALSE(comboItems(form.cboUser).contains(name));

        if (byCloseBox)
            newUser->close();
        else
            newUser->cmdEntry[1]->click();
        // Flushes the deferred delete so that the QPointer below can turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_TRUE(newUser.isNull());
        EXPECT_TRUE(form.isEnabled());
        EXPECT_TRUE(comboItems(form.cboUser).contains(name));
        form.unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(HakAksesTest, ANewUserStoredMeanwhileKeepsTheTicksNotYetSaved)
{
    addBudiAndCitra();
    auto& form = open();
    clickRow(form, 2);
    ASSERT_EQ(form.loadedUser(), QStringLiteral("BUDI"));
    form.chkTOpt->setChecked(true);  // not saved yet
    form.chkFPV->setChecked(false);
    // BUDI is stored with HA_FPV and HA_Lap. Taking HA_FPV away and adding HA_TOpt leaves HA_Lap
    // and HA_TOpt, which differs from the table in both directions, so a reload would show.
    const Rights ticked = rightsNamed({"HA_Lap", "HA_TOpt"});
    ASSERT_EQ(shown(form), ticked);

    form.cmdEntry[kEntryUser]->click();
    const QPointer<FrmMiscl_NewUser> newUser = FormRegistry::instance<FrmMiscl_NewUser>();
    ASSERT_FALSE(newUser.isNull());
    newUser->txtNama->setText(QStringLiteral("GITA"));
    newUser->cboDiv->setEditText(QStringLiteral("GUDANG"));
    newUser->txtPwd->setText(QStringLiteral("rahasia"));
    boxes->answer(vbOK);
    // Storing refills the grid behind the window. Unlike a click on a row, that refill must not
    // load BUDI's rights again, or the operator's unsaved ticks would be lost.
    newUser->cmdEntry[0]->click();
    expectOneBox(QStringLiteral("Data Telah Tersimpan!!!"), vbInformation);

    EXPECT_EQ(gridNames(form), (QStringList{"ADMIN", "BUDI", "CITRA", "GITA"})) << "the grid shows the new user";
    EXPECT_EQ(shown(form), ticked) << "the ticks of the user on show are still there";
    EXPECT_EQ(form.loadedUser(), QStringLiteral("BUDI"));
    EXPECT_EQ(form.Flex->Row(), 2);
    EXPECT_EQ(form.FraDM->title(), QStringLiteral("Hak Akses untuk BUDI"));
    EXPECT_EQ(form.lblDivisi->text(), QStringLiteral("GUDANG"));
    EXPECT_EQ(stored(QStringLiteral("BUDI"))->rights, rightsNamed({"HA_FPV", "HA_Lap"})) << "and still unsaved";

    newUser->cmdEntry[1]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown(form), ticked) << "closing the new-user window keeps them too";

    boxes->clear();
    boxes->answer(vbOK);
    // The kept ticks must also still belong to BUDI: saving now writes them to his row.
    form.cmdEntry[kSimpan]->click();
    expectOneBox(QStringLiteral("Hak Akses User : BUDI Sudah Di Update!!"), vbInformation);
    EXPECT_EQ(stored(QStringLiteral("BUDI"))->rights, ticked);
}

// The name, the department and both passwords contain an apostrophe, which ends a text literal in
// SQL. Every statement from insert to delete must pass such values as parameters or escape them,
// or it would fail or match the wrong rows.
TEST_F(HakAksesTest, ANameWithAnApostropheWorksFromEntryToDelete)
{
    const QString name = QStringLiteral("O'NEIL");
    auto& form = open();
    form.cmdEntry[kEntryUser]->click();
    const QPointer<FrmMiscl_NewUser> newUser = FormRegistry::instance<FrmMiscl_NewUser>();
    ASSERT_FALSE(newUser.isNull());
    newUser->txtNama->setText(name);
    newUser->cboDiv->setEditText(QStringLiteral("GUDANG'S"));
    newUser->txtPwd->setText(QStringLiteral("it's"));
    boxes->answer(vbOK);
    newUser->cmdEntry[0]->click();
    // Tutup in the new-user window; the deferred delete after it removes the window before the
    // test goes on with the screen.
    newUser->cmdEntry[1]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(gridNames(form), (QStringList{"ADMIN", name}));
    clickRow(form, 2);
    EXPECT_EQ(form.loadedUser(), name);
    EXPECT_EQ(form.lblDivisi->text(), QStringLiteral("GUDANG'S"));
    // A new user starts without any right, until someone ticks and saves them.
    EXPECT_EQ(shown(form), Rights{});

    form.cmdEntry[kIsiSemua]->click();
    boxes->answer(vbOK);
    form.cmdEntry[kSimpan]->click();
    // This test does not clear the boxes between its steps, so it looks at the last one instead of
    // using expectOneBox().
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Hak Akses User : O'NEIL Sudah Di Update!!"));
    EXPECT_EQ(stored(name)->rights, allRights());

    boxes->type(QStringLiteral("ba'ru")).answer(vbOK);
    form.cmdEntry[kEditPassword]->click();
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Password  O'NEIL sudah berubah"));
    const QString pwd =
        mdlGlbVar::Conn->scalar(QStringLiteral("SELECT pwd FROM TblMst_Login WHERE Nama = ?"), {name}).toString();
    EXPECT_TRUE(checkPassword(pwd, QStringLiteral("ba'ru")).matches);

    boxes->answer(vbYes).answer(vbOK);
    form.cmdEntry[kHapus]->click();
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Data Telah Terhapus"));
    EXPECT_FALSE(stored(name));
    // ADMIN alone is left, so the delete removed the one row it was meant for.
    EXPECT_EQ(mdlGlbVar::Conn->scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Login")).toInt(), 1);
}

TEST_F(HakAksesTest, DatabaseFailuresAreReportedAndTheScreenStaysOpen)
{
    addBudiAndCitra();
    struct Case {
        // Names the case in the trace and also selects the extra steps for "grid click" and "Edit
        // Password", so these texts must match the comparisons below.
        const char* what;
        std::function<void(frmMiscl_HakAkses&)> act;
        int boxCount;  // Simpan fails, then so does the refill after it
        QString title;
    };
    // BUDI is loaded in row 2 when each action runs, and the grid click goes to row 3 so that
    // another user has to be read. Hapus raises a single box because its check reads the table
    // before the question, so the question is not reached.
    const Case cases[] = {
        {"grid click", [](frmMiscl_HakAkses& f) { clickRow(f, 3); }, 1, QStringLiteral("Pesan")},
        {"Hapus", [](frmMiscl_HakAkses& f) { f.cmdEntry[kHapus]->click(); }, 1, QStringLiteral("Pesan")},
        {"Edit Password", [](frmMiscl_HakAkses& f) { f.cmdEntry[kEditPassword]->click(); }, 1, QStringLiteral("Pesan")},
        {"Simpan", [](frmMiscl_HakAkses& f) { f.cmdEntry[kSimpan]->click(); }, 2, QStringLiteral("Kesalahan")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& form = open();
        clickRow(form, 2);
        ASSERT_EQ(form.loadedUser(), QStringLiteral("BUDI"));
        // The table is gone from under the open screen: every statement on it fails.
        otherStation().exec(QStringLiteral("ALTER TABLE TblMst_Login RENAME TO TblMst_Login_away"));
        boxes->clear();
        // The prompt comes up before the table is touched, so this case needs a typed password
        // before its OK.
        if (std::string_view(c.what) == "Edit Password")
            boxes->type(QStringLiteral("baru"));
        for (int i = 0; i < c.boxCount; ++i)
            boxes->answer(vbOK);

        c.act(form);

        std::vector<Box> messages;
        // The password prompt is recorded among the boxes too. Filtering by kind leaves the error
        // messages, which is what boxCount counts.
        for (const Box& b : boxes->shown()) {
            if (b.kind == Box::Kind::Message)
                messages.push_back(b);
        }
        ASSERT_EQ(static_cast<int>(messages.size()), c.boxCount);
        EXPECT_EQ(messages.front().title, c.title);
        // The message must carry the database's own error, which names the missing table, and not
        // just a general notice.
        EXPECT_TRUE(messages.front().prompt.contains(QStringLiteral("TblMst_Login")))
            << messages.front().prompt.toStdString();
        if (c.title == QStringLiteral("Kesalahan")) {
            EXPECT_TRUE(messages.front().prompt.endsWith(
                QStringLiteral(" Ada Kesalahan Harap Hubungi IT ! (Err on :Simpan Data)")));
        }
        expectBoxesSettled();  // before the next case's clear forgets it
        if (std::string_view(c.what) == "grid click") {
            // Nobody is shown rather than BUDI's rights under another row, where Simpan would write them.
            EXPECT_TRUE(form.loadedUser().isEmpty());
            EXPECT_EQ(shown(form), Rights{});
        }
        EXPECT_TRUE(form.isLoaded());
        EXPECT_TRUE(form.isVisible());

        // The table gets its name back before the next case, whose open() and clickRow() read it.
        // The connection is a temporary and is gone at the end of the statement.
        otherStation().exec(QStringLiteral("ALTER TABLE TblMst_Login_away RENAME TO TblMst_Login"));
        form.unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
