// The main window.
#include "vurno/core/frmUtama.h"

#include "platform/forms/FormRegistry.h"
#include "platform/forms/FormTimer.h"
#include "platform/forms/KeyboardState.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/StatusBar.h"
#include "platform/vb/Clock.h"
#include "platform/vb/DateText.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/MasterDataMessages.h"
#include "vurno/core/Program.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/StartUpHooks.h"
#include "vurno/core/StartupChecks.h"
#include "vurno/core/frmHelp_About.h"
#include "vurno/core/frmMiscl_GP.h"
#include "vurno/core/frmMiscl_HakAkses.h"
#include "vurno/core/frmMstBarang_View.h"
#include "vurno/core/frmMstPerusahaan_View.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>

namespace vurno {

using platform::forms::FormRegistry;

namespace {
// Status-bar panels, numbered from 1 as the windows name them.
enum Panel { Ready = 1, Today, Clock, Caps, Num, Ins, LoginLine };
}  // namespace

frmUtama::frmUtama() : mdi_(new QMdiArea(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(mdi_);
    mdi_->setBackground(QColor(0x80, 0x80, 0x80));
    buildMenus();
    buildStatusBar();
    fitToScreen();
    qApp->installEventFilter(this);
    MDIForm_Load();
}

frmUtama::~frmUtama()
{
    qApp->removeEventFilter(this);
}

void frmUtama::buildMenus()
{
    QMenuBar* bar = menuBar();
    const auto item = [this](QMenu* menu, const QString& caption, void (frmUtama::*handler)()) {
        QAction* action = menu->addAction(caption);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFilePerusahaan = item(mnuFile, QStringLiteral("Perusahaan"), &frmUtama::mnuFilePerusahaan_Click);
    mnuFileMaterial = item(mnuFile, QStringLiteral("Material"), &frmUtama::mnuFileMaterial_Click);
    mnuSeparatorFile1 = mnuFile->addSeparator();
    mnuFileLogout = item(mnuFile, QStringLiteral("Logout"), &frmUtama::mnuFileLogout_Click);
    mnuFileExit = item(mnuFile, QStringLiteral("&Exit"), &frmUtama::mnuFileExit_Click);

    mnuTrans = bar->addMenu(QStringLiteral("&Transaksi"));
    mnuTransPenimbangan = item(mnuTrans, QStringLiteral("Penimbangan"), &frmUtama::mnuTransPenimbangan_Click);
    mnuSeparator21 = mnuTrans->addSeparator();
    mnuTransEditTimbangI =
        item(mnuTrans, QStringLiteral("Edit Data Belum timbang II"), &frmUtama::mnuTransEditTimbangI_Click);
    mnuTransEditTimbangII = item(mnuTrans, QStringLiteral("Edit Penimbangan"), &frmUtama::mnuTransEditTimbangII_Click);

    mnuLaporan = bar->addMenu(QStringLiteral("&Laporan"));
    mnuLapHarian = item(mnuLaporan, QStringLiteral("Laporan &Harian"), &frmUtama::mnuLapHarian_Click);
    mnuLapTruckBlmTimbII =
        item(mnuLaporan, QStringLiteral("Laporan Truck Belum Timbang II"), &frmUtama::mnuLapTruckBlmTimbII_Click);
    mnuSeparator31 = mnuLaporan->addSeparator();
    mnuLapPerusahaan = item(mnuLaporan, QStringLiteral("Laporan per Perusahaan"), &frmUtama::mnuLapPerusahaan_Click);
    mnuLapMaterial = item(mnuLaporan, QStringLiteral("Laporan per Material"), &frmUtama::mnuLapMaterial_Click);
    mnuSeparator32 = mnuLaporan->addSeparator();
    mnuLapKoreksi = item(mnuLaporan, QStringLiteral("Laporan Koreksi Data"), &frmUtama::mnuLapKoreksi_Click);

    mnuTools = bar->addMenu(QStringLiteral("&Tools"));
    mnuPassword = item(mnuTools, QStringLiteral("Ganti Password"), &frmUtama::mnuPassword_Click);
    mnuAkses = item(mnuTools, QStringLiteral("Hak Akses User"), &frmUtama::mnuAkses_Click);
    mnuSeparator4 = mnuTools->addSeparator();
    mnuPengaturan = item(mnuTools, QStringLiteral("Pengaturan"), &frmUtama::mnuPengaturan_Click);
    mnuBackup = item(mnuTools, QStringLiteral("Backup dan Compact Database"), &frmUtama::mnuBackup_Click);
    mnuTutupTahun = item(mnuTools, QStringLiteral("Tutup Tahun"), &frmUtama::mnuTutupTahun_Click);
    mnuSeparator42 = mnuTools->addSeparator();
    mnuAbout = item(mnuTools, QStringLiteral("About"), &frmUtama::mnuAbout_Click);
}

void frmUtama::buildStatusBar()
{
    using platform::forms::Bevel;
    sbrUtama = new platform::forms::StatusBar(this);
    setStatusBar(sbrUtama);
    sbrUtama->addPanel(3175, QStringLiteral("Ready..."));
    sbrUtama->addPanel(2646);
    sbrUtama->addPanel(1764);
    sbrUtama->addPanel(1058);
    sbrUtama->addPanel(1058);
    sbrUtama->addPanel(1058);
    sbrUtama->addPanel(9260);
    sbrUtama->setAutoSize(LoginLine, platform::forms::AutoSize::Spring);
    // The login line gives way on a narrow screen rather than push the window past its edge;
    // this still holds "Login As : " with a long name and division.
    sbrUtama->setMinWidthTwips(LoginLine, 4500);

    tmrWaktu = new platform::forms::FormTimer(this);
    connect(tmrWaktu, &platform::forms::FormTimer::Timer, this, &frmUtama::tmrWaktu_Timer);
    tmrWaktu->setInterval(60);
    tmrWaktu->setEnabled(true);
}

// Until the window manager maximises the frame (and where there is none), it takes the screen's
// free area, so nothing of it lies beyond the screen's edge.
void frmUtama::fitToScreen()
{
    if (const QScreen* shown = screen())
        setGeometry(shown->availableGeometry());
}

void frmUtama::MDIForm_Load()
{
    mdlGlbVar::IniFile = settingsFilePath();
    mdlGlbVar::DBPath = ReadINI(kSettingsSection, QStringLiteral("AlamatDB"), QString(), mdlGlbVar::IniFile);
    // The photo and backup folders are known from the start, not only once
    // the settings screen has been opened, so photos are never named without
    // their folder.
    mdlGlbVar::FotoPath = ReadINI(kSettingsSection, QStringLiteral("AlamatFoto"), QString(), mdlGlbVar::IniFile);
    mdlGlbVar::BackupPath = ReadINI(kSettingsSection, QStringLiteral("AlamatBAK"), QString(), mdlGlbVar::IniFile);
    // OpenConnection, with every failure worded for the operator and naming
    // its file, and a warning when the station cannot save.
    openDatabaseAtStart();
    // What the last run left owed (log lines, unprinted tickets) is settled before any screen can
    // add to it.
    runStartUpHook();
    SetODBC();
    MenuUtamaMati();
    ShowVersion();
    MDIForm_Activate();  // the date is there from the start, before any activation
    tmrWaktu_Timer();
}

void frmUtama::MDIForm_Activate()
{
    shownDate_ = platform::vb::Date();
    sbrUtama->setText(Today, LongDate());
}

// The ODBC data source is written by the settings screen when it saves.
void frmUtama::SetODBC() {}

void frmUtama::MenuUtamaMati()
{
    for (QMenu* menu : {mnuFile, mnuTrans, mnuLaporan, mnuTools})
        menu->menuAction()->setEnabled(false);
}

void frmUtama::MenuUtamaHidup()
{
    using namespace mdlGlbVar;
    for (QMenu* menu : {mnuFile, mnuTrans, mnuLaporan, mnuTools})
        menu->menuAction()->setEnabled(true);
    // Hidden menus stay hidden until the next login loads a fresh main window.
    if (!HA_FPV)
        mnuFilePerusahaan->setVisible(false);
    if (!HA_FMV)
        mnuFileMaterial->setVisible(false);
    if (!HA_TransV)
        mnuTransPenimbangan->setVisible(false);
    if (!HA_Lap)
        mnuLaporan->menuAction()->setVisible(false);
    if (!HA_TOpt)
        mnuPengaturan->setVisible(false);
    if (!HA_THA)
        mnuAkses->setVisible(false);
    // The backup and year-end right gates these two tools and nothing else.
    if (!HA_TBD) {
        mnuBackup->setVisible(false);
        mnuTutupTahun->setVisible(false);
    }
}

void frmUtama::ShowVersion()
{
    setWindowTitle(QStringLiteral(":: Vurno Software %1.%2.%3 :: ")
                       .arg(VURNO_VERSION_MAJOR)
                       .arg(VURNO_VERSION_MINOR)
                       .arg(VURNO_VERSION_PATCH));
}

void frmUtama::tmrWaktu_Timer()
{
    sbrUtama->setText(Clock, platform::vb::timeText(platform::vb::Time()));
    if (shownDate_.isValid() && shownDate_ != platform::vb::Date())
        MDIForm_Activate();  // the date changed while the program ran
    showLockKeys();
}

void frmUtama::showLockKeys()
{
    using platform::forms::KeyboardState;
    const auto show = [this](int panel, std::optional<bool> on, const char* text) {
        sbrUtama->setText(panel, on.value_or(false) ? QString::fromLatin1(text) : QString());
    };
    show(Caps, KeyboardState::capsLock(), "CAPS");
    show(Num, KeyboardState::numLock(), "NUM");
    show(Ins, KeyboardState::insertMode(), "INS");
}

bool frmUtama::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        MDIForm_Activate();
    return QMainWindow::event(event);
}

bool frmUtama::eventFilter(QObject* watched, QEvent* event)
{
    // Insert toggles the program's insert mode wherever it is typed; only the
    // first delivery of a key counts (Qt passes an ignored key to parents).
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && !key->isAutoRepeat() && watched == QApplication::focusWidget()) {
            platform::forms::KeyboardState::toggleInsert();
            showLockKeys();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmUtama::closeEvent(QCloseEvent* event)
{
    // Closing the frame closes every screen and releases the connection.
    event->accept();
    if (mainWindow() == this)
        quitProgram();
}

void frmUtama::mnuFilePerusahaan_Click()
{
    FormRegistry::show<frmMstPerusahaan_View>();
}

void frmUtama::mnuFileMaterial_Click()
{
    FormRegistry::show<frmMstBarang_View>();
}

void frmUtama::mnuFileLogout_Click()
{
    logout();
}

void frmUtama::mnuFileExit_Click()
{
    using namespace platform::forms;
    if (MsgBox(QStringLiteral("Anda yakin akan menutup aplikasi ini ?"), vbYesNo | vbQuestion,
               QStringLiteral("Konfirmasi")) == vbYes)
        quitProgram();
}

void frmUtama::mnuTransPenimbangan_Click()
{
    if (!mdlGlbVar::HA_TransI) {
        refuseRight(kRefusalTransactionEnding);
        return;
    }
    openScreen(Screen::WeighingEntry);
}

void frmUtama::mnuTransEditTimbangI_Click()
{
    openScreen(Screen::OpenWeighings);
}

void frmUtama::mnuTransEditTimbangII_Click()
{
    openScreen(Screen::CompletedWeighings);
}

void frmUtama::mnuLapHarian_Click()
{
    openScreen(Screen::DailyReport);
}

void frmUtama::mnuLapTruckBlmTimbII_Click()
{
    openScreen(Screen::OpenWeighingsReport);
}

void frmUtama::mnuLapPerusahaan_Click()
{
    openScreen(Screen::CompanyReport);
}

void frmUtama::mnuLapMaterial_Click()
{
    openScreen(Screen::MaterialReport);
}

void frmUtama::mnuLapKoreksi_Click()
{
    openScreen(Screen::CorrectionsReport);
}

void frmUtama::mnuPassword_Click()
{
    FormRegistry::show<frmMiscl_GP>();
}

void frmUtama::mnuAkses_Click()
{
    FormRegistry::show<frmMiscl_HakAkses>();
}

void frmUtama::mnuBackup_Click()
{
    openScreen(Screen::Backup);
}

void frmUtama::mnuTutupTahun_Click()
{
    openScreen(Screen::YearEnd);
}

void frmUtama::mnuPengaturan_Click()
{
    openScreen(Screen::Settings);
}

void frmUtama::mnuAbout_Click()
{
    FormRegistry::show<frmHelp_About>();
}

}  // namespace vurno
