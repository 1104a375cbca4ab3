// The new-user window.
#include "vurno/core/FrmMiscl_NewUser.h"

#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "vurno/core/MasterDataMessages.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/UserRightsMessages.h"
#include "vurno/core/UserRightsStore.h"
#include "vurno/core/frmMiscl_HakAkses.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace vurno {

using namespace platform::forms;
using namespace userrights;
using platform::VbError;
using platform::vb::Trim;

namespace {

// Lets an operator add a user with a name, a division and a password. The Simpan button runs
// saveNewUser, which checks the fields and then calls SimpanData to insert the row; on success the
// fields are emptied, the division list is read again and a rights window is refreshed if there is
// one. Reading and adding users goes through the shared connection mdlGlbVar::Conn, and a VbError
// from either is caught here and shown in a message box.
constexpr int kSimpan = 0, kTutup = 1;
// The width of TblMst_Login's Nama and Bagian fields.
constexpr int kNameLength = 50;

// Focus is set after the message call returns, so the cursor lands in the field to correct; a null
// focus leaves it where it is.
void notice(const QString& text, QWidget* focus)
{
    MsgBox(text, vbInformation, kTitlePesan);
    if (focus != nullptr)
        focus->setFocus();
}

}  // namespace

// buildControls has to come before the focus colours and the Enter order, because both work on the
// widgets it creates.
FrmMiscl_NewUser::FrmMiscl_NewUser(QWidget* parent) : Form(parent)
{
    setCaption(QStringLiteral("::Entry User Baru ::"));
    buildControls();
    applyFocusColours(this);
    setEnterOrder({cboDiv, txtPwd, cmdEntry[kSimpan]});
    setFixedClientSize(QSize(380, 175));
}

void FrmMiscl_NewUser::buildControls()
{
    auto* layout = new QGridLayout(this);
    txtNama = new QLineEdit;
    txtNama->setMaxLength(kNameLength);
    cboDiv = new QComboBox;
    cboDiv->setEditable(true);
    cboDiv->setInsertPolicy(QComboBox::NoInsert);
    cboDiv->lineEdit()->setMaxLength(kNameLength);
    txtPwd = new QLineEdit;
    txtPwd->setEchoMode(QLineEdit::Password);
    txtLevel = new QLineEdit;
    // The key filter drops typed non-digits; the validator keeps pasted text to digits as well.
    txtLevel->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtLevel));
    // Sends the field's key events through eventFilter before the field itself handles them.
    txtLevel->installEventFilter(this);

    const std::pair<const char*, QWidget*> fields[] = {
        {"Nama User", txtNama}, {"Bagian", cboDiv}, {"Password", txtPwd}, {"Level", txtLevel}};
    int row = 0;
    for (const auto& [caption, field] : fields) {
        layout->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
        layout->addWidget(field, row, 1);
        ++row;
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const char* captions[] = {"Simpan", "Tutup"};
    for (int index : {kSimpan, kTutup}) {
        auto* button = new QPushButton(QString::fromUtf8(captions[index]));
        button->setAutoDefault(false);
        // The index is captured by value, so each button keeps reporting its own position after
        // the loop has moved on.
        connect(button, &QPushButton::clicked, this, [this, index] { cmdEntry_Click(index); });
        cmdEntry[index] = button;
        buttons->addWidget(button);
    }
    // After four fields row is 4: that empty row takes the spare height, and the buttons sit in
    // row 5 across both columns.
    layout->setRowStretch(row, 1);
    layout->addLayout(buttons, row + 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
}

void FrmMiscl_NewUser::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, 107);
    IsiCboDivisi();
}

void FrmMiscl_NewUser::IsiCboDivisi()
{
    try {
        const QStringList found = divisions(*mdlGlbVar::Conn);
        // Returning before clear() leaves the combo as it was when there is nothing to list.
        if (found.isEmpty())
            return;
        cboDiv->clear();
        // The first item added to an empty combo becomes the current one, so no real division is
        // preselected.
        cboDiv->addItem(QString());
        for (const QString& division : found) {
            if (!division.isEmpty())  // users without a division share the one empty entry
                cboDiv->addItem(division);
        }
    } catch (const VbError& e) {
        MsgBox(e.description(), vbExclamation, kTitlePesan);
    }
}

void FrmMiscl_NewUser::cmdEntry_Click(int Index)
{
    if (Index == kSimpan)
        saveNewUser();
    else if (Index == kTutup)
        unload();
}

// Stops at the first problem found, in the order name taken, name empty, division empty, password
// refused. Nothing is stored until all these checks have passed.
void FrmMiscl_NewUser::saveNewUser()
{
    const QString name = Trim(txtNama->text());
    try {
        // Told at once for a name already there; the insert decides in the end (SimpanData).
        if (!name.isEmpty() && findUser(*mdlGlbVar::Conn, name)) {
            notice(kNameTaken, txtNama);
            return;
        }
    } catch (const VbError& e) {
        MsgBox(e.description(), vbExclamation, kTitlePesan);
        return;
    }
    if (name.isEmpty()) {
        notice(QStringLiteral("Nama User Masih Kosong!!!"), txtNama);
        return;
    }
    if (Trim(cboDiv->currentText()).isEmpty()) {
        notice(QStringLiteral("Divisi User Masih Kosong!!!"), txtNama);
        return;
    }
    // The password is checked exactly as typed, blanks included, and SimpanData passes the same
    // untrimmed text to storedPasswordFor; name and division are trimmed.
    if (const std::optional<PasswordProblem> problem = newPasswordProblem(txtPwd->text())) {
        notice(passwordProblemText(*problem, QStringLiteral("Password User Masih Kosong!!!")), txtPwd);
        return;
    }
    if (!SimpanData())
        return;  // the fields stay as typed, to be put right
    txtNama->clear();
    IsiCboDivisi();
    // IsiCboDivisi can return without clearing the combo, when it finds nothing or fails, so the
    // typed division is removed here in any case.
    cboDiv->setEditText(QString());
    txtPwd->clear();
    txtLevel->clear();
    notice(QStringLiteral("Data Telah Tersimpan!!!"), nullptr);
    if (const QPointer<frmMiscl_HakAkses> rights = FormRegistry::instance<frmMiscl_HakAkses>())
        rights->refresh_data();
}

// Another station can take the name between the lookup in saveNewUser and this insert, so
// NameTaken is handled again here. That case and a VbError both end in false, which makes the
// caller keep the typed fields.
bool FrmMiscl_NewUser::SimpanData()
{
    try {
        const AddResult added = addUser(*mdlGlbVar::Conn, Trim(txtNama->text()), Trim(cboDiv->currentText()),
                                        storedPasswordFor(txtPwd->text()));
        if (added == AddResult::NameTaken) {
            notice(kNameTaken, txtNama);
            return false;
        }
        return true;
    } catch (const VbError& e) {
        showTrappedFailure(e, trappedErrorTail(QStringLiteral("Simpan Data")));
    }
    return false;
}

bool FrmMiscl_NewUser::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key; the other events go on to the base class.
    if (watched == txtLevel && event->type() == QEvent::KeyPress && txtLevel_KeyPress(static_cast<QKeyEvent*>(event)))
        return true;
    return Form::eventFilter(watched, event);
}

bool FrmMiscl_NewUser::txtLevel_KeyPress(QKeyEvent* event)
{
    // Tab and Backtab move the focus before any key handler would see them.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return false;
    const QString text = event->text();
    if (text.isEmpty())
        return false;  // arrows, Delete and the like type nothing
    const QChar typed = text.front();
    // Returning false lets the key reach the field: "7" and Backspace pass, while "a" falls
    // through to the beep and is dropped.
    if ((typed >= u'0' && typed <= u'9') || typed == u'\b')
        return false;
    QApplication::beep();
    return true;
}

}  // namespace vurno
