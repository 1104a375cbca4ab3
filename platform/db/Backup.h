// Copies and compaction of a database file that stays open: a checked copy
// written beside its final name and renamed into place, and the open file
// rebuilt in place. The live file is never deleted or replaced by a rename,
// since other stations may hold it open over the shared folder.
//
// Every failure throws platform::VbError with a number of platform::db::err;
// a failure of the files themselves is a CopyError, which says its cause.
#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace platform::db {

// Why a file of a copy could not be made, as the caller words it to the user.
enum class CopyFailure {
    NoFolder,      // the folder is not there
    NoPermission,  // the user may not write there
    ReadOnly,      // the file system is mounted read-only
    DiskFull,      // no room left (or the user's quota used up)
    NotAFile,      // the name is taken by a folder or a device
    CheckFailed,   // the copy was written but fails its integrity check
    Other,
};

class CopyError : public VbError {
public:
    // `systemText` is the system's own words: the C library's or the database's.
    CopyError(CopyFailure failure, const QString& path, const QString& systemText, int number = err::Failed);

    CopyFailure failure() const noexcept { return failure_; }
    const QString& path() const noexcept { return path_; }  // the file or folder concerned
    const QString& systemText() const noexcept { return systemText_; }

private:
    CopyFailure failure_;
    QString path_;
    QString systemText_;
};

// What may happen to a file already at the copy's name.
enum class Replace {
    Never,     // the copy fails with err::FileExists and the file stays as it is
    Existing,  // the file is replaced, but only by a copy that passed its check
};

// A connection for one pass of bulk work on the file (holding the write lock
// for a copy, a year's delete, a compaction): as Connection::open, with
// SQLite's own small page cache. Such work reads each page about once; the
// program's large cache would only be filled and freed again, a third of the
// time of a backup.
Connection openForMaintenance(const QString& path);

// Writes a compacted copy of the database file `sourcePath` to `target`:
// VACUUM INTO a fresh temporary file in target's folder, flushed to disk,
// checked with PRAGMA integrity_check, then renamed to `target`. The source
// is read through a connection of its own, so the caller's connection may
// hold the write lock meanwhile (no station then writes while the copy is
// made). On any failure the temporary file is removed and `target` is as it
// was. A temporary file left by a killed run blocks nothing: each run takes a
// name of its own.
void writeCheckedCopy(const QString& sourcePath, const QString& target, Replace replace);

// Rebuilds the open database file in place (VACUUM), freeing the room of
// deleted rows. Needs every other station's lock released: a station that
// reads or writes past the busy timeout gives err::Busy, and the file stays
// as it was. A station that only has the file open is not seen by SQLite.
void compactInPlace(Connection& conn);

// Copies the file `from` to `to` through a temporary file beside `to`, which
// replaces `to` only once the whole copy is on disk; on failure `to` is as it
// was and no temporary file stays. Refuses a copy onto itself.
void copyFileReplacing(const QString& from, const QString& to);

// Makes a rename or a new file in `folder` survive a power cut.
void syncFolder(const QString& folder);

}  // namespace platform::db
