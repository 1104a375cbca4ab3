// demo-data FOLDER PORT: makes a data folder to try the program in with the
// stand-in indicator (indicator-sim --tcp PORT); see DemoFolder.h.
#include "platform/vb/VbError.h"
#include "tools/demo-data/DemoFolder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    bool portOk = false;
    const int port = args.size() == 3 ? args[2].toInt(&portOk) : 0;
    if (!portOk) {
        err << "Usage: demo-data FOLDER PORT\n"
               "Makes FOLDER a data folder for trying the program with indicator-sim --tcp PORT.\n";
        return 2;
    }
    try {
        vurno::demo::makeDemoFolder(args[1], port);
    } catch (const platform::VbError& e) {
        err << "demo-data: " << e.description() << '\n';
        return 1;
    }
    return 0;
}
