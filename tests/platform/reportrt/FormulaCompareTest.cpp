// The formula reads stored date-times itself, to spare a local QDateTime per
// row; it must take exactly the texts the database layer takes, with the same
// date and time.
#include "platform/reportrt/FormulaCompare.h"

#include "platform/db/Value.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace platform::reportrt::formula {
namespace {

TEST(FormulaCompareTest, ReadsStoredDateTimesAsTheDatabaseLayerDoes)
{
    const char* texts[] = {
        "2024-03-31 23:59:59",  "2024-04-01 00:00:00",
        "2024-02-29 12:34:56",  "1999-12-31 00:00:01",
        "0001-01-01 00:00:00",  "9999-12-31 23:59:59",
        "2023-02-29 10:00:00",  "2024-04-31 10:00:00",
        "2024-13-01 10:00:00",  "2024-00-10 10:00:00",
        "2024-01-00 10:00:00",  "0000-01-01 10:00:00",
        "2024-03-01 24:00:00",  "2024-03-01 23:60:00",
        "2024-03-01 23:59:60",  "2024-03-01T10:00:00",
        "2024-03-01 10:00",     "2024-03-01",
        "2024-03-01 10:00:00 ", " 2024-03-01 10:00:00",
        "2024/03/01 10:00:00",  "2024-3-01 10:00:00 ",
        "2024-03-01 1a:00:00",  "-024-03-01 10:00:00",
        "+024-03-01 10:00:00",  "",
        "01/03/2024 10:00:00",  "2024-03-01 10:00:0x",
    };
    for (const char* t : texts) {
        const QString text = QString::fromLatin1(t);
        const QDateTime expected = db::fromIsoText(text);
        const auto read = readStoredDateTime(QStringView(text));
        ASSERT_EQ(read.has_value(), expected.isValid()) << '"' << t << '"';
        if (read) {
            EXPECT_EQ(read->date, expected.date()) << t;
            EXPECT_EQ(read->secondOfDay, expected.time().msecsSinceStartOfDay() / 1000) << t;
        }
    }
}

}  // namespace
}  // namespace platform::reportrt::formula
