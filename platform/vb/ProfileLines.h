// The lines of a private-profile (INI) file, read so that a write can hand back every
// line it does not change byte for byte. Used by PrivateProfile only.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace platform::vb::profile {

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct ProfileLine {
    QByteArray raw;     // the line's bytes without its ending
    QByteArray ending;  // "\r\n", "\n", or empty on a last line that has none
    QString text;       // raw decoded: UTF-8, or Windows-1252 when raw is not valid UTF-8
    LineKind kind = LineKind::Other;
    QString name;           // section name or key, without surrounding blanks
    QString value;          // an entry's value, blanks and one pair of quotes removed
    qsizetype valueAt = 0;  // where an entry's value begins in text (after "=" and blanks)
};

struct ProfileFile {
    QByteArray bom;  // a UTF-8 byte order mark at the start, kept as it was
    std::vector<ProfileLine> lines;
};

ProfileFile parseProfile(const QByteArray& bytes);
QByteArray serializeProfile(const ProfileFile& file);

// Classifies a line from its text; sets kind, name, value and valueAt.
ProfileLine makeLine(QString text, QByteArray raw, QByteArray ending);

// CRLF when more lines end so than with LF alone; LF for a new or single-line file.
QByteArray dominantEnding(const ProfileFile& file);

// Index of the first entry `key` in a section named `section` (both without case).
std::optional<std::size_t> findEntry(const ProfileFile& file, const QString& section, const QString& key);
std::optional<std::size_t> findSection(const ProfileFile& file, const QString& section);

// Spaces and tabs only: other white space is part of the text.
QString trimBlanks(const QString& text);

}  // namespace platform::vb::profile
