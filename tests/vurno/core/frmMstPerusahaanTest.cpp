// The company list and its entry and edit windows: what is the company's own (captions,
// columns, field lengths, the Enter order, the way a failed fill is reported). What the company
// and material windows share is tested over both in MasterDataListTest.
#include "vurno/core/frmMstPerusahaan_View.h"

#include "CoreFixture.h"
#include "MasterDataTestSupport.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ListWindow.h"
#include "vurno/core/frmMstPerusahaan_Edit.h"
#include "vurno/core/frmMstPerusahaan_Entry.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace vurno;
using namespace platform::forms;
using vurno::testing::activate;
using vurno::testing::gridColumn;
using vurno::testing::storeMaster;
using vurno::testing::typeKey;

namespace {

// Drives the company list and its two editors through real key presses and clicks, then reads the
// widgets, the message boxes and the table. open() shows and activates a window, which the focus
// checks depend on. fields() gives the editor's boxes in one fixed order that the length and Enter
// tests both walk. The edit window takes its company from mdlGlbVar::SelectedKey, so that is set
// before it opens.
class frmMstPerusahaanTest : public vurno::testing::CoreFixture {
protected:
    // The three flags are set once the database is open and before a test shows its first window.
    void SetUp() override
    {
        CoreFixture::SetUp();
        openFreshDatabase();
        mdlGlbVar::HA_FPI = mdlGlbVar::HA_FPE = mdlGlbVar::HA_FPH = true;
    }

    template <class T>
    T& open()
    {
        T& form = FormRegistry::show<T>();
        activate(&form);
        return form;
    }

    // The order is a rule: it is the path Enter takes through the window, and the lengths table
    // below is matched to it by index. A field added here needs its length there too.
    static std::vector<QLineEdit*> fields(MasterDataCompanyEditor& editor)
    {
        return {editor.txtKode, editor.txtSopir, editor.txtAlamat1, editor.txtAlamat2,
                editor.txtKota, editor.txtTelp,  editor.txtFax};
    }
};

TEST_F(frmMstPerusahaanTest, ListHasItsCaptionFilterLabelAndEightColumns)
{
    auto& view = open<frmMstPerusahaan_View>();

    EXPECT_EQ(view.caption(), ":: Data Perusahaan ::");
    EXPECT_EQ(view.Label4->text(), "Cari Perusahaan :");
    EXPECT_TRUE(view.keyPreview());
    const struct {
        const char* heading;
        int width;
        FlexAlignment alignment;
    } columns[] = {
        {"Kode", 1500, flexAlignCenterCenter}, {"Nama", 4000, flexAlignLeftCenter},
        {"Alamat", 3500, flexAlignLeftCenter}, {"", 1500, flexAlignLeftCenter},
        {"Kota", 1500, flexAlignLeftCenter},   {"Telp", 1500, flexAlignLeftCenter},
        {"Fax", 1500, flexAlignLeftCenter},    {"KodePeru", 2, flexAlignLeftCenter},
    };
    ASSERT_EQ(view.Flex->Cols(), 8);
    for (int col = 0; col < 8; ++col) {
        EXPECT_EQ(view.Flex->TextMatrix(0, col), QString::fromUtf8(columns[col].heading)) << col;
        EXPECT_EQ(view.Flex->ColWidth(col), columns[col].width) << col;
        EXPECT_EQ(view.Flex->ColAlignment(col), columns[col].alignment) << col;
    }
    EXPECT_EQ(view.Flex->RowHeight(0), 395);
}

// Each text is stored with a blank on both sides and must appear without them. The INSERT names no
// columns, so its values follow the table's own order with the key first, while the grid shows
// that key last, as 12.
TEST_F(frmMstPerusahaanTest, GridShowsEveryColumnOfTheCompanyTrimmed)
{
    mdlGlbVar::Conn->exec(
        "INSERT INTO TblMst_Perusahaan VALUES (12, ' P-12 ', ' PT Sinar ', ' Jl. Mawar 1 ', ' Blok C ', ' Bogor ', "
        "' 0251 ', ' 0252 ')");
    auto& view = open<frmMstPerusahaan_View>();

    // Row 0 holds the headings, so one company makes two rows.
    ASSERT_EQ(view.Flex->Rows(), 2);
    QStringList row;
    for (int col = 0; col < 8; ++col)
        row << view.Flex->TextMatrix(1, col);
    EXPECT_EQ(row, (QStringList{"P-12", "PT Sinar", "Jl. Mawar 1", "Blok C", "Bogor", "0251", "0252", "12"}));
}

TEST_F(frmMstPerusahaanTest, FailedFillShowsTheDescriptionAndNumberUnderTheProgramsTitle)
{
    storeMaster(*mdlGlbVar::Conn, companyTable(), 1, "A01", "Alfa");
    auto& view = open<frmMstPerusahaan_View>();
    // The list has already filled once, so only the search that follows meets the missing table.
    mdlGlbVar::Conn->exec("ALTER TABLE TblMst_Perusahaan RENAME TO Tersembunyi");

    boxes->answer(vbOK);
    view.cmdCust.at(ListSearch)->click();

    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_TRUE(boxes->last().prompt.endsWith(" : 3001")) << boxes->last().prompt.toStdString();
    EXPECT_TRUE(boxes->last().prompt.contains("no such table")) << boxes->last().prompt.toStdString();
    // Unlike the material list, this one reports under the program's title and with a plain OK box
    // that has no critical icon.
    EXPECT_EQ(boxes->last().title, programTitle());
    EXPECT_EQ(boxes->last().style, vbOKOnly);
    EXPECT_EQ(gridColumn(*view.Flex, 1), QStringList{"Alfa"}) << "the grid stays as it was";
    // A fill that fails must still leave the grid visible, with its old rows.
    EXPECT_FALSE(view.Flex->isHidden());
    mdlGlbVar::Conn->exec("ALTER TABLE Tersembunyi RENAME TO TblMst_Perusahaan");
}

TEST_F(frmMstPerusahaanTest, EditorsHaveTheirCaptionsAndFieldLengths)
{
    auto& entry = open<frmMstPerusahaan_Entry>();
    auto& edit = FormRegistry::load<frmMstPerusahaan_Edit>();  // no company picked: it closes at once
    EXPECT_EQ(entry.caption(), "::  Entry Perusahaan  ::");
    EXPECT_EQ(edit.caption(), ":: Edit Perusahaan  ::");
    EXPECT_FALSE(edit.isLoaded());

    const int lengths[] = {50, 200, 200, 200, 100, 50, 50};
    // Within this test boxes means the seven input fields and hides the fixture's message boxes of
    // the same name.
    const std::vector<QLineEdit*> boxes = fields(entry);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->setFocus();
        // With everything selected, the typed text replaces what was there, so the length counted
        // is that of the typed text alone.
        boxes[i]->selectAll();
        // Five characters too many are typed each time: 55 into the code field, of which 50
        // remain.
        typeKey(&entry, Qt::Key_X, Qt::NoModifier, QString(lengths[i] + 5, u'x'));
        EXPECT_EQ(boxes[i]->text().size(), lengths[i]) << i;
    }
    EXPECT_EQ(entry.cmdEntry[0]->text(), "Simpan");
    EXPECT_EQ(entry.cmdEntry[1]->text(), "Tutup");
}

// Seven Enters lead from the code field through the fax field to the first button, and the eighth,
// on the button, saves. The colours checked on the way show that the focused control is the one
// highlighted.
TEST_F(frmMstPerusahaanTest, EnterWalksTheFieldsToSimpanAndOnceMoreSaves)
{
    auto& entry = open<frmMstPerusahaan_Entry>();
    const std::vector<QLineEdit*> boxes = fields(entry);
    boxes[0]->setFocus();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Stops at the first wrong step, because every later Enter would then go to the wrong
        // field.
        ASSERT_EQ(QApplication::focusWidget(), boxes[i]) << i;
        boxes[i]->setText(QStringLiteral("isi %1").arg(i));
        EXPECT_EQ(boxes[i]->palette().color(QPalette::Base), FocusTextColour) << i;
        typeKey(&entry, Qt::Key_Return, Qt::NoModifier, "\r");
    }
    EXPECT_EQ(QApplication::focusWidget(), entry.cmdEntry[0]);
    EXPECT_EQ(entry.cmdEntry[0]->palette().color(QPalette::Button), FocusButtonColour);

    typeKey(&entry, Qt::Key_Return, Qt::NoModifier, "\r");

    // The fax field is the last of the seven, index 6, so it was given the text isi 6.
    EXPECT_EQ(mdlGlbVar::Conn->scalar("SELECT FaxPeru FROM TblMst_Perusahaan WHERE KodePeru = 1").toString(), "isi 6");
    // After saving, the window stays open for the next company: the focus returns to the first
    // field and the key shown moves on from 1 to 2.
    EXPECT_EQ(QApplication::focusWidget(), entry.txtKode);
    EXPECT_EQ(entry.lblKode->text(), "2");
}

TEST_F(frmMstPerusahaanTest, EscClosesTheEditors)
{
    storeMaster(*mdlGlbVar::Conn, companyTable(), 4, "A01", "Alfa");
    mdlGlbVar::SelectedKey = 4;
    // Closing may destroy the window. QPointer turns null in that case, so the check below can
    // accept either a deleted window or one that is merely unloaded.
    QPointer<frmMstPerusahaan_Edit> edit = &open<frmMstPerusahaan_Edit>();
    // The focus is put in a field in the middle, so Esc has to work from inside an input box and
    // not just from the window itself.
    edit->txtAlamat2->setFocus();
    typeKey(edit, Qt::Key_Escape);
    EXPECT_TRUE(edit.isNull() || !edit->isLoaded());

    QPointer<frmMstPerusahaan_Entry> entry = &open<frmMstPerusahaan_Entry>();
    entry->txtFax->setFocus();
    typeKey(entry, Qt::Key_Escape);
    EXPECT_TRUE(entry.isNull() || !entry->isLoaded());
    // Only the company stored at the start is there, so leaving the entry with Esc saved nothing.
    EXPECT_EQ(mdlGlbVar::Conn->scalar("SELECT COUNT(*) FROM TblMst_Perusahaan").toInt(), 1);
}

}  // namespace
