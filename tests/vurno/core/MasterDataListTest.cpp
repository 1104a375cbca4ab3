// The company and material lists and their entry and edit windows, one test body over both
// where they behave the same: filling and filtering, rights, delete, the windows the list waits
// on, its keys, and saving against another station's changes.
#include "CoreFixture.h"
#include "MasterDataTestSupport.h"
#include "platform/db/Connection.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ListWindow.h"
#include "vurno/core/PendingScreen.h"
#include "vurno/core/frmMstBarang_Edit.h"
#include "vurno/core/frmMstBarang_Entry.h"
#include "vurno/core/frmMstBarang_View.h"
#include "vurno/core/frmMstPerusahaan_Edit.h"
#include "vurno/core/frmMstPerusahaan_Entry.h"
#include "vurno/core/frmMstPerusahaan_View.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <functional>

using namespace vurno;
using namespace platform::forms;
using vurno::testing::activate;
using vurno::testing::countRows;
using vurno::testing::gridColumn;
using vurno::testing::storeMaster;
using vurno::testing::storeWeighing;
using vurno::testing::typeKey;

namespace {

// What the print button opens while no report viewer is registered.
using ViewerStandIn = PendingScreen<Screen::ReportViewer>;

// One text for the add, edit and delete rights of both kinds, compared in full by the rights test.
const QString kRefusal = QStringLiteral("Anda tidak memiliki hak untuk proses ini ! Hubungi Administrator anda.");

// Gathers all that differs between companies and materials: window types, messages, rights, the
// global that holds the picked key, grid columns and field access. The tests take these through
// TypeParam and hold no branch on the kind.
struct Companies {
    using View = frmMstPerusahaan_View;
    using Entry = frmMstPerusahaan_Entry;
    using Edit = frmMstPerusahaan_Edit;
    static const MasterTable& table() { return companyTable(); }
    // The messages as the operator reads them, word for word.
    static inline const QString codeEmpty = QStringLiteral("Kode Perusahaan Masih Kosong !");
    static inline const QString nameEmpty = QStringLiteral("Nama Perusahaan Masih Kosong !");
    static inline const QString codeTaken = QStringLiteral("Kode Perusahaan Ini Sudah Ada, Input Dengan Yang Lain !");
    static inline const QString nothingToEdit =
        QStringLiteral("Anda Belum Memilih Salah Satu Perusahaan Untuk Bisa Dirubah !");
    // The name goes in as the grid shows it, so deleting Gamma must end in "Menghapus Gamma ?".
    // The line break inside the prompt is CR LF and is part of the comparison.
    static QString deleteQuestion(const QString& name)
    {
        return QStringLiteral(
                   "Dengan menghapus data ini, seluruh transaksi penimbangan perusahaan ini akan terhapus"
                   "\r\nApakah Anda Yakin akan Menghapus ") +
               name + QStringLiteral(" ?");
    }
    // The count becomes part of the text, so a test for two weighings also fails when the row is
    // refused with the wrong number.
    static QString inUse(int weighings)
    {
        return QStringLiteral("Perusahaan ini masih dipakai oleh %1 data penimbangan, tidak dapat dihapus !")
            .arg(weighings);
    }
    // Returns a reference to the global flag, so assigning to the call grants or withdraws the
    // right for the running list.
    static bool& canAdd() { return mdlGlbVar::HA_FPI; }
    static bool& canEdit() { return mdlGlbVar::HA_FPE; }
    static bool& canDelete() { return mdlGlbVar::HA_FPH; }
    // Each kind keeps its picked key in a global of its own; a test can set it through this
    // reference before it shows the edit window without a list.
    static std::int64_t& selected() { return mdlGlbVar::SelectedKey; }
    // Grid columns count from 0: code in 0, name in 1, a further text in 2, and the key here in 7.
    // Materials have fewer columns and show the key in 3.
    static constexpr int keyColumn = 7;
    static constexpr int extraColumn = 2;  // AlamatPeru1
    // The company name is held in txtSopir, whatever the field is called. Entry and edit windows
    // both pass as the shared editor type, so one accessor serves the two.
    static QLineEdit* nameField(MasterDataCompanyEditor& editor) { return editor.txtSopir; }
    static QString extra(MasterDataCompanyEditor& editor) { return editor.txtAlamat1->text(); }
    static void setExtra(MasterDataCompanyEditor& editor, const QString& text) { editor.txtAlamat1->setText(text); }
    static inline const QString reportName = QStringLiteral("Laporan Perusahaan");
};

// The material side of the same set of names. A member added to one of the two structs and used in
// a test must be added to the other, or the typed tests stop compiling.
struct Materials {
    using View = frmMstBarang_View;
    using Entry = frmMstBarang_Entry;
    using Edit = frmMstBarang_Edit;
    static const MasterTable& table() { return materialTable(); }
    static inline const QString codeEmpty = QStringLiteral("Kode Barang Masih Kosong !");
    static inline const QString nameEmpty = QStringLiteral("Nama Barang Masih Kosong !");
    static inline const QString codeTaken = QStringLiteral("Kode Barang Ini Sudah Ada, Input Dengan Yang Lain !");
    static inline const QString nothingToEdit = QStringLiteral("Anda Belum Memilih material yang akan dirubah !");
    // Differs from the company question in more than the noun: here "Barang" also stands before
    // the name.
    static QString deleteQuestion(const QString& name)
    {
        return QStringLiteral(
                   "Dengan menghapus data ini, seluruh transaksi penimbangan material ini akan terhapus"
                   "\r\nApakah Anda Yakin akan Menghapus Barang ") +
               name + QStringLiteral(" ?");
    }
    static QString inUse(int weighings)
    {
        return QStringLiteral("Material ini masih dipakai oleh %1 data penimbangan, tidak dapat dihapus !")
            .arg(weighings);
    }
    static bool& canAdd() { return mdlGlbVar::HA_FMI; }
    static bool& canEdit() { return mdlGlbVar::HA_FME; }
    static bool& canDelete() { return mdlGlbVar::HA_FMH; }
    // Not the global the companies use, so a window that reads the wrong one would load no row or
    // another row.
    static std::int64_t& selected() { return mdlGlbVar::SelectedKodeBrg; }
    static constexpr int keyColumn = 3;
    static constexpr int extraColumn = 2;  // Keterangan
    static QLineEdit* nameField(MasterDataMaterialEditor& editor) { return editor.txtNama; }
    // TxtKet is a multi-line field, so text is read and written through the plain text calls,
    // unlike the line edit on the company side.
    static QString extra(MasterDataMaterialEditor& editor) { return editor.TxtKet->toPlainText(); }
    static void setExtra(MasterDataMaterialEditor& editor, const QString& text) { editor.TxtKet->setPlainText(text); }
    static inline const QString reportName = QStringLiteral("Laporan Barang");
};

// Being a template, this class is a dependent base of the typed tests: they reach its members with
// this-> and its types and static functions through TestFixture.
template <class Kind>
class MasterDataListTest : public vurno::testing::CoreFixture {
protected:
    using View = typename Kind::View;
    using Entry = typename Kind::Entry;
    using Edit = typename Kind::Edit;

    void SetUp() override
    {
        // The base set-up runs first, then the database is opened, since the helpers below
        // dereference the global connection.
        CoreFixture::SetUp();
        openFreshDatabase();
        // All rights are granted for every test, so a refusal appears only where a test takes a
        // right away itself.
        Kind::canAdd() = Kind::canEdit() = Kind::canDelete() = true;
    }

    platform::db::Connection& conn() { return *mdlGlbVar::Conn; }
    // A second connection to the same database file. What it writes reaches the table without the
    // open list or editor knowing, just as a change made on another computer would.
    platform::db::Connection otherStation() { return platform::db::Connection::open(mdlGlbVar::DBPath); }
    const MasterTable& table() const { return Kind::table(); }
    void store(std::int64_t key, const QString& code, const QString& name, const QString& extra = {})
    {
        storeMaster(conn(), table(), key, code, name, extra);
    }
    // Three rows, stored out of name order: Beta (key 1), Alfa (key 2), Gamma (key 3).
    void storeThree()
    {
        // By name the grid shows Alfa (key 2), Beta (key 1), Gamma (key 3). Row number and key
        // differ in rows 1 and 2, so code that mistakes one for the other picks the wrong row.
        // Gamma has no further text, which gives the fill an empty cell.
        store(1, "B01", "Beta", "jalan beta");
        store(2, "A01", "Alfa", "jalan alfa");
        store(3, "G01", "Gamma");
    }

    View& open()
    {
        View& view = FormRegistry::show<View>();
        // Activation lets the window take the focus and keys that later steps send to it.
        activate(&view);
        return view;
    }
    static void press(View& view, int index) { view.cmdCust.at(index)->click(); }
    static QStringList names(View& view) { return gridColumn(*view.Flex, 1); }
    static QStringList keys(View& view) { return gridColumn(*view.Flex, Kind::keyColumn); }
    // Reads the entries of the filter list, not its edit text: a filter that was typed does not
    // show up here unless it was added to the list.
    static QStringList comboItems(View& view)
    {
        QStringList items;
        for (int i = 0; i < view.cbocust->count(); ++i)
            items << view.cbocust->itemText(i);
        return items;
    }
    // A box planned for: answered, then checked.
    void expectBox(int answer, const QString& prompt, const QString& title, int style, const std::function<void()>& act)
    {
        // Earlier boxes are dropped and the answer is queued before the action runs, because the
        // box is answered while it is being shown. The count of one then proves that this action
        // raised exactly one box.
        boxes->clear();
        boxes->answer(answer);
        act();
        // Fatal, because the following lines read the last box and there is none if nothing was
        // shown.
        ASSERT_EQ(boxes->shown().size(), 1u) << prompt.toStdString();
        EXPECT_EQ(boxes->last().prompt, prompt);
        EXPECT_EQ(boxes->last().title, title);
        EXPECT_EQ(boxes->last().style, style);
    }
    template <class T>
    static bool isOpen(const QPointer<T>& form)
    {
        // A window can be gone in two ways: deleted, which resets the pointer to null, or unloaded
        // but still awaiting its deletion, which isLoaded tells.
        return !form.isNull() && form->isLoaded();
    }
    // Objects released with deleteLater live on until their deferred delete event is handled. This
    // handles it for all objects at once, so a later look-up does not find a window from an
    // earlier round.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

using Kinds = ::testing::Types<Companies, Materials>;
TYPED_TEST_SUITE(MasterDataListTest, Kinds);

TYPED_TEST(MasterDataListTest, LoadFillsTheGridInNameOrderAndTheFilterList)
{
    this->storeThree();
    this->store(4, "N01", QString());  // no name: never listed

    auto& view = this->open();

    EXPECT_EQ(this->names(view), (QStringList{"Alfa", "Beta", "Gamma"}));
    // The keys follow the rows in name order; 1, 2, 3 here would mean the grid was filled in key
    // order.
    EXPECT_EQ(this->keys(view), (QStringList{"2", "1", "3"}));
    EXPECT_EQ(gridColumn(*view.Flex, 0), (QStringList{"A01", "B01", "G01"}));
    EXPECT_EQ(gridColumn(*view.Flex, TypeParam::extraColumn), (QStringList{"jalan alfa", "jalan beta", ""}));
    EXPECT_EQ(this->comboItems(view), (QStringList{"[ALL]", "Alfa", "Beta", "Gamma"}));
    EXPECT_EQ(view.cbocust->currentText(), "[ALL]");
    // The first load puts the cursor on the first data row and column 0. A fill started by the
    // search button ends elsewhere, on the last row, as later tests check.
    EXPECT_EQ(view.Flex->Row(), 1);
    EXPECT_EQ(view.Flex->Col(), 0);
    EXPECT_EQ(view.SRow->text(), "1");
    EXPECT_FALSE(view.Flex->isHidden());
    EXPECT_TRUE(view.pgbLoad->isHidden());
    // Three listed rows and 3 more make 6; the nameless fourth row is not counted.
    EXPECT_EQ(view.pgbLoad->maximum(), 6) << "the count + 3";
}

TYPED_TEST(MasterDataListTest, EmptyTableShowsTheHeadingAloneAndEditRefuses)
{
    auto& view = this->open();

    // Rows() includes the heading, so 1 means that there are no data rows.
    EXPECT_EQ(view.Flex->Rows(), 1);
    EXPECT_EQ(this->comboItems(view), QStringList{"[ALL]"});
    // With the heading as the current row there is no key to edit: the message comes, no window
    // opens, and the list must not be left disabled as if it waited on one.
    this->expectBox(vbOK, TypeParam::nothingToEdit, "Pesan", vbInformation, [&] { this->press(view, ListEdit); });
    EXPECT_FALSE(this->isOpen(FormRegistry::instance<typename TypeParam::Edit>()));
    EXPECT_TRUE(view.isEnabled());
}

TYPED_TEST(MasterDataListTest, FilterTakesEffectOnlyWithCariAndLeavesTheLastRowCurrent)
{
    this->storeThree();
    // A name that contains the marker for "no filter" itself, to tell the marker from the same
    // letters typed as a search text.
    this->store(4, "X01", "Toko [ALL] Jaya");
    auto& view = this->open();

    view.cbocust->setEditText("a");
    // All four rows are still there although the edit text has changed.
    EXPECT_EQ(this->names(view).size(), 4) << "no filtering until Cari";

    // The filter looks for its text anywhere in the name and ignores case: "mm" finds Gamma, "ET"
    // finds Beta. The marker counts after trimming but only in capitals, so "  [ALL] " lists four
    // rows while "[all]" is a search text that finds the Toko row. "zzz" finds nothing.
    const struct {
        const char* combo;
        QStringList names;
    } cases[] = {
        {"mm", {"Gamma"}},
        {"  [ALL] ", {"Alfa", "Beta", "Gamma", "Toko [ALL] Jaya"}},
        {"[all]", {"Toko [ALL] Jaya"}},
        {"ET", {"Beta"}},
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        view.cbocust->setEditText(QString::fromUtf8(c.combo));
        this->press(view, ListSearch);
        EXPECT_EQ(this->names(view), c.names) << c.combo;
        // The heading is row 0, so the number of names is also the number of the last row. After
        // "zzz" both are 0 and the heading is current.
        EXPECT_EQ(view.Flex->Row(), c.names.size()) << "the last row is current after a fill";
    }
    // Four names and the "[ALL]" entry. Filtering narrows the grid and must not narrow the choices
    // for the next search.
    EXPECT_EQ(this->comboItems(view).size(), 5) << "the filter list still holds every name";
    EXPECT_TRUE(this->boxes->shown().empty());
}

TYPED_TEST(MasterDataListTest, AfterCariTheEditButtonOpensTheLastRow)
{
    this->storeThree();
    auto& view = this->open();
    this->press(view, ListSearch);
    // The search leaves the cursor on the last cell filled, in the key column of the last row.
    EXPECT_EQ(view.Flex->Col(), TypeParam::keyColumn);

    this->press(view, ListEdit);

    // The last row is Gamma with key 3. The edit button uses the row the search left current, with
    // no click on the grid in between.
    EXPECT_EQ(TypeParam::selected(), 3);
    auto edit = FormRegistry::instance<typename TypeParam::Edit>();
    ASSERT_TRUE(this->isOpen(edit));
    EXPECT_EQ(edit->txtKode->text(), "G01");
    EXPECT_EQ(edit->lblKode->text(), "3");
}

TYPED_TEST(MasterDataListTest, DoubleClickOnTheGridOpensTheRowItPicked)
{
    this->storeThree();
    auto& view = this->open();
    // Moving the current row is what updates SRow. The double click below carries no position, so
    // it acts on this row.
    view.Flex->setRow(3);
    EXPECT_EQ(view.SRow->text(), "3");

    emit view.Flex->DblClick();

    // The press leaves its pick in three places: the key and the row number in globals, the name
    // in the list itself. The edit window loads by the key.
    EXPECT_EQ(TypeParam::selected(), 3);
    EXPECT_EQ(mdlGlbVar::SelectedRow, 3);
    EXPECT_EQ(view.pickedName(), "Gamma");
    auto edit = FormRegistry::instance<typename TypeParam::Edit>();
    ASSERT_TRUE(this->isOpen(edit));
    EXPECT_EQ(TypeParam::nameField(*edit)->text(), "Gamma");
    EXPECT_FALSE(view.isEnabled());
}

TYPED_TEST(MasterDataListTest, EachGuardedButtonIsRefusedWithoutItsRightAndActsWithIt)
{
    this->storeThree();
    const struct {
        int button;
        // A pointer to the accessor, not a copy of the flag, so the loop can switch the right that
        // belongs to the button.
        bool& (*right)();
        // Called after the press, so it looks at the state the button left behind. For delete the
        // sign is the question's title, since no window opens.
        std::function<bool()> acted;  // the window opened, or the question came
    } cases[] = {
        {ListNew, &TypeParam::canAdd,
         [] { return TestFixture::isOpen(FormRegistry::instance<typename TypeParam::Entry>()); }},
        {ListEdit, &TypeParam::canEdit,
         [] { return TestFixture::isOpen(FormRegistry::instance<typename TypeParam::Edit>()); }},
        {ListDelete, &TypeParam::canDelete, [this] { return this->boxes->last().title == "Konfirmasi"; }},
    };
    for (const auto& c : cases) {
        for (bool allowed : {false, true}) {
            c.right() = allowed;
            // A fresh list for each of the six combinations; row 2 is a data row, so edit and
            // delete have something to act on once they are allowed.
            auto& view = this->open();
            view.Flex->setRow(2);
            this->boxes->clear();
            // Delete with its right asks a question, and No keeps the three rows for the next
            // round. Add and edit with their rights open a window without any box and need no
            // answer.
            if (allowed && c.button == ListDelete)
                this->boxes->answer(vbNo);
            if (!allowed)
                this->boxes->answer(vbOK);

            this->press(view, c.button);

            if (!allowed) {
                // Exactly one box: a refused delete must not go on to its question after the
                // refusal.
                ASSERT_EQ(this->boxes->shown().size(), 1u) << c.button;
                EXPECT_EQ(this->boxes->last().prompt, kRefusal);
                EXPECT_EQ(this->boxes->last().title, "Pesan");
                EXPECT_EQ(this->boxes->last().style, vbCritical);
                EXPECT_TRUE(view.isEnabled()) << c.button;
            } else {
                EXPECT_TRUE(c.acted()) << c.button;
            }
            FormRegistry::unloadAll();  // closes whatever opened, the list included
            // Deletes the unloaded windows now, so that acted() in the next round cannot be
            // satisfied by a window left from this one.
            this->flush();
        }
    }
    EXPECT_EQ(countRows(this->conn(), this->table()), 3) << "a refusal or a No deletes nothing";
}

TYPED_TEST(MasterDataListTest, ButtonsActOnTheKeyTheRowCarriesWhateverItsCellsShow)
{
    this->storeThree();
    // A key of four digits can be shown with a thousands separator, and read back from such a text
    // it would no longer be 1234.
    this->store(1234, "K01", "Kilo");
    auto& view = this->open();
    ASSERT_EQ(this->names(view), (QStringList{"Alfa", "Beta", "Gamma", "Kilo"}));
    // Texts that read as other keys, or as no plain number at all: a key is never read back from them.
    view.Flex->setTextMatrix(1, TypeParam::keyColumn, "1");      // Alfa, key 2
    view.Flex->setTextMatrix(2, TypeParam::keyColumn, "");       // Beta, key 1
    view.Flex->setTextMatrix(4, TypeParam::keyColumn, "1,234");  // Kilo, key 1234

    // Row 1 shows "1", which is Beta's key, while it carries 2; row 2 shows nothing and carries 1;
    // row 4 shows "1,234" and carries 1234. The picked key must be the carried one each time.
    const struct {
        int row;
        std::int64_t key;
        const char* code;
    } cases[] = {{1, 2, "A01"}, {2, 1, "B01"}, {4, 1234, "K01"}};
    for (const auto& c : cases) {
        view.Flex->setRow(c.row);
        this->press(view, ListEdit);
        EXPECT_EQ(TypeParam::selected(), c.key) << c.code;
        auto edit = FormRegistry::instance<typename TypeParam::Edit>();
        ASSERT_TRUE(this->isOpen(edit)) << c.code;
        EXPECT_EQ(edit->txtKode->text(), c.code);
        EXPECT_EQ(edit->lblKode->text(), QString::number(c.key));
        // Closing the editor makes the list wait no longer and fill again, which undoes the texts
        // planted above; hence the loop that follows.
        edit->unload();  // the list refills: the texts are its own again
        // Plants "1" in all three rows, so a row opened in the next round again shows a text
        // unrelated to its key. After the last round row 4 still reads "1", which the delete below
        // relies on.
        for (const auto& other : cases)
            view.Flex->setTextMatrix(other.row, TypeParam::keyColumn, "1");
    }

    // Delete goes by the carried key too: Kilo goes, Beta (key 1, which the cell now reads) stays.
    view.Flex->setRow(4);
    // Yes answers the question and OK the box that reports the deletion.
    this->boxes->answer(vbYes).answer(vbOK);
    this->press(view, ListDelete);
    EXPECT_EQ(this->boxes->shown().front().prompt, TypeParam::deleteQuestion("Kilo"));
    EXPECT_EQ(this->names(view), (QStringList{"Alfa", "Beta", "Gamma"}));
    // Four rows were stored and one is gone. The names above show that it was Kilo and not the row
    // with key 1.
    EXPECT_EQ(countRows(this->conn(), this->table()), 3);
}

TYPED_TEST(MasterDataListTest, DeleteAsksThenDeletesAndAMissingRestoreRowIsSkipped)
{
    this->storeThree();
    auto& view = this->open();
    view.Flex->setRow(3);  // Gamma, the last row

    // The No round comes first: one box, no row lost, and the cursor still on row 3, so the second
    // press asks about Gamma again.
    this->boxes->answer(vbNo);
    this->press(view, ListDelete);
    ASSERT_EQ(this->boxes->shown().size(), 1u);
    EXPECT_EQ(this->boxes->last().prompt, TypeParam::deleteQuestion("Gamma"));
    EXPECT_EQ(this->boxes->last().title, "Konfirmasi");
    EXPECT_EQ(this->boxes->last().style, vbYesNo | vbExclamation);
    EXPECT_EQ(countRows(this->conn(), this->table()), 3);
    EXPECT_EQ(view.Flex->Row(), 3);

    this->boxes->clear();
    // Two answers for two boxes, the question and the report. The list then tries to return to row
    // 3, but only two rows remain.
    this->boxes->answer(vbYes).answer(vbOK);
    this->press(view, ListDelete);
    ASSERT_EQ(this->boxes->shown().size(), 2u) << "row 3 no longer exists after the refill: no box for it";
    EXPECT_EQ(this->boxes->last().prompt, "Data Telah Terhapus.");
    EXPECT_EQ(this->boxes->last().title, "Pesan");
    EXPECT_EQ(this->boxes->last().style, vbInformation);
    EXPECT_EQ(this->names(view), (QStringList{"Alfa", "Beta"}));
    // The filter list is refilled along with the grid, so the deleted name can no longer be chosen
    // there.
    EXPECT_EQ(this->comboItems(view), (QStringList{"[ALL]", "Alfa", "Beta"}));
    EXPECT_EQ(countRows(this->conn(), this->table()), 2);
}

TYPED_TEST(MasterDataListTest, DeleteOfARowWeighingsReferToIsRefusedBeforeAsking)
{
    this->storeThree();
    // Two weighings for key 1 that differ in the last argument. Both count, so the message has to
    // say 2.
    storeWeighing(this->conn(), this->table(), 1, false);
    storeWeighing(this->conn(), this->table(), 1, true);
    auto& view = this->open();
    view.Flex->setRow(2);  // Beta, key 1

    // The helper insists on a single box, which shows that the refusal stands in place of the
    // question and does not follow it.
    this->expectBox(vbOK, TypeParam::inUse(2), "Pesan", vbCritical, [&] { this->press(view, ListDelete); });
    EXPECT_TRUE(this->boxes->last().prompt.contains(" masih dipakai oleh 2 data penimbangan, tidak dapat dihapus !"));
    EXPECT_EQ(countRows(this->conn(), this->table()), 3);
}

// Answers the delete question Yes after running `meanwhile`, as if another station acted while
// the operator read it; every other box is answered OK and kept.
class AnswerAfter final : public Presenter {
public:
    // Takes ownership of the callback. Whatever the callback captures by reference must live as
    // long as this presenter can still be asked.
    explicit AnswerAfter(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}
    int message(const Box& box) override
    {
        // Kept before the callback runs, so the order in shown is the order in which the boxes
        // appeared.
        shown.push_back(box);
        if (box.title != "Konfirmasi")
            return vbOK;
        // Runs while the list is still inside its call for the question, which places the other
        // station's change after the first check and before the answer arrives.
        meanwhile_();
        return vbYes;
    }
    // No value, the same as an input box that was cancelled.
    std::optional<QString> input(const Box&) override { return std::nullopt; }
    std::vector<Box> shown;

private:
    std::function<void()> meanwhile_;
};

TYPED_TEST(MasterDataListTest, WeighingAddedWhileTheQuestionIsOpenStillKeepsTheRow)
{
    this->storeThree();
    auto& view = this->open();
    view.Flex->setRow(2);  // Beta, key 1
    // Declared before the presenter that captures it by reference, and alive until the end of the
    // test, so the connection is open when the question comes.
    auto other = this->otherStation();
    auto answers = std::make_shared<AnswerAfter>([&] { storeWeighing(other, this->table(), 1, true); });
    // The scripted presenter is put back before the first assertion. A fatal failure would
    // otherwise leave the test with a presenter installed that refers to local variables.
    const std::shared_ptr<Presenter> scripted = currentPresenter();
    setPresenter(answers);

    this->press(view, ListDelete);

    setPresenter(scripted);
    ASSERT_EQ(answers->shown.size(), 2u);
    EXPECT_EQ(answers->shown[0].title, "Konfirmasi");
    // No weighing existed when the question was asked, so the list asked it; the count of 1 shows
    // that it looked again after the Yes.
    EXPECT_EQ(answers->shown[1].prompt, TypeParam::inUse(1));
    EXPECT_EQ(answers->shown[1].style, vbCritical);
    EXPECT_EQ(countRows(this->conn(), this->table()), 3);
}

TYPED_TEST(MasterDataListTest, DeleteWithTheHeadingRowCurrentIsRefused)
{
    auto& view = this->open();  // empty: the heading row is current
    this->expectBox(vbOK, "Anda belum memilih data yang akan dihapus", "Pesan", vbInformation,
                    [&] { this->press(view, ListDelete); });
}

TYPED_TEST(MasterDataListTest, DeleteOfARowAnotherStationDeletedSaysSo)
{
    this->storeThree();
    auto& view = this->open();
    view.Flex->setRow(1);  // Alfa, key 2
    // The list has already read this row and still shows it. It asks its question as usual and
    // learns of the loss only when the delete finds no row with key 2.
    this->otherStation().exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = 2").arg(this->table().table, this->table().keyColumn));

    this->boxes->answer(vbYes).answer(vbOK);
    this->press(view, ListDelete);

    ASSERT_EQ(this->boxes->shown().size(), 2u);
    EXPECT_EQ(this->boxes->last().prompt, "Data sudah tidak ada, mungkin telah dihapus dari komputer lain.");
    // The refill happens although nothing was deleted from here; without it the vanished row would
    // stay in the grid and could be picked again.
    EXPECT_EQ(this->names(view), (QStringList{"Beta", "Gamma"})) << "the list shows what is left";
}

TYPED_TEST(MasterDataListTest, FailedDeleteShowsTheSupportBoxAndNoSuccess)
{
    this->storeThree();
    auto& view = this->open();
    view.Flex->setRow(1);
    // A temporary trigger belongs to this connection and leaves the database file as it was. It
    // aborts any delete on the table with the text "disk full", which must then turn up in the
    // box.
    this->conn().exec(
        QStringLiteral("CREATE TEMP TRIGGER rusak BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
            .arg(this->table().table));

    this->boxes->answer(vbYes).answer(vbOK);
    this->press(view, ListDelete);

    ASSERT_EQ(this->boxes->shown().size(), 2u);
    const Box& box = this->boxes->last();
    // Beginning and end of the prompt are checked apart, since text may stand between them. The
    // same number, 3001, has to appear at the end of the prompt and in the title.
    EXPECT_TRUE(box.prompt.startsWith("Harap hubungi Divisi IT atau PT Koradun\r\ndisk full"))
        << box.prompt.toStdString();
    EXPECT_TRUE(box.prompt.endsWith(" Err number : 3001")) << box.prompt.toStdString();
    EXPECT_EQ(box.title, "Pesan Kesalahan no :3001");
    EXPECT_EQ(box.style, vbCritical);
    EXPECT_EQ(countRows(this->conn(), this->table()), 3);
    // A failed delete has to roll back; a transaction still open would keep its locks on the
    // database and hold up other stations.
    EXPECT_FALSE(this->conn().inTransaction());
}

TYPED_TEST(MasterDataListTest, RefillAfterARowLostItsTextLeavesNoStaleCell)
{
    this->storeThree();
    auto& view = this->open();
    ASSERT_EQ(view.Flex->TextMatrix(2, TypeParam::extraColumn), "jalan beta");

    // Beta loses its further text to NULL and its code to blanks but keeps its name, so it stays
    // listed in row 2 and its cells are filled a second time.
    this->otherStation().exec(QStringLiteral("UPDATE %1 SET %2 = NULL, %3 = '  ' WHERE %4 = 1")
                                  .arg(this->table().table, this->table().textColumns.at(2), this->table().codeColumn,
                                       this->table().keyColumn));
    this->press(view, ListSearch);

    // The cell held "jalan beta" before. A fill that skipped NULL values would leave that text
    // standing.
    EXPECT_EQ(view.Flex->TextMatrix(2, TypeParam::extraColumn), "");
    // Blanks are trimmed for display, so a code of two spaces shows as an empty cell.
    EXPECT_EQ(view.Flex->TextMatrix(2, 0), "");
    // The neighbouring row keeps its text, so the cell was emptied for Beta alone.
    EXPECT_EQ(view.Flex->TextMatrix(1, TypeParam::extraColumn), "jalan alfa");
}

// One way for the list to open a window it then waits on. The name appears in failure messages,
// the button is pressed through cmdCust.
struct Opening {
    const char* name;
    int button;
    // Whether the list reads the table again when the window closes. The viewer changes no data,
    // so the grid is expected to stay as it was.
    bool refills;
};

TYPED_TEST(MasterDataListTest, ListWaitsOnTheWindowItOpensHoweverThatCloses)
{
    this->storeThree();
    const Opening openings[] = {{"entry", ListNew, true}, {"edit", ListEdit, true}, {"viewer", ListPrint, false}};
    for (const Opening& opening : openings) {
        for (bool byButton : {true, false}) {
            auto& view = this->open();
            view.Flex->setRow(2);
            this->press(view, opening.button);

            // A pointer to the common base, so the checks below are the same for all three
            // windows. It turns null when the window is deleted.
            QPointer<Form> opened;
            // In the entry and edit windows this is cmdEntry[1]; the viewer's button has no member
            // to name it by and is found as a child.
            QPushButton* close = nullptr;
            if (opening.button == ListNew) {
                auto& entry = *FormRegistry::instance<typename TypeParam::Entry>();
                opened = &entry;
                close = entry.cmdEntry[1];
            } else if (opening.button == ListEdit) {
                auto& edit = *FormRegistry::instance<typename TypeParam::Edit>();
                opened = &edit;
                close = edit.cmdEntry[1];
            } else {
                auto& viewer = *FormRegistry::instance<ViewerStandIn>();
                opened = &viewer;
                close = viewer.findChild<QPushButton*>();
            }
            ASSERT_TRUE(this->isOpen(opened)) << opening.name;
            // While it waits the list is disabled but stays on screen, so no second window can be
            // opened from it.
            EXPECT_FALSE(view.isEnabled()) << opening.name;
            EXPECT_TRUE(view.isVisible()) << opening.name;

            // Another station adds a row meanwhile; only a refill shows it.
            this->otherStation().exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (9, 'Z09', 'Zulu')")
                                          .arg(this->table().table, this->table().keyColumn, this->table().codeColumn,
                                               this->table().nameColumn));
            if (byButton)
                close->click();
            else
                opened->close();  // the close box

            EXPECT_FALSE(this->isOpen(opened)) << opening.name;
            EXPECT_TRUE(view.isEnabled()) << opening.name << (byButton ? " by button" : " by close box");
            // With entry and edit the new row must appear, with the viewer it must not. Checking
            // the absence as well shows that the refill depends on the window and not on the
            // closing alone.
            EXPECT_EQ(this->names(view).contains("Zulu"), opening.refills) << opening.name;
            EXPECT_EQ(this->comboItems(view).contains("Zulu"), opening.refills) << opening.name;
            if (opening.button == ListEdit) {
                // A plain refill ends on the last row, so being on row 2 means that it was
                // restored. Zulu sorts behind Gamma and does not shift Beta's number.
                EXPECT_EQ(view.Flex->Row(), 2) << "the edited row is current again";
            }

            // Removes the added row, so the next round can insert key 9 again and begins with a
            // table that does not hold Zulu.
            this->conn().exec(
                QStringLiteral("DELETE FROM %1 WHERE %2 = 9").arg(this->table().table, this->table().keyColumn));
            view.unload();
            this->flush();
        }
    }
    EXPECT_TRUE(this->boxes->shown().empty());
}

TYPED_TEST(MasterDataListTest, PrintHandsTheReportNameToTheViewer)
{
    this->storeThree();
    auto& view = this->open();
    view.cbocust->setEditText("Beta");
    // Narrows the grid to one row, so that a refill or a reset of the filter while the viewer is
    // open would show up below.
    this->press(view, ListSearch);

    this->press(view, ListPrint);

    // The report name is passed in a global, which is set by the time the viewer is open.
    EXPECT_EQ(mdlGlbVar::ReportName, TypeParam::reportName);
    // No viewer is registered in the core's tests: its stand-in opens, for the list to wait on.
    auto viewer = FormRegistry::instance<ViewerStandIn>();
    ASSERT_TRUE(this->isOpen(viewer));
    EXPECT_EQ(viewer->caption(), ":: Penampil Laporan :: ");
    EXPECT_FALSE(view.isEnabled());

    viewer->findChild<QPushButton*>()->click();
    EXPECT_TRUE(view.isEnabled());
    EXPECT_EQ(this->names(view), QStringList{"Beta"}) << "grid and filter stay as they were";
    EXPECT_EQ(view.cbocust->currentText(), "Beta");
}

// The steps build on one another in a single list window: whatever a key opened is closed and the
// list made active before the next key is sent.
TYPED_TEST(MasterDataListTest, KeysActAsTheButtonsTheirCaptionsName)
{
    this->storeThree();
    auto& view = this->open();

    view.Flex->setFocus();
    typeKey(&view, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(this->isOpen(FormRegistry::instance<typename TypeParam::Entry>())) << "Ctrl+Shift+B does nothing";
    typeKey(&view, Qt::Key_B, Qt::ControlModifier);
    auto entry = FormRegistry::instance<typename TypeParam::Entry>();
    ASSERT_TRUE(this->isOpen(entry)) << "Ctrl+B opens the entry window";
    // Closing the entry window enables the list again; a disabled list would not react to the keys
    // that follow.
    entry->unload();
    activate(&view);

    // Enter in the filter opens the current row and never filters.
    view.Flex->setRow(2);
    view.cbocust->setFocus();
    // A text that matches no name: had Enter filtered, the grid would be empty and there would be
    // no row 2 to edit.
    view.cbocust->setEditText("zzz");
    typeKey(&view, Qt::Key_Return, Qt::NoModifier, "\r");
    auto edit = FormRegistry::instance<typename TypeParam::Edit>();
    ASSERT_TRUE(this->isOpen(edit)) << "Enter in the filter opens the edit window";
    EXPECT_EQ(edit->txtKode->text(), "B01");
    EXPECT_EQ(this->names(view).size(), 3);
    // "[ALL]" and three names. An editable combo box by default adds the typed text on Enter,
    // which would make "zzz" a fifth entry.
    EXPECT_EQ(this->comboItems(view).size(), 4) << "Enter adds nothing to the filter list";
    view.cbocust->setEditText("[ALL]");  // the list refills with the filter that stands when the edit closes
    edit->unload();
    activate(&view);

    view.Flex->setFocus();
    // Delete asks only on a data row. The refill with "[ALL]" has put the three rows back; with
    // "zzz" still in the filter the heading would be current and another message would come.
    this->boxes->answer(vbNo);
    typeKey(&view, Qt::Key_Delete);
    ASSERT_EQ(this->boxes->shown().size(), 1u);
    EXPECT_EQ(this->boxes->last().title, "Konfirmasi") << "Delete asks";

    typeKey(&view, Qt::Key_P, Qt::ControlModifier);
    auto viewer = FormRegistry::instance<ViewerStandIn>();
    ASSERT_TRUE(this->isOpen(viewer)) << "Ctrl+P prints";
    activate(viewer);
    typeKey(viewer, Qt::Key_Escape);
    EXPECT_FALSE(this->isOpen(viewer)) << "Esc closes the viewer";
    activate(&view);

    // Esc closes the list itself, so the outcome is read through a pointer that turns null if the
    // window is deleted.
    QPointer<typename TypeParam::View> list(&view);
    // The focus is in the filter on purpose of the check: Esc has to reach the window from there
    // and not end in the combo box.
    view.cbocust->setFocus();
    typeKey(&view, Qt::Key_Escape);
    EXPECT_FALSE(this->isOpen(list)) << "Esc presses \"Tutup [Esc]\"";
}

TYPED_TEST(MasterDataListTest, EntryStoresTrimmedTextsUnderTheShownKeyAndClearsForTheNext)
{
    this->store(1, "A01", "Alfa");
    // Leaves a gap in the keys. The next key follows the highest one, 7 + 1 = 8; counting rows
    // would give 3.
    this->store(7, "G07", "Gamma");
    auto& entry = FormRegistry::show<typename TypeParam::Entry>();
    EXPECT_EQ(entry.lblKode->text(), "8");

    entry.txtKode->setText("  K08 ");
    // Blanks on both sides in all three texts. They are removed on the way into the table, as the
    // stored row shows.
    TypeParam::nameField(entry)->setText(" Nama Baru ");
    TypeParam::setExtra(entry, "  catatan  ");
    entry.cmdEntry[0]->click();

    EXPECT_TRUE(this->boxes->shown().empty()) << "no box confirms an entry";
    // Read back by key 8, so the row also proves that it was stored under the number the window
    // showed.
    auto row = loadMasterRow(this->table(), 8);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)[this->table().codeColumn].toString(), "K08");
    EXPECT_EQ((*row)[this->table().nameColumn].toString(), "Nama Baru");
    EXPECT_EQ((*row)[this->table().textColumns.at(2)].toString(), "catatan");
    EXPECT_EQ(entry.txtKode->text(), "");
    EXPECT_EQ(TypeParam::nameField(entry)->text(), "");
    EXPECT_EQ(TypeParam::extra(entry), "");
    // The window takes its next key right after saving: 8 is now the highest, so it shows 9.
    EXPECT_EQ(entry.lblKode->text(), "9");
    // Asks the window for its own focus child, which holds even when the window is not the active
    // one.
    EXPECT_EQ(entry.focusWidget(), entry.txtKode);
}

TYPED_TEST(MasterDataListTest, EntryRefusesAnEmptyCodeOrNameWithTheFocusOnIt)
{
    auto& entry = FormRegistry::show<typename TypeParam::Entry>();
    activate(&entry);
    // Blanks count as empty, and the code is checked before the name: with both missing, the third
    // case gets the message for the code.
    const struct {
        QString code, name;
        QString message;
        QWidget* focus;
    } cases[] = {
        {"   ", "Nama", TypeParam::codeEmpty, entry.txtKode},
        {"K01", "   ", TypeParam::nameEmpty, TypeParam::nameField(entry)},
        {"", "", TypeParam::codeEmpty, entry.txtKode},
    };
    for (const auto& c : cases) {
        entry.txtKode->setText(c.code);
        TypeParam::nameField(entry)->setText(c.name);
        // Moves the focus off the fields first, so finding it on the refused field means that the
        // refusal put it there.
        entry.cmdEntry[1]->setFocus();
        this->expectBox(vbOK, c.message, "Pesan", vbInformation, [&] { entry.cmdEntry[0]->click(); });
        EXPECT_EQ(entry.focusWidget(), c.focus);
    }
    EXPECT_EQ(countRows(this->conn(), this->table()), 0);
    // A refused save uses up no key.
    EXPECT_EQ(entry.lblKode->text(), "1");
}

TYPED_TEST(MasterDataListTest, EntryWhoseKeyAnotherStationTookAsksForOneMorePress)
{
    auto& entry = FormRegistry::show<typename TypeParam::Entry>();
    ASSERT_EQ(entry.lblKode->text(), "1");
    auto other = this->otherStation();
    // Takes key 1 after the window has shown it. The code differs, so the key is all that
    // collides.
    storeMaster(other, this->table(), 1, "L01", "dari stasiun lain");

    entry.txtKode->setText("K01");
    TypeParam::nameField(entry)->setText("Nama");
    this->expectBox(vbOK, "Tekan Tombol Simpan Sekali Lagi !", "Pesan", vbInformation,
                    [&] { entry.cmdEntry[0]->click(); });
    // The first press stores nothing; it moves the shown key on to the next free one, 2, so that
    // the operator sees it before the row is saved.
    EXPECT_EQ(entry.lblKode->text(), "2");
    EXPECT_EQ(entry.txtKode->text(), "K01") << "the fields keep what was typed";
    // The one row is the other station's.
    EXPECT_EQ(countRows(this->conn(), this->table()), 1);

    this->boxes->clear();
    entry.cmdEntry[0]->click();
    EXPECT_TRUE(this->boxes->shown().empty());
    // The second press stored the kept texts under 2, the key then on display.
    auto row = loadMasterRow(this->table(), 2);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)[this->table().codeColumn].toString(), "K01");
    EXPECT_EQ(entry.lblKode->text(), "3");
}

TYPED_TEST(MasterDataListTest, EntryWhoseCodeAnotherStationStoredIsRefused)
{
    auto& entry = FormRegistry::show<typename TypeParam::Entry>();
    auto other = this->otherStation();
    // Stored under key 5, away from the window's own key 1, so it is the code that leads to the
    // refusal.
    storeMaster(other, this->table(), 5, "K01", "dari stasiun lain");

    // Matches the stored "K01" only after trimming and without regard to case.
    entry.txtKode->setText(" k01 ");
    TypeParam::nameField(entry)->setText("Nama");
    this->expectBox(vbOK, TypeParam::codeTaken, "Pesan", vbInformation, [&] { entry.cmdEntry[0]->click(); });
    // The trimmed form is used for the comparison; the field itself keeps the text just as it was
    // typed.
    EXPECT_EQ(entry.txtKode->text(), " k01 ");
    EXPECT_EQ(TypeParam::nameField(entry)->text(), "Nama");
    EXPECT_EQ(countRows(this->conn(), this->table()), 1);
}

TYPED_TEST(MasterDataListTest, EditLoadsThePickedRowAndKeepsItsKeyWhateverIsPickedLater)
{
    this->storeThree();
    // Puts blanks around the name directly in the table, where the editors would not leave them,
    // to show that loading trims as well.
    this->conn().exec(QStringLiteral("UPDATE %1 SET %2 = '  Beta  ' WHERE %3 = 1")
                          .arg(this->table().table, this->table().nameColumn, this->table().keyColumn));
    // Set before the window is shown, because the edit window takes its row from this global when
    // it loads.
    TypeParam::selected() = 1;
    auto& edit = FormRegistry::show<typename TypeParam::Edit>();
    EXPECT_EQ(edit.lblKode->text(), "1");
    EXPECT_EQ(edit.txtKode->text(), "B01");
    EXPECT_EQ(TypeParam::nameField(edit)->text(), "Beta");
    EXPECT_EQ(TypeParam::extra(edit), "jalan beta");

    // The window must remember the key it loaded. If it read the global again on saving, the new
    // name would go to Alfa, which the checks of both rows would show.
    TypeParam::selected() = 2;  // another list press meanwhile
    TypeParam::nameField(edit)->setText("Beta Baru");
    this->expectBox(vbOK, "Data Telah Disimpan.", "Pesan", vbInformation, [&] { edit.cmdEntry[0]->click(); });

    EXPECT_EQ((*loadMasterRow(this->table(), 1))[this->table().nameColumn].toString(), "Beta Baru");
    EXPECT_EQ((*loadMasterRow(this->table(), 2))[this->table().nameColumn].toString(), "Alfa");
    EXPECT_TRUE(edit.isLoaded()) << "the edit window stays open";
}

TYPED_TEST(MasterDataListTest, EditToAnotherRowsCodeIsRefused)
{
    this->storeThree();
    TypeParam::selected() = 1;
    auto& edit = FormRegistry::show<typename TypeParam::Edit>();

    // Alfa has the code "A01"; other letter case does not make it a different code.
    edit.txtKode->setText("a01");
    this->expectBox(vbOK, TypeParam::codeTaken, "Pesan", vbInformation, [&] { edit.cmdEntry[0]->click(); });
    EXPECT_EQ((*loadMasterRow(this->table(), 1))[this->table().codeColumn].toString(), "B01");

    // The search for a taken code has to leave out the row being edited, otherwise a change of
    // case in its own code would be refused. The new spelling is stored as typed.
    edit.txtKode->setText("b01");  // its own code, in other letters
    this->expectBox(vbOK, "Data Telah Disimpan.", "Pesan", vbInformation, [&] { edit.cmdEntry[0]->click(); });
    EXPECT_EQ((*loadMasterRow(this->table(), 1))[this->table().codeColumn].toString(), "b01");
}

TYPED_TEST(MasterDataListTest, EditOfARowDeletedMeanwhileSaysItIsGone)
{
    this->storeThree();
    TypeParam::selected() = 1;
    auto& edit = FormRegistry::show<typename TypeParam::Edit>();
    // The window has loaded its row by now, so the loss shows only when saving finds nothing under
    // key 1.
    this->otherStation().exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = 1").arg(this->table().table, this->table().keyColumn));

    this->expectBox(vbOK, "Data sudah tidak ada, mungkin telah dihapus dari komputer lain.", "Pesan", vbExclamation,
                    [&] { edit.cmdEntry[0]->click(); });
    // Two of three rows are left: saving did not insert the vanished row again.
    EXPECT_EQ(countRows(this->conn(), this->table()), 2) << "nothing is stored";
}

TYPED_TEST(MasterDataListTest, EditOfARowGoneBeforeItOpenedClosesAtOnceAndTheListStaysUsable)
{
    this->storeThree();
    auto& view = this->open();
    // Beta, key 1, the row that the other station deletes next.
    view.Flex->setRow(2);
    this->otherStation().exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = 1").arg(this->table().table, this->table().keyColumn));

    this->press(view, ListEdit);

    // The editor finds no row for the picked key and closes itself while it is being opened. The
    // list must notice a window that is already gone, or it would stay disabled with nothing left
    // to close.
    EXPECT_FALSE(this->isOpen(FormRegistry::instance<typename TypeParam::Edit>()));
    EXPECT_TRUE(view.isEnabled());
    EXPECT_TRUE(this->boxes->shown().empty());
}

TYPED_TEST(MasterDataListTest, EditOfARowGoneBeforeItOpenedRefreshesTheListWithoutIt)
{
    this->storeThree();
    auto& view = this->open();
    view.Flex->setRow(2);  // Beta, key 1
    this->otherStation().exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = 1").arg(this->table().table, this->table().keyColumn));
    ASSERT_TRUE(this->names(view).contains("Beta")) << "the list still shows what it read";

    this->press(view, ListEdit);
    // Handles the deletion of the editor that closed itself before the state is read.
    this->flush();

    EXPECT_FALSE(this->isOpen(FormRegistry::instance<typename TypeParam::Edit>()));
    EXPECT_EQ(this->names(view), (QStringList{"Alfa", "Gamma"})) << "the list refreshed as the editor closed";
    EXPECT_EQ(this->comboItems(view), (QStringList{"[ALL]", "Alfa", "Gamma"}));
    EXPECT_TRUE(view.isEnabled());
    // Row 2 was Beta before and is Gamma now. The list restores the number, not the key.
    EXPECT_EQ(view.Flex->Row(), 2) << "the picked row number stands, now on the next company";
    EXPECT_TRUE(this->boxes->shown().empty());
}

TYPED_TEST(MasterDataListTest, EditedRowThatLeftTheFilteredListIsNotRestored)
{
    this->storeThree();
    auto& view = this->open();
    // All three names contain an "a", so the filter is in force and still shows three rows.
    view.cbocust->setEditText("a");
    this->press(view, ListSearch);  // Alfa, Beta, Gamma
    view.Flex->setRow(3);           // Gamma
    this->press(view, ListEdit);
    auto edit = FormRegistry::instance<typename TypeParam::Edit>();
    ASSERT_TRUE(this->isOpen(edit));

    // The row no longer matches the filter, so the refilled list is shorter than the row number.
    TypeParam::nameField(*edit)->setText("Omega");
    // Answers the box that confirms the save.
    this->boxes->answer(vbOK);
    edit->cmdEntry[0]->click();
    // The list fills again with the filter text found when the editor closes, even though the
    // search button was not pressed. "Al" leaves Alfa alone, so row 3 is beyond the end.
    view.cbocust->setEditText("Al");
    edit->cmdEntry[1]->click();

    EXPECT_TRUE(view.isEnabled());
    EXPECT_EQ(this->names(view), QStringList{"Alfa"});
    // Nothing can be restored, so the cursor stays where the fill left it, on the last row, here
    // row 1.
    EXPECT_EQ(view.Flex->Row(), 1);
    EXPECT_EQ(this->boxes->shown().size(), 1u) << "no box for the row that is not there";
}

}  // namespace
