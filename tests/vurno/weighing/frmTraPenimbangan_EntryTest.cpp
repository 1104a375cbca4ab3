// The weighing screen: what its load shows, the grids' columns and contents, the list boxes,
// the modes, the weigh button's field checks, cancel, the refresh buttons and timer, loading an
// open weighing, the record number, the reprint button, the logo, keys and focus colours.
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include "WeighingScreenFixture.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/FormTimer.h"
#include "platform/forms/MsgBox.h"
#include "vurno/core/AppPaths.h"
#include "vurno/weighing/CetakTiket.h"
#include "vurno/weighing/IndicatorLink.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <optional>

namespace vurno {
namespace {

using namespace platform::forms;
using testing::activate;
using testing::CompletedRow;
using testing::gridColumn;
using testing::gridRow;
using testing::kNow;
using testing::OpenRow;
using testing::storeCompany;
using testing::storeCompleted;
using testing::storeMaterial;
using testing::storeOpen;
using testing::typeKey;
using WeighScreen = frmTraPenimbangan_Entry;

// Expected texts such as 15/03/26 and record numbers beginning with 26 spell out this day by hand,
// so moving kNow to another date means changing them as well.
const QDate kToday = kNow.date();

// Gives a local time on the fixed day. Seconds default to 0, and tests pass them only where they
// matter, as at the 23:59:59 edge of the day.
QDateTime today(int hour, int minute, int second = 0)
{
    return QDateTime(kToday, QTime(hour, minute, second));
}

// Seeds the master rows that the weighings refer to by key. Companies 1 and 3 share a name on
// purpose: a test that expects key 3 fails if the screen picks a company by its text.
class frmTraPenimbangan_EntryTest : public testing::WeighingScreenFixture {
protected:
    // The base set-up comes first because the rows are stored through conn(). The screen is opened
    // later, inside each test, so its list boxes find these rows when they are filled at load.
    void SetUp() override
    {
        WeighingScreenFixture::SetUp();
        storeCompany(conn(), 1, QStringLiteral("P01"), QStringLiteral("Sinar Jaya"));
        storeCompany(conn(), 2, QStringLiteral("P02"), QStringLiteral("Maju Bersama"));
        storeCompany(conn(), 3, QStringLiteral("P03"), QStringLiteral("Sinar Jaya"));  // a second of that name
        storeMaterial(conn(), 1, QStringLiteral("M01"), QStringLiteral("Pasir"));
        storeMaterial(conn(), 2, QStringLiteral("M02"), QStringLiteral("Batu Split"));
    }

    // The plate segments are locked by being read-only, while the detail fields are disabled. The
    // two kinds of field therefore need different checks.
    static bool fieldLocked(const QLineEdit* box) { return box->isReadOnly(); }
    // Reads the Base role, which is the fill behind editable text. Buttons are coloured through
    // the Button role, so this helper does not suit them.
    static QColor background(const QWidget* widget) { return widget->palette().color(QPalette::Base); }
};

// ---- load ----

TEST_F(frmTraPenimbangan_EntryTest, LoadShowsAFreshScreenInPlateEntryMode)
{
    // These globals are set before the screen opens because the load copies them into the labels.
    mdlGlbVar::CompanyName = QStringLiteral("PT Timbang Jaya");
    mdlGlbVar::CompanyAddress1 = QStringLiteral("Jl. Raya 1");
    mdlGlbVar::CompanyAddress2 = QStringLiteral("Cikarang");
    // The codes are stored out of order, so the next code must come from the highest one: 12 + 1 =
    // 13, not 7 + 1 from the last row stored. The times also differ from the code order: newest
    // first gives 12, 3, 7, while sorting by code would give 12, 7, 3.
    storeOpen(conn(), {3, "B-3", today(8, 0)});
    storeOpen(conn(), {12, "B-12", today(9, 0)});
    storeOpen(conn(), {7, "B-7", today(7, 0)});

    WeighScreen& form = open();

    EXPECT_EQ(form.caption(), QStringLiteral(":: Entry Transaksi Penimbangan ::"));
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("13"));
    EXPECT_EQ(form.kodeTimb1(), 13);
    EXPECT_TRUE(form.txtKode->isReadOnly()) << "the code is the program's, never typed";
    EXPECT_EQ(form.TransMode, QStringLiteral("Trans 1"));
    EXPECT_EQ(form.lblSequence->text(), QStringLiteral("Ready"));
    // Element 0 holds the whole plate, and elements 1 to 3 are the segments that the operator
    // types into.
    EXPECT_TRUE(form.TxtNopol[0]->isHidden());
    EXPECT_EQ(form.lblNamaPerusahaan->text(), QStringLiteral("PT Timbang Jaya"));
    EXPECT_EQ(form.lblAlamat1->text(), QStringLiteral("Jl. Raya 1"));
    EXPECT_EQ(form.LblAlamat2->text(), QStringLiteral("Cikarang"));
    EXPECT_EQ(form.lblBeratTim->text(), QStringLiteral("- - - - -"));
    EXPECT_EQ(form.Label17->text(), QStringLiteral("kg"));
    EXPECT_TRUE(form.fraComError->isHidden());
    EXPECT_TRUE(form.imgTimbang1->isHidden());
    EXPECT_EQ(gridColumn(*form.Flex, 0), (QStringList{"B-12", "B-3", "B-7"}));
    // Row 0 is the heading row, so a current row of 0 means that no weighing is selected.
    EXPECT_EQ(form.Flex->Row(), 0) << "nothing picked after the load";
    // Plate entry: segments open, details closed.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(form.TxtNopol[i]->isReadOnly()) << i;
    EXPECT_FALSE(form.cboPeru->isEnabled());
    EXPECT_FALSE(form.txtSopir->isEnabled());
    // The link is open and its poll running.
    EXPECT_EQ(form.link().mode(), IndicatorLink::Mode::Tcp);
    EXPECT_TRUE(form.link().Tmr->running());
    // Timer intervals are in milliseconds, so the link is polled once a second and the grids are
    // refreshed every 60000 ms, once a minute.
    EXPECT_EQ(form.link().Tmr->interval(), 1000);
    EXPECT_EQ(form.link().tmrComError->interval(), 200);
    EXPECT_EQ(form.link().tmrExtDisplay->interval(), 5);
    EXPECT_TRUE(form.timerRefreshData->running());
    EXPECT_EQ(form.timerRefreshData->interval(), 60000);
    EXPECT_EQ(form.capturetmr->interval(), 40);
}

// With no usable IPPort the link cannot be set up, yet the load carries on to the camera step and
// the numbering. Two boxes are expected, so two answers are queued before the form is shown, and
// their order follows the order of the load.
TEST_F(frmTraPenimbangan_EntryTest, LinkSettingsFaultIsReportedAndTheScreenWorksOn)
{
    writeSetting(QStringLiteral("IPPort"), QString());
    boxes->answer(vbOK).answer(vbOK);
    WeighScreen& form = FormRegistry::show<WeighScreen>();
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].prompt, QStringLiteral("Ada Kesalahan pengaturan port"));
    EXPECT_EQ(boxes->shown()[1].prompt, QStringLiteral("Initializing Image handle failed."));
    EXPECT_TRUE(form.isLoaded());
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("1"));
}

// Three separate fills need the material master, and each must report its own failure without
// stopping the next. The new code does not depend on that table, so with no open weighings it is
// still 1.
TEST_F(frmTraPenimbangan_EntryTest, DatabaseFailuresAreReportedAndTheScreenOpens)
{
    // A damaged file: the material master is gone.
    conn().exec(QStringLiteral("DROP TABLE TblMst_Barang"));
    for (int i = 0; i < 4; ++i)
        boxes->answer(vbOK);
    WeighScreen& form = FormRegistry::show<WeighScreen>();

    // The list boxes, the open and the completed weighings, then the camera notice.
    ASSERT_EQ(boxes->shown().size(), 4u);
    // The error number and its text are left open in the pattern because they come from the
    // database layer. Only the separator and the closing sentence are fixed, including the space
    // at the very end.
    const QRegularExpression failure(QStringLiteral("^\\d+ : .+ Hubungi Divisi IT PT KORADUN $"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(failure.match(boxes->shown()[i].prompt).hasMatch()) << boxes->shown()[i].prompt.toStdString();
        EXPECT_EQ(boxes->shown()[i].title, QStringLiteral("Kesalahan"));
        EXPECT_EQ(boxes->shown()[i].style, vbInformation);
    }
    EXPECT_EQ(boxes->shown()[3].prompt, QStringLiteral("Initializing Image handle failed."));
    EXPECT_TRUE(form.isLoaded());
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("1"));
    EXPECT_EQ(form.cboPeru->rowCount(), 0) << "the fill stopped at the failing list";
    // One row means the heading alone: the failed fill left no partial rows behind.
    EXPECT_EQ(form.Flex->Rows(), 1);
}

// The setting and the file act independently. The setting decides whether the picture box is
// visible, and the file decides whether it holds a picture. With the key absent and a file
// present, the picture is loaded but stays hidden; with key 1 and no file, an empty box is
// visible.
TEST_F(frmTraPenimbangan_EntryTest, LogoFromTheDataFolder)
{
    const QString logoFile = QDir(programDataDir()).filePath(QStringLiteral("logo.jpg"));
    const struct {
        const char* name;
        const char* setting;  // nullptr: key absent
        bool file;
        bool shown;
    } cases[] = {
        {"key 1 and a file", "1", true, true},
        {"key 1, no file: no logo, no error", "1", false, true},
        {"key absent", nullptr, true, false},
        {"key 0", "0", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All the cases share one path, so a logo left by the previous case has to go first. When
        // there is nothing to remove the call just returns false, which is harmless here.
        QFile::remove(logoFile);
        if (c.file) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::blue);
            ASSERT_TRUE(image.save(logoFile, "JPG"));
        }
        // A null string stands for the absent key, which is a different case from the stored value
        // 0.
        writeSetting(QStringLiteral("logoPerusahaan"), c.setting ? QString::fromLatin1(c.setting) : QString());
        WeighScreen& form = open();
        EXPECT_EQ(form.picLogo->isVisible(), c.shown);
        EXPECT_EQ(!form.picLogo->pixmap().isNull(), c.file);
        // The logo is read at load, so the screen must be closed for the next case to start from a
        // fresh one.
        closeScreen();
    }
}

// A logo setting too large to read: the Kesalahan box names it, no logo, and the screen works on.
TEST_F(frmTraPenimbangan_EntryTest, AnUnreadableLogoSettingIsShownAndTheScreenStays)
{
    // The value is well-formed as a number but lies beyond the largest double, about 1.8e308, so
    // converting it overflows instead of failing as bad text.
    writeSetting(QStringLiteral("logoPerusahaan"), QStringLiteral("1e999"));
    // Emptying the record makes indexes 0 and 1 refer to the boxes of this load alone. The logo
    // error is the second of them.
    boxes->clear();
    boxes->answer(vbOK).answer(vbOK);
    auto& form = platform::forms::FormRegistry::show<frmTraPenimbangan_Entry>();
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[1].title, QStringLiteral("Kesalahan"));
    EXPECT_EQ(boxes->shown()[1].style, vbInformation);
    EXPECT_TRUE(boxes->shown()[1].prompt.startsWith(QStringLiteral("6 : Overflow")));
    EXPECT_TRUE(boxes->shown()[1].prompt.contains(QStringLiteral("logoPerusahaan")));
    EXPECT_TRUE(form.isLoaded());
    EXPECT_FALSE(form.picLogo->isVisible());
    boxes->clear();
}

// ---- grids ----

// A shown column is at least as wide as designed and as its heading and widest text need.
void expectColumnReadable(const FlexGrid& grid, int col, int designTwips, const QString& widest)
{
    // The helper runs for many columns, so the trace tells which one failed.
    SCOPED_TRACE(col);
    EXPECT_FALSE(grid.isColumnHidden(col));
    // ColWidth counts in twips and columnWidth in pixels, so the design width and the text widths
    // are compared separately. At 96 dpi a pixel is 15 twips, which makes a design width of 1200
    // twips 80 pixels.
    EXPECT_GE(grid.ColWidth(col), designTwips);
    const QFontMetrics metrics = grid.fontMetrics();
    EXPECT_GE(grid.columnWidth(col), metrics.horizontalAdvance(widest));
    EXPECT_GE(grid.columnWidth(col), metrics.horizontalAdvance(grid.TextMatrix(0, col)));
    EXPECT_EQ(grid.CellAlignment(0, col), flexAlignCenterCenter);
}

TEST_F(frmTraPenimbangan_EntryTest, GridColumnsAndHeadings)
{
    WeighScreen& form = open();
    // From here on the local name hides the fixture's open() method, so the screen has to be
    // opened before this line.
    const FlexGrid& open = *form.Flex;
    ASSERT_EQ(open.Cols(), 5);
    EXPECT_EQ(open.Rows(), 1);
    EXPECT_EQ(gridRow(open, 0), (QStringList{"No Pol", "Tgl/Jam", "Perusahaan", "Berat 1", "KodeTimb1"}));
    expectColumnReadable(open, 0, 1200, "B-1234-XYZ");
    expectColumnReadable(open, 1, 1400, "15/03/26 07:45");
    expectColumnReadable(open, 2, 2800, "Sinar Jaya");
    expectColumnReadable(open, 3, 800, "999,999");
    // The hidden column carries the weighing's code in every data row, so a row can be traced back
    // to its record without showing the code to the operator.
    EXPECT_TRUE(open.isColumnHidden(4)) << "the key column";
    EXPECT_EQ(open.ColAlignment(3), flexAlignRightCenter);
    EXPECT_EQ(open.RowHeight(0), 250);

    const FlexGrid& done = *form.FlexDataSelesai;
    ASSERT_EQ(done.Cols(), 16);
    EXPECT_EQ(done.Rows(), 1);
    EXPECT_EQ(gridRow(done, 0),
              (QStringList{"", "No. Record", "Masuk", "Keluar", "No Polisi", "Perusahaan", "Barang", "Keterangan",
                           "Berat1", "Berat 2", "Netto", "Clerk 1", "Clerk 2", "", "", ""}));
    expectColumnReadable(done, 1, 1000, "26000042");
    expectColumnReadable(done, 2, 1400, "15/03/26 07:45");
    expectColumnReadable(done, 3, 1400, "15/03/26 07:45");
    // Today's usual texts are read whole, without widening a column by hand.
    expectColumnReadable(done, 4, 1500, "B-1234-XYZ");
    expectColumnReadable(done, 5, 1500, "PT Sumber Makmur Sentosa");
    expectColumnReadable(done, 6, 1500, "Pupuk Urea Karung 50 kg");
    expectColumnReadable(done, 7, 1500, "SJ-2024/03/000123");
    for (int col = 8; col <= 10; ++col) {
        expectColumnReadable(done, col, 800, "999,999");
        EXPECT_EQ(done.ColAlignment(col), flexAlignRightCenter) << col;
    }
    // Hidden columns are still filled. The completed-weighings test reads clerks, master keys and
    // the unshortened note from them, so their positions are part of the grid's layout.
    for (int col : {0, 11, 12, 13, 14, 15})
        EXPECT_TRUE(done.isColumnHidden(col)) << col;
    EXPECT_EQ(done.ColAlignment(1), flexAlignCenterCenter);
    EXPECT_EQ(done.RowHeight(0), 395);
}

// Sorting goes by date and time, not by code. Code 5 was weighed yesterday at 23:05 and comes
// after code 2 from today at 06:00, although 5 is the higher code. The stored plate has spaces
// around it, which the grid drops.
TEST_F(frmTraPenimbangan_EntryTest, OpenWeighingsNewestFirstWithTheirTexts)
{
    storeOpen(conn(), OpenRow(5, " B-1-AB ", QDateTime(QDate(2026, 3, 14), QTime(23, 5))).masters(2, 1).weight(12340));
    storeOpen(conn(), OpenRow(9, "D-77", today(7, 45)).masters(3, 1).weight(0));
    storeOpen(conn(), OpenRow(2, "F-8", today(6, 0)).weight(950));

    WeighScreen& form = open();

    ASSERT_EQ(form.Flex->Rows(), 4);
    EXPECT_EQ(gridRow(*form.Flex, 1), (QStringList{"D-77", "15/03/26 07:45", "Sinar Jaya", "", "9"}))
        << "a weight of 0 shows as an empty cell";
    EXPECT_EQ(gridRow(*form.Flex, 2), (QStringList{"F-8", "15/03/26 06:00", "Sinar Jaya", "950", "2"}));
    EXPECT_EQ(gridRow(*form.Flex, 3), (QStringList{"B-1-AB", "14/03/26 23:05", "Maju Bersama", "12,340", "5"}));
}

// The day is decided by the exit time alone: every row here has the same entry time today, yet
// some must be left out. Both ends of the day are included, 00:00:00 and 23:59:59.
TEST_F(frmTraPenimbangan_EntryTest, CompletedWeighingsOfTodayOnlyHighestRecordFirst)
{
    const QDateTime in = today(6, 0);
    // This row leaves at midnight and has the lowest record number of those shown. Sorting by
    // record puts 26000006 ahead of 26000005, while sorting by exit time would put the 09:15 row
    // ahead of the midnight ones.
    storeCompleted(conn(), CompletedRow("26000004", in, today(0, 0, 0), "B-4")
                               .masters(2, 2)
                               .weights(30000, 12000)
                               .details(" SJ-9 ", "ANI", "BUDI"));
    storeCompleted(conn(), CompletedRow("26000007", in, today(23, 59, 59), "B-7").weights(12000, 30000));
    storeCompleted(conn(), CompletedRow("26000005", in, today(9, 15), "B-5").weights(0, 0));
    // Not today: yesterday's last second and tomorrow's first.
    storeCompleted(conn(), {"26000003", in, QDateTime(kToday.addDays(-1), QTime(23, 59, 59)), "B-3"});
    storeCompleted(conn(), {"26000009", in, QDateTime(kToday.addDays(1), QTime(0, 0)), "B-9"});
    // Stored with the date alone: today's is today's, yesterday's and tomorrow's are not.
    for (const auto& [record, day] : {std::pair{"26000006", kToday}, std::pair{"26000002", kToday.addDays(-1)},
                                      std::pair{"26000010", kToday.addDays(1)}}) {
        // The row is first stored with a full time at noon, and the update then replaces the exit
        // time with a bare date such as 2026-03-15. This covers rows whose column holds no time
        // part.
        storeCompleted(conn(), {QString::fromLatin1(record), in, QDateTime(day, QTime(12, 0)), "B-D"});
        conn().exec(QStringLiteral("UPDATE TblTrans_Penimbangan2 SET TglKeluar = ? WHERE NoRecord = ?"),
                    {day.toString(Qt::ISODate), QString::fromLatin1(record)});
    }

    WeighScreen& form = open();

    // Of the eight stored records, the four that left today remain.
    EXPECT_EQ(gridColumn(*form.FlexDataSelesai, 1), (QStringList{"26000007", "26000006", "26000005", "26000004"}));
    EXPECT_EQ(form.FlexDataSelesai->TextMatrix(2, 3), QStringLiteral("15/03/26 00:00")) << "a date alone is midnight";
    // Netto is 30,000 - 12,000 = 18,000. The note appears twice: trimmed in the visible column,
    // and exactly as stored in the last hidden one. The two columns before that hold the master
    // keys.
    EXPECT_EQ(gridRow(*form.FlexDataSelesai, 4),
              (QStringList{"", "26000004", "15/03/26 06:00", "15/03/26 00:00", "B-4", "Maju Bersama", "Batu Split",
                           "SJ-9", "30,000", "12,000", "18,000", "ANI", "BUDI", "2", "2", " SJ-9 "}));
    // Here the second weight is the larger, 12,000 against 30,000, so a plain first minus second
    // would give -18,000.
    EXPECT_EQ(form.FlexDataSelesai->TextMatrix(1, 10), QStringLiteral("18,000")) << "netto is the absolute difference";
    EXPECT_EQ(form.FlexDataSelesai->TextMatrix(3, 8), QStringLiteral("0")) << "a weight of 0 shows 0 here";
    EXPECT_EQ(form.FlexDataSelesai->TextMatrix(3, 10), QStringLiteral("0"));
}

// Rows arrive through a second connection, as from another station, so the open screen learns of
// them only by reading the database again. Every way of refreshing must update both grids, not
// just the one its button sits under.
TEST_F(frmTraPenimbangan_EntryTest, BothRefreshButtonsAndTheTimerRefreshBothGrids)
{
    WeighScreen& form = open();
    const struct {
        const char* name;
        std::function<void()> refresh;
    } ways[] = {
        {"Refresh under the open weighings", [&] { form.cmdEntry[WeighScreen::RefreshOpenButton]->click(); }},
        {"Refresh under the completed weighings", [&] { form.cmdEntry[WeighScreen::RefreshCompletedButton]->click(); }},
        {"the 60 s timer", [&] { form.timerRefreshData->tick(); }},
    };
    // The counter gives each pass a later time and a higher record number, for example 08:02 and
    // 26000002 in the second pass. The new rows therefore belong at the top of both grids.
    int next = 1;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        auto other = otherStation();
        const QString plate = QStringLiteral("K-%1").arg(next);
        const QString record = QStringLiteral("2600000%1").arg(next);
        storeOpen(other, {next, plate, today(8, next)});
        storeCompleted(other, {record, today(7, 0), today(9, 0), plate});
        // Shows that the row is not on the screen yet, so its appearance below is the work of this
        // refresh and not of an earlier one.
        ASSERT_FALSE(gridColumn(*form.Flex, 0).contains(plate));

        expectNoBox(way.refresh);

        // The heading is not part of what gridColumn returns, so the first entry is the topmost
        // data row.
        EXPECT_EQ(gridColumn(*form.Flex, 0).first(), plate);
        EXPECT_EQ(gridColumn(*form.FlexDataSelesai, 1).first(), record);
        ++next;
    }
}

// ---- list boxes ----

TEST_F(frmTraPenimbangan_EntryTest, ListBoxesHoldNameCodeAndKeyInNameOrder)
{
    WeighScreen& form = open();
    // Name order differs from storage order: key 2 comes first. The two companies of the same name
    // stay separate entries, P01 before P03, each with its own code and key.
    ASSERT_EQ(form.cboPeru->rowCount(), 3);
    const struct {
        QString name, code;
        std::int64_t key;
    } companies[] = {{"Maju Bersama", "P02", 2}, {"Sinar Jaya", "P01", 1}, {"Sinar Jaya", "P03", 3}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(form.cboPeru->name(row), companies[row].name) << row;
        EXPECT_EQ(form.cboPeru->code(row), companies[row].code) << row;
        EXPECT_EQ(form.cboPeru->key(row), companies[row].key) << row;
    }
    ASSERT_EQ(form.cboBrg->rowCount(), 2);
    EXPECT_EQ(form.cboBrg->name(0), QStringLiteral("Batu Split"));
    EXPECT_EQ(form.cboBrg->key(0), 2);
    // No entry is preselected, so the weigh button's checks can tell an unchosen company or
    // material from a chosen one.
    EXPECT_EQ(form.cboPeru->selectedKey(), std::nullopt);
    EXPECT_EQ(form.cboBrg->selectedKey(), std::nullopt);
}

// ---- modes, fields, cancel ----

TEST_F(frmTraPenimbangan_EntryTest, PlateEntryAndDetailsModes)
{
    WeighScreen& form = open();
    const QColor white(0xFF, 0xFF, 0xFF);
    // Asks the application for the default colour of this kind of widget. The field's own palette
    // would not do, because the screen recolours the plate fields when the mode changes.
    const QColor system = QApplication::palette(form.TxtNopol[1]).color(QPalette::Base);
    const std::vector<QWidget*> details{form.cboPeru, form.cboBrg, form.txtSopir, form.TxtKet};

    // The screen opens in plate entry mode, so locking first and unlocking afterwards makes both
    // calls change something.
    form.KunciNopol();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(fieldLocked(form.TxtNopol[i])) << i;
        EXPECT_EQ(background(form.TxtNopol[i]), system) << i;
    }
    EXPECT_EQ(background(form.Text2), system);
    EXPECT_EQ(background(form.Text4), system);
    for (QWidget* detail : details)
        EXPECT_TRUE(detail->isEnabled());

    form.BukaNopol();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(fieldLocked(form.TxtNopol[i])) << i;
        EXPECT_EQ(background(form.TxtNopol[i]), white) << i;
    }
    EXPECT_EQ(background(form.Text2), white);
    EXPECT_EQ(background(form.Text4), white);
    for (QWidget* detail : details)
        EXPECT_FALSE(detail->isEnabled());
}

// The checks run in the order code, plate, company, material, and the first one that fails shows
// its box and ends the attempt. The two cases with several gaps establish that order, since only
// the first gap may be reported.
TEST_F(frmTraPenimbangan_EntryTest, WeighButtonChecksTheFieldsInOrder)
{
    WeighScreen& form = open();
    const QString plateMessage = QStringLiteral(
        "No Polisi Kendaraan Masih Kosong, \r\n"
        " atau anda belum menekan enter di kolom nomor polisi");
    const struct {
        const char* name;
        bool code, plate, company, material;
        const char* prompt;  // nullptr: the weigh action runs
        QWidget* focus;
    } cases[] = {
        {"no code", false, true, true, true, "Kode Transaksi Masih Kosong !", nullptr},
        {"no plate", true, false, true, true, nullptr, form.TxtNopol[1]},
        {"no company", true, true, false, true, "Nama Supplier tidak boleh kosong", form.cboPeru},
        {"no material", true, true, true, false, "Nama material tidak boleh kosong", form.cboBrg},
        {"nothing at all: the code first", false, false, false, false, "Kode Transaksi Masih Kosong !", nullptr},
        {"plate before company", true, false, false, false, nullptr, form.TxtNopol[1]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case filled in; a company selected there would otherwise hide
        // the missing one here.
        form.KosongTxt();
        form.KunciNopol();  // as after a plate lookup, so the details take the focus
        // Two spaces must count as no code, so the check has to trim the text and not just test
        // its length.
        form.txtKode->setText(c.code ? QStringLiteral("13") : QStringLiteral("  "));
        // The check looks at the whole plate in element 0, not at the typed segments, which is why
        // its message also mentions pressing Enter.
        form.TxtNopol[0]->setText(c.plate ? QStringLiteral("B-123-XY") : QString());
        if (c.company)
            form.cboPeru->setSelectedKey(3);
        if (c.material)
            form.cboBrg->setSelectedKey(1);
        // The focus starts on a field that no case expects, so finding it on the faulty field
        // afterwards proves that the check moved it.
        form.txtSopir->setFocus();
        // A case without its own prompt expects the plate message, which is kept apart as
        // plateMessage.
        const QString prompt = c.prompt ? QString::fromLatin1(c.prompt) : plateMessage;
        expectBox(vbOK, prompt, QStringLiteral("Pesan"), vbInformation,
                  [&] { form.cmdEntry[WeighScreen::WeighButton]->click(); });
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), c.focus);
        }
    }

    // All four filled: the weigh action runs and asks first whether the truck is ready.
    form.txtKode->setText(QStringLiteral("13"));
    form.TxtNopol[0]->setText(QStringLiteral("B-123-XY"));
    form.cboPeru->setSelectedKey(1);
    form.cboBrg->setSelectedKey(2);
    // Getting as far as this question shows that all four checks passed. It is answered with No,
    // so no weighing is started.
    expectBox(vbNo, QStringLiteral("Apakah Truck sudah siap menimbang?"), QStringLiteral("Konfirmasi"),
              vbYesNo | vbQuestion, [&] { form.cmdEntry[WeighScreen::WeighButton]->click(); });
}

// Fills the screen as a second weighing would, then cancels it. What survives matters as much as
// what is cleared: code, first clerk and mode still hold the loaded weighing's values.
TEST_F(frmTraPenimbangan_EntryTest, EscClearsTheFieldsButKeepsCodeClerkAndMode)
{
    storeOpen(conn(), OpenRow(4, "B-123-XY", today(7, 30)).masters(2, 1).weight(15000).details("DO-1", "Udin", "ANI"));
    WeighScreen& form = open();
    form.TxtNopol[1]->setText(QStringLiteral("B"));
    form.TxtNopol[0]->setText(QStringLiteral("B-123-XY"));
    // The whole-plate field starts hidden, so it is shown here to make its hiding by Esc a real
    // change.
    form.TxtNopol[0]->show();
    form.TransMode = kTransMode2;
    form.panggil_data();
    // Loading an open weighing gives no record number or second weight, so both are set by hand
    // for the cancel to clear.
    form.lblNoRec->setText(QStringLiteral("26000001"));
    form.lblBerat2->setText(QStringLiteral("9,000"));
    // Without a successful load the checks for empty fields would pass even if Esc did nothing.
    ASSERT_EQ(form.txtSopir->text(), QStringLiteral("Udin"));
    form.txtSopir->setFocus();

    // The key goes to the form while a text box has the focus, so the form itself must handle it.
    expectNoBox([&] { typeKey(&form, Qt::Key_Escape); });

    EXPECT_TRUE(form.TxtNopol[0]->isHidden());
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(form.TxtNopol[i]->text(), QString()) << i;
    EXPECT_EQ(form.cboPeru->text(), QString());
    EXPECT_EQ(form.cboBrg->selectedKey(), std::nullopt);
    EXPECT_EQ(form.txtSopir->text(), QString());
    EXPECT_EQ(form.TxtKet->text(), QString());
    EXPECT_EQ(form.lblTglJam.at(1)->text(), QString());
    EXPECT_EQ(form.lblTglJam.at(2)->text(), QString());
    EXPECT_EQ(form.lblNoRec->text(), QString());
    // Cleared weights read 0 and not an empty text, unlike the other fields.
    for (QLabel* weight : {form.lblBerat1, form.lblBerat2, form.lblNetto})
        EXPECT_EQ(weight->text(), QStringLiteral("0"));
    EXPECT_EQ(form.lblSequence->text(), QStringLiteral("Ready"));
    EXPECT_FALSE(form.TxtNopol[1]->isReadOnly());
    EXPECT_FALSE(form.cboPeru->isEnabled());
    EXPECT_TRUE(form.imgTimbang1->isHidden());
    EXPECT_FALSE(form.Frame4->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), form.TxtNopol[1]);
    // Left until the next plate lookup.
    EXPECT_EQ(form.TransMode, QStringLiteral("Trans 2"));
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("4"));
    EXPECT_EQ(form.txtClerk1->text(), QStringLiteral("ANI"));
    // The loaded weighing must be dropped along with the fields; otherwise a later step could
    // still work from a record that the screen no longer shows.
    EXPECT_FALSE(form.loadedWeighing().has_value());
}

// ---- an open weighing loaded ----

TEST_F(frmTraPenimbangan_EntryTest, PanggilDataLoadsTheOpenWeighingOfThePlate)
{
    storeOpen(
        conn(),
        OpenRow(4, "B-123-XY", today(7, 30, 15)).masters(3, 2).weight(15320).details(" DO-77 ", " Udin ", " ANI "));
    // A second open weighing makes sure that the row is chosen by its plate and is not simply the
    // only or the latest one.
    storeOpen(conn(), {5, "B-9", today(8, 0)});
    WeighScreen& form = open();
    form.TxtNopol[0]->setText(QStringLiteral("B-123-XY"));

    expectNoBox([&] { form.panggil_data(); });

    EXPECT_EQ(form.txtKode->text(), QStringLiteral("4"));
    EXPECT_EQ(form.kodeTimb1(), 4);
    EXPECT_EQ(form.txtSopir->text(), QStringLiteral("Udin"));
    EXPECT_EQ(form.cboPeru->selectedKey(), 3) << "the second 'Sinar Jaya', chosen by its key";
    EXPECT_EQ(form.cboPeru->text(), QStringLiteral("Sinar Jaya"));
    EXPECT_EQ(form.cboBrg->selectedKey(), 2);
    EXPECT_EQ(form.TxtKet->text(), QStringLiteral("DO-77"));
    EXPECT_EQ(form.lblBerat1->text(), QStringLiteral("15,320"));
    // The screen shows a four-digit year and seconds, whereas the grids show 15/03/26 07:30 for
    // the same moment.
    EXPECT_EQ(form.lblTglJam.at(1)->text(), QStringLiteral("15/03/2026 07:30:15"));
    EXPECT_EQ(form.txtClerk1->text(), QStringLiteral("ANI"));
    ASSERT_TRUE(form.loadedWeighing().has_value());
    EXPECT_EQ(form.loadedWeighing()->kodeTimb1, 4);
    // The loaded record keeps the weight as a number, while the label holds the formatted text
    // 15,320 with its thousands comma.
    EXPECT_EQ(form.loadedWeighing()->berat1, 15320);
    EXPECT_EQ(form.loadedWeighing()->tgl, today(7, 30, 15));
    // Details mode.
    EXPECT_TRUE(form.TxtNopol[1]->isReadOnly());
    EXPECT_TRUE(form.cboPeru->isEnabled());
}

TEST_F(frmTraPenimbangan_EntryTest, PanggilDataFetchesAMasterAddedAtAnotherStation)
{
    // The screen is opened before the company exists, so its list box was filled without key 40.
    // Loading the weighing must bring that entry in before it can be selected.
    WeighScreen& form = open();
    auto other = otherStation();
    storeCompany(other, 40, QStringLiteral("P40"), QStringLiteral("Baru Datang"));
    storeOpen(other, OpenRow(1, "B-1", today(8, 0)).masters(40, 1));
    form.TxtNopol[0]->setText(QStringLiteral("B-1"));
    form.panggil_data();
    EXPECT_EQ(form.cboPeru->selectedKey(), 40);
    EXPECT_EQ(form.cboBrg->selectedKey(), 1);
}

TEST_F(frmTraPenimbangan_EntryTest, FirstWeighingPhotoOfALoadedWeighing)
{
    storeOpen(conn(), {4, "B-123-XY", today(7, 30)});
    const QString folder = dir.filePath(QStringLiteral("foto"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Chosen without a trailing separator: the photo is still found inside the folder.
    mdlGlbVar::FotoPath = folder;
    WeighScreen& form = open();
    form.TxtNopol[0]->setText(QStringLiteral("B-123-XY"));

    // The first call has no photo to find and must show the notice instead. The second call, after
    // the file is written, must look on the disk again and swap the two.
    form.panggil_data();
    EXPECT_TRUE(form.imgTimbang1->isHidden()) << "no photo yet";
    EXPECT_FALSE(form.lblNoPhoto->isHidden());

    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    // The file name is Timbang1, the whole plate and .jpg. Joined to the folder without a
    // separator, it would point to a file named fotoTimbang1B-123-XY.jpg beside the folder.
    ASSERT_TRUE(photo.save(QDir(folder).filePath(QStringLiteral("Timbang1B-123-XY.jpg")), "JPG"));
    form.panggil_data();
    EXPECT_FALSE(form.imgTimbang1->isHidden());
    EXPECT_FALSE(form.imgTimbang1->pixmap().isNull());
    EXPECT_TRUE(form.lblNoPhoto->isHidden());
}

// ---- numbers ----

TEST_F(frmTraPenimbangan_EntryTest, NoRecordDrawsTheNextNumberOfTheYear)
{
    // A record number is the two-digit year followed by six digits, so the first of 2026 is
    // 26000001.
    WeighScreen& form = open();

    // The year's first number is kept in TblMst_NoRec.
    expectNoBox([&] { EXPECT_TRUE(form.NoRecord()); });
    EXPECT_EQ(form.lblNoRec->text(), QStringLiteral("26000001"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT noRecord FROM TblMst_NoRec")).toString(),
              QStringLiteral("26000001"));

    // Only numbers of the current year count: 26000041 leads to 26000042, and 25000900 from the
    // year before has no effect.
    testing::storeRecordNumber(conn(), QStringLiteral("26000041"));
    testing::storeRecordNumber(conn(), QStringLiteral("25000900"));
    // The marker text shows that TblMst_NoRec is written only for the first number of a year; a
    // later draw leaves it alone.
    conn().exec(QStringLiteral("UPDATE TblMst_NoRec SET noRecord = 'untouched'"));
    EXPECT_TRUE(form.NoRecord());
    EXPECT_EQ(form.lblNoRec->text(), QStringLiteral("26000042"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT noRecord FROM TblMst_NoRec")).toString(),
              QStringLiteral("untouched"));
}

TEST_F(frmTraPenimbangan_EntryTest, NoRecordRefusesOnceTheYearsNumbersAreUsedUp)
{
    // This is the last number that fits: adding 1 would give 27000000, which carries the prefix of
    // the following year.
    testing::storeRecordNumber(conn(), QStringLiteral("26999999"));
    WeighScreen& form = open();
    form.lblNoRec->setText(QStringLiteral("26000500"));  // an earlier, stale number

    // The false return tells the caller that no number was drawn, in addition to the box that the
    // operator sees.
    expectBox(vbOK, QStringLiteral("Nomor record tahun ini sudah habis (999999). Hubungi Administrator anda."),
              QStringLiteral("Pesan"), vbCritical, [&] { EXPECT_FALSE(form.NoRecord()); });

    EXPECT_EQ(form.lblNoRec->text(), QString()) << "no stale number is left to store";
}

// The code is worked out from the database at each call: 1 with no open weighings, then 20 + 1 =
// 21 once another station has stored code 20.
TEST_F(frmTraPenimbangan_EntryTest, NoAkhir1DrawsTheNextCode)
{
    WeighScreen& form = open();
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("1"));
    auto other = otherStation();
    storeOpen(other, {20, "B-20", today(8, 0)});
    form.NoAkhir1();
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("21"));
    EXPECT_EQ(form.kodeTimb1(), 21);
}

// ---- reprint ----

class ReprintTest : public frmTraPenimbangan_EntryTest {
protected:
    // The completed grid lists the highest record first, so row 1 is 26000003 and row 2 is
    // 26000002; the tests below pick rows on that basis. The reprint right is granted here, and
    // the refusal test takes it away again.
    void SetUp() override
    {
        frmTraPenimbangan_EntryTest::SetUp();
        storeCompleted(conn(), {"26000002", today(6, 0), today(8, 0), "B-2"});
        storeCompleted(conn(), {"26000003", today(6, 0), today(9, 0), "B-3"});
        mdlGlbVar::HA_TransCU = true;
    }

    std::int64_t historyRows() { return testing::countRows(conn(), QStringLiteral("TblMisc_History")); }
    std::int64_t copies(const char* record)
    {
        return conn()
            .scalar(QStringLiteral("SELECT Copy FROM TblTrans_Penimbangan2 WHERE NoRecord = ?"),
                    {QString::fromLatin1(record)})
            .toInt();
    }
    void press(WeighScreen& form) { form.cmdEntry[WeighScreen::ReprintButton]->click(); }
    // The ticket goes to a file standing in for the text printer, never to a real printer.
    void textTicketsToAFile()
    {
        const QString port = dir.filePath(QStringLiteral("lp0"));
        // Opening the file for writing creates it, and the temporary object closes it at the end
        // of the statement, so the path exists before a ticket is sent there.
        QFile(port).open(QIODevice::WriteOnly);
        tickets.emplace(TicketOutput{port, std::chrono::milliseconds(500), QString(), {}});
        writeSetting(QStringLiteral("cetakTiketDraft"), QStringLiteral("1"));
    }
    // The ticket redirection is ended before the base tear-down because its file lies in the
    // fixture's folder. Left to the member's destructor, it would last until after the base had
    // finished.
    void TearDown() override
    {
        tickets.reset();
        frmTraPenimbangan_EntryTest::TearDown();
    }
    // Empty unless a test calls textTicketsToAFile(), so the refusal tests, which print nothing,
    // set up no redirection.
    std::optional<ScopedTicketOutput> tickets;
};

TEST_F(ReprintTest, WithoutTheRightRefusedBeforeAnyReasonIsAsked)
{
    mdlGlbVar::HA_TransCU = false;
    WeighScreen& form = open();
    // A valid row is selected, so the missing right is the only possible cause of the refusal.
    form.FlexDataSelesai->setRow(2);
    expectBox(vbOK, QStringLiteral("Anda tidak memiliki hak mencetak ulang tiket"), QStringLiteral("Pesan"), vbCritical,
              [&] { press(form); });
    EXPECT_EQ(form.reprintReason(), QString());
}

TEST_F(ReprintTest, HeadingRowRefused)
{
    WeighScreen& form = open();
    // Fixes the starting point: after a load the current row is the heading, which must not be
    // taken for a record.
    ASSERT_EQ(form.FlexDataSelesai->Row(), 0);
    expectBox(vbOK, QStringLiteral("Anda belum memilih data yang akan dicetak ulang !"), QStringLiteral("Pesan"),
              vbInformation, [&] { press(form); });
}

TEST_F(ReprintTest, EmptyReasonRefusedAndTheRowStaysPicked)
{
    WeighScreen& form = open();
    form.FlexDataSelesai->setRow(2);
    // Cancelling the input box yields an empty reason, and the second answer closes the refusal
    // that follows.
    boxes->cancel().answer(vbOK);
    press(form);
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].kind, Box::Kind::Input);
    EXPECT_EQ(boxes->shown()[0].prompt, QStringLiteral("Alasan Cetak ulang "));
    EXPECT_EQ(boxes->shown()[0].title, QStringLiteral("Pesan"));
    EXPECT_EQ(boxes->shown()[1].prompt, QStringLiteral("Anda harus mengisi alasan Mencetak ulang"));
    EXPECT_EQ(boxes->shown()[1].style, vbExclamation);
    EXPECT_EQ(boxes->shown()[1].title, QStringLiteral("Pesan"));
    EXPECT_EQ(QApplication::focusWidget(), form.FlexDataSelesai);
    // The selection is checked through the record in the current row, so the operator can try
    // again without picking it anew.
    EXPECT_EQ(form.FlexDataSelesai->TextMatrix(form.FlexDataSelesai->Row(), 1), QStringLiteral("26000002"));
    EXPECT_EQ(form.reprintReason(), QString());
}

TEST_F(ReprintTest, ReasonGivenPicksTheRecordAndKeepsTheReason)
{
    textTicketsToAFile();
    WeighScreen& form = open();
    form.FlexDataSelesai->setRow(1);
    boxes->type(QStringLiteral(" "));  // a blank is a reason
    press(form);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(mdlGlbVar::SelectedNoRecord, QStringLiteral("26000003"));
    EXPECT_EQ(mdlGlbVar::SelectedRow, 1);
    EXPECT_EQ(form.reprintReason(), QStringLiteral(" "));
    // An accepted reprint adds one history row, while the ticket's own Copy value stays at 0.
    EXPECT_EQ(historyRows(), 1);
    EXPECT_EQ(copies("26000003"), 0);
}

TEST_F(ReprintTest, TheRecordIsTheOneTheRowCarriesWhateverItsCellShows)
{
    textTicketsToAFile();
    WeighScreen& form = open();
    // The record number column shows another record's number: the row's own record is printed.
    form.FlexDataSelesai->setTextMatrix(1, 1, QStringLiteral("26000002"));
    form.FlexDataSelesai->setRow(1);
    boxes->cancel().answer(vbOK);  // no reason: the row stays picked, by its record
    press(form);
    EXPECT_EQ(form.FlexDataSelesai->Row(), 1);
    // A refused reprint must leave no trace in the history.
    EXPECT_EQ(historyRows(), 0);

    // Starts the list of boxes and answers afresh for the second attempt, which this time supplies
    // a reason.
    boxes->clear();
    boxes->type(QStringLiteral("kertas macet"));
    press(form);
    EXPECT_EQ(mdlGlbVar::SelectedNoRecord, QStringLiteral("26000003"));
    // The history row is found by its reason text and must name 26000003, the record that the row
    // carries, although the cell reads 26000002.
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("SELECT NoRecord FROM TblMisc_History WHERE Description = ?"),
                          {QStringLiteral("kertas macet")})
                  .toString(),
              QStringLiteral("26000003"));
}

// ---- keys and focus colours ----

TEST_F(frmTraPenimbangan_EntryTest, EnterWalksTheDetailsToTheWeighButton)
{
    WeighScreen& form = open();
    // The details are disabled in plate entry mode, and a disabled widget cannot take the focus,
    // so the walk needs details mode.
    form.KunciNopol();
    form.cboPeru->setFocus();
    const std::vector<QWidget*> order{form.cboBrg, form.txtSopir, form.TxtKet, form.cmdEntry[WeighScreen::WeighButton]};
    for (QWidget* next : order) {
        typeKey(&form, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }
}

TEST_F(frmTraPenimbangan_EntryTest, FocusColours)
{
    WeighScreen& form = open();
    form.KunciNopol();
    // Read before the loop gives the code field the focus, so it is the colour that the field must
    // return to.
    const QColor normalText = background(form.txtKode);
    for (QWidget* field : std::vector<QWidget*>{form.txtKode, form.cboPeru, form.txtSopir, form.TxtKet, form.Flex}) {
        field->setFocus();
        // Lets pending events be handled, so the colour is checked after the focus change has
        // taken effect.
        QCoreApplication::processEvents();
        EXPECT_EQ(background(field), FocusTextColour) << field->metaObject()->className();
    }
    EXPECT_EQ(background(form.txtKode), normalText) << "back to normal once left";
    form.cmdEntry[WeighScreen::CancelButton]->setFocus();
    // A focused button is marked through its Button role and with a colour of its own, not the one
    // used for text fields.
    EXPECT_EQ(form.cmdEntry[WeighScreen::CancelButton]->palette().color(QPalette::Button), FocusButtonColour);
}

TEST_F(frmTraPenimbangan_EntryTest, FieldLengths)
{
    WeighScreen& form = open();
    // QLineEdit applies maxLength to text set by code as well as to typing, so a longer stored
    // driver name or note would appear cut off at 50 or 100 characters.
    EXPECT_EQ(form.txtSopir->maxLength(), 50);
    EXPECT_EQ(form.TxtKet->maxLength(), 100);
    EXPECT_TRUE(form.txtClerk1->isReadOnly());
}

}  // namespace
}  // namespace vurno
