// The browsers' SQL.
#include "vurno/core/WeighingListQueries.h"

#include "platform/db/StoredDateTime.h"

namespace vurno {

namespace {

using platform::db::Value;

// The record number compares as a whole number, as typed ranges are read; the stored numbers are
// all digits. An open end binds Null and lets every row through.
const QString kCompletedFrom = QStringLiteral(
    "FROM (TblTrans_Penimbangan2 "
    "INNER JOIN TblMst_Barang ON TblTrans_Penimbangan2.KodeBrg = TblMst_Barang.KodeBrg) "
    "INNER JOIN TblMst_Perusahaan ON TblTrans_Penimbangan2.KodePeru = TblMst_Perusahaan.KodePeru "
    "WHERE TblTrans_Penimbangan2.TglKeluar >= ? AND TblTrans_Penimbangan2.TglKeluar < ? "
    "AND (? IS NULL OR CAST(TblTrans_Penimbangan2.NoRecord AS INTEGER) >= ?) "
    "AND (? IS NULL OR CAST(TblTrans_Penimbangan2.NoRecord AS INTEGER) <= ?) "
    "AND (? = '' OR TblTrans_Penimbangan2.NoPolisi = ?) "
    "AND (? IS NULL OR TblMst_Perusahaan.NamaPeru = ?) "
    "AND (? IS NULL OR TblMst_Barang.NamaBrg = ?) ");

const QString kCompletedList =
    QStringLiteral(
        "SELECT TblTrans_Penimbangan2.NoRecord, TblTrans_Penimbangan2.TglMasuk, TblTrans_Penimbangan2.TglKeluar, "
        "TblTrans_Penimbangan2.NoPolisi, TblMst_Perusahaan.NamaPeru, TblMst_Barang.NamaBrg, "
        "TblTrans_Penimbangan2.DeliveryNote, TblTrans_Penimbangan2.Berat1, TblTrans_Penimbangan2.Berat2, "
        "TblTrans_Penimbangan2.Clerk1, TblTrans_Penimbangan2.Clerk2, TblTrans_Penimbangan2.KodePeru, "
        "TblTrans_Penimbangan2.KodeBrg, TblTrans_Penimbangan2.Sopir ") +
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
        "TblTrans_Penimbangan1.DeliveryNote, TblTrans_Penimbangan1.Clerk1 ") +
    kOpenFrom + QStringLiteral("ORDER BY TblTrans_Penimbangan1.KodeTimb1 DESC");

const QString kOpenCount = QStringLiteral("SELECT COUNT(*) ") + kOpenFrom;

Value optionalNumber(const std::optional<std::int64_t>& number)
{
    return number ? Value(static_cast<long long>(*number)) : Value();
}

// The whole days, from the first up to the day after the last, so that a date stored without
// its time falls on its day.
QString periodStart(const CompletedWeighingFilter& f)
{
    return platform::db::dayBound(f.exitFrom);
}
QString periodEnd(const CompletedWeighingFilter& f)
{
    return platform::db::dayBound(f.exitTo.addDays(1));
}

Value optionalText(const std::optional<QString>& text)
{
    return text ? Value(*text) : Value();
}

// The list and its count run the same filter with the same values in the same order.
template <typename Run>
auto withCompletedParameters(const CompletedWeighingFilter& f, Run run)
{
    const Value lo = optionalNumber(f.recordFrom);
    const Value hi = optionalNumber(f.recordTo);
    const Value company = optionalText(f.companyName);
    const Value material = optionalText(f.materialName);
    return run({periodStart(f), periodEnd(f), lo, lo, hi, hi, f.plate, f.plate, company, company, material, material});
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
    return withCompletedParameters(filter,
                                   [&](platform::db::Params params) { return conn.cursor(kCompletedList, params); });
}

std::int64_t countCompletedWeighingList(platform::db::Connection& conn, const CompletedWeighingFilter& filter)
{
    return withCompletedParameters(
        filter, [&](platform::db::Params params) { return conn.scalar(kCompletedCount, params).toInt(); });
}

platform::db::Cursor openWeighingsByCode(platform::db::Connection& conn)
{
    return conn.cursor(kOpenList);
}

std::int64_t countOpenWeighings(platform::db::Connection& conn)
{
    return conn.scalar(kOpenCount).toInt();
}

namespace {

const QString kHistoryFrom = QStringLiteral("FROM TblMisc_History WHERE Waktu >= ? AND Waktu < ? ");
// The order of recording (the row id), not of the time column: a correction recorded with a
// clock set back still lists where it was made.
const QString kHistoryList = QStringLiteral("SELECT Waktu, NoRecord, jenis, Description, Operator ") + kHistoryFrom +
                             QStringLiteral("ORDER BY rowid");
const QString kHistoryCount = QStringLiteral("SELECT COUNT(*) ") + kHistoryFrom;

}  // namespace

platform::db::Cursor correctionHistory(platform::db::Connection& conn, QDate from, QDate to)
{
    return conn.cursor(kHistoryList, {platform::db::dayBound(from), platform::db::dayBound(to.addDays(1))});
}

std::int64_t countCorrectionHistory(platform::db::Connection& conn, QDate from, QDate to)
{
    return conn.scalar(kHistoryCount, {platform::db::dayBound(from), platform::db::dayBound(to.addDays(1))}).toInt();
}

}  // namespace vurno
