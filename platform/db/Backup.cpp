// Checked copies and in-place compaction of an open database file.
#include "platform/db/Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::db {

// Makes copies of files so that a half-written one never stands under the final name. Both copy
// functions take the same path: claim a temporary name beside the target, fill it, flush it to
// disk, rename it, then flush the folder. The database copy is also checked before its rename. A
// TemporaryFile guard removes the temporary file when a step throws, and system call failures
// become a CopyError through errno, which must therefore be read right after the failing call.
CopyError::CopyError(CopyFailure failure, const QString& path, const QString& systemText, int number)
    : VbError(number, systemText), failure_(failure), path_(path), systemText_(systemText)
{
}

namespace {

// The file name is a bound parameter, so quotes in a path need no escaping.
const QString kVacuumInto = QStringLiteral("VACUUM INTO ?");
const QString kIntegrityCheck = QStringLiteral("PRAGMA integrity_check");
const QString kVacuum = QStringLiteral("VACUUM");
const QString kSmallCache = QStringLiteral("PRAGMA cache_size = -2000");

CopyFailure failureOfErrno(int e)
{
    switch (e) {
        case ENOENT:
        case ENOTDIR:
            return CopyFailure::NoFolder;
        case EACCES:
        case EPERM:
            return CopyFailure::NoPermission;
        case EROFS:
            return CopyFailure::ReadOnly;
        case ENOSPC:
        case EDQUOT:
            return CopyFailure::DiskFull;
        case EISDIR:
            return CopyFailure::NotAFile;
        default:
            return CopyFailure::Other;
    }
}

// The failure of a system call on `path`, read from errno.
CopyError fileError(const QString& what, const QString& path)
{
    // Saved first, since building the message may itself change errno.
    const int e = errno;
    return CopyError(failureOfErrno(e), path,
                     QStringLiteral("%1 \"%2\": %3").arg(what, path, QString::fromLocal8Bit(std::strerror(e))));
}

// A failure of the database engine while it writes the copy `path`, by the
// engine's words for the system's cause.
CopyFailure failureOfEngineText(const QString& text)
{
    if (text.contains(u"disk is full", Qt::CaseInsensitive))
        return CopyFailure::DiskFull;
    if (text.contains(u"readonly", Qt::CaseInsensitive) || text.contains(u"read-only", Qt::CaseInsensitive))
        return CopyFailure::ReadOnly;
    return CopyFailure::Other;
}

// A name in target's folder that no file has, claimed by creating it empty
// (VACUUM INTO accepts an empty file). Hidden, and marked as ours by its end.
QString claimTemporaryName(const QString& target)
{
    const QFileInfo info(target);
    constexpr int kAttempts = 100;
    for (int attempt = 1;; ++attempt) {
        // For target "data.db" and the random value 0x1a2b the name is ".data.db.00001a2b.tmp". It
        // lies in the target's folder because a rename cannot cross file systems.
        const QString candidate =
            info.absoluteDir().filePath(QStringLiteral(".%1.%2.tmp")
                                            .arg(info.fileName())
                                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // O_EXCL tests for the name and creates it in one step, so two runs cannot claim the same
        // file.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Only a name already taken is worth another try; a missing folder or a refused permission
        // fails on the first attempt.
        if (errno != EEXIST || attempt == kAttempts)
            throw fileError(QStringLiteral("Cannot create a temporary file in the folder of"), target);
    }
}

void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw fileError(QStringLiteral("Cannot open"), path);
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw fileError(QStringLiteral("Cannot write to disk"), path);
}

void checkIntegrity(const QString& path)
{
    Connection copy = openForMaintenance(path);
    const std::vector<Row> rows = copy.select(kIntegrityCheck);
    // SQLite answers a sound file with the single row "ok", and a damaged one with rows that
    // describe the problems.
    if (rows.size() == 1 && rows.front().at(0).toString() == QStringLiteral("ok"))
        return;
    QStringList problems;
    for (const Row& row : rows)
        problems << row.at(0).toString();
    throw CopyError(
        CopyFailure::CheckFailed, path,
        QStringLiteral("The copy \"%1\" fails its integrity check: %2").arg(path, problems.join(QStringLiteral("; "))),
        err::NotADatabase);
}

// Renames without ever replacing a file at `to`: renameat2 where the file
// system has it, else a hard link (which fails on an existing name) and an unlink.
void renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    // The kernel tests and renames in one step. The caller's earlier exists() test cannot replace
    // this, since another station may create the target while the copy is being made.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return;
    // These two codes mean that the call or its flag is not supported here; other failures go
    // straight to the tests below.
    if (errno == EINVAL || errno == ENOSYS) {
        if (::link(a.constData(), b.constData()) == 0) {
            ::unlink(a.constData());
            return;
        }
    }
    // errno comes from link() if the fallback ran, otherwise from renameat2(); both report a taken
    // name as EEXIST.
    if (errno == EEXIST)
        throw VbError(err::FileExists, QStringLiteral("The file \"%1\" already exists.").arg(to));
    throw fileError(QStringLiteral("Cannot rename the copy to"), to);
}

void renameReplacing(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw fileError(QStringLiteral("Cannot rename the copy to"), to);
}

// Removes the temporary file unless it was renamed into place.
struct TemporaryFile {
    QString path;
    bool kept = false;
    ~TemporaryFile()
    {
        if (!kept)
            QFile::remove(path);
    }
};

}  // namespace

Connection openForMaintenance(const QString& path)
{
    Connection conn = Connection::open(path);
    conn.exec(kSmallCache);
    return conn;
}

void writeCheckedCopy(const QString& sourcePath, const QString& target, Replace replace)
{
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !targetInfo.isFile())
        throw CopyError(CopyFailure::NotAFile, target,
                        QStringLiteral("\"%1\" is a folder or a device, not a file.").arg(target));
    // Refuses early, before the work of copying; the binding test is the one in renameNoReplace().
    if (replace == Replace::Never && targetInfo.exists())
        throw VbError(err::FileExists, QStringLiteral("The file \"%1\" already exists.").arg(target));
    // Canonical paths resolve links and "..", so another spelling of the source is caught too. A
    // missing file has an empty canonical path, hence the exists() test.
    if (QFileInfo(sourcePath).canonicalFilePath() == targetInfo.canonicalFilePath() && targetInfo.exists())
        throw VbError(err::Failed, QStringLiteral("A copy cannot replace its own source \"%1\".").arg(target));

    // Declared outside the block, so on a failure the source connection closes before the file is
    // removed.
    TemporaryFile temporary{claimTemporaryName(target)};
    {
        // Its own connection, closed before the copy is checked and renamed.
        Connection source = openForMaintenance(sourcePath);
        try {
            source.exec(kVacuumInto, {temporary.path});
        } catch (const VbError& e) {
            // Another station's lock, or a damaged source, is not a fault of the copy's file.
            if (e.number() != err::Failed)
                throw;
            // Names the target, not the temporary file, since that is the name the caller knows.
            throw CopyError(failureOfEngineText(e.description()), target, e.description());
        }
    }
    // Flushed before the rename; otherwise a power cut could leave the final name on incomplete
    // contents.
    syncFile(temporary.path);
    checkIntegrity(temporary.path);
    if (replace == Replace::Never)
        renameNoReplace(temporary.path, target);
    else
        renameReplacing(temporary.path, target);
    // The temporary name is gone after the rename, so the guard has nothing left to remove.
    temporary.kept = true;
    syncFolder(targetInfo.absolutePath());
}

// Copies plain bytes, with no database lock and no integrity check, so the copy is consistent only
// if nothing writes to `from` meanwhile.
void copyFileReplacing(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    // Also false for a folder, which is then reported as not found.
    if (!source.isFile())
        throw VbError(err::FileNotFound, QStringLiteral("Could not find the file \"%1\".").arg(from));
    if (QFileInfo::exists(to) && source.canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        throw VbError(err::Failed, QStringLiteral("A file cannot be copied onto itself: \"%1\".").arg(to));

    TemporaryFile temporary{claimTemporaryName(to)};
    {
        QFile in(from);
        QFile out(temporary.path);
        if (!in.open(QIODevice::ReadOnly))
            throw VbError(err::Failed, QStringLiteral("Cannot read \"%1\": %2").arg(from, in.errorString()));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw VbError(err::Failed,
                          QStringLiteral("Cannot write \"%1\": %2").arg(temporary.path, out.errorString()));
        // One MiB at a time keeps memory use flat: a file of 2.5 MiB takes three reads.
        constexpr qint64 kChunk = 1 << 20;
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(kChunk);
            // An empty chunk alone is no failure; only the error state tells a failed read from
            // the end of the file.
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                throw VbError(err::Failed, QStringLiteral("Cannot read \"%1\": %2").arg(from, in.errorString()));
            if (out.write(chunk) != chunk.size())
                throw VbError(err::Failed,
                              QStringLiteral("Cannot write \"%1\": %2").arg(temporary.path, out.errorString()));
        }
        // QFile buffers its writes, so a full disk may show only here; the close in the destructor
        // would not report it.
        if (!out.flush())
            throw VbError(err::Failed,
                          QStringLiteral("Cannot write \"%1\": %2").arg(temporary.path, out.errorString()));
    }
    syncFile(temporary.path);
    renameReplacing(temporary.path, to);
    temporary.kept = true;
    syncFolder(QFileInfo(to).absolutePath());
}

void compactInPlace(Connection& conn)
{
    // The caller must have no transaction open on this connection, because SQLite refuses VACUUM
    // inside one.
    conn.exec(kVacuum);
}

void syncFolder(const QString& folder)
{
    // With O_DIRECTORY a plain file at this path fails with ENOTDIR, which is reported as
    // NoFolder.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw fileError(QStringLiteral("Cannot open the folder"), folder);
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw fileError(QStringLiteral("Cannot write to disk the folder"), folder);
}

}  // namespace platform::db
