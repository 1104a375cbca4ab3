// The settings screen.
#include "vurno/core/frmMiscl_Options.h"

#include "platform/comm/PortList.h"
#include "platform/db/Connection.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/MsgBox.h"
#include "platform/odbc/OdbcDataSource.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Val.h"
#include "platform/vb/VbError.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/CompanyLogo.h"
#include "vurno/core/FilePicker.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/mdlBrowseFolder.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vurno {

namespace {

using platform::forms::MsgBox;
using platform::forms::vbCritical;
using platform::forms::vbExclamation;
using platform::forms::vbInformation;
using platform::vb::Trim;

// Caption of the message boxes raised by writeKeys, makeFolders, storeLogo, refuse and the closing
// notice of SimpanData.
const QString kPesan = QStringLiteral("Pesan");
// Shown as the only row of cboComm when the system lists no serial port. The same text is the
// marker PanggilData and writeKeys compare against, so it must stay one constant: writeKeys turns
// it into an empty commPort instead of storing the word as a port name.
const QString kUnavailable = QStringLiteral("Unavailable");
const QString kDataSourceName = QStringLiteral("odbcVurno");
const QString kDataSourceDriver = QStringLiteral("SQLite3");
// Shared by the fixed size of picLogo and the scaling in showLogo; the two must agree or the
// preview is cropped or leaves more empty room than needed.
const QSize kLogoSize(120, 90);

// A check box's value from its key: checked exactly when the text reads as 1, as the readers
// of these keys take it.
bool checkedFrom(const QString& text)
{
    // "1" gives true; "0", an empty text and "-1" give false. A text on which Val raises an error
    // counts as unchecked, so one odd key in the settings file does not break off PanggilData and
    // leave the remaining fields unfilled.
    try {
        return platform::vb::Val(text) == 1;
    } catch (const platform::VbError&) {
        return false;
    }
}

// Counterpart of checkedFrom for writing: what this returns for a ticked box must read back as 1
// there, or the box comes up unticked the next time the screen loads.
QString checkText(const QCheckBox* box)
{
    return QString::number(BoolToCheck(box->isChecked()));
}

// Digits only, blanks around allowed; the value, or nothing.
std::optional<qint64> wholeNumber(const QString& text)
{
    // Built once and kept, since the pattern does not change between calls. It refuses signs,
    // decimal points and blanks inside the number: " 2400 " passes after trimming, while "-5",
    // "9.6" and "24 00" do not.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString trimmed = Trim(text);
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    // No overflow check is needed because the pattern stops at nine digits: the largest value is
    // 999999999, and a ten-digit text has already been refused. Leading zeros are accepted, so
    // "007" gives 7. A valid "0" gives an optional holding 0, so callers must test for presence
    // and value separately.
    return trimmed.toLongLong();
}

QLineEdit* textBox(QWidget* parent)
{
    return new QLineEdit(parent);
}

}  // namespace

// The initialiser list creates the widgets with the form as parent; the body then sorts them into
// tabs, where the layouts move them under their page or frame. No stored value is read here, as
// that is the work of Form_Load. The handlers hang on clicked, which Qt does not emit for
// setChecked, so code that sets a box or radio button itself must call the matching handler
// afterwards.
frmMiscl_Options::frmMiscl_Options(QWidget* parent)
    : Form(parent),
      tabOption(new QTabWidget(this)),
      Option1{new QRadioButton(QStringLiteral("RS-232 Communication"), this),
              new QRadioButton(QStringLiteral("TCP/IP Ethernet"), this)},
      Frame3(new QGroupBox(QStringLiteral("RS-232"), this)),
      cboComm(new QComboBox(this)),
      txtPort(textBox(this)),
      txtBaud(textBox(this)),
      txtParity(textBox(this)),
      txtStop(textBox(this)),
      Frame4(new QGroupBox(QStringLiteral("TCP/IP"), this)),
      txtIPAddress(textBox(this)),
      txtIPPort(textBox(this)),
      chkExtDisplay(new QCheckBox(QStringLiteral("External Display"), this)),
      txtPortExtDisplay(textBox(this)),
      txtDB(textBox(this)),
      txtBAK(textBox(this)),
      txtFoto(textBox(this)),
      cmdBrowse{new QPushButton(QStringLiteral("..."), this), new QPushButton(QStringLiteral("..."), this),
                new QPushButton(QStringLiteral("..."), this), new QPushButton(QStringLiteral("Browse Logo..."), this)},
      txtNama(textBox(this)),
      txtAlamat1(textBox(this)),
      txtAlamat2(textBox(this)),
      txtBeratMinimum(textBox(this)),
      txtIndicator(textBox(this)),
      txtIndicatorsn(textBox(this)),
      txtLoadcell(textBox(this)),
      txtLoadcellqty(textBox(this)),
      chkTimbang2Cepat(new QCheckBox(QStringLiteral("Penimbangan II dengan mengklik tabel belum timbang II"), this)),
      chkCetakTiket1(new QCheckBox(QStringLiteral("Cetak tiket Penimbangan I"), this)),
      chkCetakTiket2(new QCheckBox(QStringLiteral("Cetak tiket Penimbangan II"), this)),
      chkCetakTiketDraft(new QCheckBox(QStringLiteral("Pencetakan tiket dengan huruf tipis (lebih cepat)"), this)),
      txtJarakTiket(textBox(this)),
      lbljaraktiket{new QLabel(QStringLiteral("Jarak antar tiket "), this), new QLabel(QStringLiteral("baris"), this)},
      chkEditPassword(new QCheckBox(QStringLiteral("Edit data dengan password"), this)),
      chkLogoPerusahaan(new QCheckBox(QStringLiteral("Tampilkan logo perusahaan"), this)),
      txtAlamatLogo(textBox(this)),
      picLogo(new QLabel(this)),
      cmdEntry{new QPushButton(QStringLiteral("Simpan"), this), new QPushButton(QStringLiteral("Tutup"), this)}
{
    // Tab "Komunikasi timbangan": the link to the indicator and the external display.
    cboComm->setEditable(true);  // a port the system does not list (a path) can be typed
    // Short values get short boxes, so the form reads at a glance.
    for (QWidget* shortField : std::initializer_list<QWidget*>{txtBaud, txtParity, txtStop, txtIPPort, txtBeratMinimum})
        shortField->setMaximumWidth(120);
    cboComm->setMaximumWidth(240);
    txtIPAddress->setMaximumWidth(240);
    // This field is in no layout, so it has to be hidden explicitly; otherwise it would appear in
    // the form's top left corner on top of the tabs.
    txtPort->setVisible(false);
    auto* serial = new QFormLayout(Frame3);
    serial->addRow(QStringLiteral("Comm Port"), cboComm);
    serial->addRow(QStringLiteral("Baudrate"), txtBaud);
    serial->addRow(QStringLiteral("Parity"), txtParity);
    serial->addRow(QStringLiteral("Stop bit"), txtStop);
    auto* tcp = new QFormLayout(Frame4);
    tcp->addRow(QStringLiteral("IP Address"), txtIPAddress);
    tcp->addRow(QStringLiteral("IP Port"), txtIPPort);
    // Created without a parent, like choice below; addLayout on linkPage later takes ownership of
    // the layout and moves its widgets onto the page.
    auto* display = new QHBoxLayout;
    display->addWidget(chkExtDisplay);
    display->addWidget(new QLabel(QStringLiteral("Port"), this));
    display->addWidget(txtPortExtDisplay, 1);
    auto* link = new QWidget(this);
    auto* linkPage = new QVBoxLayout(link);
    auto* choice = new QHBoxLayout;
    // Both radio buttons must end up under the same parent widget: Qt makes sibling radio buttons
    // exclusive, and no button group is set up here to do it for them.
    choice->addWidget(Option1[0]);
    choice->addWidget(Option1[1]);
    choice->addStretch();
    linkPage->addLayout(choice);
    linkPage->addWidget(Frame3);
    linkPage->addWidget(Frame4);
    linkPage->addLayout(display);
    linkPage->addStretch();
    tabOption->addTab(link, QStringLiteral("Komunikasi timbangan"));

    // Tab "Lokasi Database".
    auto* places = new QWidget(this);
    auto* placeGrid = new QGridLayout(places);
    const std::array<std::pair<QString, QLineEdit*>, 3> placeRows{{{QStringLiteral("File Database"), txtDB},
                                                                   {QStringLiteral("Folder Backup"), txtBAK},
                                                                   {QStringLiteral("Folder Foto"), txtFoto}}};
    // The row number is also the index into cmdBrowse, so the order of placeRows must match the
    // cases of cmdBrowse_Click: 0 fills txtDB, 1 txtBAK, 2 txtFoto. Swapping two rows alone would
    // put a button beside the wrong field. The fourth button, index 3, goes to the General tab
    // instead.
    for (int i = 0; i < 3; ++i) {
        placeGrid->addWidget(new QLabel(placeRows[i].first, this), i, 0);
        placeGrid->addWidget(placeRows[i].second, i, 1);
        placeGrid->addWidget(cmdBrowse[i], i, 2);
    }
    placeGrid->setColumnStretch(1, 1);
    placeGrid->setRowStretch(3, 1);
    tabOption->addTab(places, QStringLiteral("Lokasi Database"));

    // Tab "General": company, tickets, logo, and the scale's papers.
    auto* general = new QWidget(this);
    auto* company = new QFormLayout;
    company->addRow(QStringLiteral("Nama Perusahaan"), txtNama);
    company->addRow(QStringLiteral("Alamat"), txtAlamat1);
    company->addRow(QString(), txtAlamat2);
    auto* minimum = new QHBoxLayout;
    minimum->addWidget(txtBeratMinimum);
    minimum->addWidget(new QLabel(QStringLiteral("kg"), this));
    company->addRow(QStringLiteral("Berat Minimum"), minimum);
    auto* scale = new QFormLayout;
    scale->addRow(QStringLiteral("Indicator  : "), txtIndicator);
    scale->addRow(QStringLiteral("S/N Indicator : "), txtIndicatorsn);
    scale->addRow(QStringLiteral("Type Loadcell : "), txtLoadcell);
    scale->addRow(QStringLiteral("Jumlah Loadcell : "), txtLoadcellqty);
    auto* spacing = new QHBoxLayout;
    spacing->addSpacing(20);
    spacing->addWidget(lbljaraktiket[0]);
    txtJarakTiket->setMaximumWidth(60);
    spacing->addWidget(txtJarakTiket);
    spacing->addWidget(lbljaraktiket[1]);
    spacing->addStretch();
    auto* checks = new QVBoxLayout;
    for (QCheckBox* box : {chkTimbang2Cepat, chkCetakTiket1, chkCetakTiket2, chkCetakTiketDraft})
        checks->addWidget(box);
    checks->addLayout(spacing);
    checks->addWidget(chkEditPassword);
    checks->addWidget(chkLogoPerusahaan);
    // Read-only, so that a path comes in through cmdBrowse_Click, which refreshes the preview at
    // the same time. SimpanData takes an empty text here as "no new logo chosen".
    txtAlamatLogo->setReadOnly(true);
    txtAlamatLogo->setPlaceholderText(QStringLiteral("Belum ada file logo baru yang dipilih"));
    picLogo->setFixedSize(kLogoSize);
    picLogo->setFrameShape(QFrame::Box);
    picLogo->setAlignment(Qt::AlignCenter);
    auto* logo = new QHBoxLayout;
    auto* logoPick = new QVBoxLayout;
    logoPick->addWidget(cmdBrowse[3]);
    logoPick->addWidget(txtAlamatLogo);
    logoPick->addStretch();
    logo->addLayout(logoPick, 1);
    logo->addWidget(picLogo);
    checks->addLayout(logo);
    auto* generalGrid = new QGridLayout(general);
    generalGrid->addLayout(company, 0, 0);
    generalGrid->addLayout(scale, 0, 1);
    generalGrid->addLayout(checks, 1, 0, 1, 2);
    generalGrid->setRowStretch(2, 1);
    tabOption->addTab(general, QStringLiteral("General"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The position in the array is the Index handed to cmdEntry_Click. The lambda captures i by
    // value, so each button keeps its own number after the loop has ended.
    for (int i = 0; i < static_cast<int>(cmdEntry.size()); ++i) {
        cmdEntry[i]->setAutoDefault(true);
        buttons->addWidget(cmdEntry[i]);
        connect(cmdEntry[i], &QPushButton::clicked, this, [this, i] { cmdEntry_Click(i); });
    }
    auto* page = new QVBoxLayout(this);
    page->addWidget(tabOption);
    page->addLayout(buttons);

    for (int i = 0; i < static_cast<int>(cmdBrowse.size()); ++i)
        connect(cmdBrowse[i], &QPushButton::clicked, this, [this, i] { cmdBrowse_Click(i); });
    for (int i = 0; i < static_cast<int>(Option1.size()); ++i)
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    connect(chkCetakTiketDraft, &QCheckBox::clicked, this, &frmMiscl_Options::chkCetakTiketDraft_Click);
    connect(chkExtDisplay, &QCheckBox::clicked, this, &frmMiscl_Options::chkExtDisplay_Click);
    connect(chkLogoPerusahaan, &QCheckBox::clicked, this, &frmMiscl_Options::chkLogoPerusahaan_Click);

    // Two separate orders, because Option1_Click leaves just one of the two link frames on show.
    // Both end on the save button.
    platform::forms::setEnterOrder({cboComm, txtPort, txtBaud, txtParity, txtStop, cmdEntry[0]});
    platform::forms::setEnterOrder({txtIPAddress, txtIPPort, cmdEntry[0]});
    platform::forms::applyFocusColours(this);
    setFixedClientSize(QSize(640, 470));
}

// The order matters: IsiCbo must fill the port list before PanggilData, which looks at the rows of
// cboComm to decide how to show the stored port.
void frmMiscl_Options::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, 94);
    setCaption(QStringLiteral("Pengaturan"));
    IsiCbo();
    PanggilData();
    // Without this test a station with no logo yet would show the "(bukan gambar)" text of
    // showLogo, as if a broken picture had been stored.
    if (QFileInfo::exists(logoFilePath()))
        showLogo(logoFilePath());
    tabOption->setCurrentIndex(0);
    // Done here because PanggilData ticks the box with setChecked, which does not run
    // chkLogoPerusahaan_Click. Code that calls PanggilData again later has to bring the button in
    // line itself.
    cmdBrowse[3]->setVisible(chkLogoPerusahaan->isChecked());
}

// PanggilData and writeKeys both get their file from here, so the screen saves to the file it
// loaded from. The path in mdlGlbVar::IniFile wins; settingsFilePath is used while that is empty.
QString frmMiscl_Options::iniFile() const
{
    return mdlGlbVar::IniFile.isEmpty() ? settingsFilePath() : mdlGlbVar::IniFile;
}

// Leaves at least one row in the list: the system's ports, or kUnavailable alone. Clearing first
// keeps a repeated call from doubling the rows.
void frmMiscl_Options::IsiCbo()
{
    cboComm->clear();
    const QStringList ports = platform::comm::serialPortTexts();
    cboComm->addItems(ports.isEmpty() ? QStringList{kUnavailable} : ports);
}

void frmMiscl_Options::PanggilData()
{
    // Fetched once and captured by the lambda, so every key of one load comes from the same file.
    // A key read without a second argument passes an empty default.
    const QString file = iniFile();
    const auto read = [&](const char* key, const QString& defaultValue = {}) {
        return ReadINI(kSettingsSection, QString::fromLatin1(key), defaultValue, file);
    };

    // A stored port the system does not list stays as it stands; with no port at all the
    // list's only row tells that none exists.
    const QString port = read("commPort");
    // With no stored port but real ports listed, the else branch sets an empty text on purpose:
    // addItems has already selected the first row, and leaving it would make that port look like
    // the saved one. A stored "COM7" that is not listed is kept as text, which works because the
    // box is editable.
    if (port.isEmpty() && cboComm->count() == 1 && cboComm->itemText(0) == kUnavailable)
        cboComm->setCurrentIndex(0);
    else
        cboComm->setCurrentText(port);
    txtBaud->setText(read("commBaudrate", QStringLiteral("2400")));
    txtParity->setText(read("commParity", QStringLiteral("7")));
    txtStop->setText(read("commStopbit", QStringLiteral("1")));

    // The running program keeps its own paths: these are the ones for the next start.
    txtDB->setText(read("AlamatDB", defaultDatabasePath()));
    txtBAK->setText(read("AlamatBAK"));
    txtFoto->setText(read("AlamatFoto"));
    // Exactly "RS" means the serial line; any other text, "rs" included, selects TCP/IP. writeKeys
    // stores "RS" or "IP".
    const bool serialLink = read("Protokol", QStringLiteral("RS")) == u"RS";

    txtIPAddress->setText(read("IPAddress", QStringLiteral("192.168.0.1")));
    txtIPPort->setText(read("IPPort", QStringLiteral("7109")));

    chkTimbang2Cepat->setChecked(checkedFrom(read("Timbang2Cepat", QStringLiteral("1"))));
    chkCetakTiket1->setChecked(checkedFrom(read("cetakTiket1", QStringLiteral("0"))));
    chkCetakTiket2->setChecked(checkedFrom(read("cetakTiket2", QStringLiteral("1"))));
    chkLogoPerusahaan->setChecked(checkedFrom(read("LogoPerusahaan", QStringLiteral("0"))));

    txtNama->setText(read("Perusahaan"));
    txtAlamat1->setText(read("Alamat1"));
    txtAlamat2->setText(read("Alamat2"));
    txtBeratMinimum->setText(read("Beratminimum", QStringLiteral("10")));

    // In an exclusive pair Qt ignores unchecking the checked button directly; it is checking the
    // other one that clears it. Both calls are made so that either choice ends with the right
    // button set. The handler is then called by hand to show the matching frame, since setChecked
    // does not emit clicked.
    Option1[0]->setChecked(serialLink);
    Option1[1]->setChecked(!serialLink);
    Option1_Click(serialLink ? 0 : 1);

    txtIndicator->setText(read("indicator"));
    txtIndicatorsn->setText(read("indicatorsn"));
    txtLoadcell->setText(read("loadcell"));
    txtLoadcellqty->setText(read("loadcellqty"));

    // The ticket printer's and the weighing screen's keys, with the defaults they read them with.
    chkCetakTiketDraft->setChecked(checkedFrom(read("cetakTiketDraft", QStringLiteral("0"))));
    txtJarakTiket->setText(read("jaraktiket", QStringLiteral("10")));
    // Called by hand because setChecked does not emit clicked; otherwise the spacing field would
    // keep its enabled state whatever the box says.
    chkCetakTiketDraft_Click();
    // There is no separate key for the check box: a port in ExtDisplayPort means the display is
    // on, and an empty or blank one means it is off. The text is filled in before the handler
    // runs, which clears it again when the box is off.
    const QString displayPort = Trim(read("ExtDisplayPort"));
    chkExtDisplay->setChecked(!displayPort.isEmpty());
    txtPortExtDisplay->setText(displayPort);
    chkExtDisplay_Click();
}

// Uses the path as it stands in txtDB, not the stored one. SimpanData calls it after validate,
// when that path has been opened with success. A failure is reported here, so the caller need not
// show a second message.
bool frmMiscl_Options::BuatDSN()
{
    try {
        platform::odbc::writeDataSource(kDataSourceName, kDataSourceDriver,
                                        {{QStringLiteral("Database"), Trim(txtDB->text())}});
        return true;
    } catch (const platform::VbError&) {
        MsgBox(QStringLiteral("Gagal Membuat DSN ODBC, harap membuat ODBC Manual"), vbExclamation);
        return false;
    }
}

// Goes from checks to writing: validate changes nothing stored, then come the data source, the
// keys, the folders and the logo. Nothing is rolled back, so a false result after validate can
// leave earlier steps done; when a folder cannot be created, for example, the keys are already
// written.
bool frmMiscl_Options::SimpanData()
{
    std::optional<QByteArray> logo;
    if (!validate(logo))
        return false;
    // A source that could not be made is reported; the settings are saved all the same.
    BuatDSN();
    // The || stops at the first failure, so no folders are made for settings that could not be
    // stored, and one message is shown, not two.
    if (!writeKeys() || !makeFolders())
        return false;
    // An empty optional means no new picture was chosen, and the stored logo is then left alone.
    if (logo && !storeLogo(*logo))
        return false;
    MsgBox(QStringLiteral("Setting telah disimpan, anda harus restart Vurno agar setting baru dapat berfungsi"),
           vbInformation, kPesan);
    return true;
}

// Stops at the first value that fails, so the user gets one message at a time with the focus on
// the field it names. `logo` is set just before the successful end, so a false result leaves it as
// the caller passed it.
bool frmMiscl_Options::validate(std::optional<QByteArray>& logo)
{
    // The next start opens this path and ends when it fails, so it must open now.
    const QString database = Trim(txtDB->text());
    if (database.isEmpty()) {
        refuse(QStringLiteral("Alamat database masih kosong!"), txtDB);
        return false;
    }
    try {
        // The connection returned is not kept; the call serves to raise the error when the path
        // cannot be opened with the weighing tables. The running program stays on its own
        // connection, mdlGlbVar::Conn.
        platform::db::Connection::open(database, weighingTables());
    } catch (const platform::VbError& e) {
        refuse(QStringLiteral("Alamat database tidak dapat dibuka sebagai database timbangan:\n") + database +
                   QStringLiteral("\n") + e.description(),
               txtDB);
        return false;
    }
    if (Trim(txtNama->text()).isEmpty()) {
        refuse(QStringLiteral("Nama Perusahaan masih kosong!"), txtNama);
        return false;
    }
    // Only the fields of the chosen link are checked, because the other frame is hidden: a baud
    // rate of "0" is refused for RS-232 but does not hold up a save with TCP/IP. For the port,
    // 7109 passes, while 0 and 65536 are refused.
    if (Option1[0]->isChecked()) {
        const auto baud = wholeNumber(txtBaud->text());
        if (!baud || *baud < 1) {
            refuse(QStringLiteral("Baudrate harus berupa bilangan bulat lebih dari 0!"), txtBaud);
            return false;
        }
    } else {
        const auto port = wholeNumber(txtIPPort->text());
        if (!port || *port < 1 || *port > 65535) {
            refuse(QStringLiteral("IP Port harus berupa angka 1 sampai 65535!"), txtIPPort);
            return false;
        }
    }
    // A blank field skips the check, since the prompt offers blank as "no limit". The ! tests
    // whether there is a number, not its value, so "0" is accepted.
    if (!Trim(txtBeratMinimum->text()).isEmpty() && !wholeNumber(txtBeratMinimum->text())) {
        refuse(QStringLiteral("Berat minimum harus berupa bilangan bulat (kosongkan bila tanpa batas)!"),
               txtBeratMinimum);
        return false;
    }
    // Checked only while draft printing is on; otherwise the field is disabled and the user could
    // not correct it.
    if (chkCetakTiketDraft->isChecked() && !wholeNumber(txtJarakTiket->text())) {
        refuse(QStringLiteral("Jarak antar tiket harus berupa bilangan bulat!"), txtJarakTiket);
        return false;
    }

    // The chosen picture is read whole now, before any old logo is replaced.
    const QString logoPath = Trim(txtAlamatLogo->text());
    // The path alone decides whether a logo is read; chkLogoPerusahaan is not consulted. A file of
    // zero bytes is refused here with its own message, while a path that is not a file passes on
    // to SaveFileToField.
    if (!logoPath.isEmpty()) {
        if (QFileInfo(logoPath).isFile() && QFileInfo(logoPath).size() == 0) {
            refuse(QStringLiteral("File logo kosong: ") + logoPath, cmdBrowse[3]);
            return false;
        }
        // A scratch row that only carries the bytes from SaveFileToField to `logo`; nothing is
        // written to a table at this point.
        FieldValues row;
        if (!SaveFileToField(logoPath, row, QStringLiteral("Logo"), QStringLiteral("LogoSize")))
            return false;  // the reason was shown
        logo = row[QStringLiteral("Logo")].toBlob();
    }
    return true;
}

bool frmMiscl_Options::writeKeys()
{
    const QString file = iniFile();
    // "Unavailable" is a notice, not a port, so it is stored as an empty text. On the next load an
    // empty commPort brings the notice back if there are still no ports.
    QString port = Trim(cboComm->currentText());
    if (port == kUnavailable)
        port.clear();
    // Every key is written; the ticket printer's and the display's keys as their readers
    // read them.
    const std::pair<const char*, QString> keys[] = {
        {"AlamatDB", Trim(txtDB->text())},
        {"AlamatBAK", Trim(txtBAK->text())},
        {"AlamatFoto", Trim(txtFoto->text())},
        {"Timbang2Cepat", checkText(chkTimbang2Cepat)},
        {"CetakTiket1", checkText(chkCetakTiket1)},
        {"CetakTiket2", checkText(chkCetakTiket2)},
        {"LogoPerusahaan", checkText(chkLogoPerusahaan)},
        {"BeratMinimum", txtBeratMinimum->text()},
        {"Protokol", Option1[0]->isChecked() ? QStringLiteral("RS") : QStringLiteral("IP")},
        {"commPort", port},
        {"commBaudrate", Trim(txtBaud->text())},
        {"commParity", Trim(txtParity->text())},
        {"commStopbit", Trim(txtStop->text())},
        {"IPAddress", Trim(txtIPAddress->text())},
        {"IPPort", Trim(txtIPPort->text())},
        {"Perusahaan", Trim(txtNama->text())},
        {"Alamat1", Trim(txtAlamat1->text())},
        {"Alamat2", Trim(txtAlamat2->text())},
        {"indicator", Trim(txtIndicator->text())},
        {"indicatorsn", Trim(txtIndicatorsn->text())},
        {"loadcell", Trim(txtLoadcell->text())},
        {"loadcellqty", Trim(txtLoadcellqty->text())},
        {"cetakTiketDraft", checkText(chkCetakTiketDraft)},
        {"jaraktiket", Trim(txtJarakTiket->text())},
        {"ExtDisplayPort", chkExtDisplay->isChecked() ? Trim(txtPortExtDisplay->text()) : QString()},
    };
    // Keys go out one by one in table order, and the first failure ends the loop with its name in
    // the message. If commPort, the tenth, fails, the nine before it have already been written and
    // the rest keep their old values.
    for (const auto& [key, value] : keys) {
        if (!WriteINI(kSettingsSection, QString::fromLatin1(key), value, file)) {
            MsgBox(QStringLiteral("Setting tidak dapat disimpan ke file ") + file + QStringLiteral(" (") +
                       QString::fromLatin1(key) + QStringLiteral(")."),
                   vbCritical, kPesan);
            return false;
        }
    }
    return true;
}

bool frmMiscl_Options::makeFolders()
{
    const std::pair<QLineEdit*, QString> folders[] = {
        {txtFoto, QStringLiteral("Folder foto tidak dapat dibuat: ")},
        {txtBAK, QStringLiteral("Folder backup tidak dapat dibuat: ")},
    };
    for (const auto& [box, failure] : folders) {
        const QString folder = Trim(box->text());
        // Evaluated from left to right: a blank folder needs nothing, an existing one is accepted,
        // and only then does mkpath create the path with its missing parents. The message below is
        // reached only when mkpath fails.
        if (folder.isEmpty() || QFileInfo(folder).isDir() || QDir().mkpath(folder))
            continue;
        MsgBox(failure + folder, vbCritical, kPesan);
        return false;
    }
    return true;
}

bool frmMiscl_Options::storeLogo(const QByteArray& picture)
{
    const QString chosen = Trim(txtAlamatLogo->text());
    try {
        // A missing connection is raised as the same error type as a failed write, so the one
        // catch below reports both.
        if (!mdlGlbVar::Conn)
            throw platform::VbError(platform::db::err::Failed, QStringLiteral("Database belum dibuka."));
        // The database row is stored before the file. If writeLogoFile then fails, the result is
        // false although storeLogoRow has already run. The bytes come from validate, so the chosen
        // file is not read a second time here.
        storeLogoRow(*mdlGlbVar::Conn, picture);
        // The fixed file chosen by any spelling already holds these bytes; it is never removed.
        if (!isSameFile(chosen, logoFilePath()))
            writeLogoFile(logoFilePath(), picture);
    } catch (const platform::VbError& e) {
        MsgBox(QStringLiteral("Logo perusahaan tidak dapat disimpan:\n") + e.description(), vbCritical, kPesan);
        return false;
    }
    return true;
}

void frmMiscl_Options::refuse(const QString& prompt, QWidget* field)
{
    MsgBox(prompt, vbInformation, kPesan);
    // Finds the tab from the field itself, so callers need not know where a field sits: txtDB
    // brings up "Lokasi Database", txtBaud "Komunikasi timbangan". The tab is switched before
    // setFocus so that the field is on show when it gets the focus.
    for (int i = 0; i < tabOption->count(); ++i) {
        if (tabOption->widget(i)->isAncestorOf(field))
            tabOption->setCurrentIndex(i);
    }
    field->setFocus();
}

void frmMiscl_Options::cmdEntry_Click(int Index)
{
    switch (Index) {
        case 0:
            // The result is not needed: SimpanData and its helpers have shown their own messages,
            // and the window stays open after success as well as failure.
            SimpanData();
            break;
        case 1:
            // Nothing is saved on this path; edits made since the last save are not written.
            unload();
            break;
        default:
            break;
    }
}

// Each case only fills a text box; the settings file is touched when SimpanData runs. An empty
// result from the picker leaves the box as it stood, so giving up a choice does not wipe the old
// path.
void frmMiscl_Options::cmdBrowse_Click(int Index)
{
    switch (Index) {
        case 0:
            if (const QString file =
                    BrowseFile(this, QStringLiteral("Database File"), QStringLiteral("Vurno Database |*.mdb;"));
                !file.isEmpty())
                txtDB->setText(file);
            break;
        case 1:
            if (const QString folder =
                    BrowseFolder(this, QStringLiteral("Pilih Lokasi Backup data "), 0, kBrowseRootDrives);
                !folder.isEmpty())
                txtBAK->setText(folder);
            break;
        case 2:
            if (const QString folder =
                    BrowseFolder(this, QStringLiteral("Pilih Lokasi data Foto "), 0, kBrowseRootDrives);
                !folder.isEmpty())
                txtFoto->setText(folder);
            break;
        case 3:
            if (const QString file = BrowseFile(this, QStringLiteral("Cari File Logo ..."),
                                                QStringLiteral("All Graphic Files |*.Gif;*.Jpg;*.bmp;*.wmf;"));
                !file.isEmpty()) {
                txtAlamatLogo->setText(file);
                // Preview only. The picture reaches the database and the fixed logo file through
                // storeLogo, when the settings are saved.
                showLogo(file);
            }
            break;
        default:
            break;
    }
}

// A QLabel holds either a picture or a text, so each branch replaces what the other showed before.
// The picture keeps its proportions inside 120 by 90: one of 400 by 200 becomes 120 by 60, and one
// of 200 by 300 becomes 60 by 90.
void frmMiscl_Options::showLogo(const QString& path)
{
    QPixmap picture;
    if (picture.load(path))
        picLogo->setPixmap(picture.scaled(kLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        picLogo->setText(QStringLiteral("(bukan gambar)"));
}

// Only changes what is visible. The fields of the hidden frame keep their texts, and writeKeys
// stores them too, so switching the link back later finds the old values.
void frmMiscl_Options::Option1_Click(int Index)
{
    Frame3->setVisible(Index == 0);
    Frame4->setVisible(Index != 0);
}

// The spacing is disabled but not cleared, unlike the port in chkExtDisplay_Click, so it is still
// there when draft printing is ticked again.
void frmMiscl_Options::chkCetakTiketDraft_Click()
{
    const bool on = chkCetakTiketDraft->isChecked();
    txtJarakTiket->setEnabled(on);
    lbljaraktiket[0]->setEnabled(on);
    lbljaraktiket[1]->setEnabled(on);
}

void frmMiscl_Options::chkExtDisplay_Click()
{
    const bool on = chkExtDisplay->isChecked();
    txtPortExtDisplay->setEnabled(on);
    // The port text stands for the setting itself, so switching the display off must empty it.
    // Ticking the box again does not bring the old port back; it has to be typed anew.
    if (!on)
        txtPortExtDisplay->clear();
}

void frmMiscl_Options::chkLogoPerusahaan_Click()
{
    // Hides the button only. A path already chosen stays in txtAlamatLogo, and the next save still
    // stores that picture.
    cmdBrowse[3]->setVisible(chkLogoPerusahaan->isChecked());
}

}  // namespace vurno
