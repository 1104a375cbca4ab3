// The copy failures of the backup and the year-end: an Indonesian line by the cause, the
// system's own text and number after it as the detail.
#include "vurno/core/BackupMessages.h"

#include "platform/db/Backup.h"

#include <gtest/gtest.h>

#include <memory>

namespace vurno {
namespace {

namespace db = platform::db;

// Pins the exact texts shown when copying or compacting the database fails. The first test runs
// one table of errors through databaseCopyFailureText under two openings and expects opening,
// space, cause line and system detail joined in that order. The second gives notCompacted a busy
// database and a general failure. Whole strings are compared, so a changed space, line break or
// word fails a test.
TEST(BackupMessagesTest, EachCauseHasItsOwnLineAndTheSystemTextFollows)
{
    // The path needs both a folder and a file name: several expected lines quote only
    // "/srv/backup", while the one for a folder at the name quotes the full path.
    const QString target = QStringLiteral("/srv/backup/DBBak20260115.Mdb");
    const QString system =
        QStringLiteral("Cannot create a temporary file in the folder of \"%1\": No space").arg(target);
    const struct {
        const char* name;
        // A base pointer lets copy errors and plain database errors share the table without
        // slicing, so the function under test still receives the real object.
        std::shared_ptr<platform::VbError> error;  // as thrown: a copy error keeps its cause
        QString line;
    } cases[] = {
        {"no folder", std::make_shared<db::CopyError>(db::CopyFailure::NoFolder, target, system),
         "Folder \"/srv/backup\" tidak ditemukan."},
        {"no permission", std::make_shared<db::CopyError>(db::CopyFailure::NoPermission, target, system),
         "User komputer ini tidak memiliki izin menulis di folder \"/srv/backup\". Hubungi Administrator anda."},
        {"read-only", std::make_shared<db::CopyError>(db::CopyFailure::ReadOnly, target, system),
         "Folder \"/srv/backup\" hanya dapat dibaca (read-only). Pilih folder lain."},
        {"disk full", std::make_shared<db::CopyError>(db::CopyFailure::DiskFull, target, system),
         "Disk tempat folder \"/srv/backup\" sudah penuh. Kosongkan sebagian isi disk, lalu ulangi."},
        {"a folder at the name", std::make_shared<db::CopyError>(db::CopyFailure::NotAFile, target, system),
         "Nama \"/srv/backup/DBBak20260115.Mdb\" sudah dipakai oleh sebuah folder atau perangkat, bukan file."},
        {"a damaged copy",
         std::make_shared<db::CopyError>(db::CopyFailure::CheckFailed, target, system, db::err::NotADatabase),
         "Salinan database rusak saat diperiksa, sehingga tidak disimpan. Periksa disk tujuan, lalu ulangi."},
        {"another file failure", std::make_shared<db::CopyError>(db::CopyFailure::Other, target, system),
         "Salinan database tidak dapat ditulis di folder \"/srv/backup\"."},
        {"a damaged database", std::make_shared<platform::VbError>(db::err::NotADatabase, system),
         "File database rusak atau bukan database timbangan."},
        {"another database failure", std::make_shared<platform::VbError>(db::err::Failed, system),
         "Database tidak dapat dibaca atau ditulis."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& opening :
             {QStringLiteral("Backup tidak berhasil."), QStringLiteral("Proses tutup tahun tidak berhasil.")}) {
            // The chained arg calls rely on system having its own %1 already filled in; a marker
            // left in it would be replaced by the error number.
            const QString detail = QStringLiteral("\r\nKeterangan sistem: %1 (%2)").arg(system).arg(c.error->number());
            EXPECT_EQ(databaseCopyFailureText(opening, *c.error), opening + u' ' + c.line + detail);
        }
    }
}

TEST(BackupMessagesTest, ACompactionThatCannotRunSaysWhyAfterTheDoneWork)
{
    // A busy database gets its own sentence and no system detail.
    EXPECT_EQ(notCompacted(platform::VbError(db::err::Busy, QStringLiteral("database is locked"))),
              QStringLiteral("Database belum dapat di-compact, ada komputer lain yang sedang mengakses database."));
    // Other errors reuse the cause line of the copy messages, here the one for db::err::Failed,
    // whose number prints as 3001.
    EXPECT_EQ(notCompacted(platform::VbError(db::err::Failed, QStringLiteral("disk I/O error"))),
              QStringLiteral("Database belum dapat di-compact. Database tidak dapat dibaca atau ditulis.\r\n"
                             "Keterangan sistem: disk I/O error (3001)"));
}

}  // namespace
}  // namespace vurno
