// Splitting a report definition file into sections, lines and attributes.
#include "platform/reportrt/DefinitionLines.h"

#include <QRegularExpression>
#include <QStringList>

namespace platform::reportrt {

// Classifies each line in a fixed order, and that order carries the format's rules. Comments go
// first, so "#" lines drop out of the SQL too; section headers come before the [query] test, since
// a header is what ends the SQL; blank lines are skipped after it, so those inside [query] are
// kept. A repeated section gives a separate entry, in file order.
std::vector<Section> splitSections(const QString& text)
{
    static const QRegularExpression sectionLine(QStringLiteral(R"(^\s*\[\s*([A-Za-z]+)\s*\]\s*$)"));
    std::vector<Section> sections;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        QString line = lines[i];
        // Splitting at "\n" leaves the "\r" of a CRLF ending, which would otherwise stay in the
        // SQL, as that is stored untrimmed.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'#'))
            continue;
        if (const auto m = sectionLine.match(line); m.hasMatch()) {
            sections.push_back(Section{number, m.captured(1).toLower(), {}});
            continue;
        }
        if (!sections.empty() && sections.back().name == u"query") {
            sections.back().lines.push_back(SourceLine{number, {}, line, true});
            continue;
        }
        if (trimmed.isEmpty())
            continue;
        if (sections.empty())
            throw LineError{number, QStringLiteral("a report file begins with a section such as [report]")};
        SourceLine source;
        source.number = number;
        // Splits at the first "=", so "selection = {A} = 1" has the value "{A} = 1". Without "="
        // the whole line is the key and hasValue stays false, unlike "text =", which has an empty
        // value.
        const qsizetype eq = trimmed.indexOf(u'=');
        source.key = (eq < 0 ? trimmed : trimmed.left(eq)).trimmed();
        if (eq >= 0) {
            source.value = trimmed.mid(eq + 1).trimmed();
            source.hasValue = true;
        }
        static const QRegularExpression keyWord(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*$)"));
        if (!keyWord.match(source.key).hasMatch())
            throw LineError{number, QStringLiteral("\"%1\" is not a \"key = value\" line").arg(trimmed)};
        sections.back().lines.push_back(std::move(source));
    }
    return sections;
}

namespace {

// Splits at single ";", keeping ";;" as one ";".
QStringList splitAtSemicolons(const QString& value)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u';') {
            // Pairs are taken from the left: "a;;b;c" gives "a;b" and "c".
            if (i + 1 < value.size() && value[i + 1] == u';') {
                current += u';';
                ++i;
                continue;
            }
            parts << current;
            current.clear();
        } else {
            current += value[i];
        }
    }
    // Added even when empty, so the list has at least one part and splitItem can take the first
    // unchecked.
    parts << current;
    return parts;
}

}  // namespace

Item splitItem(const QString& value)
{
    const QStringList parts = splitAtSemicolons(value);
    Item item;
    item.main = parts.first().trimmed();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (part.isEmpty())
            continue;
        Attribute a;
        const qsizetype eq = part.indexOf(u'=');
        a.name = (eq < 0 ? part : part.left(eq)).trimmed().toLower();
        if (eq >= 0) {
            a.value = part.mid(eq + 1).trimmed();
            a.hasValue = true;
        }
        item.attributes.push_back(std::move(a));
    }
    return item;
}

}  // namespace platform::reportrt
