// The company logo's row and file.
#include "vurno/core/CompanyLogo.h"

#include "platform/db/Connection.h"
#include "platform/vb/VbError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdint>

namespace vurno {

namespace {
// Keeps the company logo in two places that are written separately: one row of TblMisc_Logo and a
// picture file. storeLogoRow swaps the row inside a transaction, and writeLogoFile swaps the file
// through QSaveFile.
const QString kDeleteLogo = QStringLiteral("DELETE FROM TblMisc_Logo");
const QString kInsertLogo = QStringLiteral("INSERT INTO TblMisc_Logo (Logo, LogoSize) VALUES (?, ?)");
}  // namespace

void storeLogoRow(platform::db::Connection& conn, const QByteArray& picture)
{
    platform::db::Transaction transaction(conn);
    conn.exec(kDeleteLogo);
    conn.exec(kInsertLogo,
              {platform::db::Value(picture), platform::db::Value(static_cast<std::int64_t>(picture.size()))});
    transaction.commit();
}

bool isSameFile(const QString& a, const QString& b)
{
    const QString left = QFileInfo(a).canonicalFilePath();
    // A missing file has an empty canonical path; without the first test, two missing files would
    // count as the same.
    return !left.isEmpty() && left == QFileInfo(b).canonicalFilePath();
}

void writeLogoFile(const QString& logoFile, const QByteArray& picture)
{
    const QString folder = QFileInfo(logoFile).absolutePath();
    if (!QDir().mkpath(folder))
        throw platform::VbError(platform::err::PathNotFound, folder);
    QSaveFile file(logoFile);
    // The old file is replaced only by commit, so a failed open or a short write throws with it
    // still in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size() || !file.commit())
        throw platform::VbError(platform::err::PathNotFound, logoFile + QStringLiteral(": ") + file.errorString());
}

}  // namespace vurno
