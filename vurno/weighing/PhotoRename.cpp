// Photo renames that never replace a file.
#include "vurno/weighing/PhotoRename.h"

#include "vurno/weighing/PhotoNames.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vurno {

namespace {

using Status = PhotoRenameResult::Status;

bool exists(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

// The outcome of a rename call from its errno.
Status statusOf(int error)
{
    return error == EEXIST ? Status::TargetExists : error == ENOENT ? Status::SourceMissing : Status::Failed;
}

// For file systems without RENAME_NOREPLACE (some network shares): a hard link
// refuses an existing target just as atomically; then the old name goes.
int linkThenUnlink(const QByteArray& from, const QByteArray& to)
{
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    if (::unlink(from.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());  // keep the photo under its one old name
        return error;
    }
    return 0;
}

// 0 when renamed, otherwise the errno of the failure.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return error;

    const int linkError = linkThenUnlink(from, to);
    if (linkError != EPERM && linkError != ENOTSUP && linkError != EOPNOTSUPP)
        return linkError;

    // A file system with neither: look first. Another program could create the
    // target between the look and the rename; on such shares nothing better exists.
    if (exists(to))
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

}  // namespace

QString PhotoRenameResult::message() const
{
    switch (status) {
        case Status::Renamed:
            return {};
        case Status::SourceMissing:
            return QStringLiteral("Foto penimbangan \"%1\" tidak ada; foto tidak dipindahkan.").arg(from);
        case Status::TargetExists:
            return QStringLiteral("Foto \"%1\" sudah ada; foto \"%2\" tidak dipindahkan dan tidak ditimpa.")
                .arg(to, from);
        case Status::Failed:
            return QStringLiteral("Foto \"%1\" tidak dapat dipindahkan ke \"%2\": %3").arg(from, to, reason);
    }
    return {};
}

PhotoRenameResult renamePhoto(const QString& from, const QString& to)
{
    PhotoRenameResult result{Status::Renamed, from, to, {}};
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (from.isEmpty() || !exists(source)) {
        result.status = Status::SourceMissing;
        return result;
    }
    if (const int error = renameNoReplace(source, target)) {
        result.status = statusOf(error);
        result.reason = QString::fromLocal8Bit(std::strerror(error));
        // ENOENT with the source present: the target's folder is missing.
        if (result.status == Status::SourceMissing && exists(source))
            result.status = Status::Failed;
    }
    return result;
}

PhotoRenameResult renameFirstWeighingPhoto(const QString& noRecord, const QString& plate)
{
    return renamePhoto(fotoFileName(openFirstPhotoName(plate)), fotoFileName(completedFirstPhotoName(noRecord, plate)));
}

}  // namespace vurno
