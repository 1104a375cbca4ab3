// The demo data folder: made through the program's own first start, master
// data and user code, so it opens exactly as a folder the program made.
#include "tools/demo-data/DemoFolder.h"

#include "platform/db/Connection.h"
#include "platform/vb/VbError.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/MasterDataQueries.h"
#include "vurno/core/PasswordHash.h"
#include "vurno/core/UserRightsStore.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <utility>

namespace vurno::demo {

namespace {

// Builds a demo data folder in a fixed order: check the port and that the folder is unused, run
// the first start, make the subfolders, fill the database, then write the settings. The database
// steps run while the folder's connection stands in the program's global one. Failures found here
// end in a VbError with the same error number, so only the text tells them apart. Nothing is
// rolled back, and once the database file exists another run on that folder is refused.
void fail(const QString& what)
{
    throw platform::VbError(platform::err::PathNotFound, what);
}

// The key is asked for again before each insert, so that it takes the row just added into account.
// Texts go by position, and a row needs at least one, as the first names it in the error message.
// The first row that is not saved ends the run; those before it stay.
void addRows(const MasterTable& table, const QList<QStringList>& rows)
{
    for (const QStringList& texts : rows) {
        if (insertMasterRow(table, nextMasterKey(table), texts) != SaveOutcome::Saved)
            fail(QStringLiteral("Row %1 of %2 could not be added.").arg(texts.front(), table.table));
    }
}

// Viewing and entering weighings and the reports: what a weighbridge operator needs.
userrights::Rights operatorRights()
{
    // The braces set every right to false, so the operator gets just the three named below.
    userrights::Rights rights{};
    for (const char* name : {"HA_TransV", "HA_TransI", "HA_Lap"}) {
        // Compared with qstrcmp because == on two char pointers would compare addresses, not text.
        const auto at = std::find_if(std::begin(kRightNames), std::end(kRightNames),
                                     [&](const char* right) { return qstrcmp(right, name) == 0; });
        // A right's place in kRightNames is also its index in Rights: a name found at place 4 sets
        // rights[4]. Each name in the list above must occur in kRightNames, since the place found
        // is used as it is.
        rights[static_cast<std::size_t>(at - std::begin(kRightNames))] = true;
    }
    return rights;
}

// The program works on mdlGlbVar::Conn; the folder's connection is put there
// for the master-data code and taken away again, whatever happens.
class BorrowedConnection {
public:
    // The new connection is opened before the exchange takes place, so if opening throws,
    // mdlGlbVar::Conn still holds what it held before.
    explicit BorrowedConnection(const QString& path)
        : previous_(std::exchange(mdlGlbVar::Conn, std::make_unique<platform::db::Connection>(
                                                       platform::db::Connection::open(path, weighingTables()))))
    {
    }
    // Moving the old pointer back also destroys the folder's connection. This runs on an exception
    // too, for instance when addRows fails.
    ~BorrowedConnection() { mdlGlbVar::Conn = std::move(previous_); }
    BorrowedConnection(const BorrowedConnection&) = delete;
    BorrowedConnection& operator=(const BorrowedConnection&) = delete;
    platform::db::Connection& conn() { return *mdlGlbVar::Conn; }

private:
    std::unique_ptr<platform::db::Connection> previous_;
};

}  // namespace

void makeDemoFolder(const QString& folder, int port)
{
    // main only checks that the text is a number, so 0 or 70000 gets as far as this; 1 and 65535
    // are the outermost values taken.
    if (port < 1 || port > 65535)
        fail(QStringLiteral("Port %1 is no TCP port.").arg(port));
    // Made absolute because the photo and backup paths built from it go into the settings file,
    // where a relative path would depend on the directory the program is started in.
    const QString dir = QDir(folder).absolutePath();
    const QString settingsFile = dir + QStringLiteral("/Vurno.conf");
    const QString databasePath = dir + QStringLiteral("/dbVurno.mdb");
    // Either file alone is enough to refuse, so a database without its settings file is kept as
    // well. This has to come before the first start, which writes both.
    if (!isFirstStart(settingsFile) || QFileInfo::exists(databasePath))
        fail(QStringLiteral("%1 already holds a data folder; it is left as it is.").arg(dir));

    runFirstStart(settingsFile, databasePath);
    const QString photos = dir + QStringLiteral("/foto");
    const QString backups = dir + QStringLiteral("/backup");
    // mkpath also succeeds when the folder is already there.
    for (const QString& sub : {photos, backups})
        if (!QDir().mkpath(sub))
            fail(QStringLiteral("Folder %1 could not be made.").arg(sub));

    {
        // The inner block ends the borrowing before the settings are written.
        BorrowedConnection db(databasePath);
        // An empty text holds its column's place; leaving it out would shift the town and
        // telephone number one column to the left.
        addRows(companyTable(),
                {
                    {QStringLiteral("SM01"), QStringLiteral("PT Sumber Makmur"), QStringLiteral("Jl. Raya Kediri 12"),
                     QString(), QStringLiteral("Kediri"), QStringLiteral("0354-771100"), QString()},
                    {QStringLiteral("TJ02"), QStringLiteral("CV Tani Jaya"), QStringLiteral("Jl. Pasar Baru 5"),
                     QString(), QStringLiteral("Blitar"), QStringLiteral("0342-802233"), QString()},
                    {QStringLiteral("AS03"), QStringLiteral("UD Agro Sentosa"), QStringLiteral("Jl. Veteran 88"),
                     QString(), QStringLiteral("Malang"), QStringLiteral("0341-365544"), QString()},
                });
        addRows(materialTable(), {
                                     {QStringLiteral("JG"), QStringLiteral("Jagung"), QStringLiteral("Pipilan kering")},
                                     {QStringLiteral("KD"), QStringLiteral("Kedelai"), QString()},
                                     {QStringLiteral("PP"), QStringLiteral("Pupuk"), QStringLiteral("Karung 50 kg")},
                                 });
        // The order matters: rights are saved only after the user has been added, as || stops at
        // the first failure.
        if (userrights::addUser(db.conn(), kDemoUser, QStringLiteral("Timbangan"), storedPasswordFor(kDemoPassword)) !=
                userrights::AddResult::Added ||
            userrights::saveRights(db.conn(), kDemoUser, operatorRights()) != userrights::Change::Done)
            fail(QStringLiteral("User %1 could not be added.").arg(kDemoUser));
    }

    // As the settings screen writes them ("1"/"0" for the boxes).
    const std::pair<const char*, QString> keys[] = {
        {"AlamatBAK", backups},
        {"AlamatFoto", photos},
        {"Protokol", QStringLiteral("IP")},
        {"IPAddress", QStringLiteral("127.0.0.1")},
        {"IPPort", QString::number(port)},
        {"Perusahaan", QStringLiteral("PT Timbang Demo")},
        {"Alamat1", QStringLiteral("Jl. Industri 1")},
        {"Alamat2", QStringLiteral("Surabaya")},
        {"BeratMinimum", QStringLiteral("10")},
        {"Timbang2Cepat", QStringLiteral("1")},
        {"CetakTiket1", QStringLiteral("1")},
        {"CetakTiket2", QStringLiteral("1")},
        {"cetakTiketDraft", QStringLiteral("1")},
        {"jaraktiket", QStringLiteral("10")},
        {"ExtDisplayPort", QString()},
    };
    // Stops at the first key that cannot be written and names it; keys written before it stay in
    // the file.
    for (const auto& [key, value] : keys)
        if (!WriteINI(kSettingsSection, QString::fromLatin1(key), value, settingsFile))
            fail(QStringLiteral("Settings file %1 could not be written (%2).").arg(settingsFile, QLatin1String(key)));
}

}  // namespace vurno::demo
