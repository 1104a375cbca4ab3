// The open-weighings fixture.
#include "OpenWeighingsFixture.h"

#include "vurno/core/mdlFunction.h"

#include <QDir>
#include <QFile>

namespace vurno::testing {

// Sets up a database with two open weighings, a stopped clock, and ticket output that goes to a
// plain file, then offers helpers that change settings and read back what the code under test
// stored or printed. The clock, the ticket output and the mdlGlbVar values reach beyond the
// fixture object, so SetUp has to finish before a screen is opened, and TearDown releases the
// first two. The helpers query the same connection that SetUp filled.
void OpenWeighingsFixture::SetUp()
{
    // A fatal failure in the base set-up ends this one too, since the rows below need its
    // connection.
    ASSERT_NO_FATAL_FAILURE(WeighingStoreFixture::SetUp());
    clock_ = std::make_unique<platform::vb::ScopedClock>(std::make_shared<platform::vb::FixedClock>(now()));
    storeCompany(conn(), 4, QStringLiteral("P04"), QStringLiteral("Sinar Jaya"));
    storeMaterial(conn(), 2, QStringLiteral("M02"), QStringLiteral("Batu Split"));
    storeOpen(conn(), OpenRow(7, QStringLiteral("B-1234-XY"), weighedIn())
                          .masters(4, 1)
                          .weight(12500)
                          .details(QStringLiteral("SJ-001"), QStringLiteral("Budi Santoso"), QStringLiteral("ADMIN")));
    storeOpen(conn(), OpenRow(9, QStringLiteral("D-55-ZZ"), weighedIn().addSecs(600))
                          .masters(3, 2)
                          .weight(8000)
                          .details(QStringLiteral("SJ-002"), QStringLiteral("Asep"), QStringLiteral("ADMIN")));

    mdlGlbVar::UserName = QStringLiteral("ADMIN");
    for (int right = 0; right < 17; ++right)
        rightAt(right) = true;
    QDir().mkpath(photoFolder());
    mdlGlbVar::FotoPath = photoFolder();

    port_ = dir.filePath(QStringLiteral("lp0"));
    // The temporary QFile creates the file empty and closes it at the end of the statement, so the
    // port exists before a ticket is printed.
    QFile(port_).open(QIODevice::WriteOnly);
    setting(QStringLiteral("cetakTiketDraft"), QStringLiteral("1"));
    tickets_ = std::make_unique<ScopedTicketOutput>(
        TicketOutput{port_, std::chrono::milliseconds(2000), dir.filePath(QStringLiteral("program")), {}});
}

void OpenWeighingsFixture::TearDown()
{
    CoreFixture::TearDown();
    // The ticket output goes before the clock, the reverse of the order in which SetUp installed
    // them.
    tickets_.reset();
    clock_.reset();
}

void OpenWeighingsFixture::setting(const QString& key, const QString& value)
{
    if (value.isNull()) {
        // WriteINI keeps a key it is given; the settings file is rewritten without it.
        QFile file(mdlGlbVar::IniFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray kept;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // The key must be followed directly by '=', in either case of letters: for
            // cetakTiketDraft the line "CETAKTIKETDRAFT=1" is dropped. Empty lines go too, among
            // them the one split() yields after the last newline, which would otherwise add a
            // blank line at each rewrite.
            if (!line.trimmed().toLower().startsWith(key.toLower().toUtf8() + '=') && !line.isEmpty())
                kept += line + '\n';
        }
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kept);
        return;
    }
    ASSERT_TRUE(WriteINI(QStringLiteral("Vurno"), key, value, mdlGlbVar::IniFile));
}

std::vector<HistoryRow> OpenWeighingsFixture::history()
{
    std::vector<HistoryRow> rows;
    for (const platform::db::Row& row : conn().select(QStringLiteral(
             "SELECT Operator, Waktu, NoRecord, jenis, Description FROM TblMisc_History ORDER BY rowid"))) {
        HistoryRow h;
        h.operatorName = row.at(0).toString();
        h.waktu = row.at(1).toDateTime();
        // The field stays without a value for Null, so a test can tell Null from a stored empty
        // text.
        if (!row.at(2).isNull())
            h.noRecord = row.at(2).toString();
        h.jenis = row.at(3).toString();
        h.description = row.at(4).toString();
        rows.push_back(h);
    }
    return rows;
}

std::optional<platform::db::Row> OpenWeighingsFixture::openRow(std::int64_t kodeTimb1)
{
    return conn().selectOne(QStringLiteral("SELECT NoPolisi, Tgl, KodePeru, KodeBrg, Berat1, DeliveryNote, Sopir, "
                                           "Clerk1 FROM TblTrans_Penimbangan1 WHERE KodeTimb1 = ?"),
                            {kodeTimb1});
}

void OpenWeighingsFixture::breakHistory()
{
    // In SQLite, RAISE(ABORT) undoes the failing statement but leaves an enclosing transaction
    // open, so the code under test decides whether its other changes are rolled back.
    conn().exec(
        QStringLiteral("CREATE TRIGGER NoHistory BEFORE INSERT ON TblMisc_History "
                       "BEGIN SELECT RAISE(ABORT, 'history refused'); END"));
}

QString OpenWeighingsFixture::photoFolder() const
{
    return dir.filePath(QStringLiteral("foto"));
}

void OpenWeighingsFixture::makePhoto(const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(photoFolder()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray OpenWeighingsFixture::ticketBytes() const
{
    QFile file(port_);
    // An empty result stands both for nothing printed and for a port file that cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace vurno::testing
