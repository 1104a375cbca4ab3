// An operator's day at the station, as one test: the program started as the executable starts
// it, on a fresh data folder, with real timers, the indicator simulator at the other end, and
// every step driven through the windows. Each step is a function named after it, so a failure
// names the step.
#include "CoreFixture.h"
#include "IndicatorSimulator.h"
#include "ProgramFixture.h"
#include "WaitFor.h"
#include "WidgetInput.h"
#include "platform/db/Connection.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/FormTimer.h"
#include "platform/reportrt/ReportViewer.h"
#include "platform/vb/Clock.h"
#include "platform/vb/PrivateProfile.h"
#include "tests/support/OdbcTestEnvironment.h"
#include "vurno/Station.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/FrmMiscl_NewUser.h"
#include "vurno/core/Program.h"
#include "vurno/core/UserRightsStore.h"
#include "vurno/core/frmLogin.h"
#include "vurno/core/frmMiscl_DB.h"
#include "vurno/core/frmMiscl_HakAkses.h"
#include "vurno/core/frmMiscl_Options.h"
#include "vurno/core/frmMstBarang_Entry.h"
#include "vurno/core/frmMstBarang_View.h"
#include "vurno/core/frmMstPerusahaan_Entry.h"
#include "vurno/core/frmMstPerusahaan_View.h"
#include "vurno/core/frmUtama.h"
#include "vurno/core/mdlBrowseFolder.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/ReportFolder.h"
#include "vurno/reports/frmLapBelumTimbang2_View.h"
#include "vurno/reports/frmLapHarian_View.h"
#include "vurno/reports/frmLapKoreksi_View.h"
#include "vurno/reports/frmLapMaterial_View.h"
#include "vurno/reports/frmLapSupplier_View.h"
#include "vurno/reports/frmMiscl_Report.h"
#include "vurno/weighing/CetakTiket.h"
#include "vurno/weighing/IndicatorLink.h"
#include "vurno/weighing/WeighingLog.h"
#include "vurno/weighing/frmTraBelumTimbang2_View.h"
#include "vurno/weighing/frmTraPenimbangan_Entry.h"
#include "vurno/weighing/frmTra_Edit.h"
#include "vurno/weighing/frmTra_View.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace vurno;
using platform::forms::FormRegistry;
using platform::forms::vbOK;

namespace {

// A real mouse click on the first cell of a grid row.
void clickRow(platform::forms::FlexGrid& grid, int row)
{
    // An item view draws its cells on the viewport and takes its mouse events there; visualRect is
    // in the viewport's coordinates too, so the cell's centre needs no conversion for the local
    // position.
    QWidget* viewport = grid.viewport();
    const QPoint at = grid.visualRect(grid.cellIndex(row, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The last button argument is what remains held after the event: the left button on the press,
    // none on the release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once, so the grid's handlers have run when this function returns and
    // the caller can check the result directly.
    QCoreApplication::sendEvent(viewport, &press);
    QCoreApplication::sendEvent(viewport, &release);
}

// Row 0 is the heading, so the search starts at 1 and compares column 0 exactly. A missing name
// gives -1, which the caller's check for a row above 0 catches.
int gridRowOf(const platform::forms::FlexGrid& grid, const QString& name)
{
    for (int r = 1; r < grid.Rows(); ++r)
        if (grid.TextMatrix(r, 0) == name)
            return r;
    return -1;
}

// Whether any cell of the grid's data rows reads `text` (trimmed).
bool gridHas(const platform::forms::FlexGrid& grid, const QString& text)
{
    // Row 0 is skipped, so a heading with the same words does not count as a find.
    for (int r = 1; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c)
            if (grid.TextMatrix(r, c).trimmed() == text)
                return true;
    return false;
}

// Carries one running program through the whole day. The data folder, the two simulators, the
// clock and the completed record's number are shared by the steps, and each step starts from the
// windows, rows and settings the earlier ones left, so they work only in order.
class StationDayTest : public vurno::testing::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The day runs on the program's own timers.
        platform::forms::FormTimer::setManualForTests(false);
        // The temporary folder is the data folder itself, so what is kept is the day's folder.
        data = QDir(dir.path());
        qputenv("VURNO_DATA_DIR", QFile::encodeName(data.path()));
        // The ticket printer's device: a file that is there, as the device node would be.
        QFile lpt1(data.filePath(QStringLiteral("lpt1.bin")));
        // Opening for writing creates the file empty, so what printed() gives later comes from the
        // day's tickets alone. A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(lpt1.open(QIODevice::WriteOnly));
        lpt1.close();
        qputenv("VURNO_LPT1", lpt1.fileName().toUtf8());
        ASSERT_TRUE(odbcDir.isValid());
        odbc = std::make_unique<testsupport::OdbcTestEnvironment>(odbcDir.path());
        // The report files as the build puts them beside the program.
        setReportFolderForTests(QStringLiteral(VURNO_REPORT_DIR));
        // A simulator already named in the environment is kept; the one from the build is the
        // fallback.
        if (qEnvironmentVariableIsEmpty("INDICATOR_SIM"))
            qputenv("INDICATOR_SIM", VURNO_INDICATOR_SIM);
    }

    void TearDown() override
    {
        // The program ends first, while the folder, the ODBC settings and the report folder its
        // windows may use are still in place.
        vurno::testing::endProgram();
        CoreFixture::TearDown();
        odbc.reset();
        setReportFolderForTests({});
        qunsetenv("VURNO_LPT1");
    }

    QString setting(const char* name) const
    {
        // Reads the settings file itself instead of the program's variables, so the tests see what
        // was really saved. The default tells a missing key from an empty one.
        return platform::vb::readProfileString(QStringLiteral("Vurno"), QString::fromLatin1(name),
                                               QStringLiteral("<missing>"), settingsFilePath());
    }

    // Dereferences without a test, so it may be used only once the station has started; the first
    // step asserts that the window exists.
    static frmUtama& main() { return *mainWindow(); }

    void firstStartAndSettings();
    void newOperatorUser();
    void companyAndMaterial();
    void twoTrucksWeighedIn();

    // Looks the open screen up again on each call, because the screen is closed and reopened
    // during the day and a kept reference would dangle. It must be open when this is called;
    // openWeighScreen asserts that.
    frmTraPenimbangan_Entry& weighScreen() { return *FormRegistry::instance<frmTraPenimbangan_Entry>(); }
    void setReading(vurno::testing::IndicatorSimulator& from, std::int64_t weight);
    // The short form drives the TCP indicator. After the change to the serial link, the simulator
    // has to be named.
    void setReading(std::int64_t weight) { setReading(indicator, weight); }
    void openWeighScreen();
    void truckWeighedOutOverSerial();
    void correctedAndReprinted();
    void reportsOfTheDay();
    void backupAndOperatorsMenus();
    // Presses the screen's print button, exports the viewer's report to `name` in the data folder,
    // closes the viewer and gives the PDF's text.
    QString printToPdf(QAbstractButton* cetak, const QString& name);
    // Gives the history in rowid order, one string per row with the fields joined by a bar, as in
    // "cetak ulang|record|kertas macet|ADMIN". One comparison thus covers the kind, the record,
    // the reason and the user.
    QStringList history() const
    {
        QStringList rows;
        for (const platform::db::Row& r : mdlGlbVar::Conn->select(
                 QStringLiteral("SELECT jenis, NoRecord, Description, Operator FROM TblMisc_History ORDER BY rowid")))
            rows << QStringList{r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString()}.join(
                u'|');
        return rows;
    }
    static QString pdfText(const QString& pdf)
    {
        QProcess pdftotext;
        // The final "-" sends the text to standard output, and -layout keeps the columns in place.
        // The pdftotext program has to be on the search path.
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // A marker is returned instead of an empty text, so the failure messages that quote the
        // text show the real cause.
        if (!pdftotext.waitForFinished(30000))
            return QStringLiteral("<pdftotext did not finish>");
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }
    // Set when B-1234-XY is weighed out; the later steps use it to find that record in lists,
    // reports, history and backup.
    QString completedRecord;
    // Gives the weighing log without line ends, or an empty list when the file cannot be opened.
    QStringList logLines() const
    {
        QFile log(QDir(programDataDir()).filePath(kWeighingLogFileName));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"));
        // Splitting a text that ends in a line break leaves an empty last piece: "a\r\n" gives "a"
        // and "". Dropping it makes the size the number of lines written.
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }
    void typePlate(const QString& first, const QString& second, const QString& third);
    // Presses "Timbang" with these answers; gives the prompts of the boxes shown.
    QStringList pressWeigh(std::initializer_list<int> answers);
    // Gives everything sent to the ticket device since the start of the day. To see one ticket
    // alone, the caller notes the size beforehand and cuts there.
    QByteArray printed() const
    {
        QFile port(data.filePath(QStringLiteral("lpt1.bin")));
        return port.open(QIODevice::ReadOnly) ? port.readAll() : QByteArray();
    }

    QDir data;
    // There are two simulators because the serial one is started while the TCP one is still
    // running.
    vurno::testing::IndicatorSimulator indicator;
    vurno::testing::IndicatorSimulator serialIndicator;
    // A working Tuesday morning; the timers are real, the clock only says which day it is.
    std::shared_ptr<platform::vb::FixedClock> time =
        std::make_shared<platform::vb::FixedClock>(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    // Shares the clock object above, so advancing `time` moves the program's clock as well. It is
    // declared after `time` because it is built from it, and is therefore destroyed first.
    platform::vb::ScopedClock clock{time};

private:
    QTemporaryDir odbcDir;  // the data sources the settings write, outside the day's folder
    // Declared after its folder, so the environment is gone before the folder is removed even when
    // TearDown did not reset it.
    std::unique_ptr<testsupport::OdbcTestEnvironment> odbc;
};

// Tells the simulator what to send and returns once the screen has received it. The ASSERTs leave
// only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop their own step.
void StationDayTest::setReading(vurno::testing::IndicatorSimulator& from, std::int64_t weight)
{
    ASSERT_TRUE(from.command(QStringLiteral("w %1").arg(weight)));
    ASSERT_TRUE(from.command(QStringLiteral("s on")));
    // The reading must match as a whole, the weight and both flags, so a reading with the right
    // weight but a flag still off does not end the wait.
    const LiveReading wanted{weight, true, true};
    // The weight crosses a real connection and real timers, so the screen is polled for up to 10
    // seconds instead of being read once.
    ASSERT_TRUE(vurno::testing::waitFor([&] { return weighScreen().link().reading() == wanted; }, 10000))
        << "the screen shows the indicator's " << weight;
}

void StationDayTest::typePlate(const QString& first, const QString& second, const QString& third)
{
    frmTraPenimbangan_Entry& form = weighScreen();
    // The keys go to the form, not to a text box, and typing starts with the focus in TxtNopol[1].
    // A space between segments moves on and Return finishes: "b", "1234", "xy" ends as B-1234-XY
    // in TxtNopol[0].
    form.TxtNopol[1]->setFocus();
    const QStringList segments{first, second, third};
    for (int i = 0; i < segments.size(); ++i) {
        if (i > 0)
            vurno::testing::typeKey(&form, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        for (const QChar c : segments[i])
            vurno::testing::typeKey(&form, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
    vurno::testing::typeKey(&form, Qt::Key_Return);
}

QStringList StationDayTest::pressWeigh(std::initializer_list<int> answers)
{
    // Cleared first, so the prompts collected below belong to this press alone.
    boxes->clear();
    // The answers must be queued before the click, because the boxes come up and are answered
    // while click() is still running. They are used in the order given.
    for (int answer : answers)
        boxes->answer(answer);
    weighScreen().cmdEntry[frmTraPenimbangan_Entry::WeighButton]->click();
    QStringList prompts;
    for (const auto& box : boxes->shown())
        prompts << box.prompt;
    // The boxes stay recorded after this returns; the weighing steps clear them before the next
    // exact count.
    return prompts;
}

// Penimbangan from the menu, until the screen hears the indicator.
void StationDayTest::openWeighScreen()
{
    // The box about the camera appears while the menu action runs, so its answer has to be
    // waiting.
    boxes->answer(vbOK);
    main().mnuTransPenimbangan->trigger();
    // A QPointer turns null if the window is destroyed, which the wait below tests on each try
    // instead of reading a dead window.
    QPointer<frmTraPenimbangan_Entry> form = FormRegistry::instance<frmTraPenimbangan_Entry>();
    ASSERT_TRUE(form) << "Penimbangan opened the weighing screen";
    // There is no camera here: the screen says so once as it opens.
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Initializing Image handle failed."));
    expectBoxesSettled();
    boxes->clear();
    vurno::testing::activate(form);
    // An open window is not yet a live link. Returning earlier would let a step weigh before the
    // first reading has come in.
    ASSERT_TRUE(vurno::testing::waitFor([&] { return form && form->link().reading().connected; }, 10000))
        << "the screen hears the indicator";
}

// First start; ADMIN logs in and sets the company, the indicator over TCP at the simulator, the
// photo and backup folders and both tickets as draft text; then logs out and in again, since the
// identity is read at login.
void StationDayTest::firstStartAndSettings()
{
    // Port 0 lets the system pick a free one, so parallel runs do not collide; tcpPort() gives the
    // number that is typed into the settings below.
    ASSERT_TRUE(indicator.start({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--interval"),
                                 QStringLiteral("50"), QStringLiteral("--weight"), QStringLiteral("0")}))
        << indicator.error().toStdString();
    ASSERT_TRUE(startStation());
    ASSERT_TRUE(mainWindow()) << "the main window opened";
    // The data folder held nothing but the printer's file, so the settings file and the database
    // were made by the start itself.
    EXPECT_TRUE(QFileInfo::exists(settingsFilePath()));
    EXPECT_TRUE(QFileInfo::exists(defaultDatabasePath()));

    ASSERT_NO_FATAL_FAILURE(vurno::testing::logIn(QStringLiteral("ADMIN"), QStringLiteral("admin")));
    EXPECT_EQ(mdlGlbVar::UserName, QStringLiteral("ADMIN"));

    main().mnuPengaturan->trigger();
    QPointer<frmMiscl_Options> options = FormRegistry::instance<frmMiscl_Options>();
    ASSERT_TRUE(options) << "Pengaturan opened the settings window";
    vurno::testing::activate(options);
    options->txtNama->setText(QStringLiteral("PT Timbang Sejahtera"));
    options->txtAlamat1->setText(QStringLiteral("Jl. Raya Pelabuhan 12"));
    options->txtAlamat2->setText(QStringLiteral("Surabaya"));
    // Index 1 is the TCP choice, stored as "IP"; index 0, used in the later serial step, is stored
    // as "RS".
    options->Option1[1]->click();
    options->txtIPAddress->setText(QStringLiteral("127.0.0.1"));
    options->txtIPPort->setText(QString::number(indicator.tcpPort()));
    // The photo folder through the folder picker; the backup folder typed.
    QString pickerTitle;
    // Stands in for the folder dialog: it keeps the title it was given and answers with a path. It
    // captures locals by reference, so it is removed right after the click, before they go out of
    // scope.
    setFolderPicker([&](QWidget*, const QString& title, const QString&) {
        pickerTitle = title;
        return data.filePath(QStringLiteral("foto"));
    });
    options->cmdBrowse[2]->click();
    setFolderPicker({});
    EXPECT_EQ(pickerTitle, QStringLiteral("Pilih Lokasi data Foto "));
    EXPECT_EQ(options->txtFoto->text(), data.filePath(QStringLiteral("foto")));
    options->txtBAK->setText(data.filePath(QStringLiteral("backup")));
    options->chkCetakTiket1->setChecked(true);
    options->chkCetakTiket2->setChecked(true);
    options->chkCetakTiketDraft->setChecked(true);
    // Saving shows one box, answered here in advance; the exact count after the click would reveal
    // an unexpected second one.
    boxes->answer(vbOK);
    options->cmdEntry[0]->click();
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown().back().prompt,
              QStringLiteral("Setting telah disimpan, anda harus restart Vurno agar setting baru dapat berfungsi"));
    boxes->clear();

    // The keys are compared with what was entered above. The spelling follows the settings file,
    // and a ticked box is stored as "1".
    const std::pair<const char*, QString> keys[] = {
        {"Perusahaan", QStringLiteral("PT Timbang Sejahtera")},
        {"Alamat1", QStringLiteral("Jl. Raya Pelabuhan 12")},
        {"Alamat2", QStringLiteral("Surabaya")},
        {"Protokol", QStringLiteral("IP")},
        {"IPAddress", QStringLiteral("127.0.0.1")},
        {"IPPort", QString::number(indicator.tcpPort())},
        {"AlamatFoto", data.filePath(QStringLiteral("foto"))},
        {"AlamatBAK", data.filePath(QStringLiteral("backup"))},
        {"CetakTiket1", QStringLiteral("1")},
        {"CetakTiket2", QStringLiteral("1")},
        {"cetakTiketDraft", QStringLiteral("1")},
    };
    for (const auto& [name, value] : keys)
        EXPECT_EQ(setting(name), value) << name;
    // The test passes paths and creates neither folder itself, so finding them shows the program
    // did. A later step saves a picture into foto and needs it there.
    EXPECT_TRUE(QFileInfo(data.filePath(QStringLiteral("foto"))).isDir());
    EXPECT_TRUE(QFileInfo(data.filePath(QStringLiteral("backup"))).isDir()) << "saving made the backup folder";

    // Saving may already have closed the window; the QPointer is then null and there is nothing to
    // press.
    if (options)
        options->cmdEntry[1]->click();
    main().mnuFileLogout->trigger();
    // A closed window is destroyed by a deferred event. Delivering those events now removes it, so
    // the next look-up in FormRegistry cannot find a window that is on its way out. The same line
    // follows other closes for this reason.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(FormRegistry::instance<frmLogin>()) << "logging out shows the login window";
    ASSERT_NO_FATAL_FAILURE(vurno::testing::logIn(QStringLiteral("ADMIN"), QStringLiteral("admin")));
    EXPECT_EQ(mdlGlbVar::UserName, QStringLiteral("ADMIN"));
}

// Hak Akses: ADMIN makes the user OPERATOR and gives him weighing and reports only.
void StationDayTest::newOperatorUser()
{
    main().mnuAkses->trigger();
    QPointer<frmMiscl_HakAkses> rights = FormRegistry::instance<frmMiscl_HakAkses>();
    ASSERT_TRUE(rights) << "Hak Akses User opened the rights window";
    rights->cmdEntry[2]->click();  // "Entry User"
    QPointer<FrmMiscl_NewUser> newUser = FormRegistry::instance<FrmMiscl_NewUser>();
    ASSERT_TRUE(newUser) << "Entry User opened the new-user window";
    newUser->txtNama->setText(QStringLiteral("OPERATOR"));
    // The division is typed in as new text, since a fresh database need not offer it in the list.
    newUser->cboDiv->setEditText(QStringLiteral("TIMBANGAN"));
    newUser->txtPwd->setText(QStringLiteral("operator"));
    boxes->answer(vbOK);
    newUser->cmdEntry[0]->click();  // "Simpan"
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Data Telah Tersimpan!!!"));
    boxes->clear();
    newUser->cmdEntry[1]->click();  // "Tutup"
    // The entry window is destroyed here, while the rights window behind it must survive, as the
    // next check confirms.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(rights);
    // Item views put off their layout. Forcing it now gives the new row a real rectangle, without
    // which the click would land in the wrong place.
    rights->Flex->doItemsLayout();
    const int row = gridRowOf(*rights->Flex, QStringLiteral("OPERATOR"));
    ASSERT_GT(row, 0) << "the rights window lists the new user";
    clickRow(*rights->Flex, row);
    // The boxes below change the rights of the loaded user, so it has to be certain that the click
    // on the row loaded OPERATOR.
    ASSERT_EQ(rights->loadedUser(), QStringLiteral("OPERATOR"));
    rights->cmdEntry[7]->click();  // "Kosong Semua"
    // click() toggles. After "Kosong Semua" has emptied the boxes, these three clicks leave
    // exactly three of them on.
    rights->chkTransV->click();
    rights->chkTransI->click();
    rights->chkLap->click();
    boxes->answer(vbOK);
    rights->cmdEntry[0]->click();  // "Simpan"
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Hak Akses User : OPERATOR Sudah Di Update!!"));
    boxes->clear();

    // Built from the window's own list of boxes, where position i is taken as right i. Comparing
    // the full set also shows a right that was stored but not ticked.
    userrights::Rights wanted{};
    const auto rightBoxes = rights->rightBoxes();
    for (std::size_t i = 0; i < rightBoxes.size(); ++i)
        wanted[i] =
            rightBoxes[i] == rights->chkTransV || rightBoxes[i] == rights->chkTransI || rightBoxes[i] == rights->chkLap;
    const auto stored = userrights::findUser(*mdlGlbVar::Conn, QStringLiteral("OPERATOR"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rights, wanted);
    // The same three rights are read straight from their columns, so a mix-up that the window and
    // findUser have in common would still be noticed.
    for (const char* column : {"HA_TransV", "HA_TransI", "HA_Lap"})
        EXPECT_EQ(mdlGlbVar::Conn
                      ->scalar(QStringLiteral("SELECT %1 FROM TblMst_Login WHERE Nama = 'OPERATOR'")
                                   .arg(QString::fromLatin1(column)))
                      .toInt(),
                  1)
            << column;
    rights->cmdEntry[1]->click();  // "Tutup [Esc]"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// File: the company the trucks come from and the material they carry, each through its list's
// "new" button and its entry window.
void StationDayTest::companyAndMaterial()
{
    main().mnuFilePerusahaan->trigger();
    QPointer<frmMstPerusahaan_View> companies = FormRegistry::instance<frmMstPerusahaan_View>();
    ASSERT_TRUE(companies) << "Perusahaan opened the company list";
    // The list opens the entry window and stays open behind it, so both pointers are needed at
    // once.
    companies->cmdCust.at(platform::forms::ListNew)->click();
    QPointer<frmMstPerusahaan_Entry> company = FormRegistry::instance<frmMstPerusahaan_Entry>();
    ASSERT_TRUE(company) << "the company list's new button opened the entry window";
    company->txtKode->setText(QStringLiteral("SM01"));
    company->txtSopir->setText(QStringLiteral("PT Sumber Makmur"));
    company->txtAlamat1->setText(QStringLiteral("Jl. Tani 5"));
    company->txtKota->setText(QStringLiteral("Kediri"));
    company->cmdEntry[0]->click();  // "Simpan"
    // Saving leaves the entry window open, so it is closed separately; the list is examined after
    // it is gone.
    company->cmdEntry[1]->click();  // "Tutup"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes->shown().size(), 0U);
    // The query takes whichever row comes first. The count of 1 further down makes that row the
    // one just entered.
    const auto companyRow = mdlGlbVar::Conn->selectOne(QStringLiteral("SELECT * FROM TblMst_Perusahaan"));
    ASSERT_TRUE(companyRow) << "the company is stored";
    EXPECT_EQ((*companyRow)["NoPeru"].toString(), QStringLiteral("SM01"));
    EXPECT_EQ((*companyRow)["NamaPeru"].toString(), QStringLiteral("PT Sumber Makmur"));
    EXPECT_EQ(mdlGlbVar::Conn->scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Perusahaan")).toInt(), 1);
    ASSERT_TRUE(companies);
    // The list was not reopened, so the new row shows that it refreshed itself after the save.
    EXPECT_TRUE(gridHas(*companies->Flex, QStringLiteral("PT Sumber Makmur"))) << "the list shows the new company";
    companies->close();

    main().mnuFileMaterial->trigger();
    QPointer<frmMstBarang_View> materials = FormRegistry::instance<frmMstBarang_View>();
    ASSERT_TRUE(materials) << "Material opened the material list";
    // The material goes the same way as the company: new button, entry window, save, close, then
    // the stored row and the refreshed list.
    materials->cmdCust.at(platform::forms::ListNew)->click();
    QPointer<frmMstBarang_Entry> material = FormRegistry::instance<frmMstBarang_Entry>();
    ASSERT_TRUE(material) << "the material list's new button opened the entry window";
    material->txtKode->setText(QStringLiteral("JG"));
    material->txtNama->setText(QStringLiteral("Jagung"));
    material->cmdEntry[0]->click();
    material->cmdEntry[1]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes->shown().size(), 0U);
    const auto materialRow = mdlGlbVar::Conn->selectOne(QStringLiteral("SELECT * FROM TblMst_Barang"));
    ASSERT_TRUE(materialRow) << "the material is stored";
    EXPECT_EQ((*materialRow)["NoBrg"].toString(), QStringLiteral("JG"));
    EXPECT_EQ((*materialRow)["NamaBrg"].toString(), QStringLiteral("Jagung"));
    EXPECT_EQ(mdlGlbVar::Conn->scalar(QStringLiteral("SELECT COUNT(*) FROM TblMst_Barang")).toInt(), 1);
    ASSERT_TRUE(materials);
    EXPECT_TRUE(gridHas(*materials->Flex, QStringLiteral("Jagung"))) << "the list shows the new material";
    materials->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Weighing screen: B-1234-XY weighed in at 12,500 kg with its first ticket; L-77-AB weighed in and
// left open; the camera's picture of B-1234-XY put where the camera would.
void StationDayTest::twoTrucksWeighedIn()
{
    using platform::forms::vbYes;
    // The three prompts of a first weighing in the order they appear; the answers Yes, Yes and OK
    // passed to pressWeigh match them one for one.
    const QStringList weighedIn{QStringLiteral("Apakah Truck sudah siap menimbang?"),
                                QStringLiteral("Apakah anda akan menyimpan data ini?"),
                                QStringLiteral("Data Telah Tersimpan.")};
    ASSERT_NO_FATAL_FAILURE(openWeighScreen());
    // Kept across the visit to the browser below, where it shows that the weighing screen was not
    // closed meanwhile.
    QPointer<frmTraPenimbangan_Entry> form = &weighScreen();

    // The weight has to be on the screen before the button is pressed, because it is the live
    // reading that gets stored.
    ASSERT_NO_FATAL_FAILURE(setReading(12500));
    // The first plate is typed in small letters on purpose: the next check expects capitals and
    // dashes.
    typePlate(QStringLiteral("b"), QStringLiteral("1234"), QStringLiteral("xy"));
    EXPECT_EQ(form->TxtNopol[0]->text(), QStringLiteral("B-1234-XY"));
    EXPECT_EQ(form->lblSequence->text(), QStringLiteral("Penimbangan Pertama"));
    // Key 1 belongs to the one company and the one material stored in the step before. The row
    // read back below has to carry the same 1 in KodePeru and KodeBrg.
    ASSERT_TRUE(form->cboPeru->setSelectedKey(1));
    ASSERT_TRUE(form->cboBrg->setSelectedKey(1));
    form->txtSopir->setText(QStringLiteral("Slamet"));
    form->TxtKet->setText(QStringLiteral("SJ-017"));
    // Joined into one string, the prompts are compared in number, order and wording at once, and a
    // failure prints the full sequence.
    EXPECT_EQ(pressWeigh({vbYes, vbYes, vbOK}).join(u'|'), weighedIn.join(u'|'));
    const auto first = mdlGlbVar::Conn->selectOne(
        QStringLiteral("SELECT NoPolisi, Sopir, KodePeru, KodeBrg, Tgl, Berat1, DeliveryNote, Clerk1 "
                       "FROM TblTrans_Penimbangan1 WHERE NoPolisi = 'B-1234-XY'"));
    ASSERT_TRUE(first) << "B-1234-XY is open";
    EXPECT_EQ((*first)["Berat1"].toInt(), 12500);
    EXPECT_EQ((*first)["Sopir"].toString(), QStringLiteral("Slamet"));
    EXPECT_EQ((*first)["KodePeru"].toInt(), 1);
    EXPECT_EQ((*first)["KodeBrg"].toInt(), 1);
    EXPECT_EQ((*first)["DeliveryNote"].toString(), QStringLiteral("SJ-017"));
    EXPECT_EQ((*first)["Clerk1"].toString(), QStringLiteral("ADMIN"));
    // Nothing was printed before this weighing, so the whole content of the device file is this
    // one ticket.
    const QByteArray ticket = printed();
    EXPECT_TRUE(ticket.contains("TIKET TIMBANG PERTAMA")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains("B-1234-XY")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains("12,500")) << ticket.toStdString();

    // The driver, company and material are entered again for the second truck; it gets no delivery
    // note.
    ASSERT_NO_FATAL_FAILURE(setReading(9800));
    typePlate(QStringLiteral("L"), QStringLiteral("77"), QStringLiteral("AB"));
    EXPECT_EQ(form->TxtNopol[0]->text(), QStringLiteral("L-77-AB"));
    ASSERT_TRUE(form->cboPeru->setSelectedKey(1));
    ASSERT_TRUE(form->cboBrg->setSelectedKey(1));
    form->txtSopir->setText(QStringLiteral("Joko"));
    EXPECT_EQ(pressWeigh({vbYes, vbYes, vbOK}).join(u'|'), weighedIn.join(u'|'));
    boxes->clear();
    // Neither truck has been weighed out, so both rows are in the table of open weighings.
    EXPECT_EQ(mdlGlbVar::Conn->scalar(QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan1")).toInt(), 2);
    EXPECT_EQ(mdlGlbVar::Conn
                  ->scalar(QStringLiteral("SELECT Berat1 FROM TblTrans_Penimbangan1 WHERE NoPolisi = "
                                          "'L-77-AB'"))
                  .toInt(),
              9800);
    // Sorted before the comparison, because the check concerns which trucks are listed and not
    // their order in the grid.
    QStringList openPlates = vurno::testing::gridColumn(*form->Flex, 0);
    openPlates.sort();
    EXPECT_EQ(openPlates.join(u' '), QStringLiteral("B-1234-XY L-77-AB")) << "the open list shows both trucks";

    // The open weighings' browser lists both trucks still on the yard.
    main().mnuTransEditTimbangI->trigger();
    QPointer<frmTraBelumTimbang2_View> openList = FormRegistry::instance<frmTraBelumTimbang2_View>();
    ASSERT_TRUE(openList) << "Edit Data Belum timbang II opened the open weighings";
    QStringList listed = vurno::testing::gridColumn(*openList->Flex, frmTraBelumTimbang2_View::ColNoPolisi);
    listed.sort();
    EXPECT_EQ(listed.join(u' '), QStringLiteral("B-1234-XY L-77-AB"));
    // Button 6 closes this browser; the look-up two lines below confirms it.
    openList->cmdCust.at(6)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FormRegistry::instance<frmTraBelumTimbang2_View>());
    ASSERT_TRUE(form);
    vurno::testing::activate(form);

    // The name uses the plate, since no record number exists until the truck is weighed out. The
    // next step checks that the file is then renamed after the record.
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(data.filePath(QStringLiteral("foto/Timbang1B-1234-XY.jpg")), "JPG"));
}

// Settings: the indicator on the serial link, the simulator's pseudo-terminal; the weighing screen
// opened again weighs B-1234-XY out at 4,300 kg with the second ticket, the log line and the photo.
void StationDayTest::truckWeighedOutOverSerial()
{
    using platform::forms::vbYes;
    // The screen is closed before the link settings change and opened again afterwards, so the new
    // opening is the one that connects over the serial link.
    weighScreen().cmdEntry[frmTraPenimbangan_Entry::CloseButton]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(FormRegistry::instance<frmTraPenimbangan_Entry>()) << "Tutup closed the weighing screen";
    // With --pty the simulator offers a pseudo-terminal; endpoint() gives the name that is typed
    // below as the serial port.
    ASSERT_TRUE(serialIndicator.start({QStringLiteral("--pty"), QStringLiteral("--interval"), QStringLiteral("50"),
                                       QStringLiteral("--weight"), QStringLiteral("0")}))
        << serialIndicator.error().toStdString();

    main().mnuPengaturan->trigger();
    QPointer<frmMiscl_Options> options = FormRegistry::instance<frmMiscl_Options>();
    ASSERT_TRUE(options) << "Pengaturan opened the settings window";
    vurno::testing::activate(options);
    EXPECT_EQ(options->txtNama->text(), QStringLiteral("PT Timbang Sejahtera")) << "the saved settings are shown";
    options->Option1[0]->click();
    options->cboComm->setEditText(serialIndicator.endpoint());
    boxes->answer(vbOK);
    options->cmdEntry[0]->click();
    // The box is the same as in the first step, where its text was checked; here the count is
    // enough.
    ASSERT_EQ(boxes->shown().size(), 1U);
    boxes->clear();
    EXPECT_EQ(setting("Protokol"), QStringLiteral("RS"));
    EXPECT_EQ(setting("Commport"), serialIndicator.endpoint());
    options->cmdEntry[1]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    indicator.kill();  // the TCP indicator is gone; only the serial one can answer now

    ASSERT_NO_FATAL_FAILURE(openWeighScreen());
    frmTraPenimbangan_Entry& form = weighScreen();
    // 95 minutes after 08:00 is 09:35, the second time expected in the log line below.
    time->advance(std::chrono::minutes(95));  // unloaded, the truck comes back
    ASSERT_NO_FATAL_FAILURE(setReading(serialIndicator, 4300));
    typePlate(QStringLiteral("B"), QStringLiteral("1234"), QStringLiteral("XY"));
    // The plate already has an open weighing, so the screen offers the second one where the first
    // visit offered the first.
    EXPECT_EQ(form.lblSequence->text(), QStringLiteral("Penimbangan Kedua"));
    // Read before saving: the number shown now has to be the one that the stored row, the log
    // line, the photo and the ticket carry afterwards.
    const QString noRecord = form.lblNoRec->text();
    completedRecord = noRecord;
    ASSERT_FALSE(noRecord.isEmpty());
    // The device file still holds the first weighing's ticket; the size marks where the second one
    // begins.
    const qsizetype ticketStart = printed().size();
    // A second weighing asks the same two questions but shows no closing message, hence two
    // answers instead of three.
    EXPECT_EQ(pressWeigh({vbYes, vbYes}).join(u'|'),
              QStringLiteral("Apakah Truck sudah siap menimbang?|Apakah anda akan menyimpan data ini?"));
    boxes->clear();

    const auto done = mdlGlbVar::Conn->selectOne(
        QStringLiteral("SELECT NoPolisi, Sopir, Berat1, Berat2, Clerk1, Clerk2, Copy FROM TblTrans_Penimbangan2 "
                       "WHERE NoRecord = ?"),
        {noRecord});
    ASSERT_TRUE(done) << "the weighing is completed as " << noRecord.toStdString();
    EXPECT_EQ((*done)["NoPolisi"].toString(), QStringLiteral("B-1234-XY"));
    EXPECT_EQ((*done)["Sopir"].toString(), QStringLiteral("Slamet"));
    EXPECT_EQ((*done)["Berat1"].toInt(), 12500);
    EXPECT_EQ((*done)["Berat2"].toInt(), 4300);
    EXPECT_EQ((*done)["Clerk2"].toString(), QStringLiteral("ADMIN"));
    // The first printing does not count as a copy; the reprint in the next step raises this to 1.
    EXPECT_EQ((*done)["Copy"].toInt(), 0);
    // Completing a weighing moves it from the open table to the completed one, which takes the
    // open count from 2 to 1.
    EXPECT_EQ(mdlGlbVar::Conn->scalar(QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan1")).toInt(), 1)
        << "L-77-AB stays open";
    const QStringList log = logLines();
    // The first weighings wrote no line, so the completed one is the single entry. The size is
    // asserted because log[0] is read next.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(noRecord + QStringLiteral(",B-1234-XY,10/03/2026 08:00:00,10/03/2026 09:35:00,")))
        << log[0].toStdString();
    // The line ends in first weight, second weight and net: 12500 - 4300 = 8200.
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(",12500,4300,8200"))) << log[0].toStdString();
    // The picture is moved, not copied: the name with the plate alone must be gone, which leaves
    // that name free for the truck's next visit.
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("foto/Timbang1B-1234-XY.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("foto/%1.B-1234-XYTimb1.jpg").arg(noRecord))))
        << "the camera's picture follows the record";
    const QByteArray ticket = printed().mid(ticketStart);
    EXPECT_TRUE(ticket.contains("TIKET PENIMBANGAN")) << ticket.toStdString();
    EXPECT_TRUE(ticket.contains(noRecord.toLatin1())) << ticket.toStdString();
    // The ticket shows weights with a comma for the thousands, whereas the log line has plain
    // digits.
    for (const char* weight : {"12,500", "4,300", "8,200"})
        EXPECT_TRUE(ticket.contains(weight)) << weight << "\n" << ticket.toStdString();
}

// Edit Penimbangan: the driver's name put right with a reason, the reprint declined. Then draft
// tickets off, and the browser's "Cetak" reprints through the report into tiket2.pdf.
void StationDayTest::correctedAndReprinted()
{
    using platform::forms::vbNo;
    weighScreen().cmdEntry[frmTraPenimbangan_Entry::CloseButton]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(completedRecord.isEmpty());

    main().mnuTransEditTimbangII->trigger();
    QPointer<frmTra_View> browser = FormRegistry::instance<frmTra_View>();
    ASSERT_TRUE(browser) << "Edit Penimbangan opened the browser";
    vurno::testing::activate(browser);
    int row = -1;
    // The record number is looked for in each column, so the test does not depend on where the
    // browser shows it. The outer loop stops once a row is found.
    for (int r = 1; r < browser->Flex->Rows() && row < 0; ++r)
        for (int c = 0; c < browser->Flex->Cols(); ++c)
            if (browser->Flex->TextMatrix(r, c).trimmed() == completedRecord)
                row = r;
    ASSERT_GT(row, 0) << "the browser lists " << completedRecord.toStdString();
    // The Edit button works on the grid's current row, so that is set first.
    browser->Flex->setRow(row);
    browser->cmdCust.at(frmTra_View::BtnEdit)->click();
    QPointer<frmTra_Edit> editor = FormRegistry::instance<frmTra_Edit>();
    ASSERT_TRUE(editor) << "Edit opened the editor";
    EXPECT_EQ(editor->lblNoRecord->text(), completedRecord);
    editor->txtNama->setText(QStringLiteral("Slamet Riyadi"));
    // Two boxes follow the save: one that takes a typed reason, then the question about a reprint.
    // The replies are queued in that order, before the click.
    boxes->type(QStringLiteral("nama sopir salah")).answer(vbNo);
    editor->cmdEntry[frmTra_Edit::SaveButton]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Asserted, because the two entries are indexed on the next lines.
    ASSERT_EQ(boxes->shown().size(), 2U);
    EXPECT_EQ(boxes->shown()[0].prompt, QStringLiteral("Alasan Edit data"));
    EXPECT_EQ(boxes->shown()[1].prompt, QStringLiteral("Data sudah Tersimpan, Apakah anda akan mencetak ulang tiket?"));
    boxes->clear();
    EXPECT_FALSE(FormRegistry::instance<frmTra_Edit>()) << "the editor closed";
    EXPECT_EQ(
        mdlGlbVar::Conn
            ->scalar(QStringLiteral("SELECT Sopir FROM TblTrans_Penimbangan2 WHERE NoRecord = ?"), {completedRecord})
            .toString(),
        QStringLiteral("Slamet Riyadi"));
    // The correction leaves one history row with the typed reason and the logged-in user.
    // Declining the reprint adds none.
    EXPECT_EQ(history(), QStringList{QStringLiteral("Edit Transaksi|%1|nama sopir salah|ADMIN").arg(completedRecord)});

    main().mnuPengaturan->trigger();
    QPointer<frmMiscl_Options> options = FormRegistry::instance<frmMiscl_Options>();
    ASSERT_TRUE(options) << "Pengaturan opened the settings window";
    vurno::testing::activate(options);
    // The click below toggles the box, so it has to be ticked now for the click to switch draft
    // tickets off.
    ASSERT_TRUE(options->chkCetakTiketDraft->isChecked());
    options->chkCetakTiketDraft->click();
    boxes->answer(vbOK);
    options->cmdEntry[0]->click();
    ASSERT_EQ(boxes->shown().size(), 1U);
    boxes->clear();
    EXPECT_EQ(setting("cetakTiketDraft"), QStringLiteral("0"));
    options->cmdEntry[1]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The report path's printer: a PDF file in the data folder instead of the default printer.
    const QString pdf = data.filePath(QStringLiteral("tiket2.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The device file as it stands, to prove later that the reprint added nothing to it.
    const QByteArray draftBefore = printed();
    {
        // Redirects ticket output until the end of this block. The device path stays lpt1.bin, so
        // a draft ticket printed in spite of the setting would still show up in printed().
        ScopedTicketOutput output(TicketOutput{
            data.filePath(QStringLiteral("lpt1.bin")), platform::printing::RawPrinterPort::kDefaultTimeLimit,
            QStringLiteral(VURNO_REPORT_DIR), platform::reportrt::PrintTarget::to(printer)});
        ASSERT_TRUE(browser);
        vurno::testing::activate(browser);
        // The row found before the edit is selected again; the record number in the stored row and
        // in the PDF confirms that it is still the right one.
        browser->Flex->setRow(row);
        boxes->type(QStringLiteral("kertas macet"));
        browser->cmdCust.at(frmTra_View::BtnCetak)->click();
    }
    // At least one box is required, since further ones may follow the question for the reason; the
    // first must be that question.
    ASSERT_GE(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown()[0].prompt, QStringLiteral("Alasan Cetak ulang "));
    expectBoxesSettled();
    boxes->clear();
    EXPECT_EQ(
        mdlGlbVar::Conn
            ->scalar(QStringLiteral("SELECT Copy FROM TblTrans_Penimbangan2 WHERE NoRecord = ?"), {completedRecord})
            .toInt(),
        1);
    EXPECT_EQ(history().size(), 2);
    // The length is tested again before the second entry is read, so a missing row is reported
    // above without an index past the end.
    if (history().size() == 2) {
        EXPECT_EQ(history()[1], QStringLiteral("cetak ulang|%1|kertas macet|ADMIN").arg(completedRecord));
    }
    EXPECT_EQ(printed(), draftBefore) << "no draft ticket once draft tickets are off";
    // Asserted before the text is extracted, so a print that produced nothing is reported as such
    // and not as a missing word.
    ASSERT_TRUE(QFileInfo(pdf).size() > 0) << "the reprint went to tiket2.pdf";
    const QString text = pdfText(pdf);
    // The corrected driver's name must be on the reprint, which shows that it is made from the
    // stored row as it is now.
    for (const QString& wanted : {completedRecord, QStringLiteral("B-1234-XY"), QStringLiteral("Slamet Riyadi"),
                                  QStringLiteral("12,500"), QStringLiteral("4,300"), QStringLiteral("8,200")})
        EXPECT_TRUE(text.contains(wanted)) << wanted.toStdString() << " in\n" << text.toStdString();
    browser->cmdCust.at(frmTra_View::BtnTutup)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString StationDayTest::printToPdf(QAbstractButton* cetak, const QString& name)
{
    cetak->click();
    QPointer<frmMiscl_Report> viewer = FormRegistry::instance<frmMiscl_Report>();
    // A caller gets an empty text when no loaded viewer is found, and expectAll turns that into a
    // failure of the report concerned.
    if (!viewer || !viewer->isLoaded()) {
        ADD_FAILURE() << "no viewer opened for " << name.toStdString();
        return {};
    }
    const QString pdf = data.filePath(name);
    // The export comes before the close, because the viewer holds the report that is written.
    viewer->QXViewer91->exportPdf(pdf);
    viewer->cmdCust->click();
    // Destroys the viewer now, so the next report's look-up finds its own viewer and not this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pdfText(pdf);
}

// The five report screens printed for the day: daily, corrections, per company and per material
// on the day's company and material, and the trucks not yet weighed out.
void StationDayTest::reportsOfTheDay()
{
    // The same day as the fixture's clock, so a period from this day to this day takes in the
    // day's weighings.
    const QDate today(2026, 3, 10);
    const auto expectAll = [](const QString& text, const QStringList& wanted, const char* report) {
        // An ASSERT inside a lambda leaves only the lambda, so a report without text does not keep
        // the remaining reports from being tried.
        ASSERT_FALSE(text.isEmpty()) << report << ": no text in the PDF";
        for (const QString& w : wanted)
            EXPECT_TRUE(text.contains(w)) << report << ": " << w.toStdString() << " in\n" << text.toStdString();
    };
    // Sets both ends of the period to the one day and then presses the filter button. It takes the
    // type that the four screens with a period share; the fifth report is printed without one.
    const auto period = [&](ReportScreen& screen) {
        screen.dtPickerFrom->setValue(today);
        screen.dtPickerTo->setValue(today);
        screen.cmdCust.at(ReportScreen::BtnFilter)->click();
    };
    // Picks an entry by its exact name, as a user would, and gives false when the list lacks it,
    // so the caller can stop before printing another company's or material's report.
    const auto choose = [](platform::forms::DataCombo& combo, const QString& name) {
        for (int row = 0; row < combo.rowCount(); ++row)
            if (combo.name(row) == name) {
                combo.setCurrentIndex(row);
                return true;
            }
        return false;
    };

    main().mnuLapHarian->trigger();
    QPointer<frmLapHarian_View> daily = FormRegistry::instance<frmLapHarian_View>();
    ASSERT_TRUE(daily) << "Laporan Harian opened its screen";
    period(*daily);
    expectAll(printToPdf(daily->cmdCust.at(ReportScreen::BtnCetak), QStringLiteral("harian.pdf")),
              {completedRecord, QStringLiteral("B-1234-XY"), QStringLiteral("8,200")}, "harian");
    daily->cmdCust.at(ReportScreen::BtnTutup)->click();

    main().mnuLapKoreksi->trigger();
    QPointer<frmLapKoreksi_View> corrections = FormRegistry::instance<frmLapKoreksi_View>();
    ASSERT_TRUE(corrections) << "Koreksi opened its screen";
    period(*corrections);
    // The two reasons were typed in the step before, one for the correction and one for the
    // reprint, so this report has to cover both kinds of history row.
    expectAll(printToPdf(corrections->cmdCust.at(ReportScreen::BtnCetak), QStringLiteral("koreksi.pdf")),
              {completedRecord, QStringLiteral("nama sopir salah"), QStringLiteral("kertas macet")}, "koreksi");
    corrections->cmdCust.at(ReportScreen::BtnTutup)->click();

    main().mnuLapPerusahaan->trigger();
    QPointer<frmLapSupplier_View> perCompany = FormRegistry::instance<frmLapSupplier_View>();
    ASSERT_TRUE(perCompany) << "Laporan per Perusahaan opened its screen";
    // Chosen before the filter button is pressed, so that the filter takes the company into
    // account.
    ASSERT_TRUE(choose(*perCompany->cboPeru, QStringLiteral("PT Sumber Makmur")));
    period(*perCompany);
    expectAll(printToPdf(perCompany->cmdCust.at(ReportScreen::BtnCetak), QStringLiteral("perusahaan.pdf")),
              {completedRecord, QStringLiteral("PT Sumber Makmur"), QStringLiteral("8,200")}, "perusahaan");
    perCompany->cmdCust.at(ReportScreen::BtnTutup)->click();

    main().mnuLapMaterial->trigger();
    QPointer<frmLapMaterial_View> perMaterial = FormRegistry::instance<frmLapMaterial_View>();
    ASSERT_TRUE(perMaterial) << "Laporan per Material opened its screen";
    // As for the company: the material has to be selected when the filter is pressed.
    ASSERT_TRUE(choose(*perMaterial->cboBrg, QStringLiteral("Jagung")));
    period(*perMaterial);
    expectAll(printToPdf(perMaterial->cmdCust.at(ReportScreen::BtnCetak), QStringLiteral("material.pdf")),
              {completedRecord, QStringLiteral("Jagung"), QStringLiteral("8,200")}, "material");
    perMaterial->cmdCust.at(ReportScreen::BtnTutup)->click();

    main().mnuLapTruckBlmTimbII->trigger();
    QPointer<frmLapBelumTimbang2_View> open = FormRegistry::instance<frmLapBelumTimbang2_View>();
    ASSERT_TRUE(open) << "Laporan Truck Belum Timbang II opened its screen";
    // This screen has its own button numbers: 4 prints and 6 closes.
    const QString openText = printToPdf(open->cmdCust.at(4), QStringLiteral("belumtimbang2.pdf"));
    expectAll(openText, {QStringLiteral("L-77-AB"), QStringLiteral("9,800")}, "belumtimbang2");
    // B-1234-XY also began the day as an open weighing, so its absence shows that the report
    // follows the move to the completed table. L-77-AB appears with its first weight, 9,800.
    EXPECT_FALSE(openText.contains(QStringLiteral("B-1234-XY"))) << "the truck weighed out is not listed";
    open->cmdCust.at(6)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The step before cleared the boxes, so this covers the five reports together: none of them
    // showed a message.
    EXPECT_EQ(boxes->shown().size(), 0U);
}

// Tools: the backup into backup/, holding every row of the day. Then OPERATOR logs in and finds
// weighing and reports, and none of the administrator's entries.
void StationDayTest::backupAndOperatorsMenus()
{
    main().mnuBackup->trigger();
    QPointer<frmMiscl_DB> backup = FormRegistry::instance<frmMiscl_DB>();
    ASSERT_TRUE(backup) << "Backup dan Compact Database opened its window";
    // The window takes its folder from the saved settings, where the first step put it.
    EXPECT_EQ(backup->txtBAK->text(), data.filePath(QStringLiteral("backup")));
    boxes->answer(vbOK);
    backup->cmdEntry[0]->click();
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Database Sudah di Backup.")) << boxes->last().prompt.toStdString();
    boxes->clear();
    backup->cmdEntry[1]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The file name ends in the day given by the fixed clock, written as year, month and day, so
    // it is known in advance.
    const QString copy = data.filePath(QStringLiteral("backup/DBBak20260310.Mdb"));
    ASSERT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
    {
        // The copy is opened with a connection of its own, apart from the program's, and closed
        // again at the end of the block.
        platform::db::Connection saved = platform::db::Connection::open(copy);
        const auto count = [&](const char* table) {
            return saved.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt();
        };
        // The expected counts follow from the day: one weighing completed and one open, one
        // company, one material, two history rows for the correction and the reprint, and two
        // users.
        EXPECT_EQ(count("TblTrans_Penimbangan2"), 1);
        EXPECT_EQ(count("TblTrans_Penimbangan1"), 1);
        EXPECT_EQ(count("TblMst_Perusahaan"), 1);
        EXPECT_EQ(count("TblMst_Barang"), 1);
        EXPECT_EQ(count("TblMisc_History"), 2);
        EXPECT_EQ(count("TblMst_Login"), 2);
        const auto row = saved.selectOne(
            QStringLiteral(
                "SELECT NoPolisi, Sopir, Berat1, Berat2, Copy FROM TblTrans_Penimbangan2 WHERE NoRecord = ?"),
            {completedRecord});
        ASSERT_TRUE(row) << "the backup holds " << completedRecord.toStdString();
        // The corrected name and the copy count of 1 show that the backup includes the last
        // changes, not just the weighing as first stored.
        EXPECT_EQ((*row)["Sopir"].toString(), QStringLiteral("Slamet Riyadi"));
        EXPECT_EQ((*row)["Berat1"].toInt(), 12500);
        EXPECT_EQ((*row)["Berat2"].toInt(), 4300);
        EXPECT_EQ((*row)["Copy"].toInt(), 1);
        EXPECT_EQ(saved.scalar(QStringLiteral("SELECT NoPolisi FROM TblTrans_Penimbangan1")).toString(),
                  QStringLiteral("L-77-AB"));
    }

    main().mnuFileLogout->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(FormRegistry::instance<frmLogin>()) << "logging out shows the login window";
    // The password is the one typed into the new-user window, so this also shows that the stored
    // user can really log in.
    ASSERT_NO_FATAL_FAILURE(vurno::testing::logIn(QStringLiteral("OPERATOR"), QStringLiteral("operator")));
    EXPECT_EQ(mdlGlbVar::UserName, QStringLiteral("OPERATOR"));
    frmUtama& w = main();
    // These entries were used by ADMIN earlier in the day; OPERATOR was given none of the rights
    // behind them.
    const std::pair<const char*, QAction*> hidden[] = {
        {"Perusahaan", w.mnuFilePerusahaan}, {"Material", w.mnuFileMaterial}, {"Pengaturan", w.mnuPengaturan},
        {"Hak Akses User", w.mnuAkses},      {"Backup", w.mnuBackup},
    };
    for (const auto& [name, action] : hidden)
        EXPECT_FALSE(action->isVisible()) << name;
    EXPECT_TRUE(w.mnuTransPenimbangan->isVisible());
    // A QMenu is shown or hidden through its menuAction(), so that action is examined, not the
    // menu widget.
    EXPECT_TRUE(w.mnuLaporan->menuAction()->isVisible());
    EXPECT_TRUE(w.mnuLaporan->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuLapHarian->isVisible());
}

// One test instead of eight, since a fixture is built anew for each test and the steps hand the
// running program on to one another.
TEST_F(StationDayTest, OperatorsDay)
{
    // Every failure, fatal or not, carries the name of its step.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"1 firstStartAndSettings", [this] { firstStartAndSettings(); }},
        {"2 newOperatorUser", [this] { newOperatorUser(); }},
        {"2 companyAndMaterial", [this] { companyAndMaterial(); }},
        {"3 twoTrucksWeighedIn", [this] { twoTrucksWeighedIn(); }},
        {"4 truckWeighedOutOverSerial", [this] { truckWeighedOutOverSerial(); }},
        {"5 correctedAndReprinted", [this] { correctedAndReprinted(); }},
        {"6 reportsOfTheDay", [this] { reportsOfTheDay(); }},
        {"7 backupAndOperatorsMenus", [this] { backupAndOperatorsMenus(); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(std::string("step ") + name);
        // A fatal failure ends the day, because the following steps rely on what this one should
        // have left. After a failed EXPECT the day goes on, so one run can report several of them.
        ASSERT_NO_FATAL_FAILURE(step()) << "step " << name;
    }
}

}  // namespace
