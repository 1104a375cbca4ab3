// Vurno, the weighbridge station program: the program's entry.
#include "platform/forms/MsgBox.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/Program.h"
#include "vurno/reports/frmMiscl_Report.h"
#include "vurno/weighing/frmTraPenimbangan_Entry.h"
#include "platform/vb/VbError.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // With TZ unset the C library looks at /etc/localtime again for every
    // local-time conversion; naming it once lets it keep the zone loaded.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vurno"));
    QApplication::setApplicationVersion(QStringLiteral(VURNO_VERSION));
    platform::forms::setProgramTitle(QStringLiteral("Vurno"));

    const QString settingsFile = vurno::settingsFilePath();
    if (vurno::isFirstStart(settingsFile)) {
        try {
            vurno::runFirstStart(settingsFile, vurno::defaultDatabasePath());
        } catch (const platform::VbError& e) {
            platform::forms::MsgBox(e.description(), platform::forms::vbCritical, QStringLiteral("Pesan"));
            return 1;
        }
    }

    vurno::registerWeighingScreen();
    vurno::registerReportViewer();
    vurno::startProgram();
    return app.exec();
}
