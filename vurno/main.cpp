// Vurno, the weighbridge station program: the program's entry.
#include "platform/forms/IndonesianQtTexts.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Format.h"
#include "vurno/Station.h"
#include "vurno/core/StationApplication.h"

int main(int argc, char* argv[])
{
    // With TZ unset the C library looks at /etc/localtime again for every
    // local-time conversion; naming it once lets it keep the zone loaded.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    vurno::StationApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vurno"));
    QApplication::setApplicationVersion(QStringLiteral(VURNO_VERSION));
    platform::forms::setProgramTitle(QStringLiteral("Vurno"));
    platform::forms::installIndonesianQtTexts(app);
    // Numbers on screen and on reports group thousands as the machine's regional settings do.
    platform::vb::useSystemThousandsSeparator();

    if (!vurno::startStation())
        return 1;
    return app.exec();
}
