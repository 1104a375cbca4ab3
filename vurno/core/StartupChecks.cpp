// The start-up checks and their messages.
#include "vurno/core/StartupChecks.h"

#include "platform/db/Connection.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/VbError.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/ProgramEnd.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/mdlGlbVar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace vurno {

namespace {

using namespace platform::forms;

// Used by settingsFileProblem for a file that is missing, a folder, empty, damaged or without
// AlamatDB: the cases the operator can cure by correcting or deleting the file. Where reading is
// refused for lack of permission, kCallAdministrator takes its place.
const QString kSettingsHint = QStringLiteral(
    "Perbaiki isi file itu, atau hapus file itu agar program membuat file pengaturan baru saat dijalankan lagi.");
const QString kCheckAlamatDB = QStringLiteral("Periksa alamat database (AlamatDB) di file pengaturan \"%1\".");
const QString kCallAdministrator = QStringLiteral("Hubungi Administrator anda.");
const QString kReadOnlyTail = QStringLiteral(
    "Program tetap berjalan untuk melihat data, mencetak ulang tiket dan mencetak laporan. Hubungi Administrator "
    "anda.");

// The text starts with a line break, so the detail gets a line of its own and callers add no space
// before it.
QString systemDetail(const QString& text)
{
    return QStringLiteral("\r\nKeterangan sistem: ") + text;
}

// strerror gives its bytes in the locale's encoding, hence fromLocal8Bit.
QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// 0 when the file can be opened for reading, else the system's error number.
int readError(const QString& path)
{
    int fd = -1;
    do {
        // Trying to open the file answers for permissions on every folder of the path as well.
        // O_NONBLOCK keeps the start from hanging when the path names a pipe with no writer, and
        // O_NOCTTY keeps a terminal device from becoming the controlling one. An open interrupted
        // by a signal (EINTR) is no verdict on the file and is tried again.
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Asks the system without opening or changing anything, so it serves folders as well as files. A
// path that does not exist also gives false.
bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// A section header "[Vurno]" on a line of its own, blanks around it allowed,
// without regard to case (as the settings reader finds it).
bool hasSettingsSection(const QByteArray& bytes)
{
    for (QByteArray line : bytes.split('\n')) {
        // Also takes off the "\r" that a file with Windows line ends leaves after the split.
        line = line.trimmed();
        // "[ vurno ]" has 9 bytes: mid(1, 7) gives " vurno ", which trims to "vurno" and matches
        // without regard to case. A lone "[" fails the endsWith test, so the length passed to mid
        // is never negative.
        if (line.startsWith('[') && line.endsWith(']') &&
            QString::fromUtf8(line.mid(1, line.size() - 2)).trimmed().compare(kSettingsSection, Qt::CaseInsensitive) ==
                0)
            return true;
    }
    return false;
}

// Callers go on as if the problem were absent once they are past this call, so it must not return.
[[noreturn]] void stopStart(const QString& text)
{
    MsgBox(text, vbInformation | vbOKOnly, QStringLiteral("Pesan"));
    End(1);
}

}  // namespace

// The tests run from the outside in: existence, kind, readability, then content. Each later
// message relies on the earlier causes having been ruled out.
std::optional<QString> settingsFileProblem(const QString& settingsFile, const QString& databasePath)
{
    const QString named = QStringLiteral("File pengaturan \"%1\" ").arg(settingsFile);
    const QFileInfo info(settingsFile);
    if (!info.exists())
        return named + QStringLiteral("tidak ditemukan. ") + kSettingsHint;
    // Must come before readError: a folder can be opened with O_RDONLY, so readError would give 0
    // for it.
    if (info.isDir())
        return named + QStringLiteral("adalah folder, bukan file. ") + kSettingsHint;
    if (const int error = readError(settingsFile)) {
        // A refused permission is worded in full, without the system's text; any other error
        // number is passed on through systemDetail.
        if (error == EACCES || error == EPERM)
            return named +
                   QStringLiteral(
                       "tidak dapat dibaca: user komputer ini tidak memiliki izin membaca file "
                       "itu. ") +
                   kCallAdministrator;
        return named + QStringLiteral("tidak dapat dibaca.") + systemDetail(systemText(error));
    }
    // A path that is not blank ends the check here, whatever else the file holds. The content is
    // read below only to choose the message for a blank one.
    if (!databasePath.trimmed().isEmpty())
        return std::nullopt;

    QFile file(settingsFile);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // A file of nothing but blanks and line ends counts as empty too. Tested before the section,
    // since such a file would otherwise be called damaged.
    if (bytes.trimmed().isEmpty())
        return named + QStringLiteral("kosong: alamat database (AlamatDB) tidak ada. ") + kSettingsHint;
    if (!hasSettingsSection(bytes))
        return named + QStringLiteral("rusak atau bukan file pengaturan Vurno: bagian [Vurno] tidak ditemukan. ") +
               kSettingsHint;
    // What remains: the section is there, but the path read from it is blank.
    return named + QStringLiteral("tidak berisi alamat database (AlamatDB) di bagian [Vurno]. ") + kSettingsHint;
}

// The same order of tests as settingsFileProblem, with the folder test again ahead of readError.
// Missing file and folder both point the operator to AlamatDB, since a wrong path is the likely
// cause; a refused permission does not, because the path did lead to a file.
std::optional<QString> databaseFileProblem(const QString& databasePath, const QString& settingsFile)
{
    const QFileInfo info(databasePath);
    if (!info.exists())
        return QStringLiteral("File database \"%1\" tidak ditemukan. ").arg(databasePath) +
               kCheckAlamatDB.arg(settingsFile);
    if (info.isDir())
        return QStringLiteral("\"%1\" adalah folder, bukan file database. ").arg(databasePath) +
               kCheckAlamatDB.arg(settingsFile);
    if (const int error = readError(databasePath)) {
        if (error == EACCES || error == EPERM)
            return QStringLiteral(
                       "File database \"%1\" tidak dapat dibaca: user komputer ini tidak memiliki izin "
                       "membaca file itu. ")
                       .arg(databasePath) +
                   kCallAdministrator;
        return QStringLiteral("File database \"%1\" tidak dapat dibaca.").arg(databasePath) +
               systemDetail(systemText(error));
    }
    // Nothing here looks at the content: a readable file that is no database passes, and is
    // reported by databaseOpenFailureText when the open fails. Missing write permission is left to
    // readOnlyWarnings.
    return std::nullopt;
}

// The system's description is added only for NotADatabase and for errors without a wording of
// their own; the locked and missing cases are complete without it.
QString databaseOpenFailureText(const QString& databasePath, int errorNumber, const QString& description)
{
    namespace dberr = platform::db::err;
    switch (errorNumber) {
        case dberr::Busy:
            return QStringLiteral(
                       "File database \"%1\" sedang dikunci oleh komputer atau program lain (misalnya saat "
                       "backup). Tunggu sebentar, lalu jalankan program lagi.")
                .arg(databasePath);
        case dberr::NotADatabase:
            return QStringLiteral("File \"%1\" bukan database Vurno atau rusak.").arg(databasePath) +
                   systemDetail(description);
        // Still possible after databaseFileProblem has passed, as the file can vanish between the
        // check and the open.
        case dberr::FileNotFound:
            return QStringLiteral("File database \"%1\" tidak ditemukan.").arg(databasePath);
        default:
            return QStringLiteral("File database \"%1\" tidak dapat dibuka.").arg(databasePath) +
                   systemDetail(description);
    }
}

QStringList readOnlyWarnings(const QString& databasePath, const QString& dataFolder)
{
    QStringList warnings;
    if (!writable(databasePath))
        warnings << QStringLiteral(
                        "File database \"%1\" hanya dapat dibaca (read-only): penimbangan dan perubahan "
                        "data tidak dapat disimpan.")
                        .arg(databasePath);

    // The database writes its journal beside the file, so its folder must take new files too.
    const QString databaseFolder = QFileInfo(databasePath).absolutePath();
    const QString programData = QDir(dataFolder).absolutePath();
    // With the database in the program-data folder, one unwritable folder gives one warning that
    // names all the losses, instead of two about the same folder.
    const bool sameFolder = QDir(databaseFolder) == QDir(programData);
    if (!writable(databaseFolder))
        warnings << (sameFolder ? QStringLiteral("Folder data program \"%1\" hanya dapat dibaca (read-only): "
                                                 "penimbangan, perubahan data, log penimbangan (TimbangLog.csv) dan "
                                                 "pengaturan tidak dapat disimpan.")
                                : QStringLiteral("Folder database \"%1\" hanya dapat dibaca (read-only): "
                                                 "penimbangan dan perubahan data tidak dapat disimpan."))
                        .arg(databaseFolder);
    // Without the !sameFolder test a shared folder would be reported a second time. With separate
    // folders and nothing writable the list has three entries; with a shared one, two.
    if (!sameFolder && !writable(programData))
        warnings << QStringLiteral(
                        "Folder data program \"%1\" hanya dapat dibaca (read-only): log penimbangan "
                        "(TimbangLog.csv) dan pengaturan tidak dapat disimpan.")
                        .arg(programData);
    return warnings;
}

// Runs settings check, database check, open and warnings in that order, each step relying on the
// one before. The first three end the program on a problem through stopStart; only the warnings
// let it run on.
void openDatabaseAtStart()
{
    const QString settingsFile = mdlGlbVar::IniFile;
    const QString databasePath = mdlGlbVar::DBPath;
    // Dropped before the checks, so Conn is empty, not on an earlier database, while a problem is
    // being shown.
    mdlGlbVar::Conn.reset();
    // Comes first because the database path was read from this file: with the file missing or
    // damaged, a message about the database would mislead.
    if (const auto problem = settingsFileProblem(settingsFile, databasePath))
        stopStart(*problem);
    if (const auto problem = databaseFileProblem(databasePath, settingsFile))
        stopStart(*problem);
    try {
        mdlGlbVar::Conn =
            std::make_unique<platform::db::Connection>(platform::db::Connection::open(databasePath, weighingTables()));
    } catch (const platform::VbError& e) {
        stopStart(databaseOpenFailureText(databasePath, e.number(), e.description()));
    }

    // The program-data folder is taken to be the one holding the settings file. All warnings go
    // into one box, one per line, followed by the common advice.
    const QStringList warnings = readOnlyWarnings(databasePath, QFileInfo(settingsFile).absolutePath());
    if (!warnings.isEmpty())
        MsgBox(warnings.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + kReadOnlyTail, vbExclamation | vbOKOnly,
               QStringLiteral("Peringatan"));
}

// Has to run before openDatabaseAtStart, which stops the program when the settings file is
// missing. On later starts it returns true without changing anything.
bool prepareFirstStart(const QString& settingsFile, const QString& databasePath)
{
    if (!isFirstStart(settingsFile))
        return true;
    // Only a VbError is turned into a message and false; any other exception goes on to the
    // caller.
    try {
        runFirstStart(settingsFile, databasePath);
        return true;
    } catch (const platform::VbError& e) {
        MsgBox(QStringLiteral("Program tidak dapat disiapkan untuk dipakai pertama kali.\r\n") + e.description(),
               vbCritical | vbOKOnly, QStringLiteral("Pesan"));
        return false;
    }
}

}  // namespace vurno
