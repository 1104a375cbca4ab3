// The main window's menus as the operator sees them: the four top menus and their entries in
// order, with their captions, access keys and separators, each entry the member of its name; and
// the status bar's seven panels with their widths.
#include "vurno/core/frmUtama.h"

#include "ProgramFixture.h"
#include "platform/forms/StatusBar.h"
#include "vurno/core/Program.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

using namespace vurno;

namespace {

// Checks the main window that the fixture has built, through its menu actions and its status bar.
// One test walks the menus, comparing captions and then the actions themselves with a table, and
// afterwards reads the access keys from the captions. The other test reads the panel count, the
// widths and the first panel's text. Both look at the window as it stands after start and trigger
// no menu entry.
class frmUtamaTest : public vurno::testing::ProgramFixture {
protected:
    // "-" for a separator.
    static QStringList captions(const QMenu* menu)
    {
        QStringList texts;
        // A separator is turned into "-", so one list comparison covers the wording, the order and
        // the places of the separators.
        for (const QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
};

TEST_F(frmUtamaTest, MenusHaveTheirCaptionsOrderSeparatorsAndAccessKeys)
{
    frmUtama& main = *mainWindow();

    QStringList top;
    for (const QAction* action : main.menuBar()->actions())
        top << action->text();
    EXPECT_EQ(top, (QStringList{"&File", "&Transaksi", "&Laporan", "&Tools"}));

    // The members do not follow the captions: mnuTransEditTimbangI carries "Edit Data Belum
    // timbang II" and mnuTransEditTimbangII carries "Edit Penimbangan". Captions and members
    // therefore stand in separate lists, which must be kept in the same order.
    const struct {
        QMenu* menu;
        QStringList captions;
        std::vector<QAction*> members;  // the named entries, in the same order
    } menus[] = {
        {main.mnuFile,
         {"Perusahaan", "Material", "-", "Logout", "&Exit"},
         {main.mnuFilePerusahaan, main.mnuFileMaterial, main.mnuSeparatorFile1, main.mnuFileLogout, main.mnuFileExit}},
        {main.mnuTrans,
         {"Penimbangan", "-", "Edit Data Belum timbang II", "Edit Penimbangan"},
         {main.mnuTransPenimbangan, main.mnuSeparator21, main.mnuTransEditTimbangI, main.mnuTransEditTimbangII}},
        {main.mnuLaporan,
         {"Laporan &Harian", "Laporan Truck Belum Timbang II", "-", "Laporan per Perusahaan", "Laporan per Material",
          "-", "Laporan Koreksi Data"},
         {main.mnuLapHarian, main.mnuLapTruckBlmTimbII, main.mnuSeparator31, main.mnuLapPerusahaan, main.mnuLapMaterial,
          main.mnuSeparator32, main.mnuLapKoreksi}},
        {main.mnuTools,
         {"Ganti Password", "Hak Akses User", "-", "Pengaturan", "Backup dan Compact Database", "Tutup Tahun", "-",
          "About"},
         {main.mnuPassword, main.mnuAkses, main.mnuSeparator4, main.mnuPengaturan, main.mnuBackup, main.mnuTutupTahun,
          main.mnuSeparator42, main.mnuAbout}},
    };
    for (const auto& m : menus) {
        EXPECT_EQ(captions(m.menu), m.captions) << m.menu->title().toStdString();
        const QList<QAction*> actions = m.menu->actions();
        // Compares pointers, separators included. Two members swapped between entries would still
        // pass the caption check above and fail here.
        EXPECT_EQ(std::vector<QAction*>(actions.begin(), actions.end()), m.members) << m.menu->title().toStdString();
    }

    // The access keys the ampersands give: Alt+F, Alt+T, Alt+L, Alt+T, and E and H inside their menus.
    const std::pair<QString, QKeySequence> keys[] = {
        {main.mnuFile->title(), QKeySequence(Qt::ALT | Qt::Key_F)},
        {main.mnuTrans->title(), QKeySequence(Qt::ALT | Qt::Key_T)},
        {main.mnuLaporan->title(), QKeySequence(Qt::ALT | Qt::Key_L)},
        {main.mnuTools->title(), QKeySequence(Qt::ALT | Qt::Key_T)},
        {main.mnuFileExit->text(), QKeySequence(Qt::ALT | Qt::Key_E)},
        {main.mnuLapHarian->text(), QKeySequence(Qt::ALT | Qt::Key_H)},
    };
    // The key comes from the letter after the ampersand, wherever it stands: "Laporan &Harian"
    // gives Alt+H. "&Transaksi" and "&Tools" both give Alt+T.
    for (const auto& [caption, key] : keys)
        EXPECT_EQ(QKeySequence::mnemonic(caption), key) << caption.toStdString();
    EXPECT_TRUE(QKeySequence::mnemonic(main.mnuFilePerusahaan->text()).isEmpty()) << "no access key";
}

TEST_F(frmUtamaTest, StatusBarHasSevenPanelsWithTheirWidths)
{
    const platform::forms::StatusBar& bar = *mainWindow()->sbrUtama;
    const int widths[] = {3175, 2646, 1764, 1058, 1058, 1058, 9260};
    // Stops the test on a wrong count, before the loop asks for panels that may not exist.
    ASSERT_EQ(bar.count(), 7);
    // Panels count from 1 and the array from 0, so panel 7 is compared with widths[6], 9260.
    for (int panel = 1; panel <= 7; ++panel)
        EXPECT_EQ(bar.widthTwips(panel), widths[panel - 1]) << "panel " << panel;
    EXPECT_EQ(bar.text(1), QStringLiteral("Ready..."));
}

}  // namespace
