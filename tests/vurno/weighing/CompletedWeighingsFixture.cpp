// The fixture of the completed-weighings browser and editor tests.
#include "CompletedWeighingsFixture.h"

#include "vurno/core/mdlFunction.h"
#include "vurno/weighing/CetakTiket.h"

#include <QDir>
#include <QFile>

namespace vurno::testing {

// Prepares the state the browser and editor tests start from and takes it down again. SetUp builds
// on the database and folder of the base fixture and fills program globals: the clock, the user
// name, the rights and the photo path. Tests read results back through history and
// completedRecords, and call failHistoryInserts or ticketsToFile when they need a failure or a
// ticket. The holder wraps the ticket output override in a class the header can forward declare.
class ScopedTicketOutputHolder {
public:
    explicit ScopedTicketOutputHolder(const QString& port)
        : output(TicketOutput{
              port, std::chrono::milliseconds(2000), {}, platform::reportrt::PrintTarget::defaultPrinter()})
    {
    }
    ScopedTicketOutput output;
};

const QDateTime CompletedWeighingsFixture::kNow(QDate(2026, 3, 15), QTime(10, 0, 0));
const QDateTime CompletedWeighingsFixture::kEntry41(QDate(2026, 3, 14), QTime(8, 0, 7));

CompletedWeighingsFixture::CompletedWeighingsFixture() = default;
// Defined here because the unique_ptr member can delete the holder only where its class is
// complete; the header merely declares it.
CompletedWeighingsFixture::~CompletedWeighingsFixture() = default;

void CompletedWeighingsFixture::SetUp()
{
    WeighingStoreFixture::SetUp();
    clock = std::make_shared<platform::vb::FixedClock>(kNow);
    platform::vb::setClock(clock);
    mdlGlbVar::UserName = QStringLiteral("EKO");
    setRights(true, true, true);
    photos = dir.filePath(QStringLiteral("foto"));
    QDir().mkpath(photos);
    mdlGlbVar::FotoPath = photos;

    storeCompleted(conn(), CompletedRow(QStringLiteral("26000041"), kEntry41,
                                        QDateTime(QDate(2026, 3, 14), QTime(9, 15, 0)), QStringLiteral("B-1-AA"))
                               .masters(3, 1)
                               .weights(12500, 4300)
                               .details(QStringLiteral("SJ-41"), QStringLiteral("ANI"), QStringLiteral("EKO")));
    conn().exec(QStringLiteral("UPDATE TblTrans_Penimbangan2 SET Sopir = 'Budi' WHERE NoRecord = '26000041'"));
    // Both weights are 4000, so their difference is zero, against 8200 for 26000041.
    storeCompleted(conn(), CompletedRow(QStringLiteral("26000042"), QDateTime(QDate(2026, 3, 15), QTime(7, 5, 0)),
                                        QDateTime(QDate(2026, 3, 15), QTime(9, 30, 0)), QStringLiteral("D-2-BB"))
                               .masters(3, 1)
                               .weights(4000, 4000)
                               .details(QStringLiteral("SJ-42"), QStringLiteral("ANI"), QStringLiteral("ANI")));
}

void CompletedWeighingsFixture::TearDown()
{
    WeighingStoreFixture::TearDown();
    tickets_.reset();
    // The clock is global, so without this the next test could still run at kNow.
    platform::vb::setClock(nullptr);
}

void CompletedWeighingsFixture::setRights(bool edit, bool remove, bool reprint)
{
    mdlGlbVar::HA_TransE = edit;
    mdlGlbVar::HA_TransH = remove;
    mdlGlbVar::HA_TransCU = reprint;
}

QStringList CompletedWeighingsFixture::history()
{
    QStringList rows;
    for (const platform::db::Row& r : conn().select(
             QStringLiteral("SELECT jenis, NoRecord, Description, Operator FROM TblMisc_History ORDER BY rowid"))) {
        // A Null record number is spelled out to keep it apart from an empty one: "cetak
        // ulang|<null>|x|EKO" against "cetak ulang||x|EKO".
        rows << QStringList{r.at(0).toString(), r.at(1).isNull() ? QStringLiteral("<null>") : r.at(1).toString(),
                            r.at(2).toString(), r.at(3).toString()}
                    .join(u'|');
    }
    return rows;
}

QStringList CompletedWeighingsFixture::completedRecords()
{
    QStringList rows;
    for (const platform::db::Row& r :
         conn().select(QStringLiteral("SELECT NoRecord FROM TblTrans_Penimbangan2 ORDER BY NoRecord DESC")))
        rows << r.at(0).toString();
    return rows;
}

void CompletedWeighingsFixture::failHistoryInserts()
{
    // The abort undoes the failing insert alone; earlier changes of an open transaction stay until
    // that transaction is rolled back.
    conn().exec(
        QStringLiteral("CREATE TRIGGER history_fails BEFORE INSERT ON TblMisc_History "
                       "BEGIN SELECT RAISE(ABORT, 'history is read-only'); END"));
}

QString CompletedWeighingsFixture::ticketsToFile()
{
    const QString port = dir.filePath(QStringLiteral("lp0"));
    QFile(port).open(QIODevice::WriteOnly);
    EXPECT_TRUE(
        WriteINI(QStringLiteral("Vurno"), QStringLiteral("cetakTiketDraft"), QStringLiteral("1"), mdlGlbVar::IniFile));
    // Kept in a member because the override must outlast this call; TearDown ends it.
    tickets_ = std::make_unique<ScopedTicketOutputHolder>(port);
    return port;
}

}  // namespace vurno::testing
