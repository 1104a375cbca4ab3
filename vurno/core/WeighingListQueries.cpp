// The browsers' SQL.
#include "vurno/core/WeighingListQueries.h"

#include <QDateTime>
#include <QTime>

namespace vurno {

namespace {

using platform::db::Value;

// The record number compares as a whole number, as typed ranges are read; the stored numbers are
// all digits. An open end binds Null and lets every row through.
const QString kCompletedFrom = QStringLiteral(
    "FROM (TblTrans_Penimbangan2 "
    "INNER JOIN TblMst_Barang ON TblTrans_Penimbangan2.KodeBrg = TblMst_Barang.KodeBrg) "
    "INNER JOIN TblMst_Perusahaan ON TblTrans_Penimbangan2.KodePeru = TblMst_Perusahaan.KodePeru "
    "WHERE TblTrans_Penimbangan2.TglKeluar >= ? AND TblTrans_Penimbangan2.TglKeluar <= ? "
    "AND (? IS NULL OR CAST(TblTrans_Penimbangan2.NoRecord AS INTEGER) >= ?) "
    "AND (? IS NULL OR CAST(TblTrans_Penimbangan2.NoRecord AS INTEGER) <= ?) "
    "AND (? = '' OR TblTrans_Penimbangan2.NoPolisi = ?) ");

const QString kCompletedList =
    QStringLiteral(
        "SELECT TblTrans_Penimbangan2.NoRecord, TblTrans_Penimbangan2.TglMasuk, TblTrans_Penimbangan2.TglKeluar, "
        "TblTrans_Penimbangan2.NoPolisi, TblMst_Perusahaan.NamaPeru, TblMst_Barang.NamaBrg, "
        "TblTrans_Penimbangan2.DeliveryNote, TblTrans_Penimbangan2.Berat1, TblTrans_Penimbangan2.Berat2, "
        "TblTrans_Penimbangan2.Clerk1, TblTrans_Penimbangan2.Clerk2, TblTrans_Penimbangan2.KodePeru, "
        "TblTrans_Penimbangan2.KodeBrg ") +
    kCompletedFrom + QStringLiteral("ORDER BY TblTrans_Penimbangan2.NoRecord DESC");

const QString kCompletedCount = QStringLiteral("SELECT COUNT(*) ") + kCompletedFrom;

// The same join as the list, so that the count sizes the bar for the rows the list gets.
const QString kOpenFrom = QStringLiteral(
    "FROM (TblTrans_Penimbangan1 "
    "INNER JOIN TblMst_Barang ON TblTrans_Penimbangan1.KodeBrg = TblMst_Barang.KodeBrg) "
    "INNER JOIN TblMst_Perusahaan ON TblTrans_Penimbangan1.KodePeru = TblMst_Perusahaan.KodePeru ");

const QString kOpenList =
    QStringLiteral(
        "SELECT TblTrans_Penimbangan1.KodeTimb1, TblTrans_Penimbangan1.NoPolisi, TblTrans_Penimbangan1.Tgl, "
        "TblMst_Perusahaan.NamaPeru, TblMst_Barang.NamaBrg, TblTrans_Penimbangan1.Sopir, "
        "TblTrans_Penimbangan1.Berat1, TblTrans_Penimbangan1.KodePeru, TblTrans_Penimbangan1.KodeBrg, "
        "TblTrans_Penimbangan1.DeliveryNote ") +
    kOpenFrom + QStringLiteral("ORDER BY TblTrans_Penimbangan1.KodeTimb1 DESC");

const QString kOpenCount = QStringLiteral("SELECT COUNT(*) ") + kOpenFrom;

Value optionalNumber(const std::optional<std::int64_t>& number)
{
    return number ? Value(static_cast<long long>(*number)) : Value();
}

// The whole days, from the first second of the first to the last second of the last.
QDateTime periodStart(const CompletedWeighingFilter& f)
{
    return QDateTime(f.exitFrom, QTime(0, 0, 0));
}
QDateTime periodEnd(const CompletedWeighingFilter& f)
{
    return QDateTime(f.exitTo, QTime(23, 59, 59));
}

bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

}  // namespace

RecordBound recordBound(const QString& yearText, const QString& numberText)
{
    const QString number = numberText.trimmed();
    if (number.isEmpty())
        return {};
    const QString digits = yearText.trimmed() + number;
    // Eighteen digits always fit a 64-bit whole number.
    if (!allDigits(digits) || digits.size() > 18)
        return {false, std::nullopt};
    return {true, digits.toLongLong()};
}

QString padRecordNumber(const QString& text)
{
    const QString last = text.right(6);
    if (!allDigits(last))
        return text;
    return last.rightJustified(6, u'0');
}

platform::db::Cursor completedWeighingList(platform::db::Connection& conn, const CompletedWeighingFilter& filter)
{
    const Value lo = optionalNumber(filter.recordFrom);
    const Value hi = optionalNumber(filter.recordTo);
    return conn.cursor(kCompletedList,
                       {periodStart(filter), periodEnd(filter), lo, lo, hi, hi, filter.plate, filter.plate});
}

std::int64_t countCompletedWeighingList(platform::db::Connection& conn, const CompletedWeighingFilter& filter)
{
    const Value lo = optionalNumber(filter.recordFrom);
    const Value hi = optionalNumber(filter.recordTo);
    return conn
        .scalar(kCompletedCount, {periodStart(filter), periodEnd(filter), lo, lo, hi, hi, filter.plate, filter.plate})
        .toInt();
}

platform::db::Cursor openWeighingsByCode(platform::db::Connection& conn)
{
    return conn.cursor(kOpenList);
}

std::int64_t countOpenWeighings(platform::db::Connection& conn)
{
    return conn.scalar(kOpenCount).toInt();
}

}  // namespace vurno
