// indicator-sim: a stand-in weighing indicator for trying the weighing screen and for the link's
// tests. It sends weight frames over TCP or a pseudo-terminal (layouts in WeightFrames.h) and
// takes its weight and stability from standard input; `indicator-sim --help` lists the options.
#include "Channels.h"
#include "Console.h"
#include "Indicator.h"
#include "SimOptions.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

using namespace indicatorsim;

namespace {

void printLine(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    if (!text.endsWith(u'\n'))
        std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        printLine(stdout, usage());
        return 0;
    }
    QString error;
    const auto options = parseOptions(arguments, error);
    if (!options) {
        printLine(stderr, QStringLiteral("indicator-sim: ") + error);
        printLine(stderr, usage());
        return 2;
    }

    std::unique_ptr<Channel> channel;
    if (options->link == Link::Tcp) {
        auto tcp = std::make_unique<TcpChannel>();
        if (!tcp->listen(options->listenAddress, options->tcpPort, error)) {
            printLine(stderr, QStringLiteral("indicator-sim: cannot listen: ") + error);
            return 1;
        }
        channel = std::move(tcp);
    } else {
        auto pty = std::make_unique<PtyChannel>();
        if (!pty->open(error)) {
            printLine(stderr, QStringLiteral("indicator-sim: cannot create a pseudo-terminal: ") + error);
            return 1;
        }
        channel = std::move(pty);
    }
    printLine(stdout, channel->endpoint());

    Indicator indicator(*options, *channel);
    Console console(indicator);
    QObject::connect(&console, &Console::quitRequested, &app, &QCoreApplication::quit);
    indicator.start();
    return app.exec();
}
