// Record numbering: both numbers are one above the highest in use (the record number also above
// the last one issued), read highest first so that the order in which the rows were stored never
// matters.
#include "vurno/weighing/RecordNumbering.h"

#include "platform/vb/Strings.h"

#include <algorithm>

namespace vurno {

namespace {

const QString kMaxKodeTimb1 = QStringLiteral("SELECT MAX(KodeTimb1) FROM TblTrans_Penimbangan1");

// The year's numbers, highest first: eight characters starting with the year's digits. The
// pattern keeps numbers of another length from outranking the year's real numbers.
const QString kNoRecordsOfYear =
    QStringLiteral("SELECT NoRecord FROM TblTrans_Penimbangan2 WHERE NoRecord LIKE ? ORDER BY NoRecord DESC");

// The last number issued, kept by every save; the same pattern keeps another year's number out.
const QString kLastIssuedOfYear =
    QStringLiteral("SELECT noRecord FROM TblMst_NoRec WHERE noRecord LIKE ? ORDER BY noRecord DESC");

const QString kStoreLastNoRecord = QStringLiteral("UPDATE TblMst_NoRec SET noRecord = ?");

constexpr int kSequenceDigits = 6;

// The sequence part of a stored number; -1 when it is not six digits.
int sequenceOf(const QString& number)
{
    const QString digits = platform::vb::Right(number, kSequenceDigits);
    if (digits.size() != kSequenceDigits)
        return -1;
    int sequence = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        sequence = sequence * 10 + (c.unicode() - u'0');
    }
    return sequence;
}

// The highest six-digit sequence among the numbers the query gives, highest first; 0 when there
// is none. A number with other characters in it was not issued by the program and does not count.
int highestSequence(platform::db::Connection& conn, const QString& sql, const QString& pattern)
{
    platform::db::Cursor numbers = conn.cursor(sql, {pattern});
    while (numbers.next()) {
        const int sequence = sequenceOf(numbers.value(0).toString());
        if (sequence >= 0)
            return sequence;
    }
    return 0;
}

}  // namespace

std::int64_t nextKodeTimb1(platform::db::Connection& conn)
{
    const platform::db::Value highest = conn.scalar(kMaxKodeTimb1);
    return highest.isNull() ? 1 : highest.toInt() + 1;
}

QString noRecordYear(QDate day)
{
    return QStringLiteral("%1").arg(day.year() % 100, 2, 10, QChar(u'0'));
}

QString formatNoRecord(QDate day, int sequence)
{
    return noRecordYear(day) + QStringLiteral("%1").arg(sequence, kSequenceDigits, 10, QChar(u'0'));
}

std::optional<QString> nextNoRecord(platform::db::Connection& conn, QDate day)
{
    const QString pattern = noRecordYear(day) + QString(kSequenceDigits, u'_');
    // The number of a deleted weighing is gone from the weighings but not from the last number
    // issued: taking the higher of the two never hands it out again.
    const int last =
        std::max(highestSequence(conn, kNoRecordsOfYear, pattern), highestSequence(conn, kLastIssuedOfYear, pattern));
    if (last >= kNoRecordSequenceMax)
        return std::nullopt;
    return formatNoRecord(day, last + 1);
}

bool isFirstNoRecordOfYear(const QString& number)
{
    return number.size() == 2 + kSequenceDigits && sequenceOf(number) == 1;
}

void storeLastNoRecord(platform::db::Connection& conn, const QString& number)
{
    conn.exec(kStoreLastNoRecord, {number});
}

}  // namespace vurno
