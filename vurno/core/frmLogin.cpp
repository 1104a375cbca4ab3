// The login window.
#include "vurno/core/frmLogin.h"

#include "platform/db/Connection.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/StatusBar.h"
#include "platform/vb/Strings.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/PasswordUpgrade.h"
#include "vurno/core/Passwords.h"
#include "vurno/core/Program.h"
#include "vurno/core/ProgramEnd.h"
#include "vurno/core/frmUtama.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

namespace vurno {

using namespace platform::forms;
using platform::vb::Trim;

namespace {
constexpr int kLoginLinePanel = 7;
// Compared with counter_ after it has been raised, so this is the number of the wrong password
// that ends the program, not the last one forgiven.
constexpr int kAttemptsAllowed = 4;

// A check that could not read the user: the operator's words, the database's
// own text below where it names no cause the operator can act on.
QString checkFailureText(const platform::VbError& e)
{
    // A locked file is told apart by its number because waiting can cure it; other errors carry
    // the database's description, which may help whoever is asked for support.
    if (e.number() == platform::db::err::Busy)
        return QStringLiteral(
                   "File database \"%1\" sedang dikunci oleh komputer atau program lain. Coba lagi "
                   "sebentar lagi.")
            .arg(mdlGlbVar::DBPath);
    return QStringLiteral("Data user tidak dapat dibaca dari database.\r\nKeterangan sistem: ") + e.description();
}
}  // namespace

// Builds the window and wires the way through it: name, password, check, entry. The entry button
// is enabled by a successful CheckPassword and disabled again by a change to either field.
frmLogin::frmLogin()
{
    setCaption(QStringLiteral(":: Login ::"));
    txtUser = new QLineEdit(this);
    txtPwd = new QLineEdit(this);
    txtPwd->setEchoMode(QLineEdit::Password);
    txtPwd->setMaxLength(kMaxPasswordLength + 10);  // room for blanks around it
    cmdCek = new QPushButton(QStringLiteral("&Cek"), this);
    txtOtorisasi = new QLabel(this);
    txtOtorisasi->setFrameShape(QFrame::StyledPanel);
    txtOtorisasi->setMinimumWidth(160);
    cmdEntry = new QPushButton(QStringLiteral("&Masuk"), this);
    cmdKeluar = new QPushButton(QStringLiteral("&Keluar"), this);

    auto* box = new QGroupBox(QStringLiteral("Login"), this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("User Name"), box), 0, 0);
    // The name spans two columns, so it is as wide as the password field and the check button
    // together.
    grid->addWidget(txtUser, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Password"), box), 1, 0);
    grid->addWidget(txtPwd, 1, 1);
    grid->addWidget(cmdCek, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Bagian"), box), 2, 0);
    grid->addWidget(txtOtorisasi, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdEntry);
    buttons->addWidget(cmdKeluar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);

    connect(cmdCek, &QPushButton::clicked, this, &frmLogin::CheckPassword);
    connect(cmdEntry, &QPushButton::clicked, this, &frmLogin::cmdEntry_Click);
    connect(cmdKeluar, &QPushButton::clicked, this, &frmLogin::cmdKeluar_Click);
    // textEdited fires for typing but not for setText, so the setText inside txtUser_Change does
    // not call that method again. The textChanged connections that follow fire for both.
    connect(txtUser, &QLineEdit::textEdited, this, &frmLogin::txtUser_Change);
    // A check counts only for the name and password it was made with.
    connect(txtUser, &QLineEdit::textChanged, this, [this] { cmdEntry->setEnabled(false); });
    connect(txtPwd, &QLineEdit::textChanged, this, [this] { cmdEntry->setEnabled(false); });
    onEnter(txtUser, [this] { txtPwd->setFocus(); });
    onEnter(txtPwd, [this] { CheckPassword(); });

    focusColourText(txtUser);
    focusColourText(txtPwd);
    focusColourButton(cmdEntry);
    setFixedClientSize(QSize(380, 170));
}

void frmLogin::Form_Load()
{
    CenterForm(this);
    mdlGlbVar::CompanyName = ReadINI(QStringLiteral("Vurno"), QStringLiteral("Perusahaan"), {}, mdlGlbVar::IniFile);
    mdlGlbVar::CompanyAddress1 = ReadINI(QStringLiteral("Vurno"), QStringLiteral("Alamat1"), {}, mdlGlbVar::IniFile);
    mdlGlbVar::CompanyAddress2 = ReadINI(QStringLiteral("Vurno"), QStringLiteral("Alamat2"), {}, mdlGlbVar::IniFile);
    cmdEntry->setEnabled(false);
    // Wrong passwords are counted from each load of the window; an unknown user name does not add
    // to the count.
    counter_ = 0;
    if (QPointer<frmUtama> main = mainWindow())
        main->ShowVersion();
}

void frmLogin::Form_Activate()
{
    txtUser->setFocus();
}

// Every character is upper-cased as it is typed.
void frmLogin::txtUser_Change()
{
    // Setting the text moves the cursor to the end, so its place is saved and put back. Typing b
    // between A and C gives "AbC" with the cursor at 2, then "ABC" with the cursor still at 2.
    // Text already in upper case is not set again, which leaves the cursor and the undo history
    // alone.
    const QString upper = txtUser->text().toUpper();
    if (upper == txtUser->text())
        return;
    const int cursor = txtUser->cursorPosition();
    txtUser->setText(upper);
    txtUser->setCursorPosition(cursor);
}

// Looks the user up by name, compares the password, then loads the rights and division into the
// program's shared variables. An unknown name or a wrong password clears its field and returns; a
// database error ends in the catch block.
void frmLogin::CheckPassword()
{
    try {
        // Blanks around the name are ignored. This trimmed form is also what becomes UserName,
        // while the message for an unknown name shows the text as typed.
        const QString name = Trim(txtUser->text());
        const auto row =
            mdlGlbVar::Conn->selectOne(QStringLiteral("SELECT * FROM TblMst_Login WHERE Nama = ?"), {name});
        if (!row) {
            MsgBox(QStringLiteral("Nama user : ") + txtUser->text() + QStringLiteral(" belum terdaftar !"),
                   vbInformation, QStringLiteral("Message"));
            // Clearing a filled field also disables the entry button, through the textChanged
            // connection.
            txtUser->clear();
            txtUser->setFocus();
            return;
        }

        const QString stored = (*row)[QStringLiteral("pwd")].toString();
        const PasswordCheck check = checkPassword(stored, txtPwd->text());
        if (!check.matches) {
            MsgBox(QStringLiteral("Password salah ! Periksa status tombol Caps Lock"), vbCritical,
                   QStringLiteral("Pesan"));
            txtPwd->clear();
            txtPwd->setFocus();
            // The count is raised before the comparison: the third wrong password makes it 3 and
            // the user may try again, the fourth makes it 4 and leads to End.
            if (++counter_ >= kAttemptsAllowed) {
                MsgBox(QStringLiteral("Anda tidak dapat mengakses aplikasi ini !"), vbCritical,
                       QStringLiteral("Peringatan"));
                End(1);
            }
            // Needed when the password field was already empty: clear() then changes nothing and
            // sends no textChanged.
            cmdEntry->setEnabled(false);
            return;
        }

        // Everything is read before anything is set, so a failure half-way
        // leaves no half-loaded user and the entry button stays disabled.
        std::array<bool, 17> rights{};
        // The index ties three things together: the column name in kRightNames, the place in this
        // array and the variable behind rightAt. The count of 17 must stay the same in the array
        // and both loops.
        for (int i = 0; i < 17; ++i)
            rights[i] = (*row)[QString::fromLatin1(kRightNames[i])].toBool();
        const QString bagian = Trim((*row)[QStringLiteral("Bagian")].toString());

        for (int i = 0; i < 17; ++i)
            rightAt(i) = rights[i];
        mdlGlbVar::UserName = name;
        mdlGlbVar::UserBagian = bagian;
        txtOtorisasi->setText(bagian);
        // Enabling comes first, since a disabled button cannot take the focus.
        cmdEntry->setEnabled(true);
        cmdEntry->setFocus();

        // Only after the user is in: the right password never depends on a write.
        if (check.needsUpgrade)
            upgradeStoredPassword(*mdlGlbVar::Conn, name, stored, txtPwd->text());
    } catch (const platform::VbError& e) {
        // An earlier check of the same name and password may have left the button enabled; a
        // failed one takes that back.
        cmdEntry->setEnabled(false);
        MsgBox(checkFailureText(e), vbInformation, QStringLiteral("Pesan"));
    }
}

// Does not check the password again: it relies on the user, division and rights that CheckPassword
// stored. A password of blanks alone counts as not filled in here.
void frmLogin::cmdEntry_Click()
{
    if (Trim(txtPwd->text()).isEmpty()) {
        MsgBox(QStringLiteral("Anda harus mengisi password terlebih dulu"), vbExclamation, QStringLiteral("Pesan"));
        return;
    }
    if (Trim(txtUser->text()).isEmpty()) {
        MsgBox(QStringLiteral("Anda harus mengisi user name anda terlebih dulu"), vbExclamation,
               QStringLiteral("Pesan"));
        return;
    }
    // Fetched before unload() and kept in a local QPointer, which turns null if the main window is
    // destroyed; hence the second test below. Without a main window the login still closes, but no
    // status text or menu is touched.
    QPointer<frmUtama> main = mainWindow();
    if (main) {
        main->sbrUtama->setText(kLoginLinePanel, QStringLiteral("Login As : ") + mdlGlbVar::UserName +
                                                     QStringLiteral(" - ") + mdlGlbVar::UserBagian);
        main->sbrUtama->setBevel(kLoginLinePanel, Bevel::Raised);
    }
    // The login window goes before the menus are opened. After this call only the local pointer is
    // used, no member of this window.
    unload();
    if (main)
        main->MenuUtamaHidup();
}

void frmLogin::cmdKeluar_Click()
{
    quitProgram();
}

}  // namespace vurno
