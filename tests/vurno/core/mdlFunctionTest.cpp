// The module procedures every window calls.
#include "vurno/core/mdlFunction.h"

#include "CoreFixture.h"
#include "platform/db/Connection.h"
#include "platform/vb/Clock.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/mdlBrowseFolder.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

using namespace vurno;
using platform::db::Value;

namespace {

// Runs the shared module procedures one by one against a temporary folder, a fixed clock, scripted
// message boxes and, for the logo, a real database file. A test that expects a box queues its
// answer before the call, then reads from the recorded boxes what was shown. The tests of
// SaveFileToField follow its outcomes: stored whole, nothing to store, a read that breaks off and
// a file that does not open. In the failing cases the caller's row has to keep its old contents.
class mdlFunctionTest : public vurno::testing::CoreFixture {
protected:
    // Returns the full path. The file is closed when f goes out of scope, so the bytes are on disk
    // before the caller opens it. EXPECT_TRUE is used because ASSERT_TRUE needs a function
    // returning void.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(mdlFunctionTest, LongDateIsTwoDigitDayIndonesianMonthAndYear)
{
    // Each month appears once, and days below 10 show the leading zero, as in "05 Maret 2025".
    const struct {
        QDate date;
        const char* expected;
    } cases[] = {
        {{2025, 1, 1}, "01 Januari 2025"},   {{2025, 2, 28}, "28 Februari 2025"},  {{2025, 3, 5}, "05 Maret 2025"},
        {{2024, 4, 30}, "30 April 2024"},    {{2024, 5, 9}, "09 Mei 2024"},        {{2024, 6, 15}, "15 Juni 2024"},
        {{2024, 7, 1}, "01 Juli 2024"},      {{2024, 8, 17}, "17 Agustus 2024"},   {{2024, 9, 2}, "02 September 2024"},
        {{2024, 10, 31}, "31 Oktober 2024"}, {{2024, 11, 11}, "11 November 2024"}, {{2024, 12, 31}, "31 Desember 2024"},
    };
    for (const auto& c : cases) {
        // LongDate takes no argument and reads the program's clock, so each case puts its own
        // clock in place for one round of the loop. At 23:59:59 a date rounded up or shifted to a
        // later time zone would show the next day.
        platform::vb::ScopedClock clock(
            std::make_shared<platform::vb::FixedClock>(QDateTime(c.date, QTime(23, 59, 59))));
        EXPECT_EQ(LongDate(), QString::fromLatin1(c.expected));
    }
}

TEST_F(mdlFunctionTest, CentredPositionNeverLeavesTheArea)
{
    // In the first row x is (1000 - 400) / 2 = 300 and y is (800 - 300) / 2 = 250, less 66, giving
    // 184. The odd sizes of the second row round down to the same point. In the third, 50 - 66
    // would be -16, so y is held at 0.
    const struct {
        QSize area, window;
        QPoint expected;
    } cases[] = {
        {{1000, 800}, {400, 300}, {300, 250 - 66}},  // raised above the centre, as the screens always were
        {{1001, 801}, {400, 300}, {300, 250 - 66}},
        {{1000, 800}, {400, 700}, {300, 0}},  // taller than the area less the raise: top stays at 0
        {{1000, 800}, {1200, 900}, {0, 0}},   // larger than the area: title bar still reachable
        {{1000, 800}, {1000, 800}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(centeredPosition(c.area, c.window), c.expected) << c.window.width() << "x" << c.window.height();
}

TEST_F(mdlFunctionTest, CenterFormCentresAChildWithinTheMainWindowWorkArea)
{
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    auto* form = new QWidget;
    form->resize(300, 200);
    // The area wraps the form in a subwindow, and it is this frame that gets resized, moved and
    // measured, while CenterForm is handed the inner form.
    QMdiSubWindow* sub = area.addSubWindow(form);
    sub->resize(400, 300);
    // Starts far from the centre, so a CenterForm that did nothing would fail the comparison.
    sub->move(700, 700);

    CenterForm(form);

    // Measured from the viewport and not from the 1000 x 800 given above, because the area's own
    // frame can take part of that size.
    const QSize work = area.viewport()->size();
    EXPECT_EQ(sub->pos(), centeredPosition(work, sub->size()));
    EXPECT_GE(sub->y(), 0);
}

TEST_F(mdlFunctionTest, BoolToCheck)
{
    // True has to become 1, not the -1 that Visual Basic's True converts to.
    EXPECT_EQ(BoolToCheck(true), 1);
    EXPECT_EQ(BoolToCheck(false), 0);
}

TEST_F(mdlFunctionTest, ApiMsgBoxUsesTheProgramTitleUnlessGivenOne)
{
    // Answers are used in the order they are queued: Yes for the first box, No for the second. The
    // differing answers also show that the return value comes from the box.
    boxes->answer(platform::forms::vbYes).answer(platform::forms::vbNo);
    EXPECT_EQ(ApiMsgBox(QStringLiteral("Lanjut?"), platform::forms::vbYesNo | platform::forms::vbQuestion),
              platform::forms::vbYes);
    EXPECT_EQ(boxes->last().title, platform::forms::programTitle());
    EXPECT_EQ(boxes->last().style, platform::forms::vbYesNo | platform::forms::vbQuestion);
    EXPECT_EQ(ApiMsgBox(QStringLiteral("Lanjut?"), platform::forms::vbYesNo, QStringLiteral("Konfirmasi")),
              platform::forms::vbNo);
    EXPECT_EQ(boxes->last().title, QStringLiteral("Konfirmasi"));
}

TEST_F(mdlFunctionTest, ReadINIGivesTheWholeValue)
{
    const QString file = dir.filePath(QStringLiteral("Vurno.conf"));
    // The value is 5 + 300 + 12 = 317 characters long, more than a 255-character buffer would
    // hold.
    const QString longPath = QStringLiteral("/srv/") + QString(300, u'x') + QStringLiteral("/dbVurno.mdb");
    ASSERT_TRUE(WriteINI(QStringLiteral("Vurno"), QStringLiteral("AlamatDB"), longPath, file));
    // Written as "Vurno" and "AlamatDB" but read in lower case: section and key have to match
    // whatever their letter case. The next check asks for a key that was not written and gets the
    // default back.
    EXPECT_EQ(ReadINI(QStringLiteral("vurno"), QStringLiteral("alamatdb"), QString(), file), longPath);
    EXPECT_EQ(ReadINI(QStringLiteral("Vurno"), QStringLiteral("AlamatFoto"), QStringLiteral("-"), file),
              QStringLiteral("-"));
}

// A file read into the logo row and stored comes back byte for byte.
TEST_F(mdlFunctionTest, SaveFileToFieldRoundTripsThroughTheDatabase)
{
    const QString dbPath = dir.filePath(QStringLiteral("db.mdb"));
    createWeighingDatabase(dbPath);
    auto conn = platform::db::Connection::open(dbPath, weighingTables());

    // The sizes lie around 10,000, and 25,000 is two and a half times that. A copy made in blocks
    // of this length would meet a short block, an exact one, one byte over, and several blocks.
    for (int size : {1, 9999, 10000, 10001, 25000}) {
        QByteArray bytes(size, '\0');
        // The pattern repeats after 256 bytes and starts at size mod 256, for example 16 for
        // 10,000 and 168 for 25,000. Lost or shifted blocks therefore show up, and from 9,999
        // bytes on it holds every byte value, zero included.
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + size) & 0xFF);
        const QString path = writeFile(QStringLiteral("logo%1.jpg").arg(size), bytes);

        FieldValues row;
        ASSERT_TRUE(SaveFileToField(path, row, QStringLiteral("Logo"), QStringLiteral("LogoSize"))) << size;
        // Empties the table first, so the row selected below is the one of this round.
        conn.exec(QStringLiteral("DELETE FROM TblMisc_Logo"));
        conn.exec(QStringLiteral("INSERT INTO TblMisc_Logo (Logo, LogoSize) VALUES (?, ?)"),
                  {row[QStringLiteral("Logo")], row[QStringLiteral("LogoSize")]});

        const auto stored = conn.selectOne(QStringLiteral("SELECT Logo, LogoSize FROM TblMisc_Logo"));
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)[QStringLiteral("LogoSize")].toInt(), size);
        EXPECT_EQ((*stored)[QStringLiteral("Logo")].toBlob(), bytes) << size;
    }
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(mdlFunctionTest, SaveFileToFieldChangesNothingForAnEmptyPathOrFile)
{
    const FieldValues before{{QStringLiteral("Logo"), Value(QByteArray("old"))},
                             {QStringLiteral("LogoSize"), Value(3)}};
    // The two quiet cases: no path at all, and an existing file of zero bytes. Both return false
    // without a message box, unlike a file that cannot be opened.
    for (const QString& path : {QString(), writeFile(QStringLiteral("empty.jpg"), {})}) {
        FieldValues row = before;
        EXPECT_FALSE(SaveFileToField(path, row, QStringLiteral("Logo"), QStringLiteral("LogoSize")));
        EXPECT_EQ(row[QStringLiteral("Logo")].toBlob(), QByteArray("old"));
        EXPECT_EQ(row[QStringLiteral("LogoSize")].toInt(), 3);
    }
    EXPECT_TRUE(boxes->shown().empty());
}

// A device that says it holds `size` bytes but fails after the first `good`.
class FailingDevice : public QIODevice {
public:
    FailingDevice(qint64 size, qint64 good) : size_(size), good_(good) { open(QIODevice::ReadOnly); }
    qint64 size() const override { return size_; }
    bool isSequential() const override { return false; }

protected:
    // Hands out 'x' up to good_ and then fails. With good_ at 10,000, a read at position 0 gives
    // at most 10,000 bytes, and the next one at position 10,000 finds nothing left and returns -1.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 left = good_ - pos();
        if (left <= 0) {
            // Set before returning -1, because the test expects this text as the prompt of the
            // message box.
            setErrorString(QStringLiteral("Device I/O error"));
            return -1;
        }
        const qint64 n = std::min(left, maxSize);
        std::fill_n(data, n, 'x');
        return n;
    }
    // QIODevice declares this pure virtual, so it has to exist although the device is opened for
    // reading.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 size_, good_;
};

TEST_F(mdlFunctionTest, SaveFileToFieldLeavesTheRowUntouchedWhenTheReadFails)
{
    const FieldValues before{{QStringLiteral("Logo"), Value(QByteArray("old"))},
                             {QStringLiteral("LogoSize"), Value(3)}};
    // The read breaks off at once, after 10,000 bytes, and one byte short of the promised 25,000.
    // Even the last must not leave a partial logo or a new size in the row.
    for (qint64 good : {0, 10000, 24999}) {
        FailingDevice device(25000, good);
        FieldValues row = before;
        // Drops the previous round's box, so that the count of one below belongs to this round.
        boxes->clear();
        boxes->answer(platform::forms::vbOK);

        EXPECT_FALSE(SaveFileToField(device, row, QStringLiteral("Logo"), QStringLiteral("LogoSize")));

        EXPECT_EQ(row[QStringLiteral("Logo")].toBlob(), QByteArray("old")) << good;
        EXPECT_EQ(row[QStringLiteral("LogoSize")].toInt(), 3) << good;
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->last().title, platform::forms::programTitle());
        EXPECT_EQ(boxes->last().prompt, QStringLiteral("Device I/O error"));
        expectBoxesSettled();  // before the next case's clear forgets it
    }
}

TEST_F(mdlFunctionTest, SaveFileToFieldReportsAFileThatCannotBeOpened)
{
    FieldValues row;
    boxes->answer(platform::forms::vbOK);
    EXPECT_FALSE(SaveFileToField(dir.filePath(QStringLiteral("nope.jpg")), row, QStringLiteral("Logo"),
                                 QStringLiteral("LogoSize")));
    // The row started empty, and not even an empty Logo or LogoSize entry may have been added to
    // it.
    EXPECT_TRUE(row.isEmpty());
    EXPECT_EQ(boxes->shown().size(), 1u);
}

TEST_F(mdlFunctionTest, BrowseFolderCancelledGivesEmptyText)
{
    // Queued before BrowseFolder is called, because that call blocks until the picker closes. The
    // timer fires inside the picker's own event loop and rejects it there, as Cancel would.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // If the picker is still open after five seconds, this closes it and records a failure, so the
    // test run does not hang. As a local it goes with the test and cannot fire later.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        ADD_FAILURE() << "the folder picker did not close";
    });
    watchdog.start(5000);
    EXPECT_EQ(BrowseFolder(nullptr, QStringLiteral("Pilih folder"), 0, kBrowseRootDrives), QString());
}

}  // namespace
