// Record numbering: both numbers are the highest in use + 1, read with MAX so that the order in
// which the database returns rows never matters.
#include "vurno/weighing/RecordNumbering.h"

#include "platform/vb/Strings.h"

namespace vurno {

namespace {

const QString kMaxKodeTimb1 = QStringLiteral("SELECT MAX(KodeTimb1) FROM TblTrans_Penimbangan1");

// The year's numbers, highest first: eight characters starting with the year's digits. The
// pattern keeps numbers of another length from outranking the year's real numbers.
const QString kNoRecordsOfYear =
    QStringLiteral("SELECT NoRecord FROM TblTrans_Penimbangan2 WHERE NoRecord LIKE ? ORDER BY NoRecord DESC");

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
    platform::db::Cursor numbers = conn.cursor(kNoRecordsOfYear, {pattern});
    // The first number with six digits is the highest; one with other characters in it was not
    // issued by the program and does not count.
    while (numbers.next()) {
        const int last = sequenceOf(numbers.value(0).toString());
        if (last < 0)
            continue;
        if (last >= kNoRecordSequenceMax)
            return std::nullopt;
        return formatNoRecord(day, last + 1);
    }
    return formatNoRecord(day, 1);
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
