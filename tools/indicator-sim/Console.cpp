// Commands from standard input.
#include "Console.h"

#include "Indicator.h"
#include "WeightFrames.h"

#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>
#include <cstdio>

namespace indicatorsim {
namespace {

// A line this long is no command; dropping it keeps the buffer bounded.
constexpr qsizetype kLongestLine = 256;

// Flushes after each line because standard output is block-buffered when it is a pipe, and a
// program waiting for the "ok" reply would otherwise not see it in time.
void say(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

Console::Console(Indicator& indicator, QObject* parent)
    : QObject(parent), indicator_(indicator), notifier_(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(notifier_, &QSocketNotifier::activated, this, &Console::readInput);
}

// Runs when the notifier reports input, so waiting for a command does not hold up the event loop
// that the indicator's timers need. One read may bring several commands or only part of one, so
// bytes gather in pending_ until a line feed arrives.
void Console::readInput()
{
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        // End of input (or a closed pipe): keep sending, stop listening.
        notifier_->setEnabled(false);
        return;
    }
    pending_.append(buffer, n);
    qsizetype end;
    // With "w 5\ns o" pending, this runs "w 5" and leaves "s o" for the next read to complete.
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(end).trimmed();
        pending_.remove(0, end + 1);
        if (!line.isEmpty())
            runCommand(line);
    }
    if (pending_.size() > kLongestLine)
        pending_.clear();
}

// Needs a line that is not blank, which readInput ensures. A command that fails a check, such as
// "w 1234567890" with its ten digits, falls through to the "?" reply and leaves the indicator
// unchanged.
void Console::runCommand(const QByteArray& line)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    const QByteArray& command = words.front();
    if (command == "q" && words.size() == 1) {
        say(stdout, QStringLiteral("ok q"));
        emit quitRequested();
        return;
    }
    if (command == "w" && words.size() == 2) {
        bool ok = false;
        const qlonglong weight = words[1].toLongLong(&ok);
        if (ok && fitsWeightField(weight)) {
            indicator_.setWeight(weight);
            say(stdout, QStringLiteral("ok w %1").arg(weight));
            return;
        }
    }
    if (command == "s" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        indicator_.setStable(words[1] == "on");
        say(stdout, QStringLiteral("ok s %1").arg(QString::fromLatin1(words[1])));
        return;
    }
    say(stderr, QStringLiteral("? %1  (commands: w N, s on, s off, q)").arg(QString::fromLocal8Bit(line)));
}

}  // namespace indicatorsim
