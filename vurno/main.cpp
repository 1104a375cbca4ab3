// Vurno, the weighbridge station program: the program's entry.
#include "platform/forms/MsgBox.h"
#include "vurno/Station.h"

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

    if (!vurno::startStation())
        return 1;
    return app.exec();
}
