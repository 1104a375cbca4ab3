// The lines of a private-profile (INI) file.
#include "platform/vb/ProfileLines.h"

#include "platform/vb/Cp1252.h"

#include <QStringDecoder>

namespace platform::vb::profile {
namespace {

// Splits a settings file into lines that hold both their original bytes and what those bytes mean,
// and joins them again for writing. Parsing takes off a byte order mark, cuts at each LF, decodes
// each line and has makeLine classify it. Writing uses only the stored bytes and endings, so lines
// that were not replaced come back unchanged. The find functions return positions in the line
// list, which inserting or removing lines can make stale.
const QByteArray kBom("\xEF\xBB\xBF");

QString decodeLine(const QByteArray& raw)
{
    // Per line, because a file touched by several programs may mix encodings; stateless so a
    // sequence cut off at the end of the line counts as invalid instead of waiting for more.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(raw);
    // One invalid sequence sends the whole line to 1252, not just the bad bytes.
    return utf8.hasError() ? decodeCp1252(raw) : text;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString unquote(const QString& value)
{
    // The size check keeps a lone quote mark, which is both front and back, from being taken for a
    // pair.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

ProfileLine makeLine(QString text, QByteArray raw, QByteArray ending)
{
    ProfileLine line;
    line.raw = std::move(raw);
    line.ending = std::move(ending);
    line.text = std::move(text);
    const QString trimmed = trimBlanks(line.text);
    if (trimmed.isEmpty()) {
        line.kind = LineKind::Blank;
    } else if (trimmed.front() == u';') {
        line.kind = LineKind::Comment;
    } else if (trimmed.front() == u'[') {
        line.kind = LineKind::Section;
        const qsizetype close = trimmed.indexOf(u']');
        // Without a "]" the rest of the line is the name, so "[abc" and "[abc]" both give "abc".
        // Text after the "]" is ignored.
        line.name = trimBlanks(trimmed.mid(1, close < 0 ? -1 : close - 1));
    } else if (const qsizetype eq = line.text.indexOf(u'='); eq >= 0) {
        line.name = trimBlanks(line.text.left(eq));
        if (line.name.isEmpty())
            return line;  // "=x" names nothing
        line.kind = LineKind::Entry;
        // Counted in the untrimmed text, because a write keeps text.left(valueAt) and replaces
        // what follows. In "key =  5" the "=" is at 4 and valueAt ends at 7.
        line.valueAt = eq + 1;
        while (line.valueAt < line.text.size() && isBlank(line.text[line.valueAt]))
            ++line.valueAt;
        line.value = unquote(trimBlanks(line.text.mid(line.valueAt)));
    }
    return line;
}

ProfileFile parseProfile(const QByteArray& bytes)
{
    ProfileFile file;
    QByteArrayView rest(bytes);
    // Left in place, the mark would stand before a "[" on the first line and hide that section.
    if (rest.startsWith(kBom)) {
        file.bom = kBom;
        rest = rest.sliced(kBom.size());
    }
    while (!rest.isEmpty()) {
        const qsizetype lf = rest.indexOf('\n');
        QByteArrayView content = lf < 0 ? rest : rest.first(lf);
        QByteArray ending;
        if (lf >= 0) {
            // A CR belongs to the ending only right before an LF; on a last line without LF it
            // stays in raw.
            ending = content.endsWith('\r') ? QByteArray("\r\n") : QByteArray("\n");
            if (content.endsWith('\r'))
                content.chop(1);
        }
        QByteArray raw = content.toByteArray();
        QString text = decodeLine(raw);
        file.lines.push_back(makeLine(std::move(text), std::move(raw), std::move(ending)));
        // After a final LF nothing is left, so "a\nb\n" gives two lines, not three.
        rest = lf < 0 ? QByteArrayView() : rest.sliced(lf + 1);
    }
    return file;
}

QByteArray serializeProfile(const ProfileFile& file)
{
    QByteArray bytes = file.bom;
    // Changing text or value alone has no effect here; a new line must be made with matching raw
    // bytes.
    for (const auto& line : file.lines)
        bytes += line.raw + line.ending;
    return bytes;
}

QByteArray dominantEnding(const ProfileFile& file)
{
    qsizetype crlf = 0, lf = 0;
    for (const auto& line : file.lines) {
        if (line.ending == "\r\n")
            ++crlf;
        else if (line.ending == "\n")
            ++lf;
    }
    return crlf > lf ? QByteArray("\r\n") : QByteArray("\n");
}

std::optional<std::size_t> findEntry(const ProfileFile& file, const QString& section, const QString& key)
{
    bool inSection = false;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const auto& line = file.lines[i];
        // Set afresh at each header, so repeated sections of the same name are all searched, and
        // entries before the first header never match.
        if (line.kind == LineKind::Section)
            inSection = sameName(line.name, section);
        else if (inSection && line.kind == LineKind::Entry && sameName(line.name, key))
            return i;
    }
    return std::nullopt;
}

// Gives the first header only, even when the section is repeated further down.
std::optional<std::size_t> findSection(const ProfileFile& file, const QString& section)
{
    for (std::size_t i = 0; i < file.lines.size(); ++i)
        if (file.lines[i].kind == LineKind::Section && sameName(file.lines[i].name, section))
            return i;
    return std::nullopt;
}

}  // namespace platform::vb::profile
