// The change-password window.
#include "vurno/core/frmMiscl_GP.h"

#include "platform/db/Connection.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vurno {

namespace {

using platform::forms::MsgBox;
using platform::forms::vbExclamation;
using platform::forms::vbInformation;
using platform::vb::Trim;

// Title shared by the message boxes of this window.
const QString kPesan = QStringLiteral("Pesan");

// The name is bound to the placeholder, so quotes in a user name cannot break the statement.
const QString kSelectUser = QStringLiteral("SELECT pwd FROM TblMst_Login WHERE Nama = ?");
// The values are bound by position: the stored form of the password first, the user name second.
const QString kUpdatePassword = QStringLiteral("UPDATE TblMst_Login SET pwd = ? WHERE Nama = ?");

// The parent owns the box; masked echo hides what is typed, while text() still returns it in clear
// for the checks.
QLineEdit* passwordBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

}  // namespace

// Builds the controls and wires the buttons. The caption waits for Form_Load, as it carries the
// name of the logged-in user.
frmMiscl_GP::frmMiscl_GP(QWidget* parent)
    : Form(parent),
      lblGP(new QLabel(QStringLiteral("Ganti Password"), this)),
      txtPassLama(passwordBox(this)),
      txtPassBaru(passwordBox(this)),
      txtPassConf(passwordBox(this)),
      cmdEntry{new QPushButton(QStringLiteral("Simpan"), this), new QPushButton(QStringLiteral("Tutup"), this)}
{
    QFont heading = lblGP->font();
    heading.setBold(true);
    // Scales whatever font the label has by default: 10 points become 13.
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    lblGP->setFont(heading);
    lblGP->setAlignment(Qt::AlignCenter);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Password Lama"), this), 0, 0);
    fields->addWidget(txtPassLama, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Password Baru"), this), 1, 0);
    fields->addWidget(txtPassBaru, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Konfirmasi Password"), this), 2, 0);
    fields->addWidget(txtPassConf, 2, 1);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < static_cast<int>(cmdEntry.size()); ++i) {
        // Enter on a focused button presses it, as the operators are used to.
        cmdEntry[i]->setAutoDefault(true);
        buttons->addWidget(cmdEntry[i]);
        // The index is captured by value, so each button keeps its own place in cmdEntry: 0 for
        // "Simpan", 1 for "Tutup".
        connect(cmdEntry[i], &QPushButton::clicked, this, [this, i] { cmdEntry_Click(i); });
    }

    auto* page = new QVBoxLayout(this);
    page->addWidget(lblGP);
    page->addLayout(fields);
    page->addStretch();
    page->addLayout(buttons);

    // Each call links one pair, so the chain holds only if every pair starts where the one before
    // ended.
    setTabOrder(txtPassLama, txtPassBaru);
    setTabOrder(txtPassBaru, txtPassConf);
    setTabOrder(txtPassConf, cmdEntry[0]);
    setTabOrder(cmdEntry[0], cmdEntry[1]);
    // Enter walks the three boxes and stops at "Simpan"; "Tutup" is left out and is reached with
    // Tab or the mouse.
    platform::forms::setEnterOrder({txtPassLama, txtPassBaru, txtPassConf, cmdEntry[0]});
    platform::forms::applyFocusColours(this);
    setFixedClientSize(QSize(400, 200));
}

void frmMiscl_GP::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, 67);
    setCaption(QStringLiteral("::  Ganti Password Untuk User : ") + mdlGlbVar::UserName + QStringLiteral(" :: "));
}

void frmMiscl_GP::cmdEntry_Click(int Index)
{
    switch (Index) {
        case 0:
            simpanPassword();
            break;
        case 1:
            unload();
            break;
        default:
            break;
    }
}

// Runs its checks in a fixed order: the user exists, the old password matches, the new one is
// acceptable, the confirmation agrees. The first that fails shows its message and returns with the
// window open; only a stored password reaches unload() at the end.
void frmMiscl_GP::simpanPassword()
{
    // The trimmed name serves both the SELECT and the UPDATE, so they address the same row; the
    // messages show the name as it stands.
    const QString user = Trim(mdlGlbVar::UserName);
    try {
        const auto row = mdlGlbVar::Conn->selectOne(kSelectUser, {user});
        if (!row) {
            MsgBox(QStringLiteral("User tidak terdaftar !"), vbInformation, kPesan);
            return;
        }
        // Accepts a hash as well as a value scrambled by older versions.
        if (!checkPassword((*row)[QStringLiteral("pwd")].toString(), txtPassLama->text()).matches) {
            MsgBox(mdlGlbVar::UserName + QStringLiteral(", password yang anda masukkan salah !"), vbInformation,
                   kPesan);
            txtPassLama->setFocus();
            return;
        }

        // Everything that could stop the new password is refused here, before anything is stored.
        if (const auto problem = newPasswordProblem(txtPassBaru->text())) {
            switch (*problem) {
                case PasswordProblem::Empty:
                    refuse(QStringLiteral("Password baru tidak boleh kosong !"), txtPassBaru);
                    break;
                case PasswordProblem::TooLong:
                    refuse(QStringLiteral("Password baru maksimal 20 karakter !"), txtPassBaru);
                    break;
                case PasswordProblem::BadCharacter:
                    refuse(QStringLiteral("Password baru mengandung karakter yang tidak diizinkan !"), txtPassBaru);
                    break;
            }
            return;
        }
        // Trimmed for this test only: a confirmation of nothing but blanks is reported as empty,
        // not as a mismatch.
        if (Trim(txtPassConf->text()).isEmpty()) {
            refuse(QStringLiteral("Konfirmasi Password baru tidak boleh kosong !"), txtPassConf);
            return;
        }
        // Exact, blanks included: a stray blank in one box only means the operator mistyped.
        if (txtPassBaru->text() != txtPassConf->text()) {
            // Focus goes back to the new password rather than the confirmation, since either may
            // hold the typing error.
            refuse(QStringLiteral("Password baru dan konfirmasi tidak sama !"), txtPassBaru);
            return;
        }

        // No row changed: another station removed the user after the check above.
        if (mdlGlbVar::Conn->exec(kUpdatePassword, {storedPasswordFor(txtPassBaru->text()), user}) == 0) {
            MsgBox(QStringLiteral("User tidak terdaftar !"), vbInformation, kPesan);
            return;
        }
    } catch (const platform::VbError& e) {
        // Covers a failure of the SELECT as well as of the UPDATE; returning here keeps the
        // success message below from showing.
        MsgBox(e.description(), vbInformation, kPesan);
        return;
    }

    MsgBox(mdlGlbVar::UserName + QStringLiteral(", perubahan password anda telah tersimpan."), vbInformation, kPesan);
    unload();
}

// Leaves the typed text in place. The focus is set after the message, so the cursor ends in the
// box to correct.
void frmMiscl_GP::refuse(const QString& prompt, QLineEdit* retype)
{
    MsgBox(prompt, vbExclamation, kPesan);
    retype->setFocus();
}

}  // namespace vurno
