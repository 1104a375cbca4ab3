// The open-weighings report screen's SQL.
#include "vurno/reports/OpenWeighingsReportQuery.h"

namespace vurno {

namespace {

// The list and its count share the join, so the count is the number of rows the list gets.
const QString kOpenReportFrom = QStringLiteral(
    "FROM (TblTrans_Penimbangan1 "
    "INNER JOIN TblMst_Barang ON TblTrans_Penimbangan1.KodeBrg = TblMst_Barang.KodeBrg) "
    "INNER JOIN TblMst_Perusahaan ON TblTrans_Penimbangan1.KodePeru = TblMst_Perusahaan.KodePeru ");

const QString kOpenReportList =
    QStringLiteral(
        "SELECT TblTrans_Penimbangan1.KodeTimb1, TblTrans_Penimbangan1.NoPolisi, TblTrans_Penimbangan1.Tgl, "
        "TblMst_Perusahaan.NamaPeru, TblMst_Barang.NamaBrg, TblTrans_Penimbangan1.Sopir, "
        "TblTrans_Penimbangan1.Berat1, TblTrans_Penimbangan1.Clerk1 ") +
    kOpenReportFrom + QStringLiteral("ORDER BY TblTrans_Penimbangan1.KodeTimb1 DESC");

const QString kOpenReportCount = QStringLiteral("SELECT COUNT(*) ") + kOpenReportFrom;

}  // namespace

platform::db::Cursor openWeighingsReportRows(platform::db::Connection& conn)
{
    return conn.cursor(kOpenReportList);
}

std::int64_t countOpenWeighingsReportRows(platform::db::Connection& conn)
{
    return conn.scalar(kOpenReportCount).toInt();
}

}  // namespace vurno
