// The weighing screen's SQL.
#include "vurno/weighing/WeighingQueries.h"

#include "platform/db/StoredDateTime.h"
#include "vurno/core/mdlGlbVar.h"

#include <QDateTime>
#include <QTime>

namespace vurno {

namespace {

// Joined with both masters, as every list of weighings is.
const QString kOpenWeighingColumns = QStringLiteral(
    "SELECT TblTrans_Penimbangan1.KodeTimb1, TblTrans_Penimbangan1.Tgl, TblTrans_Penimbangan1.NoPolisi, "
    "TblTrans_Penimbangan1.Berat1, TblTrans_Penimbangan1.KodePeru, TblTrans_Penimbangan1.KodeBrg, "
    "TblTrans_Penimbangan1.DeliveryNote, TblTrans_Penimbangan1.Sopir, TblTrans_Penimbangan1.Clerk1, "
    "TblMst_Perusahaan.NamaPeru, TblMst_Barang.NamaBrg "
    "FROM (TblTrans_Penimbangan1 "
    "INNER JOIN TblMst_Barang ON TblTrans_Penimbangan1.KodeBrg = TblMst_Barang.KodeBrg) "
    "INNER JOIN TblMst_Perusahaan ON TblTrans_Penimbangan1.KodePeru = TblMst_Perusahaan.KodePeru ");

// Newest first, the higher code first where two times are equal. The shared columns text ends in a
// space, so a clause can follow it directly, and it must stay defined above: constants of one file
// are initialised from top to bottom.
const QString kOpenWeighings =
    kOpenWeighingColumns +
    QStringLiteral("ORDER BY TblTrans_Penimbangan1.Tgl DESC, TblTrans_Penimbangan1.KodeTimb1 DESC");

// Ascending, the reverse of the grid's order: openWeighingOfPlate takes a single row, and the
// oldest has to come first to be that one.
const QString kOpenWeighingOfPlate =
    kOpenWeighingColumns + QStringLiteral(
                               "WHERE TblTrans_Penimbangan1.NoPolisi = ? "
                               "ORDER BY TblTrans_Penimbangan1.Tgl, TblTrans_Penimbangan1.KodeTimb1");

// The day is a half-open range: for 5 March a row at 23:59:59 counts and one at 00:00 on 6 March
// does not. A row without TglKeluar meets neither comparison. The inner joins drop a weighing
// whose company or material is not in its master table.
const QString kCompletedWeighings = QStringLiteral(
    "SELECT TblTrans_Penimbangan2.NoRecord, TblTrans_Penimbangan2.TglMasuk, TblTrans_Penimbangan2.TglKeluar, "
    "TblTrans_Penimbangan2.NoPolisi, TblMst_Perusahaan.NamaPeru, TblMst_Barang.NamaBrg, "
    "TblTrans_Penimbangan2.DeliveryNote, TblTrans_Penimbangan2.Berat1, TblTrans_Penimbangan2.Berat2, "
    "TblTrans_Penimbangan2.Clerk1, TblTrans_Penimbangan2.Clerk2, TblMst_Perusahaan.KodePeru, "
    "TblMst_Barang.KodeBrg "
    "FROM (TblTrans_Penimbangan2 "
    "INNER JOIN TblMst_Barang ON TblTrans_Penimbangan2.KodeBrg = TblMst_Barang.KodeBrg) "
    "INNER JOIN TblMst_Perusahaan ON TblTrans_Penimbangan2.KodePeru = TblMst_Perusahaan.KodePeru "
    "WHERE TblTrans_Penimbangan2.TglKeluar >= ? AND TblTrans_Penimbangan2.TglKeluar < ? "
    "ORDER BY TblTrans_Penimbangan2.NoRecord DESC");

const QString kPlateOfOpenWeighing = QStringLiteral("SELECT NoPolisi FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = ?");

// Matches on the code alone, whereas the second weighing's delete in WeighingSave.cpp also
// compares plate and time, since codes are used again.
const QString kDeleteOpenWeighing = QStringLiteral("DELETE FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = ?");

// Name, code, key: readers rely on this order. The key as second sort column keeps companies of
// the same name in a fixed order.
const QString kCompanyChoices =
    QStringLiteral("SELECT NamaPeru, NoPeru, KodePeru FROM TblMst_Perusahaan ORDER BY NamaPeru, KodePeru");
const QString kMaterialChoices =
    QStringLiteral("SELECT NamaBrg, NoBrg, KodeBrg FROM TblMst_Barang ORDER BY NamaBrg, KodeBrg");

}  // namespace

// Gives a reference to the object Conn points at, not a copy. Throwing here lets callers treat a
// missing connection like any other database failure, in the same catch.
platform::db::Connection& weighingConnection()
{
    if (!mdlGlbVar::Conn)
        throw platform::VbError(platform::db::err::Failed, QStringLiteral("Tidak ada koneksi ke database."));
    return *mdlGlbVar::Conn;
}

platform::db::Cursor openWeighingRows(platform::db::Connection& conn)
{
    return conn.cursor(kOpenWeighings);
}

platform::db::Cursor completedWeighingRows(platform::db::Connection& conn, QDate day)
{
    // The whole day up to the next, whether a row holds its time or only its date.
    return conn.cursor(kCompletedWeighings, {platform::db::dayBound(day), platform::db::dayBound(day.addDays(1))});
}

// The plate is compared as given, with no trimming here, so it must have the joined form that was
// stored, such as "B-1234-XY".
std::optional<platform::db::Row> openWeighingOfPlate(platform::db::Connection& conn, const QString& plate)
{
    return conn.selectOne(kOpenWeighingOfPlate, {plate});
}

std::optional<QString> plateOfOpenWeighing(platform::db::Connection& conn, std::int64_t kodeTimb1)
{
    const std::optional<platform::db::Row> row = conn.selectOne(kPlateOfOpenWeighing, {kodeTimb1});
    // No row is an answer, not a failure: a failing query throws instead.
    if (!row)
        return std::nullopt;
    return row->at(0).toString();
}

bool deleteOpenWeighing(platform::db::Connection& conn, std::int64_t kodeTimb1)
{
    // The number of rows removed decides: 0 means the weighing was already gone, which the caller
    // can tell apart from a database failure, as that throws.
    return conn.exec(kDeleteOpenWeighing, {kodeTimb1}) > 0;
}

platform::db::Cursor companyChoices(platform::db::Connection& conn)
{
    return conn.cursor(kCompanyChoices);
}

platform::db::Cursor materialChoices(platform::db::Connection& conn)
{
    return conn.cursor(kMaterialChoices);
}

}  // namespace vurno
