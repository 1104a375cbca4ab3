// The material list and its entry and edit windows: what is the material's own (captions,
// columns, the note box, the Enter order, the way a failed fill is reported). What the company
// and material windows share is tested over both in MasterDataListTest.
#include "vurno/core/frmMstBarang_View.h"

#include "CoreFixture.h"
#include "MasterDataTestSupport.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ListWindow.h"
#include "vurno/core/frmMstBarang_Edit.h"
#include "vurno/core/frmMstBarang_Entry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace vurno;
using namespace platform::forms;
using vurno::testing::activate;
using vurno::testing::gridColumn;
using vurno::testing::storeMaster;
using vurno::testing::typeKey;

namespace {

// Drives the material list and its two editors as a user would and reads the result from the
// widgets and the database. open() shows a window and makes it active, and typeKey then sends it
// keys. The windows and tests share state through mdlGlbVar: the connection, the flags set in
// SetUp, and SelectedKodeBrg, which has to be set before the edit window opens. Failures are
// provoked by renaming the table under an open list.
class frmMstBarangTest : public vurno::testing::CoreFixture {
protected:
    // The flags are turned on before a window is opened, so every test here runs with all three
    // set.
    void SetUp() override
    {
        CoreFixture::SetUp();
        openFreshDatabase();
        mdlGlbVar::HA_FMI = mdlGlbVar::HA_FME = mdlGlbVar::HA_FMH = true;
    }

    // Activation matters because the tests read QApplication::focusWidget(), which needs an active
    // window. Opening a second window takes it away from the first.
    template <class T>
    T& open()
    {
        T& form = FormRegistry::show<T>();
        activate(&form);
        return form;
    }

    // Finds the label by the start of its text and returns the whole of it, because the two
    // editors differ only in the blanks before the colon. The result is empty if no label matches.
    static QString noteLabel(MasterDataMaterialEditor& editor)
    {
        for (QLabel* label : editor.findChildren<QLabel*>()) {
            if (label->text().startsWith("Keterangan"))
                return label->text();
        }
        return {};
    }
};

TEST_F(frmMstBarangTest, ListHasItsCaptionFilterLabelAndFourColumns)
{
    auto& view = open<frmMstBarang_View>();

    EXPECT_EQ(view.caption(), ":: Data Material ::");
    EXPECT_EQ(view.Label4->text(), "Cari material :");
    const struct {
        const char* heading;
        int width;
        FlexAlignment alignment;
    } columns[] = {
        {"Kode", 1500, flexAlignCenterCenter},
        {"Nama", 3000, flexAlignLeftCenter},
        {"Keterangan", 4500, flexAlignLeftCenter},
        {"KodeBrg", 2, flexAlignLeftCenter},
    };
    // Stops the test on a wrong count, since the loop below reads four columns by index. The last
    // of them is only 2 wide, so it is practically out of sight.
    ASSERT_EQ(view.Flex->Cols(), 4);
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(view.Flex->TextMatrix(0, col), QString::fromUtf8(columns[col].heading)) << col;
        EXPECT_EQ(view.Flex->ColWidth(col), columns[col].width) << col;
        EXPECT_EQ(view.Flex->ColAlignment(col), columns[col].alignment) << col;
    }
    EXPECT_EQ(view.Flex->RowHeight(0), 395);
}

TEST_F(frmMstBarangTest, FailedFillShowsTheSupportBox)
{
    storeMaster(*mdlGlbVar::Conn, materialTable(), 1, "S01", "Semen");
    auto& view = open<frmMstBarang_View>();
    // Renamed after the list has filled once, so the first fill succeeds and the search below is
    // the one that fails.
    mdlGlbVar::Conn->exec("ALTER TABLE TblMst_Barang RENAME TO Tersembunyi");

    boxes->answer(vbOK);
    view.cmdCust.at(ListSearch)->click();

    ASSERT_EQ(boxes->shown().size(), 1u);
    // Only the fixed start and end are compared exactly; the part between them carries the
    // database's own message.
    EXPECT_TRUE(boxes->last().prompt.startsWith("Harap hubungi Divisi IT atau PT Koradun\r\n"));
    EXPECT_TRUE(boxes->last().prompt.contains("no such table"));
    EXPECT_TRUE(boxes->last().prompt.endsWith(" Err number : 3001"));
    EXPECT_EQ(boxes->last().title, "Pesan Kesalahan no :3001");
    EXPECT_EQ(boxes->last().style, vbCritical);
    EXPECT_EQ(gridColumn(*view.Flex, 1), QStringList{"Semen"}) << "the grid stays as it was";
    mdlGlbVar::Conn->exec("ALTER TABLE Tersembunyi RENAME TO TblMst_Barang");
}

TEST_F(frmMstBarangTest, EditorsHaveTheirCaptionsLabelsAndFieldLengths)
{
    storeMaster(*mdlGlbVar::Conn, materialTable(), 3, "S01", "Semen");
    // The edit window takes its record from this global, so it is set before the window opens.
    mdlGlbVar::SelectedKodeBrg = 3;
    auto& entry = open<frmMstBarang_Entry>();
    auto& edit = open<frmMstBarang_Edit>();

    EXPECT_EQ(entry.caption(), ":: Entry Material  ::");
    EXPECT_EQ(edit.caption(), ":: Edit Material ::");
    EXPECT_EQ(noteLabel(entry), "Keterangan  : ");
    EXPECT_EQ(noteLabel(edit), "Keterangan : ");
    EXPECT_EQ(entry.txtKode->maxLength(), 50);
    EXPECT_EQ(entry.txtNama->maxLength(), 200);

    // The edit window was opened last and is the active one, so the entry is brought back before
    // keys are sent to it.
    activate(&entry);
    entry.TxtKet->setFocus();
    // QPlainTextEdit has no maxLength to read, so the limit is tested by typing. 150 and 80
    // characters make 230; the second text is cut to the 50 that still fit and is not refused as a
    // whole.
    typeKey(&entry, Qt::Key_X, Qt::NoModifier, QString(150, u'a'));
    typeKey(&entry, Qt::Key_X, Qt::NoModifier, QString(80, u'b'));
    EXPECT_EQ(entry.TxtKet->toPlainText(), QString(150, u'a') + QString(50, u'b')) << "the note stops at 200";
}

// The same key does two things: in the entry's note it moves on to the button, in the edit's note
// it breaks the line. The first half also shows that a further Enter on the button saves.
TEST_F(frmMstBarangTest, EnterInTheNoteGoesToSimpanInTheEntryAndStartsALineInTheEdit)
{
    auto& entry = open<frmMstBarang_Entry>();
    entry.txtKode->setFocus();
    entry.txtKode->setText("S01");
    typeKey(&entry, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(QApplication::focusWidget(), entry.txtNama);
    entry.txtNama->setText("Semen");
    typeKey(&entry, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(QApplication::focusWidget(), entry.TxtKet);
    typeKey(&entry, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(QApplication::focusWidget(), entry.cmdEntry[0]);
    // The Enter that moved the focus must not leave a line break behind in the note.
    EXPECT_EQ(entry.TxtKet->toPlainText(), "");
    typeKey(&entry, Qt::Key_Return, Qt::NoModifier, "\r");
    // The table was empty, so the first material saved gets key 1.
    EXPECT_EQ(mdlGlbVar::Conn->scalar("SELECT NamaBrg FROM TblMst_Barang WHERE KodeBrg = 1").toString(), "Semen");
    entry.unload();

    storeMaster(*mdlGlbVar::Conn, materialTable(), 5, "P01", "Pasir", "halus");
    mdlGlbVar::SelectedKodeBrg = 5;
    auto& edit = open<frmMstBarang_Edit>();
    edit.TxtKet->setFocus();
    // Puts the cursor behind halus, so that the new line and kering are added at the end of the
    // note.
    edit.TxtKet->moveCursor(QTextCursor::End);
    typeKey(&edit, Qt::Key_Return, Qt::NoModifier, "\r");
    typeKey(&edit, Qt::Key_K, Qt::NoModifier, "kering");
    EXPECT_EQ(QApplication::focusWidget(), edit.TxtKet);
    EXPECT_EQ(edit.TxtKet->toPlainText(), "halus\nkering");

    boxes->answer(vbOK);
    edit.cmdEntry[0]->click();
    // The line break must reach the database too, not just the screen.
    EXPECT_EQ(mdlGlbVar::Conn->scalar("SELECT Keterangan FROM TblMst_Barang WHERE KodeBrg = 5").toString(),
              "halus\nkering");
}

}  // namespace
