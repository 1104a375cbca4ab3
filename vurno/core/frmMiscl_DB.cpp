// The backup window.
//
// The program's connection stays open throughout. The work runs on a thread
// of its own, on connections of its own, under a progress box: one holds the
// write lock while another reads the copy, so no station writes between the
// copy and the compaction, and a station that is writing makes the backup
// stop before any file is written.
#include "vurno/core/frmMiscl_DB.h"

#include "platform/db/Backup.h"
#include "platform/db/Connection.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/WorkInProgress.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Strings.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/BackupMessages.h"
#include "vurno/core/FilePicker.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vurno {

namespace {

using namespace platform::forms;
namespace db = platform::db;

const QString kPesan = QStringLiteral("Pesan");
const QString kBusy = QStringLiteral("Backup tidak berhasil, ada komputer lain yang sedang mengakses database");

QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Where no folder is given, or it names no folder, nothing is written: an
// empty folder would put the copy at the root of the file system.
bool backupFolderUsable(QLineEdit* txtBAK)
{
    const QString folder = platform::vb::Trim(txtBAK->text());
    if (folder.isEmpty()) {
        MsgBox(QStringLiteral("Lokasi Backup belum diisi !"), vbExclamation, kPesan);
        txtBAK->setFocus();
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        MsgBox(QStringLiteral("Lokasi Backup \"%1\" bukan folder yang ada !").arg(folder), vbExclamation, kPesan);
        txtBAK->setFocus();
        return false;
    }
    return true;
}

void showFailure(const platform::VbError& e)
{
    if (e.number() == db::err::Busy)
        MsgBox(kBusy, vbCritical, kPesan);
    else
        MsgBox(databaseCopyFailureText(QStringLiteral("Backup tidak berhasil."), e), vbCritical,
               QStringLiteral("Critical Error"));
}

}  // namespace

QString backupFileName(const QString& folder, QDate day)
{
    return joinPath(folder,
                    QStringLiteral("DBBak") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".Mdb"));
}

void restoreDatabaseFile(const QString& programFolder, const QString& source)
{
    const QString target = joinPath(programFolder, QStringLiteral("DB_MAIL.mdb"));
    const QString restorePoint = joinPath(programFolder, QStringLiteral("BackupRestoreDB/DB_MAILRest.mdb"));
    const QFileInfo picked(source);
    if (source.isEmpty() || !picked.isFile())
        throw platform::VbError(db::err::FileNotFound,
                                QStringLiteral("File database \"%1\" tidak ditemukan.").arg(source));
    if (QFileInfo::exists(target) && picked.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        throw platform::VbError(db::err::Failed,
                                QStringLiteral("File \"%1\" adalah database yang akan diganti.").arg(source));

    // The source goes first to a temporary file of its own: it may be the
    // restore point itself, which the next step renews.
    const QString incoming = joinPath(programFolder, QStringLiteral(".DB_MAIL.mdb.restore"));
    try {
        db::copyFileReplacing(source, incoming);
        if (QFileInfo::exists(target)) {
            if (!QDir(programFolder).mkpath(QStringLiteral("BackupRestoreDB")))
                throw platform::VbError(
                    db::err::Failed,
                    QStringLiteral("Folder \"%1\" tidak dapat dibuat.").arg(QFileInfo(restorePoint).absolutePath()));
            db::copyFileReplacing(target, restorePoint);
        }
        db::copyFileReplacing(incoming, target);
    } catch (...) {
        QFile::remove(incoming);
        throw;
    }
    QFile::remove(incoming);
}

frmMiscl_DB::frmMiscl_DB(QWidget* parent)
    : Form(parent),
      txtCom(new QLineEdit(this)),
      txtBAK(new QLineEdit(this)),
      TxtRes(new QLineEdit(this)),
      cmdEntry{new QPushButton(QStringLiteral("Proses"), this), new QPushButton(QStringLiteral("Tutup"), this)}
{
    setCaption(QStringLiteral("::  Backup & compact data ::"));
    txtCom->setReadOnly(true);
    txtCom->setFocusPolicy(Qt::ClickFocus);  // shown, not typed: the keys start in the backup folder
    TxtRes->setVisible(false);               // only a restore, which nothing here starts, fills it

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Lokasi Database"), this), 0, 0);
    fields->addWidget(txtCom, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Lokasi Backup"), this), 1, 0);
    fields->addWidget(txtBAK, 1, 1);
    fields->setColumnStretch(1, 1);

    auto* warning = new QGroupBox(QStringLiteral("PERHATIAN"), this);
    auto* warningText = new QLabel(
        QStringLiteral(
            "Pada saat melakukan backup dan compact data, komputer lain tidak boleh menjalankan Vurno Software."),
        warning);
    warningText->setWordWrap(true);
    auto* warningLayout = new QVBoxLayout(warning);
    warningLayout->addWidget(warningText);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < static_cast<int>(cmdEntry.size()); ++i) {
        cmdEntry[i]->setAutoDefault(true);
        buttons->addWidget(cmdEntry[i]);
        connect(cmdEntry[i], &QPushButton::clicked, this, [this, i] { cmdEntry_Click(i); });
        focusColourButton(cmdEntry[i]);
    }

    auto* page = new QVBoxLayout(this);
    page->addLayout(fields);
    page->addWidget(warning);
    page->addStretch();
    page->addLayout(buttons);
    focusColourText(txtBAK);
    setTabOrder(txtBAK, cmdEntry[0]);
    setTabOrder(cmdEntry[0], cmdEntry[1]);
    setFixedClientSize(QSize(520, 190));
}

void frmMiscl_DB::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, 111);
    txtCom->setText(mdlGlbVar::Conn ? mdlGlbVar::Conn->path() : mdlGlbVar::DBPath);
    txtBAK->setText(mdlGlbVar::BackupPath);
}

void frmMiscl_DB::cmdEntry_Click(int Index)
{
    switch (Index) {
        case 0:
            BackupData();
            break;
        case 1:
            unload();
            break;
        default:
            break;
    }
}

bool frmMiscl_DB::BackupData()
{
    if (!backupFolderUsable(txtBAK))
        return false;
    if (!mdlGlbVar::Conn) {
        MsgBox(QStringLiteral("Backup tidak berhasil, tidak ada koneksi ke database."), vbCritical, kPesan);
        return false;
    }
    const QString live = mdlGlbVar::Conn->path();
    txtCom->setText(live);
    // A second backup on the same day replaces the first, once the new copy
    // is whole and checked.
    const QString target = backupFileName(platform::vb::Trim(txtBAK->text()), platform::vb::Date());
    try {
        runWithProgress(this, caption(), QStringLiteral("Backup database sedang berjalan, harap tunggu ..."),
                        [&live, &target] {
                            db::Connection worker = db::openForMaintenance(live);
                            // Rolled back: it only keeps other stations from writing meanwhile.
                            db::Transaction noWriters(worker);
                            db::writeCheckedCopy(live, target, db::Replace::Existing);
                        });
    } catch (const platform::VbError& e) {
        showFailure(e);
        return false;
    }

    try {
        runWithProgress(this, caption(), QStringLiteral("Compact database sedang berjalan, harap tunggu ..."), [&live] {
            db::Connection worker = db::openForMaintenance(live);
            db::compactInPlace(worker);
        });
    } catch (const platform::VbError& e) {
        // The copy is there and sound; only the live file could not be rebuilt.
        MsgBox(QStringLiteral("Database Sudah di Backup.\r\n") + notCompacted(e), vbExclamation, kPesan);
        return true;
    }
    MsgBox(QStringLiteral("Database Sudah di Backup."), vbInformation, kPesan);
    return true;
}

void frmMiscl_DB::PilihDatabase()
{
    const QString picked = BrowseFile(this, QString(), QStringLiteral("All files |*.mdb;"));
    if (picked.isEmpty())
        return;
    TxtRes->setText(picked);
    if (MsgBox(QStringLiteral("Apakah anda yakin akan mengubah database?"), vbYesNo | vbQuestion,
               QStringLiteral("Konfirmasi")) != vbYes)
        return;
    if (RestoreData(appPath()))
        MsgBox(QStringLiteral("Database sudah dirubah."), vbInformation, kPesan);
}

bool frmMiscl_DB::RestoreData(const QString& programFolder)
{
    try {
        restoreDatabaseFile(programFolder, TxtRes->text());
        return true;
    } catch (const platform::VbError& e) {
        MsgBox(e.description(), vbOKOnly);
        return false;
    }
}

}  // namespace vurno
