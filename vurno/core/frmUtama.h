// The main window: the frame every other screen opens in, with the menus, the
// status bar (date, clock, lock keys, the logged-in user) and the start-up of
// the program (settings path, database path, the one connection).
#pragma once

#include <QDate>
#include <QMainWindow>

class QAction;
class QMdiArea;
class QMenu;

namespace platform::forms {
class FormTimer;
class StatusBar;
}  // namespace platform::forms

namespace vurno {

class frmUtama : public QMainWindow {
    Q_OBJECT
public:
    // Runs the window's load: the program's start-up.
    frmUtama();
    ~frmUtama() override;

    QMdiArea* mdiArea() const { return mdi_; }

    void MenuUtamaMati();
    void MenuUtamaHidup();
    void ShowVersion();

    // Menus, by the names the program gives them.
    QMenu* mnuFile;
    QAction* mnuFilePerusahaan;
    QAction* mnuFileMaterial;
    QAction* mnuSeparatorFile1;
    QAction* mnuFileLogout;
    QAction* mnuFileExit;
    QMenu* mnuTrans;
    QAction* mnuTransPenimbangan;
    QAction* mnuSeparator21;
    QAction* mnuTransEditTimbangI;
    QAction* mnuTransEditTimbangII;
    QMenu* mnuLaporan;
    QAction* mnuLapHarian;
    QAction* mnuLapTruckBlmTimbII;
    QAction* mnuSeparator31;
    QAction* mnuLapPerusahaan;
    QAction* mnuLapMaterial;
    QAction* mnuSeparator32;
    QAction* mnuLapKoreksi;
    QMenu* mnuTools;
    QAction* mnuPassword;
    QAction* mnuAkses;
    QAction* mnuSeparator4;
    QAction* mnuPengaturan;
    QAction* mnuBackup;
    QAction* mnuTutupTahun;
    QAction* mnuSeparator42;
    QAction* mnuAbout;

    platform::forms::StatusBar* sbrUtama;
    platform::forms::FormTimer* tmrWaktu;

    void mnuFilePerusahaan_Click();
    void mnuFileMaterial_Click();
    void mnuFileLogout_Click();
    void mnuFileExit_Click();
    void mnuTransPenimbangan_Click();
    void mnuTransEditTimbangI_Click();
    void mnuTransEditTimbangII_Click();
    void mnuLapHarian_Click();
    void mnuLapTruckBlmTimbII_Click();
    void mnuLapPerusahaan_Click();
    void mnuLapMaterial_Click();
    void mnuLapKoreksi_Click();
    void mnuPassword_Click();
    void mnuAkses_Click();
    void mnuPengaturan_Click();
    void mnuBackup_Click();
    void mnuTutupTahun_Click();
    void mnuAbout_Click();
    void tmrWaktu_Timer();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void MDIForm_Load();
    void MDIForm_Activate();
    void SetODBC();
    void buildMenus();
    void buildStatusBar();
    void fitToScreen();
    void showLockKeys();

    QMdiArea* mdi_;
    QDate shownDate_;
};

}  // namespace vurno
