// The year-end window.
//
// The work runs on a thread of its own, on a connection of its own, under a
// progress box, so another station holding the database keeps nobody
// looking at a frozen window. The order keeps every weighing somewhere at every moment: the archive is
// written and checked first, under our write lock so that nothing is added
// between the copy and the delete; only then do the year's completed
// weighings go, in one transaction. An archive that exists means the year
// was closed, so the closing runs once; the archive is never replaced.
#include "vurno/core/frmMiscl_TutupTahun.h"

#include "platform/db/Backup.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredDateTime.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/WorkInProgress.h"
#include "platform/vb/Clock.h"
#include "vurno/core/BackupMessages.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vurno {

namespace {

using namespace platform::forms;
namespace db = platform::db;

const QString kPesan = QStringLiteral("Pesan");

// A range of stored date-times, not a function of the column, so the index
// on TglKeluar serves it; bounded by days, so that a row stored with its
// date alone falls in its own year.
const QString kDeleteCompletedOfYear =
    QStringLiteral("DELETE FROM TblTrans_Penimbangan2 WHERE TglKeluar >= ? AND TglKeluar < ?");

void showAlreadyDone(int closing)
{
    MsgBox(QStringLiteral("Proses tutup tahun %1 sudah pernah dilakukan \r\nProses ini hanya dapat dilakukan sekali "
                          "setahun")
               .arg(closing),
           vbInformation, kPesan);
}

void showFailure(const platform::VbError& e, int closing)
{
    if (e.number() == db::err::FileExists)
        showAlreadyDone(closing);  // another station closed it meanwhile
    else if (e.number() == db::err::Busy)
        MsgBox(QStringLiteral("Proses tutup tahun tidak berhasil, ada komputer lain yang sedang mengakses database"),
               vbCritical, kPesan);
    else
        MsgBox(databaseCopyFailureText(QStringLiteral("Proses tutup tahun tidak berhasil."), e), vbOKOnly);
}

}  // namespace

QString yearEndArchiveName(const QString& databasePath, int year)
{
    return databasePath.chopped(std::min<qsizetype>(4, databasePath.size())) + QString::number(year) +
           QStringLiteral(".mdb");
}

frmMiscl_TutupTahun::frmMiscl_TutupTahun(QWidget* parent)
    : Form(parent),
      Label1{
          new QLabel(this),
          new QLabel(QStringLiteral("Pada saat proses ini dilakukan, komputer lain tidak boleh membuka Vurno software"),
                     this),
          new QLabel(this)},
      cmdEntry{new QPushButton(QStringLiteral("Proses"), this), new QPushButton(QStringLiteral("Tutup"), this)}
{
    setCaption(QStringLiteral(":: Tutup Tahun ::"));
    QFont heading = Label1[0]->font();
    heading.setBold(true);
    Label1[0]->setFont(heading);

    auto* page = new QVBoxLayout(this);
    for (QLabel* label : Label1) {
        label->setWordWrap(true);
        page->addWidget(label);
    }
    page->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < static_cast<int>(cmdEntry.size()); ++i) {
        cmdEntry[i]->setAutoDefault(true);
        buttons->addWidget(cmdEntry[i]);
        connect(cmdEntry[i], &QPushButton::clicked, this, [this, i] { cmdEntry_Click(i); });
        focusColourButton(cmdEntry[i]);
    }
    page->addLayout(buttons);
    setTabOrder(cmdEntry[0], cmdEntry[1]);
    setFixedClientSize(QSize(480, 170));
}

void frmMiscl_TutupTahun::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, 7);
    showYear(platform::vb::Date().year() - 1);
}

void frmMiscl_TutupTahun::showYear(int closing)
{
    // The archive by the name it is written under, beside the live database.
    const QString live = mdlGlbVar::Conn ? mdlGlbVar::Conn->path() : mdlGlbVar::DBPath;
    const QString archive = QFileInfo(yearEndArchiveName(live, closing)).fileName();
    Label1[0]->setText(
        QStringLiteral("Proses tutup tahun akan memindahkan data tahun %1 ke file %2 ").arg(closing).arg(archive));
    Label1[2]->setText(QStringLiteral("Setelah proses ini dilakukan, maka untuk melihat data tahun %1 pilih file %2 "
                                      "sebagai File Database di menu Tools, Pengaturan")
                           .arg(closing)
                           .arg(archive));
}

void frmMiscl_TutupTahun::cmdEntry_Click(int Index)
{
    switch (Index) {
        case 0:
            TutupTahun();
            break;
        case 1:
            unload();
            break;
        default:
            break;
    }
}

bool frmMiscl_TutupTahun::TutupTahun()
{
    // Read once: the archive's name and the deleted range name the same year
    // even when the clock passes midnight of New Year meanwhile.
    const int year = platform::vb::Date().year();
    const int closing = year - 1;
    showYear(closing);
    if (!mdlGlbVar::Conn) {
        MsgBox(QStringLiteral("Proses tutup tahun tidak berhasil, tidak ada koneksi ke database."), vbCritical, kPesan);
        return false;
    }
    const QString live = mdlGlbVar::Conn->path();
    const QString archive = yearEndArchiveName(live, closing);
    if (QFileInfo::exists(archive)) {
        showAlreadyDone(closing);
        return false;
    }

    try {
        runWithProgress(this, caption(), QStringLiteral("Proses tutup tahun sedang berjalan, harap tunggu ..."), [&] {
            db::Connection worker = db::openForMaintenance(live);
            db::Transaction tx(worker);
            db::writeCheckedCopy(live, archive, db::Replace::Never);
            try {
                worker.exec(kDeleteCompletedOfYear,
                            {db::dayBound(QDate(closing, 1, 1)), db::dayBound(QDate(year, 1, 1))});
                tx.commit();
            } catch (const platform::VbError&) {
                // The year is still in the live file: without its archive the
                // closing can run again.
                QFile::remove(archive);
                throw;
            }
        });
    } catch (const platform::VbError& e) {
        showFailure(e, closing);
        return false;
    }

    try {
        runWithProgress(this, caption(), QStringLiteral("Compact database sedang berjalan, harap tunggu ..."), [&live] {
            db::Connection worker = db::openForMaintenance(live);
            db::compactInPlace(worker);
        });
    } catch (const platform::VbError& e) {
        MsgBox(QStringLiteral("proses tutup tahun telah selesai\r\n") + notCompacted(e), vbExclamation, kPesan);
        return true;
    }
    MsgBox(QStringLiteral("proses tutup tahun telah selesai"), vbInformation, kPesan);
    return true;
}

}  // namespace vurno
