// The copy failures of the backup and the year-end in the operator's words.
#include "vurno/core/BackupMessages.h"

#include "platform/db/Backup.h"

#include <QDir>
#include <QFileInfo>

namespace vurno {

namespace {

namespace db = platform::db;

// Turns a failed database copy into Indonesian text for the operator. databaseCopyFailureText
// joins an opening, a cause line and the system's detail; databaseCopyCause finds the cause, and
// copyCause words the failures that carry a path. folderOf gives those messages the absolute
// folder of the path, with the platform's separators.
QString folderOf(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

QString copyCause(const db::CopyError& e)
{
    switch (e.failure()) {
        case db::CopyFailure::NoFolder:
            return QStringLiteral("Folder \"%1\" tidak ditemukan.").arg(folderOf(e.path()));
        case db::CopyFailure::NoPermission:
            return QStringLiteral(
                       "User komputer ini tidak memiliki izin menulis di folder \"%1\". Hubungi Administrator anda.")
                .arg(folderOf(e.path()));
        case db::CopyFailure::ReadOnly:
            return QStringLiteral("Folder \"%1\" hanya dapat dibaca (read-only). Pilih folder lain.")
                .arg(folderOf(e.path()));
        case db::CopyFailure::DiskFull:
            return QStringLiteral("Disk tempat folder \"%1\" sudah penuh. Kosongkan sebagian isi disk, lalu ulangi.")
                .arg(folderOf(e.path()));
        case db::CopyFailure::NotAFile:
            // Here the name itself is the obstacle, so the message shows the full path and not its
            // folder.
            return QStringLiteral("Nama \"%1\" sudah dipakai oleh sebuah folder atau perangkat, bukan file.")
                .arg(QDir::toNativeSeparators(e.path()));
        case db::CopyFailure::CheckFailed:
            return QStringLiteral(
                "Salinan database rusak saat diperiksa, sehingga tidak disimpan. Periksa disk tujuan, lalu ulangi.");
        case db::CopyFailure::Other:
            break;
    }
    // Other, or a value outside the listed cases, ends here, so the function returns a text for
    // any failure.
    return QStringLiteral("Salinan database tidak dapat ditulis di folder \"%1\".").arg(folderOf(e.path()));
}

}  // namespace

QString databaseCopyCause(const platform::VbError& error)
{
    // The type is tested before the number because a CopyError also carries a failure kind and a
    // path, which allow a more precise line.
    if (const auto* copy = dynamic_cast<const db::CopyError*>(&error))
        return copyCause(*copy);
    switch (error.number()) {
        case db::err::Busy:
            return QStringLiteral("Ada komputer lain yang sedang mengakses database.");
        case db::err::NotADatabase:
            return QStringLiteral("File database rusak atau bukan database timbangan.");
        case db::err::FileNotFound:
            return QStringLiteral("File database tidak ditemukan.");
        default:
            return QStringLiteral("Database tidak dapat dibaca atau ditulis.");
    }
}

QString databaseCopyFailureText(const QString& opening, const platform::VbError& error)
{
    // The text has two lines: opening and cause, then the system's description with the error
    // number in parentheses.
    return opening + u' ' + databaseCopyCause(error) + QStringLiteral("\r\nKeterangan sistem: ") + error.description() +
           QStringLiteral(" (") + QString::number(error.number()) + u')';
}

QString notCompacted(const platform::VbError& error)
{
    // Busy gets a plain sentence without the system detail, since the operator only needs to know
    // that another computer holds the database.
    if (error.number() == platform::db::err::Busy)
        return QStringLiteral("Database belum dapat di-compact, ada komputer lain yang sedang mengakses database.");
    return databaseCopyFailureText(QStringLiteral("Database belum dapat di-compact."), error);
}

}  // namespace vurno
