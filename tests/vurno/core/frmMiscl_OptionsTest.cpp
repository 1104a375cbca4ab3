// The settings screen: every key loaded and saved under its readers' spelling, refusals that
// write nothing, the data source on the database, the port list, and the company logo.
#include "vurno/core/frmMiscl_Options.h"

#include "CoreFixture.h"
#include "ProgramFixture.h"
#include "WidgetInput.h"
#include "platform/comm/PortList.h"
#include "platform/db/Connection.h"
#include "platform/forms/FormRegistry.h"
#include "platform/odbc/OdbcDataSource.h"
#include "platform/vb/PrivateProfile.h"
#include "tests/support/OdbcTestEnvironment.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/FilePicker.h"
#include "vurno/core/Program.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/frmUtama.h"
#include "vurno/core/mdlBrowseFolder.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace vurno;
using platform::forms::FormRegistry;
using platform::forms::vbOK;

namespace {

// A successful save shows exactly this text, and tests compare the whole list of prompts with it,
// so an extra box fails them as surely as a changed word.
const QString kSaved =
    QStringLiteral("Setting telah disimpan, anda harus restart Vurno agar setting baru dapat berfungsi");

// Gives the raw bytes with no newline translation. A file that cannot be opened gives an empty
// array, the same as an empty file, so comparing two results cannot tell a missing file from an
// empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A small real picture, different for each colour.
QByteArray pictureBytes(Qt::GlobalColor colour)
{
    // The same colour gives the same bytes on each call, so a test can call pictureBytes again to
    // get its expected value instead of keeping the first result.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives each test a fresh database, a private ODBC setup under the test folder and a scripted list
// of serial devices. Tests open the form, edit its widgets directly, press the real save button
// through save(), and then read the settings file, the logo row or the disk.
class frmMiscl_OptionsTest : public vurno::testing::CoreFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below use what it prepares, such as the test
        // folder dir.
        CoreFixture::SetUp();
        openFreshDatabase();
        odbc = std::make_unique<testsupport::OdbcTestEnvironment>(dir.filePath(QStringLiteral("odbc")));
        // The lambda reads devices each time it is asked, so a test changes the ports by assigning
        // to devices before it opens the form.
        platform::comm::setSerialDeviceSource([this] { return devices; });
    }

    // Undoes the process-wide hooks even for tests that never set a picker. The device source
    // holds this pointer and some pickers hold references to a test's locals, so none of them may
    // outlive the test.
    void TearDown() override
    {
        setFilePicker({});
        setFolderPicker({});
        platform::comm::setSerialDeviceSource({});
        CoreFixture::TearDown();
        odbc.reset();
    }

    // Activating the window matters for the tests that look at QApplication::focusWidget(), which
    // is null while no window of the program is active. The reference dies with the form, so it
    // must not be used after unload() and the deferred delete.
    frmMiscl_Options& open()
    {
        frmMiscl_Options& form = FormRegistry::show<frmMiscl_Options>();
        vurno::testing::activate(&form);
        return form;
    }

    static QString ini() { return mdlGlbVar::IniFile; }
    // Reads the value back from the file rather than from the form. The default "<missing>" keeps
    // an absent key apart from one stored empty: an expected QString() passes only when the key
    // was really written.
    static QString key(const char* name)
    {
        return platform::vb::readProfileString(QStringLiteral("Vurno"), QString::fromLatin1(name),
                                               QStringLiteral("<missing>"), ini());
    }

    // Saves with the button, answering each box; gives the prompts shown.
    QStringList save(frmMiscl_Options& form, int boxesExpected = 1)
    {
        // The answers are queued before the click because the boxes come up while click() is still
        // running, and nothing in the test could answer them then.
        for (int i = 0; i < boxesExpected; ++i)
            boxes->answer(vbOK);
        // Drops boxes recorded by earlier saves, so the returned prompts belong to this click
        // alone. Tests that save in a loop and expect one prompt per round depend on it.
        boxes->clear();
        form.cmdEntry[0]->click();
        QStringList prompts;
        for (const auto& box : boxes->shown())
            prompts << box.prompt;
        return prompts;
    }

    // Looks for the data source's name anywhere in the raw file. If the file was never made,
    // fileBytes gives an empty array and the answer is false.
    bool dataSourceWritten() const { return fileBytes(odbc->odbcIni()).contains("odbcVurno"); }

    // The size is compared as text, for example against QString::number(bytes.size()).
    QString logoRowSize() const
    {
        return mdlGlbVar::Conn->scalar(QStringLiteral("SELECT LogoSize FROM TblMisc_Logo")).toString();
    }
    QByteArray logoRow() const
    {
        return mdlGlbVar::Conn->scalar(QStringLiteral("SELECT Logo FROM TblMisc_Logo")).toBlob();
    }
    // Zero means no logo was ever stored. After a save with a logo the count must be 1, since the
    // new picture replaces the old row instead of joining it.
    int logoRows() const
    {
        return static_cast<int>(mdlGlbVar::Conn->scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_Logo")).toInt());
    }

    // Stands in for the file dialog and answers with path at once. The path is captured by value,
    // so a temporary passed by the caller is fine.
    void pickFile(const QString& path)
    {
        setFilePicker([path](QWidget*, const QString&, const QString&) { return path; });
    }

    // Created in SetUp after the base is ready, because its folder lies inside dir.
    std::unique_ptr<testsupport::OdbcTestEnvironment> odbc;
    // Empty unless a test fills it, so by default the machine's real ports do not matter and the
    // form shows "Unavailable".
    QStringList devices;
};

TEST_F(frmMiscl_OptionsTest, AMissingFileShowsEveryDefault)
{
    // The fixture leaves a settings file behind, and remove() must succeed here, or the values
    // below could come from that file instead of the form's defaults.
    ASSERT_TRUE(QFile::remove(ini()));
    frmMiscl_Options& form = open();

    // The order matters only for the failure message, which names the index: "field 3" is txtDB,
    // "field 7" is txtIPPort.
    const std::pair<QString, QString> texts[] = {
        {form.txtBaud->text(), QStringLiteral("2400")},
        {form.txtParity->text(), QStringLiteral("7")},
        {form.txtStop->text(), QStringLiteral("1")},
        {form.txtDB->text(), QDir(dir.filePath(QStringLiteral("data"))).filePath(QStringLiteral("dbVurno.mdb"))},
        {form.txtBAK->text(), QString()},
        {form.txtFoto->text(), QString()},
        {form.txtIPAddress->text(), QStringLiteral("192.168.0.1")},
        {form.txtIPPort->text(), QStringLiteral("7109")},
        {form.txtBeratMinimum->text(), QStringLiteral("10")},
        {form.txtNama->text(), QString()},
        {form.txtAlamat1->text(), QString()},
        {form.txtAlamat2->text(), QString()},
        {form.txtIndicator->text(), QString()},
        {form.txtIndicatorsn->text(), QString()},
        {form.txtLoadcell->text(), QString()},
        {form.txtLoadcellqty->text(), QString()},
        {form.txtJarakTiket->text(), QStringLiteral("10")},
        {form.txtPortExtDisplay->text(), QString()},
        {form.txtAlamatLogo->text(), QString()},
        {form.cboComm->currentText(), QStringLiteral("Unavailable")},
    };
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(texts[i].first, texts[i].second) << "field " << i;

    // With no stored protocol the serial choice wins, so its frame shows and the TCP frame does
    // not.
    EXPECT_TRUE(form.Option1[0]->isChecked());
    EXPECT_FALSE(form.Option1[1]->isChecked());
    EXPECT_TRUE(form.Frame3->isVisible());
    EXPECT_FALSE(form.Frame4->isVisible());
    EXPECT_TRUE(form.chkTimbang2Cepat->isChecked());
    EXPECT_FALSE(form.chkCetakTiket1->isChecked());
    EXPECT_TRUE(form.chkCetakTiket2->isChecked());
    EXPECT_FALSE(form.chkLogoPerusahaan->isChecked());
    // isHidden() asks about the button's own state. isVisible() would also be false merely because
    // the button lies on a tab page that is not in front.
    EXPECT_TRUE(form.cmdBrowse[3]->isHidden());
    EXPECT_FALSE(form.chkCetakTiketDraft->isChecked());
    EXPECT_FALSE(form.txtJarakTiket->isEnabled());
    EXPECT_FALSE(form.chkExtDisplay->isChecked());
    EXPECT_FALSE(form.txtPortExtDisplay->isEnabled());
    EXPECT_EQ(form.tabOption->currentIndex(), 0);
    EXPECT_EQ(form.tabOption->tabText(0), QStringLiteral("Komunikasi timbangan"));
    EXPECT_EQ(form.tabOption->tabText(1), QStringLiteral("Lokasi Database"));
    EXPECT_EQ(form.tabOption->tabText(2), QStringLiteral("General"));
}

TEST_F(frmMiscl_OptionsTest, ASaveFromDefaultsWritesEveryKeyAsItsReadersReadIt)
{
    ASSERT_TRUE(QFile::remove(ini()));
    frmMiscl_Options& form = open();
    // The company name has no default and a save without one is refused, so it must be typed. The
    // surrounding spaces show that the name is trimmed: the file gets "PT Maju Jaya".
    form.txtNama->setText(QStringLiteral("  PT Maju Jaya  "));

    EXPECT_EQ(save(form), QStringList{kSaved});

    // Names are spelled as the code that reads them spells them, odd capitals included.
    // LogoPerusahaan and logoPerusahaan are both looked up because both spellings are in use, and
    // both must give the same answer.
    const std::pair<const char*, QString> keys[] = {
        {"AlamatDB", defaultDatabasePath()},
        {"AlamatBAK", QString()},
        {"AlamatFoto", QString()},
        {"Timbang2Cepat", QStringLiteral("1")},
        {"CetakTiket1", QStringLiteral("0")},
        {"CetakTiket2", QStringLiteral("1")},
        {"LogoPerusahaan", QStringLiteral("0")},
        {"BeratMinimum", QStringLiteral("10")},
        {"Protokol", QStringLiteral("RS")},
        {"Commport", QString()},  // no port: "Unavailable" is never stored
        {"CommBaudrate", QStringLiteral("2400")},
        {"commParity", QStringLiteral("7")},
        {"commStopbit", QStringLiteral("1")},
        {"IPAddress", QStringLiteral("192.168.0.1")},
        {"IPPort", QStringLiteral("7109")},
        {"Perusahaan", QStringLiteral("PT Maju Jaya")},
        {"Alamat1", QString()},
        {"Alamat2", QString()},
        {"indicator", QString()},
        {"indicatorsn", QString()},
        {"loadcell", QString()},
        {"loadcellqty", QString()},
        {"cetakTiketDraft", QStringLiteral("0")},
        {"jaraktiket", QStringLiteral("10")},
        {"ExtDisplayPort", QString()},
        {"logoPerusahaan", QStringLiteral("0")},
    };
    for (const auto& [name, value] : keys)
        EXPECT_EQ(key(name), value) << name;
}

TEST_F(frmMiscl_OptionsTest, AnUntouchedSaveKeepsHandWrittenKeysCommentsAndOtherSections)
{
    // Holds what a careless rewrite would lose: CRLF line ends, both comment styles, blank lines,
    // sections before and after, keys the form does not show such as ExtDisplayBaudrate, and a
    // spelling (commPort) that differs from the one looked up elsewhere (Commport). The values
    // differ from the defaults, so a field that failed to load would be saved back changed.
    const QByteArray original =
        "; station settings, edited by hand\r\n"
        "[Kamera]\r\n"
        "Alamat=10.0.0.9\r\n"
        "\r\n"
        "[Vurno]\r\n"
        "AlamatDB=" +
        defaultDatabasePath().toUtf8() +
        "\r\n"
        "AlamatBAK=/srv/backup\r\n"
        "AlamatFoto=" +
        dir.filePath(QStringLiteral("foto")).toUtf8() +
        "\r\n"
        "# the link\r\n"
        "Protokol=IP\r\n"
        "commPort=ttyUSB0\r\n"
        "commBaudrate=9600\r\n"
        "commParity=8\r\n"
        "commStopbit=2\r\n"
        "IPAddress=10.1.2.3\r\n"
        "IPPort=4001\r\n"
        "Timbang2Cepat=0\r\n"
        "CetakTiket1=1\r\n"
        "CetakTiket2=0\r\n"
        "LogoPerusahaan=1\r\n"
        "BeratMinimum=250\r\n"
        "Perusahaan=PT Sumber Batu\r\n"
        "Alamat1=Jl. Raya 7\r\n"
        "Alamat2=Bogor\r\n"
        "indicator=XK3190\r\n"
        "indicatorsn=SN-1\r\n"
        "loadcell=Shear\r\n"
        "loadcellqty=8\r\n"
        "cetakTiketDraft=1\r\n"
        "jaraktiket=4\r\n"
        "ExtDisplayPort=ttyUSB1\r\n"
        "ExtDisplayBaudrate=4800\r\n"
        "Kamera=1\r\n"
        "\r\n"
        "[Lain]\r\n"
        "x=1\r\n";
    writeFile(ini(), original);
    QDir().mkpath(dir.filePath(QStringLiteral("foto")));
    // ttyUSB0 is not the first device, so a form that simply picked the first row would show the
    // wrong port.
    devices = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};

    frmMiscl_Options& form = open();
    EXPECT_TRUE(form.Option1[1]->isChecked());
    EXPECT_TRUE(form.Frame4->isVisible());
    EXPECT_EQ(form.cboComm->currentText(), QStringLiteral("ttyUSB0"));
    EXPECT_TRUE(form.chkCetakTiketDraft->isChecked());
    EXPECT_TRUE(form.txtJarakTiket->isEnabled());
    // No key in the file says that the display is on. A stored port is enough to tick the box.
    EXPECT_TRUE(form.chkExtDisplay->isChecked());
    EXPECT_EQ(form.txtPortExtDisplay->text(), QStringLiteral("ttyUSB1"));
    EXPECT_TRUE(!form.cmdBrowse[3]->isHidden());

    EXPECT_EQ(save(form), QStringList{kSaved});
    // Compares the whole file byte for byte. The conversion to std::string makes a mismatch print
    // as readable text.
    EXPECT_EQ(fileBytes(ini()).toStdString(), original.toStdString());
}

TEST_F(frmMiscl_OptionsTest, OpeningLeavesTheRunningProgramsPathsAlone)
{
    // The file and the running program get different paths (/lain and /jalan), so the checks can
    // tell which side a value came from. Neither database needs to exist, since opening the form
    // does not try it.
    writeFile(ini(), "[Vurno]\nAlamatDB=/lain/db.mdb\nAlamatFoto=/lain/foto\nAlamatBAK=/lain/bak\n");
    // The running program goes on using these paths until it is restarted, as the saved message
    // tells the user. Loading the form must therefore go into its widgets and not through these
    // shared variables.
    mdlGlbVar::DBPath = QStringLiteral("/jalan/db.mdb");
    mdlGlbVar::FotoPath = QStringLiteral("/jalan/foto");
    mdlGlbVar::BackupPath = QStringLiteral("/jalan/bak");

    frmMiscl_Options& form = open();
    EXPECT_EQ(form.txtDB->text(), QStringLiteral("/lain/db.mdb"));
    EXPECT_EQ(form.txtFoto->text(), QStringLiteral("/lain/foto"));
    EXPECT_EQ(form.txtBAK->text(), QStringLiteral("/lain/bak"));
    EXPECT_EQ(mdlGlbVar::DBPath, QStringLiteral("/jalan/db.mdb"));
    EXPECT_EQ(mdlGlbVar::FotoPath, QStringLiteral("/jalan/foto"));
    EXPECT_EQ(mdlGlbVar::BackupPath, QStringLiteral("/jalan/bak"));
}

TEST_F(frmMiscl_OptionsTest, AnyProtocolButExactlyRsOpensTcpAndSavesIp)
{
    // Lower case "rs" is not "RS", so it counts as TCP. The save then writes "IP", which makes the
    // stored value agree with what the form showed.
    writeFile(ini(), "[Vurno]\nAlamatDB=" + defaultDatabasePath().toUtf8() + "\nProtokol=rs\nPerusahaan=PT A\n");
    frmMiscl_Options& form = open();
    EXPECT_FALSE(form.Option1[0]->isChecked());
    EXPECT_TRUE(form.Option1[1]->isChecked());
    EXPECT_EQ(save(form), QStringList{kSaved});
    EXPECT_EQ(key("Protokol"), QStringLiteral("IP"));
}

TEST_F(frmMiscl_OptionsTest, RefusedSavesWriteNothingAndMakeNoDataSource)
{
    // This file exists but its content is plain text, which covers a failure that a mere existence
    // check would let through.
    writeFile(dir.filePath(QStringLiteral("bukan.mdb")), "bukan database sama sekali");
    // Each case spoils one field of an otherwise valid form and names the expected prompt and the
    // widget that must receive the focus. The prompt is matched by its start because some messages
    // carry further detail after the fixed part.
    const struct {
        const char* name;
        std::function<void(frmMiscl_Options&)> edit;
        QString prompt;  // the start of the message
        std::function<QWidget*(frmMiscl_Options&)> field;
    } cases[] = {
        {"empty database", [](auto& f) { f.txtDB->clear(); }, QStringLiteral("Alamat database masih kosong!"),
         [](auto& f) { return f.txtDB; }},
        {"blank database", [](auto& f) { f.txtDB->setText(QStringLiteral("   ")); },
         QStringLiteral("Alamat database masih kosong!"), [](auto& f) { return f.txtDB; }},
        {"missing database", [this](auto& f) { f.txtDB->setText(dir.filePath(QStringLiteral("tidak-ada.mdb"))); },
         QStringLiteral("Alamat database tidak dapat dibuka sebagai database timbangan:"),
         [](auto& f) { return f.txtDB; }},
        {"not a database", [this](auto& f) { f.txtDB->setText(dir.filePath(QStringLiteral("bukan.mdb"))); },
         QStringLiteral("Alamat database tidak dapat dibuka sebagai database timbangan:"),
         [](auto& f) { return f.txtDB; }},
        {"empty company", [](auto& f) { f.txtNama->clear(); }, QStringLiteral("Nama Perusahaan masih kosong!"),
         [](auto& f) { return f.txtNama; }},
        {"blank company", [](auto& f) { f.txtNama->setText(QStringLiteral("   ")); },
         QStringLiteral("Nama Perusahaan masih kosong!"), [](auto& f) { return f.txtNama; }},
        {"baud not a number", [](auto& f) { f.txtBaud->setText(QStringLiteral("96OO")); },
         QStringLiteral("Baudrate harus berupa bilangan bulat lebih dari 0!"), [](auto& f) { return f.txtBaud; }},
        {"baud zero", [](auto& f) { f.txtBaud->setText(QStringLiteral("0")); },
         QStringLiteral("Baudrate harus berupa bilangan bulat lebih dari 0!"), [](auto& f) { return f.txtBaud; }},
        {"baud empty", [](auto& f) { f.txtBaud->clear(); },
         QStringLiteral("Baudrate harus berupa bilangan bulat lebih dari 0!"), [](auto& f) { return f.txtBaud; }},
        {"IP port too large",
         [](auto& f) {
             // TCP is chosen first so that the port field is on show; a hidden field cannot take
             // the focus that is checked afterwards. The value 65536 is one above the highest port
             // allowed.
             f.Option1[1]->click();
             f.txtIPPort->setText(QStringLiteral("65536"));
         },
         QStringLiteral("IP Port harus berupa angka 1 sampai 65535!"), [](auto& f) { return f.txtIPPort; }},
        {"IP port zero",
         [](auto& f) {
             f.Option1[1]->click();
             f.txtIPPort->setText(QStringLiteral("0"));
         },
         QStringLiteral("IP Port harus berupa angka 1 sampai 65535!"), [](auto& f) { return f.txtIPPort; }},
        {"IP port text",
         [](auto& f) {
             f.Option1[1]->click();
             f.txtIPPort->setText(QStringLiteral("http"));
         },
         QStringLiteral("IP Port harus berupa angka 1 sampai 65535!"), [](auto& f) { return f.txtIPPort; }},
        {"minimum weight not whole", [](auto& f) { f.txtBeratMinimum->setText(QStringLiteral("10.5")); },
         QStringLiteral("Berat minimum harus berupa bilangan bulat"), [](auto& f) { return f.txtBeratMinimum; }},
        {"ticket spacing not a number",
         [](auto& f) {
             // The spacing field is disabled until draft printing is ticked, and a disabled widget
             // cannot receive the focus checked below.
             f.chkCetakTiketDraft->click();
             f.txtJarakTiket->setText(QStringLiteral("lima"));
         },
         QStringLiteral("Jarak antar tiket harus berupa bilangan bulat!"), [](auto& f) { return f.txtJarakTiket; }},
    };
    // A valid database and company name, so that the edit in each case is the one reason for
    // refusal.
    writeFile(ini(), "[Vurno]\nAlamatDB=" + defaultDatabasePath().toUtf8() + "\nPerusahaan=PT A\n");
    const QByteArray before = fileBytes(ini());
    for (const auto& c : cases) {
        frmMiscl_Options& form = open();
        c.edit(form);
        const QStringList prompts = save(form);
        ASSERT_EQ(prompts.size(), 1) << c.name;
        EXPECT_TRUE(prompts[0].startsWith(c.prompt)) << c.name << ": " << prompts[0].toStdString();
        // The refused field gets the focus, so the user can correct it straight away.
        EXPECT_EQ(QApplication::focusWidget(), c.field(form)) << c.name;
        // One snapshot taken before the loop serves all cases. A write by any refused save would
        // also show up in the rounds after it.
        EXPECT_EQ(fileBytes(ini()), before) << c.name;
        EXPECT_FALSE(dataSourceWritten()) << c.name;
        form.unload();
        // Deferred deletes wait for an event loop, which the test body does not run. Delivering
        // them here destroys the old form before the next round opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(frmMiscl_OptionsTest, MinimumWeightIsWrittenAsTypedOrLeftEmpty)
{
    // Unlike the name and the paths, this value is stored untrimmed: " 100 " must come back with
    // its spaces. Empty and 0 are accepted too, while the refusal test shows that 10.5 is not.
    for (const QString& typed : {QStringLiteral(" 100 "), QStringLiteral(""), QStringLiteral("0")}) {
        frmMiscl_Options& form = open();
        form.txtNama->setText(QStringLiteral("PT A"));
        form.txtBeratMinimum->setText(typed);
        EXPECT_EQ(save(form), QStringList{kSaved});
        EXPECT_EQ(key("BeratMinimum"), typed) << typed.toStdString();
        form.unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(frmMiscl_OptionsTest, ThePortListShowsTheSystemsPortsAndSavesWhatWasPicked)
{
    // Each case goes from the system's devices and the stored port to the rows listed, the text
    // shown and the value saved. A ttyS device appears as its number plus one, so /dev/ttyS2
    // becomes "3"; other devices keep their name without /dev/. The second case also gives the
    // devices in a different order from the rows.
    const struct {
        QStringList devices;
        QString stored;
        QStringList rows;
        QString shown;
        QString saved;
    } cases[] = {
        {{QStringLiteral("/dev/ttyS0")},
         QStringLiteral("1"),
         {QStringLiteral("1")},
         QStringLiteral("1"),
         QStringLiteral("1")},
        {{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS2")},
         QStringLiteral("ttyUSB0"),
         {QStringLiteral("3"), QStringLiteral("ttyUSB0")},
         QStringLiteral("ttyUSB0"),
         QStringLiteral("ttyUSB0")},
        // A pseudo-terminal is not listed; the stored path stays as it stands.
        {{QStringLiteral("/dev/ttyS0")},
         QStringLiteral("/dev/pts/7"),
         {QStringLiteral("1")},
         QStringLiteral("/dev/pts/7"),
         QStringLiteral("/dev/pts/7")},
        {{}, QString(), {QStringLiteral("Unavailable")}, QStringLiteral("Unavailable"), QString()},
        {{}, QStringLiteral("2"), {QStringLiteral("Unavailable")}, QStringLiteral("2"), QStringLiteral("2")},
    };
    for (const auto& c : cases) {
        // Must be set before open(), because the form fills its list when it loads.
        devices = c.devices;
        writeFile(ini(), "[Vurno]\nAlamatDB=" + defaultDatabasePath().toUtf8() +
                             "\nPerusahaan=PT A\ncommPort=" + c.stored.toUtf8() + "\n");
        frmMiscl_Options& form = open();
        QStringList rows;
        for (int i = 0; i < form.cboComm->count(); ++i)
            rows << form.cboComm->itemText(i);
        EXPECT_EQ(rows, c.rows) << c.stored.toStdString();
        // The text shown need not be one of the rows. With no devices and "2" stored, the list
        // holds just "Unavailable" but the box still shows "2", so a port that is unplugged for
        // the moment is not lost by a save.
        EXPECT_EQ(form.cboComm->currentText(), c.shown) << c.stored.toStdString();
        EXPECT_EQ(save(form), QStringList{kSaved});
        // The "Unavailable" row is a notice, not a port, so picking nothing saves an empty value.
        EXPECT_EQ(key("Commport"), c.saved) << c.stored.toStdString();
        form.unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(frmMiscl_OptionsTest, SaveWritesTheDataSource)
{
    frmMiscl_Options& form = open();
    form.txtNama->setText(QStringLiteral("PT A"));
    // The spaces around the path must be gone before it reaches the data source; the Database
    // attribute below is compared with the bare path.
    form.txtDB->setText(QStringLiteral("  ") + defaultDatabasePath() + QStringLiteral(" "));
    EXPECT_EQ(save(form), QStringList{kSaved});

    EXPECT_EQ(platform::odbc::dataSourceAttribute(QStringLiteral("odbcVurno"), QStringLiteral("Driver")),
              QStringLiteral("SQLite3"));
    EXPECT_EQ(platform::odbc::dataSourceAttribute(QStringLiteral("odbcVurno"), QStringLiteral("Database")),
              defaultDatabasePath());
    // An ODBC client reads the weighing database through it.
    EXPECT_EQ(
        testsupport::queryDataSource(QStringLiteral("odbcVurno"), QStringLiteral("SELECT Nama FROM TblMst_Login")),
        QStringLiteral("ADMIN"));
}

TEST_F(frmMiscl_OptionsTest, AFailedDataSourceIsReportedAndTheSettingsAreStillSaved)
{
    // A folder cannot be opened as a file for writing, so the data source fails whatever rights
    // the test runs with.
    ASSERT_TRUE(QDir().mkpath(odbc->odbcIni()));  // a folder where the file should be
    frmMiscl_Options& form = open();
    form.txtNama->setText(QStringLiteral("PT B"));
    // Two boxes come up in this order: the warning about the data source, then the normal saved
    // message. This failure does not stop the save, because the user can still create the data
    // source by hand.
    EXPECT_EQ(save(form, 2),
              (QStringList{QStringLiteral("Gagal Membuat DSN ODBC, harap membuat ODBC Manual"), kSaved}));
    EXPECT_EQ(boxes->shown().front().style, platform::forms::vbExclamation);
    EXPECT_EQ(key("Perusahaan"), QStringLiteral("PT B"));
}

TEST_F(frmMiscl_OptionsTest, AFailedWriteIsReportedAndNeverCalledSaved)
{
    // Settings in a folder that does not exist: no key can be written.
    mdlGlbVar::IniFile = dir.filePath(QStringLiteral("hilang/Vurno.conf"));
    frmMiscl_Options& form = open();
    form.txtNama->setText(QStringLiteral("PT A"));
    // The photo folder and the logo give the later steps of the save something to do. Their
    // absence afterwards then proves that the save stopped at the failed keys.
    form.txtFoto->setText(dir.filePath(QStringLiteral("foto")));
    const QString picture = dir.filePath(QStringLiteral("logo-baru.png"));
    writeFile(picture, pictureBytes(Qt::red));
    form.txtAlamatLogo->setText(picture);

    const QStringList prompts = save(form);
    // One prompt, and it is the failure. A second one would mean the save went on and claimed
    // success.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Setting tidak dapat disimpan ke file ")))
        << prompts[0].toStdString();
    // Nothing after the keys happened.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("foto"))));
    EXPECT_EQ(logoRows(), 0);
    EXPECT_FALSE(QFileInfo::exists(logoFilePath()));
}

TEST_F(frmMiscl_OptionsTest, ThePhotoFolderIsCreatedWithItsParents)
{
    frmMiscl_Options& form = open();
    form.txtNama->setText(QStringLiteral("PT A"));
    // Three levels are missing, so creating just the last folder would fail.
    const QString folder = dir.filePath(QStringLiteral("foto/2026/truk"));
    form.txtFoto->setText(folder);
    EXPECT_EQ(save(form), QStringList{kSaved});
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(key("AlamatFoto"), folder);
}

// A backup folder typed in the settings is there for the first backup, which refuses a folder
// that does not exist.
TEST_F(frmMiscl_OptionsTest, TheBackupFolderIsCreatedWithItsParents)
{
    frmMiscl_Options& form = open();
    form.txtNama->setText(QStringLiteral("PT A"));
    const QString folder = dir.filePath(QStringLiteral("cadangan/2026/harian"));
    // The spaces must be trimmed before the folder is made as well as before the key is stored, or
    // the folder on disk and the saved path would differ.
    form.txtBAK->setText(QStringLiteral(" ") + folder + QStringLiteral(" "));
    EXPECT_EQ(save(form), QStringList{kSaved});
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(key("AlamatBAK"), folder);
}

TEST_F(frmMiscl_OptionsTest, AFolderThatCannotBeMadeIsNamedAndNeverCalledSaved)
{
    // A plain file stands where a parent folder would have to be made.
    QFile blocker(dir.filePath(QStringLiteral("berkas")));
    // Opening for writing creates the empty file. No folder can be made below a plain file, even
    // by a user with full rights, which makes this failure more dependable than one based on
    // permissions.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The box name is also the last part of the path, so "foto" leads to berkas/foto in both the
    // field and the expected prompt.
    const struct {
        const char* box;
        QString prompt;
    } cases[] = {
        {"foto", QStringLiteral("Folder foto tidak dapat dibuat: ") + blocker.fileName() + QStringLiteral("/foto")},
        {"backup",
         QStringLiteral("Folder backup tidak dapat dibuat: ") + blocker.fileName() + QStringLiteral("/backup")},
    };
    for (const auto& c : cases) {
        frmMiscl_Options& form = open();
        form.txtNama->setText(QStringLiteral("PT A"));
        // Both folders are emptied before one is filled, so the prompt can come from one cause.
        // The form loads from the settings file, which may still hold the path tried in the round
        // before.
        form.txtFoto->clear();
        form.txtBAK->clear();
        (QString::fromLatin1(c.box) == u"foto" ? form.txtFoto : form.txtBAK)
            ->setText(blocker.fileName() + u'/' + QString::fromLatin1(c.box));
        EXPECT_EQ(save(form), QStringList{c.prompt}) << c.box;
        // A folder that cannot be made is an error that ends the save, unlike the data source
        // failure, which is a mere warning.
        EXPECT_EQ(boxes->last().style, platform::forms::vbCritical) << c.box;
        form.unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(frmMiscl_OptionsTest, AChosenLogoGoesToTheRowAndTheLogoFile)
{
    // The space, the capital letters and the .PNG ending differ from the target name logo.jpg, so
    // nothing may depend on the name of the chosen file.
    const QString picture = dir.filePath(QStringLiteral("gambar/Logo Baru.PNG"));
    const QByteArray bytes = pictureBytes(Qt::blue);
    writeFile(picture, bytes);
    // A green picture is already in place, so finding the blue one afterwards proves that the file
    // was replaced.
    writeFile(logoFilePath(), pictureBytes(Qt::green));  // the old logo

    frmMiscl_Options& form = open();
    form.txtNama->setText(QStringLiteral("PT A"));
    // The logo's browse button stays hidden until this box is ticked.
    form.chkLogoPerusahaan->click();
    ASSERT_TRUE(!form.cmdBrowse[3]->isHidden());
    pickFile(picture);
    form.cmdBrowse[3]->click();
    EXPECT_EQ(form.txtAlamatLogo->text(), picture);
    // Choosing the file already loads the preview, before anything is saved.
    ASSERT_NE(form.picLogo->pixmap().isNull(), true);

    EXPECT_EQ(save(form), QStringList{kSaved});
    EXPECT_EQ(logoRows(), 1);
    // The picture is stored byte for byte, without conversion. The file called logo.jpg therefore
    // holds PNG data here.
    EXPECT_EQ(logoRow(), bytes);
    EXPECT_EQ(logoRowSize(), QString::number(bytes.size()));
    // The file the weighing screen shows.
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("data/logo.jpg"))), bytes);
    EXPECT_EQ(key("LogoPerusahaan"), QStringLiteral("1"));
    // Nothing is left beside the logo file.
    EXPECT_EQ(QDir(programDataDir()).entryList({QStringLiteral("logo*")}, QDir::Files),
              QStringList{QStringLiteral("logo.jpg")});
}

// Here the chosen picture is the logo file itself. A save that emptied or removed the target
// before reading the source would destroy it, and comparing the two paths as text would not notice
// that they are the same file.
TEST_F(frmMiscl_OptionsTest, TheLogoFileChosenByAnotherSpellingSurvives)
{
    const QByteArray bytes = pictureBytes(Qt::yellow);
    writeFile(logoFilePath(), bytes);
    const QString link = dir.filePath(QStringLiteral("pintasan.jpg"));
    ASSERT_TRUE(QFile::link(logoFilePath(), link));
    // Three names for one file: a "." step, a ".." step with a doubled slash, and a symbolic link.
    // The last lies in another folder, so tidying the path text is not enough to recognise it.
    const QString spellings[] = {
        programDataDir() + QStringLiteral("/./logo.jpg"),
        programDataDir() + QStringLiteral("/../data//logo.jpg"),
        link,
    };
    for (const QString& spelling : spellings) {
        frmMiscl_Options& form = open();
        form.txtNama->setText(QStringLiteral("PT A"));
        // The logo box is not ticked here. A path in this field is enough for the save to store
        // the picture.
        form.txtAlamatLogo->setText(spelling);
        EXPECT_EQ(save(form), QStringList{kSaved}) << spelling.toStdString();
        EXPECT_EQ(fileBytes(logoFilePath()), bytes) << spelling.toStdString();
        EXPECT_EQ(logoRow(), bytes) << spelling.toStdString();
        form.unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(frmMiscl_OptionsTest, AFailedRowStoreKeepsTheOldRowAndFile)
{
    const QByteArray old = pictureBytes(Qt::green);
    // The old picture goes in directly as the one row, so that there is something to lose when the
    // store fails.
    mdlGlbVar::Conn->exec(QStringLiteral("INSERT INTO TblMisc_Logo (Logo, LogoSize) VALUES (?, ?)"),
                          {platform::db::Value(old), platform::db::Value(static_cast<std::int64_t>(old.size()))});
    writeFile(logoFilePath(), old);
    // The store fails after the old row was deleted, inside its transaction.
    mdlGlbVar::Conn->execScript(QStringLiteral(
        "CREATE TRIGGER penuh BEFORE INSERT ON TblMisc_Logo BEGIN SELECT RAISE(ABORT, 'disk penuh'); END;"));
    const QString picture = dir.filePath(QStringLiteral("baru.png"));
    writeFile(picture, pictureBytes(Qt::red));

    frmMiscl_Options& form = open();
    form.txtNama->setText(QStringLiteral("PT A"));
    form.txtAlamatLogo->setText(picture);
    const QStringList prompts = save(form);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Logo perusahaan tidak dapat disimpan")))
        << prompts[0].toStdString();
    EXPECT_EQ(logoRows(), 1);
    EXPECT_EQ(logoRow(), old);
    // The row and the file must stay a matching pair, so the file may not keep the new picture
    // when the row could not be stored.
    EXPECT_EQ(fileBytes(logoFilePath()), old);
}

TEST_F(frmMiscl_OptionsTest, AnUnreadableLogoIsRefusedBeforeAnythingIsWritten)
{
    writeFile(ini(), "[Vurno]\nAlamatDB=" + defaultDatabasePath().toUtf8() + "\nPerusahaan=PT A\n");
    const QByteArray before = fileBytes(ini());
    writeFile(logoFilePath(), pictureBytes(Qt::green));
    // Two ways for a picture to be unusable: a path with no file, and a file of zero bytes.
    for (const QString& picture :
         {dir.filePath(QStringLiteral("tidak-ada.png")), dir.filePath(QStringLiteral("kosong.png"))}) {
        // Creates just the second file; the first has to stay absent for its case to mean
        // anything.
        if (picture.endsWith(QStringLiteral("kosong.png")))
            writeFile(picture, QByteArray());
        frmMiscl_Options& form = open();
        form.txtAlamatLogo->setText(picture);
        // Only the number of prompts and the absence of the saved message are fixed here, because
        // the two causes may be worded differently.
        EXPECT_EQ(save(form).size(), 1) << picture.toStdString();
        EXPECT_NE(boxes->last().prompt, kSaved);
        // The picture is checked before the keys are written, so a bad choice leaves the settings
        // as they were.
        EXPECT_EQ(fileBytes(ini()), before);
        EXPECT_EQ(fileBytes(logoFilePath()), pictureBytes(Qt::green));
        EXPECT_EQ(logoRows(), 0);
        form.unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(frmMiscl_OptionsTest, SavingWithoutALogoLeavesRowAndFileAlone)
{
    const QByteArray old = pictureBytes(Qt::green);
    writeFile(logoFilePath(), old);
    frmMiscl_Options& form = open();
    form.txtNama->setText(QStringLiteral("PT A"));
    EXPECT_EQ(save(form), QStringList{kSaved});
    // The logo file on disk is not copied into the table either: an empty logo field means that
    // neither side is touched.
    EXPECT_EQ(logoRows(), 0);
    EXPECT_EQ(fileBytes(logoFilePath()), old);
}

TEST_F(frmMiscl_OptionsTest, DependentFieldsFollowTheirChoices)
{
    frmMiscl_Options& form = open();
    // The two options exclude each other, so each click also has to hide the other link's frame.
    form.Option1[1]->click();
    EXPECT_FALSE(form.Frame3->isVisible());
    EXPECT_TRUE(form.Frame4->isVisible());
    form.Option1[0]->click();
    EXPECT_TRUE(form.Frame3->isVisible());
    EXPECT_FALSE(form.Frame4->isVisible());

    form.chkCetakTiketDraft->click();
    EXPECT_TRUE(form.txtJarakTiket->isEnabled());
    EXPECT_TRUE(form.lbljaraktiket[0]->isEnabled());
    EXPECT_TRUE(form.lbljaraktiket[1]->isEnabled());
    // A second click takes the tick away, and the field and both its labels must go grey together.
    form.chkCetakTiketDraft->click();
    EXPECT_FALSE(form.txtJarakTiket->isEnabled());
    EXPECT_FALSE(form.lbljaraktiket[0]->isEnabled());
    EXPECT_FALSE(form.lbljaraktiket[1]->isEnabled());

    form.chkExtDisplay->click();
    EXPECT_TRUE(form.txtPortExtDisplay->isEnabled());
    form.txtPortExtDisplay->setText(QStringLiteral("ttyUSB1"));
    form.chkExtDisplay->click();
    EXPECT_FALSE(form.txtPortExtDisplay->isEnabled());
    // Unticking also clears the port. As a stored port is what ticks the box on loading, a
    // leftover value would turn the display on again at the next opening.
    EXPECT_EQ(form.txtPortExtDisplay->text(), QString());

    form.chkLogoPerusahaan->click();
    EXPECT_TRUE(!form.cmdBrowse[3]->isHidden());
    form.chkLogoPerusahaan->click();
    EXPECT_TRUE(form.cmdBrowse[3]->isHidden());
}

TEST_F(frmMiscl_OptionsTest, TheDisplayPortAndTicketSpacingAreSavedUnderTheirReadersKeys)
{
    frmMiscl_Options& form = open();
    form.txtNama->setText(QStringLiteral("PT A"));
    form.chkExtDisplay->click();
    // The port and the spacing are typed with spaces and stored without them, unlike the minimum
    // weight, which keeps its spaces.
    form.txtPortExtDisplay->setText(QStringLiteral(" ttyUSB1 "));
    form.chkCetakTiketDraft->click();
    form.txtJarakTiket->setText(QStringLiteral(" 6 "));
    EXPECT_EQ(save(form), QStringList{kSaved});
    EXPECT_EQ(key("ExtDisplayPort"), QStringLiteral("ttyUSB1"));
    EXPECT_EQ(key("cetakTiketDraft"), QStringLiteral("1"));
    EXPECT_EQ(key("jaraktiket"), QStringLiteral("6"));
}

TEST_F(frmMiscl_OptionsTest, TheBrowseButtonsFillTheirFields)
{
    // Records what each dialog was asked for, in the order of the clicks. The pickers hold it by
    // reference, so they may not be called after this test ends.
    QStringList asked;
    setFolderPicker([&](QWidget*, const QString& title, const QString&) {
        asked << title;
        // One picker serves both folder buttons, and the title tells which of them is asking.
        return title.contains(QStringLiteral("Backup")) ? QStringLiteral("/srv/bak") : QStringLiteral("/srv/foto");
    });
    setFilePicker([&](QWidget*, const QString& title, const QString& filter) {
        asked << title + QStringLiteral(" | ") + filter;
        return QString();  // cancelled
    });
    frmMiscl_Options& form = open();
    const QString database = form.txtDB->text();
    // Buttons 0, 1 and 2 are the database, the backup folder and the photo folder. Button 3
    // belongs to the logo and is covered by the logo tests.
    for (int i = 0; i < 3; ++i)
        form.cmdBrowse[i]->click();
    EXPECT_EQ(form.txtDB->text(), database);  // a cancelled dialog changes nothing
    EXPECT_EQ(form.txtBAK->text(), QStringLiteral("/srv/bak"));
    EXPECT_EQ(form.txtFoto->text(), QStringLiteral("/srv/foto"));
    // Titles and filter are compared exactly, including the trailing spaces and the semicolon
    // after *.mdb.
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("Database File | Vurno Database |*.mdb;"),
                           QStringLiteral("Pilih Lokasi Backup data "), QStringLiteral("Pilih Lokasi data Foto ")}));

    // The file does not exist, and the field takes it all the same: the database is tried when
    // saving, not when browsing.
    pickFile(QStringLiteral("/srv/lain.mdb"));
    form.cmdBrowse[0]->click();
    EXPECT_EQ(form.txtDB->text(), QStringLiteral("/srv/lain.mdb"));
}

TEST_F(frmMiscl_OptionsTest, EnterWalksTheSerialFieldsToTheSaveButton)
{
    frmMiscl_Options& form = open();
    form.txtBaud->setFocus();
    // Starting from the baud rate, each Enter moves one step on: parity, stop bit, then the save
    // button.
    QWidget* const order[] = {form.txtParity, form.txtStop, form.cmdEntry[0]};
    for (QWidget* next : order) {
        vurno::testing::typeKey(&form, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

TEST_F(frmMiscl_OptionsTest, TheCloseButtonUnloadsWithoutSaving)
{
    const QByteArray before = fileBytes(ini());
    // The pointer turns null when the form is destroyed, which lets the test see the deletion
    // without touching a dead object.
    QPointer<frmMiscl_Options> form(&open());
    form->txtNama->setText(QStringLiteral("PT Tidak Disimpan"));
    form->cmdEntry[1]->click();
    // The close button's deletion is deferred, so it has to be delivered before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(fileBytes(ini()), before);
}

// Runs the screen inside the whole program instead of alone, to check the path from the menu item
// through the screen registry to the form.
class frmMiscl_OptionsMenuTest : public vurno::testing::ProgramFixture {
protected:
    // Registered as the program registers it at its start.
    void SetUp() override
    {
        ProgramFixture::SetUp();
        registerScreen(Screen::Settings, showScreen<frmMiscl_Options>);
    }
    void TearDown() override
    {
        // Takes the screen out of the registry again, so that tests which run later do not find it
        // there.
        registerScreen(Screen::Settings, {});
        ProgramFixture::TearDown();
    }
};

TEST_F(frmMiscl_OptionsMenuTest, TheSettingsMenuItemOpensTheScreenInsideTheMainWindow)
{
    // The menu is used as a logged-in ADMIN, and the item must be visible before it is triggered;
    // trigger() itself does not check that the user could see it.
    vurno::testing::logIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    QPointer<frmUtama> main = mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->mnuPengaturan->isVisible());
    main->mnuPengaturan->trigger();
    flush();
    // Looks up the form that the menu opened rather than showing one, so a menu item that did
    // nothing gives null here.
    QPointer<frmMiscl_Options> form = FormRegistry::instance<frmMiscl_Options>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isLoaded());
    // A form with a subwindow sits inside the main window's area; one opened as a separate window
    // would have none.
    ASSERT_NE(form->subWindow(), nullptr);
    EXPECT_TRUE(form->subWindow()->isVisible());
    EXPECT_EQ(form->txtDB->text(), defaultDatabasePath());
}

}  // namespace
