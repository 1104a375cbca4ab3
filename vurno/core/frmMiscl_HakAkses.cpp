// The user-rights screen.
#include "vurno/core/frmMiscl_HakAkses.h"

#include "platform/forms/FlexGrid.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "vurno/core/FrmMiscl_NewUser.h"
#include "vurno/core/MasterDataMessages.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/UserRightsMessages.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace vurno {

using namespace platform::forms;
using namespace userrights;
using platform::VbError;
using platform::vb::Trim;

namespace {

// Button numbers, used both as keys of cmdEntry and as the argument of cmdEntry_Click, so a number
// must stay the same in both places. They do not run on without a gap: 4 and 5 have no button
// here.
constexpr int kSimpan = 0, kTutup = 1, kEntryUser = 2, kHapus = 3, kEditPassword = 6, kKosongSemua = 7, kIsiSemua = 8;

// The frame title is this prefix plus the user's name; the bare prefix shows that no user is
// loaded.
const QString kFramePrefix = QStringLiteral("Hak Akses untuk ");

// A database failure of a procedure that traps nothing: say why, keep the window open.
void reportFailure(const VbError& e)
{
    MsgBox(e.description(), vbExclamation, kTitlePesan);
}

// Outer blanks are ignored too: " Budi" and "budi" count as the same user.
bool sameUser(const QString& a, const QString& b)
{
    // User names are unique without regard to case, as the table compares them.
    return Trim(a).compare(Trim(b), Qt::CaseInsensitive) == 0;
}

QLabel* groupHeading(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

// The controls must exist before the focus colours, the connections and the event filter are set
// up, so buildControls() comes first. No data is read until Form_Load.
frmMiscl_HakAkses::frmMiscl_HakAkses(QWidget* parent) : Form(parent)
{
    setCaption(QStringLiteral(":: Hak Akses User ::"));
    buildControls();
    applyFocusColours(this);
    bindEscapeToCaption(*this);
    onEnter(cboUser, [this] { cboUser_KeyPress(13); });
    connect(Flex, &FlexGrid::Click, this, &frmMiscl_HakAkses::Flex_Click);
    connect(Flex, &FlexGrid::RowColChange, this, &frmMiscl_HakAkses::Flex_RowColChange);
    // Mouse presses arrive at the grid's viewport, not at the grid itself, so the filter has to
    // sit there.
    Flex->viewport()->installEventFilter(this);
    setFixedClientSize(QSize(800, 430));
}

// The user list takes the left column beside the name fields and the rights frame; the buttons run
// below both columns. Widgets created without a parent get one when their layout takes them in.
void frmMiscl_HakAkses::buildControls()
{
    auto* layout = new QGridLayout(this);
    layout->addWidget(buildUserList(), 0, 0, 2, 1);

    auto* userBox = new QGridLayout;
    cboUser = new QComboBox;
    cboUser->setEditable(true);
    // A name typed and confirmed with Enter is only looked up; without NoInsert the combo would
    // add it to its list.
    cboUser->setInsertPolicy(QComboBox::NoInsert);
    lblDivisi = new QLabel;
    lblDivisi->setFrameShape(QFrame::StyledPanel);
    lblDivisi->setFrameShadow(QFrame::Sunken);
    userBox->addWidget(new QLabel(QStringLiteral("Nama User")), 0, 0);
    userBox->addWidget(cboUser, 0, 1);
    userBox->addWidget(new QLabel(QStringLiteral("Bagian")), 1, 0);
    userBox->addWidget(lblDivisi, 1, 1);
    userBox->setColumnStretch(1, 1);
    layout->addLayout(userBox, 0, 1);

    layout->addWidget(buildRightsFrame(), 1, 1);
    layout->addWidget(buildButtons(), 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
}

QWidget* frmMiscl_HakAkses::buildUserList()
{
    auto* frame = new QGroupBox(QStringLiteral(":: Daftar Pemakai ::"));
    auto* box = new QVBoxLayout(frame);
    Flex = new FlexGrid;
    Flex->setFixedWidth(275);
    box->addWidget(Flex);
    return frame;
}

// Creates the check boxes and stores them in the members that rightBoxes() later lists. It must
// run before any call of showRights() or checkedRights(), which would otherwise follow null
// pointers.
QWidget* frmMiscl_HakAkses::buildRightsFrame()
{
    FraDM = new QGroupBox(kFramePrefix);
    auto* grid = new QGridLayout(FraDM);
    const auto make = [](const char* caption) { return new QCheckBox(QString::fromUtf8(caption)); };

    // Companies, materials and weighings: View, Input, Edit, Hapus each, one column apiece.
    const char* headings[] = {"Perusahaan", "Material", "Transaksi", "Laporan"};
    for (int col = 0; col < 4; ++col)
        grid->addWidget(groupHeading(QString::fromUtf8(headings[col])), 0, col);
    // Holds the addresses of the members, so that the loop can both create a box and store it. For
    // example crud[1][2] is &chkFME: it gets the caption "Edit" and goes to grid row 3, column 1.
    const std::array<std::array<QCheckBox**, 4>, 3> crud{{
        {&chkFPV, &chkFPI, &chkFPE, &chkFPH},
        {&chkFMV, &chkFMI, &chkFME, &chkFMH},
        {&chkTransV, &chkTransI, &chkTransE, &chkTransH},
    }};
    const char* crudCaptions[] = {"View", "Input", "Edit", "Hapus"};
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 4; ++row) {
            *crud[col][row] = make(crudCaptions[row]);
            // Row 0 holds the headings, so the boxes start one row lower.
            grid->addWidget(*crud[col][row], row + 1, col);
        }
    }
    chkTransCU = make("Cetak ulang Tiket Penimbangan");
    grid->addWidget(chkTransCU, 5, 2, 1, 2);
    chkLap = make("View");
    grid->addWidget(chkLap, 1, 3);

    // The tools: rights, backup and settings, below the rest.
    chkTHA = make("Edit hak akses user");
    chkTBD = make("Backup dan Compact Database");
    chkTOpt = make("Ubah Pengaturan sistem");
    grid->setRowMinimumHeight(6, 12);
    grid->addWidget(chkTHA, 7, 0, 1, 2);
    grid->addWidget(chkTBD, 8, 0, 1, 2);
    grid->addWidget(chkTOpt, 9, 0, 1, 2);
    grid->setRowStretch(10, 1);
    return FraDM;
}

QWidget* frmMiscl_HakAkses::buildButtons()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The order here is the order on screen, left to right, and is independent of the button
    // numbers.
    const std::pair<int, const char*> buttons[] = {
        {kSimpan, "Simpan"},
        {kEntryUser, "Entry User"},
        {kHapus, "Hapus"},
        {kEditPassword, "Edit Password"},
        {kKosongSemua, "Kosong Semua"},
        {kIsiSemua, "Isi Semua"},
        {kTutup, "Tutup [Esc]"},
    };
    for (const auto& [index, caption] : buttons) {
        // The stretch goes in just before the close button and pushes it to the right edge, away
        // from the others.
        if (index == kTutup)
            row->addStretch(1);
        auto* button = new QPushButton(QString::fromUtf8(caption));
        button->setAutoDefault(false);
        // The index is copied into the lambda; a reference into the local array would dangle by
        // the time of a click.
        connect(button, &QPushButton::clicked, this, [this, i = index] { cmdEntry_Click(i); });
        cmdEntry[index] = button;
        row->addWidget(button);
    }
    return bar;
}

// The one place that ties a box to its position in Rights; checkedRights() and showRights() both
// go through it. Position 0 is chkFPV and position 14 is chkTHA, so moving an entry would make a
// tick mean another right in the stored data. If kRightCount grew without a box added here, the
// last entries would be null.
std::array<QCheckBox*, kRightCount> frmMiscl_HakAkses::rightBoxes() const
{
    return {chkFPV,    chkFPI,    chkFPE,    chkFPH,     chkFMV, chkFMI, chkFME, chkFMH, chkTransV,
            chkTransI, chkTransE, chkTransH, chkTransCU, chkLap, chkTHA, chkTBD, chkTOpt};
}

// The grid gets its columns before it is filled, and filling it also loads the first user's
// rights. A failure in reading the user list skips the combo as well; a failure in reading one
// user's rights is reported inside PanggilData() and does not end up here.
void frmMiscl_HakAkses::Form_Load()
{
    try {
        CenterForm(this);
        SetFormIcon(this, 108);
        initgrid();
        fillGrid();
        fillUserCombo();
    } catch (const VbError& e) {
        showTrappedFailure(e, trappedErrorTail(QStringLiteral("sub Form_Load")));
    }
}

// Leaves the heading row alone; users start at row 1.
void frmMiscl_HakAkses::initgrid()
{
    Flex->setCols(2);
    Flex->setRows(1);
    Flex->setTextMatrix(0, 0, QStringLiteral("Nama"));
    Flex->setTextMatrix(0, 1, QStringLiteral("Bagian"));
    Flex->setColWidth(0, 2000);
    Flex->setColWidth(1, 1600);
    Flex->setRowHeight(0, 300);
}

// For callers that only want the grid brought up to date: a failure becomes a message, and the old
// rows stay.
void frmMiscl_HakAkses::refresh_data()
{
    try {
        fillGrid();
    } catch (const VbError& e) {
        reportFailure(e);
    }
}

// Rebuilds the rows and then settles which user is on show. It lets VbError pass, so that
// Form_Load and refresh_data() can each report it in their own way.
void frmMiscl_HakAkses::fillGrid()
{
    // Read first: a failing query leaves the grid as it was.
    const std::vector<UserRow> users = listUsers(*mdlGlbVar::Conn);
    // Taken before the rows change, and later clamped to the rows left. With the cursor on row 5
    // of five users and the last one deleted, Rows() is 5, the limit is 4 and the cursor lands on
    // row 4.
    const int previousRow = Flex->Row();
    {
        // While this is set, Flex_RowColChange ignores cursor moves caused by the refill, which
        // would load half-built rows. The fill scope is declared after it and so ends first, still
        // under the guard.
        QScopedValueRollback guard(movingRow_, true);
        FillScope fill(*Flex);
        // One row more than there are users, for the heading; row r shows users[r - 1].
        Flex->setRows(static_cast<int>(users.size()) + 1);
        for (int r = 1; r <= static_cast<int>(users.size()); ++r) {
            Flex->setTextMatrix(r, 0, users[r - 1].nama);
            Flex->setTextMatrix(r, 1, users[r - 1].bagian);
            // The name is kept as row data too, and it is this copy that currentRowUser() and
            // gridRowOf() read.
            Flex->setRowData(r, users[r - 1].nama);
        }
    }
    // With no users, the boxes must not keep the rights of somebody who is gone.
    if (users.empty()) {
        forgetUser();
        return;
    }
    // The same user when the grid still has him: his boxes stay as they are, ticks not yet saved
    // included (a new user stored meanwhile refreshes the grid, not the rights on show).
    if (const int row = loadedUser_.isEmpty() ? -1 : gridRowOf(loadedUser_); row >= 1) {
        selectRow(row);
        return;
    }
    // Else the row where the cursor was, loaded afresh.
    selectRow(std::clamp(previousRow, 1, Flex->Rows() - 1));
    // selectRow() suppresses the loading that a cursor move normally brings, so it is asked for
    // here.
    showRowUser();
}

void frmMiscl_HakAkses::IsiCboUser()
{
    try {
        fillUserCombo();
    } catch (const VbError& e) {
        reportFailure(e);
    }
}

// Reads the names before clearing, so a failed query leaves the combo as it was, and so does an
// empty result. Clearing also drops whatever was typed.
void frmMiscl_HakAkses::fillUserCombo()
{
    const QStringList names = userNames(*mdlGlbVar::Conn);
    if (names.isEmpty())
        return;
    cboUser->clear();
    // The blank entry comes first and becomes the current one, so no user appears chosen after a
    // refill.
    cboUser->addItem(QString());
    cboUser->addItems(names);
}

// Empty on the heading row or without a row; callers take an empty name as "no user chosen".
QString frmMiscl_HakAkses::currentRowUser() const
{
    return Flex->Row() >= 1 ? Flex->RowData(Flex->Row()).toString() : QString();
}

// Starts below the heading and returns -1 when nobody matches, so callers test for a row of at
// least 1.
int frmMiscl_HakAkses::gridRowOf(const QString& name) const
{
    for (int r = 1; r < Flex->Rows(); ++r) {
        if (sameUser(Flex->RowData(r).toString(), name))
            return r;
    }
    return -1;
}

// Moves the cursor without loading the user: the guard silences Flex_RowColChange. A caller that
// wants the rights shown calls showRowUser() next.
void frmMiscl_HakAkses::selectRow(int row)
{
    QScopedValueRollback guard(movingRow_, true);
    Flex->setRow(row);
    Flex->setCol(0);
    Flex->ensureVisible();
}

void frmMiscl_HakAkses::showRowUser()
{
    Flex->setCol(0);
    FraDM->setTitle(kFramePrefix + currentRowUser());
    PanggilData();
}

// Clearing loadedUser_ is what makes SimpanData() refuse; the empty Rights unticks each box.
void frmMiscl_HakAkses::forgetUser()
{
    loadedUser_.clear();
    FraDM->setTitle(kFramePrefix);
    lblDivisi->clear();
    showRights({});
}

// Loads the user under the cursor from the database, replacing any unsaved ticks. Every way out
// without a record goes through forgetUser(), so loadedUser_ always names the user whose rights
// the boxes were filled from.
void frmMiscl_HakAkses::PanggilData()
{
    const QString name = currentRowUser();
    if (name.isEmpty()) {
        forgetUser();
        return;
    }
    try {
        const std::optional<UserRecord> user = findUser(*mdlGlbVar::Conn, name);
        // The user was deleted after the grid was filled.
        if (!user) {
            forgetUser();
            MsgBox(kUserMissing, vbInformation, kTitlePesan);
            cboUser->setEditText(QString());
            cboUser->setFocus();
            return;
        }
        lblDivisi->setText(user->bagian);
        showRights(user->rights);
        // Set only once the boxes hold this user's rights, since SimpanData() writes them under
        // this name.
        loadedUser_ = name;
        FraDM->setTitle(kFramePrefix + name);
    } catch (const VbError& e) {
        // The check boxes must not go on showing (and saving) whoever was there before.
        forgetUser();
        reportFailure(e);
    }
}

// Saves to loadedUser_, the user the boxes belong to, and not to whatever row the cursor is on.
// True only when the rights were stored; a database failure is shown and ends in the final return.
bool frmMiscl_HakAkses::SimpanData()
{
    if (loadedUser_.isEmpty()) {
        MsgBox(kNoUserChosen, vbInformation, kTitlePesan);
        return false;
    }
    try {
        switch (saveRights(*mdlGlbVar::Conn, loadedUser_, checkedRights())) {
            case Change::Done:
                MsgBox(QStringLiteral("Hak Akses User : %1 Sudah Di Update!!").arg(loadedUser_), vbInformation,
                       kTitlePesan);
                return true;
            case Change::NoSuchUser:
                MsgBox(kUserMissing, vbInformation, kTitlePesan);
                return false;
            case Change::NoRightsAdminLeft:
                MsgBox(kLastRightsAdmin, vbExclamation, kTitlePesan);
                PanggilData();  // the refused boxes go back to what is stored
                return false;
        }
    } catch (const VbError& e) {
        showTrappedFailure(e, trappedErrorTail(QStringLiteral("Simpan Data")));
    }
    return false;
}

// The inverse of showRights(): both use the positions of rightBoxes(), so what is shown and saved
// unchanged comes back the same.
Rights frmMiscl_HakAkses::checkedRights() const
{
    Rights rights{};
    const auto boxes = rightBoxes();
    for (int i = 0; i < kRightCount; ++i)
        rights[i] = boxes[i]->isChecked();
    return rights;
}

void frmMiscl_HakAkses::showRights(const Rights& rights)
{
    const auto boxes = rightBoxes();
    for (int i = 0; i < kRightCount; ++i)
        boxes[i]->setChecked(rights[i]);
}

// Changes the boxes only; nothing is stored until "Simpan" is pressed.
void frmMiscl_HakAkses::setAllRights(bool on)
{
    Rights rights{};
    rights.fill(on);
    showRights(rights);
}

// Only takes note of the press and passes the event on, so the grid still handles it as usual.
bool frmMiscl_HakAkses::eventFilter(QObject* watched, QEvent* event)
{
    // A new press: whatever loaded the row before it, the click that follows is a click of its own.
    if (watched == Flex->viewport() && event->type() == QEvent::MouseButtonPress)
        rowLoadedByMove_ = -1;
    return Form::eventFilter(watched, event);
}

// Skips a click whose own press already loaded the row. With user 1 on show, a press on row 3
// resets the mark to -1, the cursor move loads row 3 and sets the mark to 3, and the click finds 3
// and returns. A second click on row 3 finds -1 and loads the user again, dropping unsaved ticks.
void frmMiscl_HakAkses::Flex_Click()
{
    if (std::exchange(rowLoadedByMove_, -1) == Flex->Row())
        return;
    if (Flex->Row() >= 1)
        showRowUser();
}

void frmMiscl_HakAkses::Flex_RowColChange()
{
    // Ignores moves made by the program, the heading row, and moves that stay with the loaded
    // user, such as a change of column; loading again there would lose unsaved ticks.
    if (movingRow_ || Flex->Row() < 1 || sameUser(currentRowUser(), loadedUser_))
        return;
    showRowUser();
    // Moves by keyboard leave this mark as well; the next mouse press clears it before its click
    // is judged.
    rowLoadedByMove_ = Flex->Row();
}

// Looks the typed name up in the grid, and once more after a refresh if it is not there. An empty
// name skips the refresh and goes straight to the message.
void frmMiscl_HakAkses::cboUser_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13)
        return;
    const QString name = Trim(cboUser->currentText());
    int row = name.isEmpty() ? -1 : gridRowOf(name);
    if (row < 1 && !name.isEmpty()) {
        // Perhaps added by another station since the grid was filled.
        refresh_data();
        row = gridRowOf(name);
    }
    if (row < 1) {
        MsgBox(kUserMissing, vbInformation, kTitlePesan);
        cboUser->setEditText(QString());
        cboUser->setFocus();
        return;
    }
    // The cursor moves silently and the user is then loaded explicitly, so Enter rereads the
    // rights even when that user was already on show.
    selectRow(row);
    showRowUser();
}

void frmMiscl_HakAkses::cmdEntry_Click(int Index)
{
    switch (Index) {
        case kSimpan:
            SimpanData();
            // Runs whatever the outcome of the save. If the user still exists, his boxes stay as
            // they are, so ticks that failed to save are not lost; if he was deleted elsewhere,
            // another row is loaded.
            refresh_data();
            break;
        case kTutup:
            unload();
            break;
        case kEntryUser:
            // The callback refills the combo only. A new name picked there before the grid knows
            // it is found through the refresh in cboUser_KeyPress().
            FormRegistry::openFrom<FrmMiscl_NewUser>(*this, [this] { IsiCboUser(); });
            break;
        case kHapus:
            deleteCurrentUser();
            break;
        case kEditPassword:
            resetCurrentPassword();
            break;
        case kKosongSemua:
            setAllRights(false);
            break;
        case kIsiSemua:
            setAllRights(true);
            break;
        default:
            break;
    }
}

// Works on the user under the cursor. The refusals come before the confirmation question, and the
// grid is read again only when the user is gone, whether deleted here or by another station.
void frmMiscl_HakAkses::deleteCurrentUser()
{
    Flex->setCol(0);
    const QString name = currentRowUser();
    if (name.isEmpty()) {
        MsgBox(kNoUserChosen, vbInformation, kTitlePesan);
        return;
    }
    // The logged-in user cannot delete his own account; case and outer blanks do not get round
    // this.
    if (sameUser(name, mdlGlbVar::UserName)) {
        MsgBox(kLoggedInUser, vbExclamation, kTitlePesan);
        return;
    }
    try {
        // Asked before the question, so nobody confirms a delete that must be refused; the delete
        // itself checks again, in its transaction.
        if (isLastRightsAdmin(*mdlGlbVar::Conn, name)) {
            MsgBox(kLastRightsAdmin, vbExclamation, kTitlePesan);
            return;
        }
        const QString question = QStringLiteral("Apakah Anda Ingin Menghapus User : %1 ?").arg(name);
        if (MsgBox(question, vbYesNo | vbQuestion, QStringLiteral("Konfirmasi")) != vbYes)
            return;
        switch (deleteUser(*mdlGlbVar::Conn, name)) {
            case Change::Done:
                MsgBox(QStringLiteral("Data Telah Terhapus"), vbInformation, kTitlePesan);
                break;
            case Change::NoSuchUser:
                MsgBox(kUserMissing, vbInformation, kTitlePesan);
                break;
            // Possible although the check above passed, as another station may have changed rights
            // while the question was open. Nothing was deleted, so the grid is not refreshed.
            case Change::NoRightsAdminLeft:
                MsgBox(kLastRightsAdmin, vbExclamation, kTitlePesan);
                return;
        }
    } catch (const VbError& e) {
        reportFailure(e);
        return;
    }
    // The deleted name is no longer in the grid, so if he was the loaded user, the refill loads
    // the one now at the cursor's old row.
    refresh_data();
}

// Sets a new password for the user under the cursor without asking for the old one. The same rules
// apply as in the change-password window, and only the result of storedPasswordFor() is handed on
// for storing.
void frmMiscl_HakAkses::resetCurrentPassword()
{
    Flex->setCol(0);
    const QString name = currentRowUser();
    if (name.isEmpty()) {
        MsgBox(kNoUserChosen, vbInformation, kTitlePesan);
        return;
    }
    const QString typed = PasswordInputBox(QStringLiteral("Masukkan password baru untuk user : %1").arg(name));
    if (const std::optional<PasswordProblem> problem = newPasswordProblem(typed)) {
        const QString text = passwordProblemText(*problem, QStringLiteral("Password tidak boleh kosong"));
        // An empty entry gets the milder information icon, any other problem the exclamation.
        MsgBox(text, *problem == PasswordProblem::Empty ? vbInformation : vbExclamation, kTitlePesan);
        return;
    }
    try {
        if (setPassword(*mdlGlbVar::Conn, name, storedPasswordFor(typed)) == Change::NoSuchUser) {
            MsgBox(kUserMissing, vbInformation, kTitlePesan);
            // The row is out of date, so the grid is read again to drop it.
            refresh_data();
            return;
        }
    } catch (const VbError& e) {
        reportFailure(e);
        return;
    }
    MsgBox(QStringLiteral("Password  %1 sudah berubah").arg(name), vbInformation, kTitlePesan);
}

}  // namespace vurno
