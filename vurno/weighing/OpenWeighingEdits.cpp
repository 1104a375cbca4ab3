// The corrections of an open first weighing, each with its history row in one transaction.
#include "vurno/weighing/OpenWeighingEdits.h"

#include "platform/vb/Strings.h"
#include "vurno/weighing/CorrectionHistory.h"
#include "vurno/weighing/WeighingQueries.h"

namespace vurno {

using platform::vb::Trim;

namespace {

// Both joins are inner, so a weighing whose company or material row is gone gives no row at all,
// and loadOpenWeighing then answers as if the weighing itself did not exist.
const QString kOpenWeighingByCode = QStringLiteral(
    "SELECT TblTrans_Penimbangan1.KodeTimb1, TblTrans_Penimbangan1.NoPolisi, TblTrans_Penimbangan1.Tgl, "
    "TblTrans_Penimbangan1.Berat1, TblTrans_Penimbangan1.KodePeru, TblTrans_Penimbangan1.KodeBrg, "
    "TblMst_Perusahaan.NamaPeru, TblMst_Barang.NamaBrg, TblTrans_Penimbangan1.Sopir, "
    "TblTrans_Penimbangan1.DeliveryNote "
    "FROM (TblTrans_Penimbangan1 "
    "INNER JOIN TblMst_Barang ON TblTrans_Penimbangan1.KodeBrg = TblMst_Barang.KodeBrg) "
    "INNER JOIN TblMst_Perusahaan ON TblTrans_Penimbangan1.KodePeru = TblMst_Perusahaan.KodePeru "
    "WHERE TblTrans_Penimbangan1.KodeTimb1 = ?");

// Another open weighing under the plate: a truck is open once, or its second weighing would not
// know which first weighing it closes.
const QString kOtherOpenWithPlate =
    QStringLiteral("SELECT COUNT(*) FROM TblTrans_Penimbangan1 WHERE NoPolisi = ? AND KodeTimb1 <> ?");

// The placeholders are filled by position from the list in saveOpenWeighingChange, with the code
// last for the WHERE; a column added here needs its value at the same place there.
const QString kUpdateOpenWeighing = QStringLiteral(
    "UPDATE TblTrans_Penimbangan1 SET NoPolisi = ?, Sopir = ?, KodePeru = ?, KodeBrg = ?, DeliveryNote = ? "
    "WHERE KodeTimb1 = ?");

}  // namespace

std::optional<OpenWeighing> loadOpenWeighing(platform::db::Connection& conn, std::int64_t kodeTimb1)
{
    const std::optional<platform::db::Row> row = conn.selectOne(kOpenWeighingByCode, {kodeTimb1});
    if (!row)
        return std::nullopt;
    OpenWeighing weighing;
    // Fields are fetched by bare column name, so the names here must match the SELECT list,
    // whatever its order.
    weighing.kodeTimb1 = (*row)[QStringLiteral("KodeTimb1")].toInt();
    weighing.plate = Trim((*row)[QStringLiteral("NoPolisi")].toString());
    weighing.tgl = (*row)[QStringLiteral("Tgl")].toDateTime();
    weighing.berat1 = (*row)[QStringLiteral("Berat1")].toInt();
    weighing.kodePeru = (*row)[QStringLiteral("KodePeru")].toInt();
    weighing.kodeBrg = (*row)[QStringLiteral("KodeBrg")].toInt();
    weighing.namaPeru = Trim((*row)[QStringLiteral("NamaPeru")].toString());
    weighing.namaBrg = Trim((*row)[QStringLiteral("NamaBrg")].toString());
    weighing.sopir = Trim((*row)[QStringLiteral("Sopir")].toString());
    weighing.deliveryNote = Trim((*row)[QStringLiteral("DeliveryNote")].toString());
    return weighing;
}

bool deleteOpenWeighingCorrected(platform::db::Connection& conn, std::int64_t kodeTimb1, const CorrectionStamp& stamp)
{
    platform::db::Transaction transaction(conn);
    // The delete's own result decides whether the weighing was still open, so repeating it for a
    // code already gone adds no second history row.
    if (!deleteOpenWeighing(conn, kodeTimb1))
        return false;
    storeCorrection(conn, kDeleteOpen.jenis, std::nullopt, stamp.operatorName, stamp.when, stamp.reason);
    transaction.commit();
    return true;
}

void storeOpenReprint(platform::db::Connection& conn, const CorrectionStamp& stamp)
{
    // No weighing is looked up or changed here, so the reprint is recorded even if the weighing
    // has been completed meanwhile.
    platform::db::Transaction transaction(conn);
    storeCorrection(conn, kReprintOpen.jenis, std::nullopt, stamp.operatorName, stamp.when, stamp.reason);
    transaction.commit();
}

OpenWeighingSave saveOpenWeighingChange(platform::db::Connection& conn, std::int64_t kodeTimb1,
                                        const OpenWeighingChange& change, const CorrectionStamp& stamp)
{
    // Trimmed once up front so that the duplicate check and the update use the same text: "B 12 "
    // is both looked for and stored as "B 12".
    const QString plate = Trim(change.plate);
    platform::db::Transaction transaction(conn);
    // Read before the update overwrites it, because the result hands the old plate back. A missing
    // weighing is reported ahead of a plate conflict.
    const std::optional<QString> stored = plateOfOpenWeighing(conn, kodeTimb1);
    if (!stored)
        return {OpenWeighingSave::Outcome::Missing, {}};
    // The weighing's own code is excluded, so saving code 7 with its plate unchanged counts 0 and
    // goes on; the same plate under code 9 counts 1 and stops before anything is written.
    if (conn.scalar(kOtherOpenWithPlate, {plate, kodeTimb1}).toInt() > 0)
        return {OpenWeighingSave::Outcome::PlateOpen, {}};
    conn.exec(kUpdateOpenWeighing,
              {plate, Trim(change.sopir), change.kodePeru, change.kodeBrg, Trim(change.deliveryNote), kodeTimb1});
    // Written before the commit, so an exception here skips the commit and the update is not kept
    // without its history row.
    storeCorrection(conn, kEditOpen.jenis, std::nullopt, stamp.operatorName, stamp.when, stamp.reason);
    transaction.commit();
    // Trimmed like the new plate, so a caller comparing the two does not take stored padding for a
    // change.
    return {OpenWeighingSave::Outcome::Saved, Trim(*stored)};
}

}  // namespace vurno
