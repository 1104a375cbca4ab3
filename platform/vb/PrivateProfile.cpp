// Private-profile (INI) settings files.
#include "platform/vb/PrivateProfile.h"

#include "platform/vb/ProfileLines.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace platform::vb {
namespace {

using namespace profile;

std::optional<QByteArray> readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

bool writable(const QString& section, const QString& key, const QString& value)
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    if (section.contains(u']') || key.contains(u'='))
        return false;
    // A key line starting so would read back as a comment or a section.
    return !key.startsWith(u';') && !key.startsWith(u'[');
}

// Quotes a value whose blanks at either end, or own pair of quotes, would otherwise be
// lost on reading it back.
QString valueText(const QString& value)
{
    if (value.isEmpty())
        return value;
    const bool blankEnds =
        value.front() == u' ' || value.front() == u'\t' || value.back() == u' ' || value.back() == u'\t';
    const bool quoted =
        value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
    return blankEnds || quoted ? u'"' + value + u'"' : value;
}

ProfileLine newLine(const QString& text, const QByteArray& ending)
{
    return makeLine(text, text.toUtf8(), ending);
}

// Lines we add always end with a line break, so the line before them needs one too.
void endLastLine(ProfileFile& file, const QByteArray& ending)
{
    if (!file.lines.empty() && file.lines.back().ending.isEmpty())
        file.lines.back().ending = ending;
}

void setValue(ProfileFile& file, const QString& section, const QString& key, const QString& value)
{
    const QByteArray ending = dominantEnding(file);
    const QString text = valueText(value);

    if (const auto entry = findEntry(file, section, key)) {
        ProfileLine& line = file.lines[*entry];
        const QString updated = line.text.left(line.valueAt) + text;
        line = makeLine(updated, updated.toUtf8(), line.ending);
        return;
    }

    const QString entryText = key + u'=' + text;
    if (const auto header = findSection(file, section)) {
        std::size_t last = *header;
        for (std::size_t i = *header + 1; i < file.lines.size() && file.lines[i].kind != LineKind::Section; ++i)
            if (file.lines[i].kind != LineKind::Blank)
                last = i;
        if (file.lines[last].ending.isEmpty())
            file.lines[last].ending = ending;
        file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(last + 1), newLine(entryText, ending));
        return;
    }

    endLastLine(file, ending);
    if (!file.lines.empty() && file.lines.back().kind != LineKind::Blank)
        file.lines.push_back(newLine({}, ending));
    file.lines.push_back(newLine(u'[' + section + u']', ending));
    file.lines.push_back(newLine(entryText, ending));
}

}  // namespace

QString readProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& filePath)
{
    const auto bytes = readBytes(filePath);
    if (!bytes)
        return defaultValue;
    const ProfileFile file = parseProfile(*bytes);
    const auto entry = findEntry(file, trimBlanks(section), trimBlanks(key));
    return entry ? file.lines[*entry].value : defaultValue;
}

bool writeProfileString(const QString& section, const QString& key, const QString& value, const QString& filePath)
{
    const QString sectionName = trimBlanks(section);
    const QString keyName = trimBlanks(key);
    if (!writable(sectionName, keyName, value))
        return false;

    ProfileFile file;
    const QFileInfo info(filePath);
    if (info.exists()) {
        // Refused before anything is written: a read-only file stays as it is, even in a folder
        // that would let a new file be renamed over it.
        if (!info.isFile() || !info.isWritable())
            return false;
        const auto bytes = readBytes(filePath);
        if (!bytes)
            return false;
        file = parseProfile(*bytes);
    }
    setValue(file, sectionName, keyName, value);

    QSaveFile out(filePath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = serializeProfile(file);
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

}  // namespace platform::vb
