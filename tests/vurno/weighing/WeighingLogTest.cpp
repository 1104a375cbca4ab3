// The weighing log: the exact bytes of a line, appending to "TimbangLog.csv" in
// the program-data folder, the failures a caller must be told of, and the reading
// of the file's last line (where an interrupted payment's line would stand).
#include "vurno/weighing/WeighingLog.h"

#include "CoreFixture.h"
#include "Printers.h"
#include "vurno/core/AppPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace vurno {
namespace {

// A file that cannot be opened reads as "(unreadable)", so a missing log fails a byte comparison
// instead of passing for an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The entry that most tests here start from. Everything but the weights is fixed, and a test
// overwrites a field to bring in its own edge case.
WeighingLogEntry entry(std::int64_t berat1, std::int64_t berat2)
{
    WeighingLogEntry e;
    e.noRecord = QStringLiteral("26000042");
    e.plate = QStringLiteral("B-1234-XY");
    e.firstTime = QDateTime(QDate(2026, 3, 15), QTime(8, 5, 9));
    e.secondTime = QDateTime(QDate(2026, 3, 15), QTime(10, 30, 0));
    e.kodePeru = 3;
    e.kodeBrg = 7;
    e.berat1 = berat1;
    e.berat2 = berat2;
    return e;
}

// What entry() must give up to its weights: day/month/year with two-digit hours, then kodePeru 3
// and kodeBrg 7. It has to change together with entry(), and it ends in a comma so that a case
// lists only the last three fields.
const char* const kLineStart = "26000042,B-1234-XY,15/03/2026 08:05:09,15/03/2026 10:30:00,3,7,";

TEST(WeighingLogLineTest, WeightsAndNetto)
{
    // The last field is the absolute difference: 12500 and 4300 give 8200 in either order. A
    // weight of 0 leaves its own field empty but still counts in the subtraction, so 0 and 4300
    // end in ",4300,4300".
    const struct {
        std::int64_t berat1, berat2;
        const char* tail;
    } cases[] = {
        {12500, 4300, "12500,4300,8200"},
        {4300, 12500, "4300,12500,8200"},  // an empty truck first: netto is still positive
        {12000, 30000, "12000,30000,18000"},
        {0, 4300, ",4300,4300"},  // "###" prints nothing for 0: two commas in a row
        {12500, 0, "12500,,12500"},
        {0, 0, ",,0"},  // the net weight is a plain number: "0"
        {1234567, 1, "1234567,1,1234566"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(weighingLogLine(entry(c.berat1, c.berat2)), QString::fromLatin1(kLineStart) + QLatin1String(c.tail))
            << c.berat1 << " " << c.berat2;
}

TEST(WeighingLogLineTest, TextsAreTrimmedAndQuotedOnlyWhenTheyWouldBreakTheLine)
{
    // Outer blanks go, inner ones stay. A comma, a quote or a line break puts the field in quotes,
    // and a quote inside is doubled: B-"12" is written as "B-""12""". An empty plate keeps its
    // comma, so the later columns do not shift.
    const struct {
        const char* noRecord;
        const char* plate;
        const char* start;
    } cases[] = {
        {" 26000042 ", " B-1234-XY ", "26000042,B-1234-XY,"}, {"26000042", "B 1234 XY", "26000042,B 1234 XY,"},
        {"26000042", "B-12,34", "26000042,\"B-12,34\","},     {"26000042", "B-\"12\"", "26000042,\"B-\"\"12\"\"\","},
        {"26000042", "B\r\n12", "26000042,\"B\r\n12\","},     {"26000042", "", "26000042,,"},
    };
    for (const auto& c : cases) {
        WeighingLogEntry e = entry(12500, 4300);
        e.noRecord = QString::fromLatin1(c.noRecord);
        e.plate = QString::fromLatin1(c.plate);
        EXPECT_EQ(weighingLogLine(e), QString::fromLatin1(c.start) +
                                          QStringLiteral("15/03/2026 08:05:09,15/03/2026 10:30:00,3,7,12500,4300,8200"))
            << c.plate;
    }
}

TEST(WeighingLogLineTest, AMissingTimeIsAnEmptyField)
{
    WeighingLogEntry e = entry(12500, 4300);
    // A default QDateTime is invalid. The field must come out empty, with both commas kept, rather
    // than as some default date.
    e.firstTime = QDateTime();
    EXPECT_EQ(weighingLogLine(e), QStringLiteral("26000042,B-1234-XY,,15/03/2026 10:30:00,3,7,12500,4300,8200"));
}

class WeighingLogFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test writes below an
    // invalid folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(WeighingLogFileTest, CreatesTheWholeFolderPathAndTheFileThenAppends)
{
    const QString folder = dir.filePath(QStringLiteral("ProgramData/Sarvenna/Vurno"));
    const QString path = folder + QStringLiteral("/TimbangLog.csv");
    // A marker text: success must leave the failure argument alone, which the last check confirms
    // after two writes.
    QString failure = QStringLiteral("(untouched)");

    ASSERT_TRUE(TulisLog(QStringLiteral("first,line"), folder, kWeighingLogFileName, &failure))
        << failure.toStdString();
    EXPECT_EQ(readFile(path), QByteArray("first,line\r\n"));

    // The second call must append, add its own line ending and write UTF-8: Ö (U+00D6) becomes the
    // two bytes C3 96.
    ASSERT_TRUE(TulisLog(QStringLiteral("Plat Ö,2"), folder, kWeighingLogFileName, &failure)) << failure.toStdString();
    EXPECT_EQ(readFile(path), QByteArray("first,line\r\nPlat \xc3\x96,2\r\n"));
    EXPECT_EQ(failure, QStringLiteral("(untouched)"));
}

TEST_F(WeighingLogFileTest, FailuresAreReportedNotSwallowed)
{
    // A file where a folder should be, a folder where the log should be, and a
    // full disk: each is reported to the caller, none is an exception.
    QFile(dir.filePath(QStringLiteral("blocker"))).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkpath(QStringLiteral("logs/TimbangLog.csv"));
    // The first two cases fail at the path. /dev/full can be opened, but its writes fail for lack
    // of space, so that case passes only if the error of the write or flush itself is checked. It
    // relies on a Linux device file.
    const struct {
        QString folder;
        QString name;
    } cases[] = {
        {dir.filePath(QStringLiteral("blocker/Vurno")), kWeighingLogFileName},
        {dir.filePath(QStringLiteral("logs")), kWeighingLogFileName},
        {QStringLiteral("/dev"), QStringLiteral("full")},
    };
    for (const auto& c : cases) {
        QString failure;
        EXPECT_FALSE(TulisLog(QStringLiteral("26000042,B-1"), c.folder, c.name, &failure)) << c.folder.toStdString();
        EXPECT_FALSE(failure.isEmpty()) << c.folder.toStdString();
    }
    // The failed calls must also leave what stood in their way as it was: nothing below the
    // blocking file, and the folder still a folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("blocker/Vurno"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("logs/TimbangLog.csv"))).isDir());
}

class WeighingLogProgramDataTest : public testing::CoreFixture {};

TEST_F(WeighingLogProgramDataTest, TheFirstCompletedWeighingOnAFreshMachineMakesAOneLineLog)
{
    // Makes sure that the write below has to create the program-data folder itself.
    ASSERT_FALSE(QFileInfo::exists(programDataDir()));
    QString failure;
    ASSERT_TRUE(writeWeighingLog(entry(12500, 4300), &failure)) << failure.toStdString();

    EXPECT_EQ(readFile(programDataDir() + QStringLiteral("/TimbangLog.csv")),
              QByteArray("26000042,B-1234-XY,15/03/2026 08:05:09,15/03/2026 10:30:00,3,7,12500,4300,8200\r\n"));
}

TEST(LogTailTest, LastLineAndCutShortEnds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The long case shows how far back the reading goes: the file has 20002 bytes, the last 16 KiB
    // (16384) are read, and without the "\r\n" 16382 x's remain. The line is then the tail of a
    // longer one, yet it does not count as cut short, because its ending is there.
    const struct {
        const char* name;
        QByteArray bytes;  // null: no file
        QByteArray lastLine;
        bool endsMidLine;
    } cases[] = {
        {"no file", QByteArray(), "", false},
        {"empty file", QByteArray(""), "", false},
        {"one line", "a,b\r\n", "a,b", false},
        {"two lines", "a,b\r\nc,d\r\n", "c,d", false},
        {"cut short", "a,b\r\nc,", "c,", true},
        {"a line longer than the part read", QByteArray(20000, 'x') + "\r\n", QByteArray(16 * 1024 - 2, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("log.csv"));
        // The cases share one file name, so the file of the case before must go, or "no file"
        // would not be tested.
        QFile::remove(path);
        // QByteArray("") is empty but not null, so "empty file" does create a file while "no file"
        // does not. The inner block closes the file, and so flushes it, before it is read back.
        if (!c.bytes.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        LogTail tail;
        // The old value must be replaced in every case, also when there is no file, which counts
        // as success with an empty last line.
        tail.lastLine = "stale";
        ASSERT_TRUE(readLogTail(folder.path(), QStringLiteral("log.csv"), tail));
        EXPECT_EQ(tail.lastLine, c.lastLine);
        EXPECT_EQ(tail.endsMidLine, c.endsMidLine);
    }
}

}  // namespace
}  // namespace vurno
