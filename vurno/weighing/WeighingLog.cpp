// The weighing log.
#include "vurno/weighing/WeighingLog.h"

#include "platform/vb/DateText.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "vurno/core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace vurno {

namespace {

// Quotes only where a field would otherwise break the line into more fields or
// lines; every other field stays exactly as written.
QString csvField(const QString& text)
{
    const bool needsQuotes = text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!needsQuotes)
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool fail(QString* failure, const QString& why)
{
    if (failure)
        *failure = why;
    return false;
}

}  // namespace

QString weighingLogLine(const WeighingLogEntry& entry)
{
    using platform::vb::Format;
    using platform::vb::generalDateTime;
    using platform::vb::Trim;

    // Netto is never stored and never negative: the order of the two weighings
    // (full truck first or empty truck first) does not matter.
    const std::int64_t netto = entry.berat1 > entry.berat2 ? entry.berat1 - entry.berat2 : entry.berat2 - entry.berat1;
    const QStringList fields{
        Trim(entry.noRecord),
        Trim(entry.plate),
        generalDateTime(entry.firstTime),
        generalDateTime(entry.secondTime),
        QString::number(entry.kodePeru),
        QString::number(entry.kodeBrg),
        Format(entry.berat1, QStringLiteral("###")),
        Format(entry.berat2, QStringLiteral("###")),
        QString::number(netto),
    };
    QStringList written;
    for (const QString& field : fields)
        written << csvField(field);
    return written.join(u',');
}

bool TulisLog(const QString& line, const QString& folder, const QString& fileName, QString* failure)
{
    if (!QDir().mkpath(folder))
        return fail(failure, QStringLiteral("Folder log \"%1\" tidak dapat dibuat.").arg(folder));

    QFile file(QDir(folder).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(failure,
                    QStringLiteral("File log \"%1\" tidak dapat dibuka: %2").arg(file.fileName(), file.errorString()));

    const qint64 sizeBefore = file.size();
    const QByteArray bytes = line.toUtf8() + QByteArrayLiteral("\r\n");
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written) {
        const QString why = file.errorString();
        // A half line would join the next weighing's line into one broken line.
        file.resize(sizeBefore);
        return fail(failure, QStringLiteral("File log \"%1\" tidak dapat ditulis: %2").arg(file.fileName(), why));
    }
    file.close();
    return true;
}

bool readLogTail(const QString& folder, const QString& fileName, LogTail& tail, QString* failure)
{
    // Far longer than any line of the log: the last line always lies wholly inside.
    constexpr qint64 kTailBytes = 16 * 1024;
    tail = LogTail{};
    QFile file(QDir(folder).filePath(fileName));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return fail(failure,
                    QStringLiteral("File log \"%1\" tidak dapat dibaca: %2").arg(file.fileName(), file.errorString()));
    const qint64 size = file.size();
    if (size > kTailBytes && !file.seek(size - kTailBytes))
        return fail(failure,
                    QStringLiteral("File log \"%1\" tidak dapat dibaca: %2").arg(file.fileName(), file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return true;
    tail.endsMidLine = !bytes.endsWith('\n');
    if (!tail.endsMidLine) {
        bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
    }
    tail.lastLine = bytes.mid(bytes.lastIndexOf('\n') + 1);
    return true;
}

bool writeWeighingLog(const WeighingLogEntry& entry, QString* failure)
{
    return TulisLog(weighingLogLine(entry), programDataDir(), kWeighingLogFileName, failure);
}

}  // namespace vurno
