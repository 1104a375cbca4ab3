// Vurno, the weighbridge station program: the program's entry.
#include "platform/forms/MsgBox.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/FirstStart.h"
#include "vurno/core/frmUtama.h"
#include "platform/vb/VbError.h"

#include <QApplication>

int main(int argc, char* argv[])
{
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

    vurno::frmUtama main;
    main.show();
    return app.exec();
}
