// Reading the simulator's command line.
#include "SimOptions.h"

#include "WeightFrames.h"

#include <QHostAddress>

namespace indicatorsim {

// Printed by main on standard output for --help and on standard error after a failed parse. The
// defaults in this text repeat the initial values in SimOptions, so the two must change together.
QString usage()
{
    return QStringLiteral(
        "usage: indicator-sim (--tcp PORT | --pty) [options]\n"
        "  --tcp PORT       listen on 127.0.0.1:PORT (0: any free port) and send TCP frames\n"
        "  --pty            create a pseudo-terminal and send serial frames on it\n"
        "  --listen ADDR    address to listen on with --tcp (default 127.0.0.1)\n"
        "  --interval MS    milliseconds between frames (default 200)\n"
        "  --on-change      send a frame only when the weight or stability changes\n"
        "  --split          split each frame at random points across several writes\n"
        "  --garbage        mix noise bytes in between frames\n"
        "  --weight N       starting weight in kg (default 0)\n"
        "  --unstable       start unstable\n"
        "  --unit TEXT      what follows each frame's weight (TCP, default kg) or status (serial,\n"
        "                   default none); \"\" for nothing; at most 8 characters, no sign or digit\n"
        "  --no-line-end    end frames with no CR LF: each frame follows the previous directly\n"
        "The first line on standard output is the endpoint: HOST:PORT or the pty's slave path.\n"
        "Commands on standard input: \"w N\" sets the weight, \"s on\" / \"s off\" the stability,\n"
        "\"q\" quits.\n");
}

// Walks the arguments once, starting at 1 because the first is the program's name. The first bad
// argument ends the parse; when an option is repeated, the last one counts.
std::optional<SimOptions> parseOptions(const QStringList& arguments, QString& error)
{
    SimOptions options;
    // Link::Tcp is already the default in SimOptions, so the link field alone cannot tell whether
    // the user chose one.
    bool linkGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Takes the next argument as the current option's value, whatever it looks like, and moves
        // i onto it so that the loop does not read it again as an option. For "--tcp 5000
        // --split", i goes from 1 to 2 here and the loop continues at 3. "--tcp --pty" tries
        // "--pty" as the port and fails.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                error = arg + QStringLiteral(" needs a value");
                return std::nullopt;
            }
            return arguments[++i];
        };
        bool ok = true;
        if (arg == u"--tcp") {
            const auto v = value();
            if (!v)
                return std::nullopt;
            const uint port = v->toUInt(&ok);
            // The range must be checked before the cast to 16 bits: 65536 would turn into 0, which
            // asks for any free port.
            if (!ok || port > 65535) {
                error = QStringLiteral("--tcp: not a port: ") + *v;
                return std::nullopt;
            }
            options.link = Link::Tcp;
            options.tcpPort = static_cast<quint16>(port);
            linkGiven = true;
        } else if (arg == u"--pty") {
            options.link = Link::Pty;
            linkGiven = true;
        } else if (arg == u"--listen") {
            const auto v = value();
            if (!v)
                return std::nullopt;
            // QHostAddress only parses a numeric address and does not look up host names, so a
            // name is refused here rather than when the channel starts to listen.
            if (QHostAddress(*v).isNull()) {
                error = QStringLiteral("--listen: not an address: ") + *v;
                return std::nullopt;
            }
            options.listenAddress = *v;
        } else if (arg == u"--interval") {
            const auto v = value();
            if (!v)
                return std::nullopt;
            // The number is stored before it is checked, which does no harm because a failure
            // returns std::nullopt and drops the whole options object.
            options.intervalMs = v->toInt(&ok);
            if (!ok || options.intervalMs < 1 || options.intervalMs > 600000) {
                error = QStringLiteral("--interval: 1 to 600000 ms, not ") + *v;
                return std::nullopt;
            }
        } else if (arg == u"--weight") {
            const auto v = value();
            if (!v)
                return std::nullopt;
            options.weight = v->toLongLong(&ok);
            if (!ok || !fitsWeightField(options.weight)) {
                error = QStringLiteral("--weight: a whole number of at most 9 digits, not ") + *v;
                return std::nullopt;
            }
        } else if (arg == u"--unit") {
            const auto v = value();
            if (!v)
                return std::nullopt;
            const QByteArray unit = v->toLatin1();
            // toLatin1 replaces characters it cannot hold, so converting back and comparing finds
            // them. The check also means one byte per character, which lets fitsUnit count bytes
            // as characters.
            if (QString::fromLatin1(unit) != *v || !fitsUnit(unit)) {
                error = QStringLiteral("--unit: at most 8 characters without a sign, digit or line end, not ") + *v;
                return std::nullopt;
            }
            options.style.unit = unit;
        } else if (arg == u"--no-line-end") {
            // Over TCP this also takes the line end off the noise that --garbage mixes in, not
            // just off the frames.
            options.style.lineEnd = false;
        } else if (arg == u"--on-change") {
            // Indicator then leaves its interval timer stopped, so --interval has no effect. A
            // frame still goes out at the start and when a reader joins.
            options.onChange = true;
        } else if (arg == u"--split") {
            options.split = true;
        } else if (arg == u"--garbage") {
            options.garbage = true;
        } else if (arg == u"--unstable") {
            options.stable = false;
        } else {
            error = QStringLiteral("unknown argument: ") + arg;
            return std::nullopt;
        }
    }
    if (!linkGiven) {
        error = QStringLiteral("--tcp PORT or --pty is needed");
        return std::nullopt;
    }
    return options;
}

}  // namespace indicatorsim
