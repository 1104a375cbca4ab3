// The fixture of the tests that store weighings without the screen.
#include "WeighingStoreFixture.h"

#include "vurno/core/AppPaths.h"

#include <QDir>
#include <QFile>

namespace vurno::testing {

// Starts the core fixture, opens a fresh database and stores one company and one material before
// each test, and reads back the weighing log as raw bytes.
void WeighingStoreFixture::SetUp()
{
    CoreFixture::SetUp();
    openFreshDatabase();
    storeCompany(conn(), 3, QStringLiteral("P03"), QStringLiteral("Sinar Jaya"));
    storeMaterial(conn(), 1, QStringLiteral("M01"), QStringLiteral("Pasir"));
}

QString WeighingStoreFixture::logFile()
{
    return QDir(programDataDir()).filePath(QStringLiteral("TimbangLog.csv"));
}

QByteArray WeighingStoreFixture::logBytes()
{
    QFile file(logFile());
    // A log that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace vurno::testing
