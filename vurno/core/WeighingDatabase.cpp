// The weighing database's schema and the making of a new file.
//
// Text compares without case, as the program's queries expect. Dates are ISO
// text. Master rows that a weighing refers to cannot be deleted: losing one
// would drop the weighing out of every joined list, report and ticket.
#include "vurno/core/WeighingDatabase.h"

#include "platform/db/Connection.h"
#include "platform/vb/VbError.h"
#include "vurno/core/Passwords.h"
#include "vurno/core/mdlGlbVar.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <utility>

namespace vurno {

namespace {

const char* const kSchema = R"SQL(
CREATE TABLE TblMst_Perusahaan (
    KodePeru    INTEGER NOT NULL PRIMARY KEY,
    NoPeru      VARCHAR(50) COLLATE NOCASE NOT NULL UNIQUE,
    NamaPeru    VARCHAR(200) COLLATE NOCASE,
    AlamatPeru1 VARCHAR(200) COLLATE NOCASE,
    AlamatPeru2 VARCHAR(200) COLLATE NOCASE,
    KotaPeru    VARCHAR(100) COLLATE NOCASE,
    TelpPeru    VARCHAR(50) COLLATE NOCASE,
    FaxPeru     VARCHAR(50) COLLATE NOCASE
);
CREATE INDEX IX_Perusahaan_Nama ON TblMst_Perusahaan (NamaPeru);

CREATE TABLE TblMst_Barang (
    KodeBrg    INTEGER NOT NULL PRIMARY KEY,
    NoBrg      VARCHAR(50) COLLATE NOCASE NOT NULL UNIQUE,
    NamaBrg    VARCHAR(200) COLLATE NOCASE,
    Keterangan VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX IX_Barang_Nama ON TblMst_Barang (NamaBrg);

CREATE TABLE TblTrans_Penimbangan1 (
    KodeTimb1    INTEGER NOT NULL PRIMARY KEY,
    Tgl          VARCHAR(19),
    NoPolisi     VARCHAR(20) COLLATE NOCASE,
    KodePeru     INTEGER REFERENCES TblMst_Perusahaan (KodePeru) ON DELETE RESTRICT,
    KodeBrg      INTEGER REFERENCES TblMst_Barang (KodeBrg) ON DELETE RESTRICT,
    Berat1       INTEGER,
    DeliveryNote VARCHAR(100) COLLATE NOCASE,
    Sopir        VARCHAR(50) COLLATE NOCASE,
    Clerk1       VARCHAR(50) COLLATE NOCASE
);
CREATE INDEX IX_Penimbangan1_NoPolisi ON TblTrans_Penimbangan1 (NoPolisi);
CREATE INDEX IX_Penimbangan1_KodePeru ON TblTrans_Penimbangan1 (KodePeru);
CREATE INDEX IX_Penimbangan1_KodeBrg ON TblTrans_Penimbangan1 (KodeBrg);

CREATE TABLE TblTrans_Penimbangan2 (
    NoRecord     VARCHAR(8) COLLATE NOCASE NOT NULL PRIMARY KEY,
    TglMasuk     VARCHAR(19),
    TglKeluar    VARCHAR(19),
    NoPolisi     VARCHAR(20) COLLATE NOCASE,
    Sopir        VARCHAR(50) COLLATE NOCASE,
    KodePeru     INTEGER REFERENCES TblMst_Perusahaan (KodePeru) ON DELETE RESTRICT,
    KodeBrg      INTEGER REFERENCES TblMst_Barang (KodeBrg) ON DELETE RESTRICT,
    DeliveryNote VARCHAR(100) COLLATE NOCASE,
    Berat1       INTEGER,
    Berat2       INTEGER,
    Clerk1       VARCHAR(50) COLLATE NOCASE,
    Clerk2       VARCHAR(50) COLLATE NOCASE,
    Copy         INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_Penimbangan2_TglKeluar ON TblTrans_Penimbangan2 (TglKeluar);
CREATE INDEX IX_Penimbangan2_KodePeru ON TblTrans_Penimbangan2 (KodePeru);
CREATE INDEX IX_Penimbangan2_KodeBrg ON TblTrans_Penimbangan2 (KodeBrg);

CREATE TABLE TblMst_NoRec (
    noRecord VARCHAR(8) COLLATE NOCASE
);
INSERT INTO TblMst_NoRec (noRecord) VALUES (NULL);

CREATE TABLE TblMst_Login (
    Nama       VARCHAR(50) COLLATE NOCASE NOT NULL UNIQUE,
    pwd        VARCHAR(255),
    Bagian     VARCHAR(50) COLLATE NOCASE,
    HA_FPV     BOOLEAN NOT NULL DEFAULT 0,
    HA_FPI     BOOLEAN NOT NULL DEFAULT 0,
    HA_FPE     BOOLEAN NOT NULL DEFAULT 0,
    HA_FPH     BOOLEAN NOT NULL DEFAULT 0,
    HA_FMV     BOOLEAN NOT NULL DEFAULT 0,
    HA_FMI     BOOLEAN NOT NULL DEFAULT 0,
    HA_FME     BOOLEAN NOT NULL DEFAULT 0,
    HA_FMH     BOOLEAN NOT NULL DEFAULT 0,
    HA_TransV  BOOLEAN NOT NULL DEFAULT 0,
    HA_TransI  BOOLEAN NOT NULL DEFAULT 0,
    HA_TransE  BOOLEAN NOT NULL DEFAULT 0,
    HA_TransH  BOOLEAN NOT NULL DEFAULT 0,
    HA_TransCU BOOLEAN NOT NULL DEFAULT 0,
    HA_Lap     BOOLEAN NOT NULL DEFAULT 0,
    HA_THA     BOOLEAN NOT NULL DEFAULT 0,
    HA_TBD     BOOLEAN NOT NULL DEFAULT 0,
    HA_TOpt    BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE TblMisc_History (
    Operator    VARCHAR(50) COLLATE NOCASE,
    Waktu       VARCHAR(19),
    NoRecord    VARCHAR(8) COLLATE NOCASE,
    jenis       VARCHAR(50) COLLATE NOCASE,
    Description VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX IX_History_Waktu ON TblMisc_History (Waktu);

CREATE TABLE TblMisc_Logo (
    Logo     BLOB,
    LogoSize INTEGER
);
)SQL";

// Kept beside the eight tables by this version: what a second weighing still owes after its
// commit (its log line, its ticket), per station, since each station writes its own log file and
// prints on its own printer. Created where missing, so files made before keep working.
const char* const kLaterTables = R"SQL(
CREATE TABLE IF NOT EXISTS TblMisc_LogTertunda (
    Id       INTEGER NOT NULL PRIMARY KEY,
    Stasiun  VARCHAR(255) COLLATE NOCASE NOT NULL,
    NoRecord VARCHAR(8) COLLATE NOCASE NOT NULL,
    Baris    VARCHAR(2000) NOT NULL
);
CREATE TABLE IF NOT EXISTS TblMisc_TiketTertunda (
    Stasiun  VARCHAR(255) COLLATE NOCASE NOT NULL,
    NoRecord VARCHAR(8) COLLATE NOCASE NOT NULL,
    PRIMARY KEY (Stasiun, NoRecord)
);
)SQL";

// A new, empty database file beside `path` under a name nobody uses: a random
// suffix, claimed by Connection::create, which refuses a name that exists.
std::pair<QString, platform::db::Connection> createUnderFreshName(const QString& path)
{
    constexpr int kAttempts = 100;
    for (int attempt = 1;; ++attempt) {
        const QString candidate =
            QStringLiteral("%1.%2.new").arg(path).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        try {
            return {candidate, platform::db::Connection::create(candidate)};
        } catch (const platform::VbError&) {
            if (attempt == kAttempts || !QFileInfo::exists(candidate))
                throw;  // a real failure, not a name taken
        }
    }
}

}  // namespace

void addLaterTables(platform::db::Connection& conn)
{
    // Looked for first: a file that has them is not written to (it may be read-only).
    try {
        conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_LogTertunda WHERE 1 = 0"));
        conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TblMisc_TiketTertunda WHERE 1 = 0"));
        return;
    } catch (const platform::VbError&) {
    }
    conn.execScript(QString::fromUtf8(kLaterTables));
}

const QStringList& weighingTables()
{
    static const QStringList tables = {
        QStringLiteral("TblTrans_Penimbangan1"), QStringLiteral("TblTrans_Penimbangan2"),
        QStringLiteral("TblMst_NoRec"),          QStringLiteral("TblMst_Barang"),
        QStringLiteral("TblMst_Perusahaan"),     QStringLiteral("TblMisc_History"),
        QStringLiteral("TblMisc_Logo"),          QStringLiteral("TblMst_Login"),
    };
    return tables;
}

void createWeighingDatabase(const QString& path)
{
    if (QFileInfo::exists(path))
        throw platform::VbError(platform::db::err::Failed, QStringLiteral("File database \"%1\" sudah ada.").arg(path));

    // Built under a name of its own beside the target, so that no file someone
    // left there is touched; a start killed half-way leaves only that file.
    auto created = createUnderFreshName(path);
    const QString building = created.first;
    platform::db::Connection& conn = created.second;
    // Closes the new file before it is removed or moved.
    const auto close = [&created] { platform::db::Connection closing = std::move(created.second); };
    try {
        platform::db::Transaction tx(conn);
        conn.execScript(QString::fromUtf8(kSchema));
        addLaterTables(conn);

        QStringList columns{QStringLiteral("Nama"), QStringLiteral("pwd"), QStringLiteral("Bagian")};
        std::vector<platform::db::Value> values{kFirstAdminName, EncryptPassword(kFirstAdminPassword),
                                                QStringLiteral("ADMINISTRATOR")};
        for (const char* right : kRightNames) {
            columns << QString::fromLatin1(right);
            values.emplace_back(true);
        }
        const QString placeholders = QStringLiteral("?,").repeated(columns.size()).chopped(1);
        conn.exec(QStringLiteral("INSERT INTO TblMst_Login (%1) VALUES (%2)").arg(columns.join(u','), placeholders),
                  values);
        tx.commit();
    } catch (...) {
        close();
        QFile::remove(building);
        throw;
    }
    close();
    // rename never replaces an existing file: a database another station made
    // meanwhile stays as it is.
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw platform::VbError(platform::db::err::Failed,
                                QFileInfo::exists(path)
                                    ? QStringLiteral("File database \"%1\" sudah ada.").arg(path)
                                    : QStringLiteral("File database \"%1\" tidak dapat dibuat.").arg(path));
    }
}

}  // namespace vurno
