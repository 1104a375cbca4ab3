// A small SQL lexer: just enough to find where each statement of a script ends.
#include "platform/db/SqlScript.h"

namespace platform::db {

namespace {

// Cuts a script into statements in one pass from left to right. At each position the loop in
// splitStatements recognises a quoted span, a comment, a word, a ';' or some other single
// character, and copies it to the StatementBuilder, except for a ';' that ends the statement.
// Words are also handed to the builder one by one, because the first three and the last decide
// whether a ';' ends the statement or belongs to a trigger body. Quoted spans and comments are
// taken whole, so a ';' or a word inside them has no say in that.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Collects one statement and remembers the words that decide whether a ';'
// ends it: its first three (CREATE [TEMP] TRIGGER) and its last.
class StatementBuilder {
public:
    void addWord(const QString& word)
    {
        // Upper case here lets isTrigger compare directly, so "create trigger" counts too.
        if (firstWords_.size() < 3)
            firstWords_ << word.toUpper();
        lastWord_ = word;
    }

    bool endsAtSemicolon() const
    {
        if (!isTrigger())
            return true;
        // In "CREATE TRIGGER t ... BEGIN DELETE FROM a; END;" the first ';' follows the word a and
        // stays in the text; the second follows END and closes the statement.
        return lastWord_.compare(u"END", Qt::CaseInsensitive) == 0;
    }

    bool isTrigger() const
    {
        if (firstWords_.size() < 2 || firstWords_[0] != u"CREATE")
            return false;
        if (firstWords_[1] == u"TRIGGER")
            return true;
        return firstWords_.size() == 3 && (firstWords_[1] == u"TEMP" || firstWords_[1] == u"TEMPORARY") &&
               firstWords_[2] == u"TRIGGER";
    }

    QString text;
    // Set by anything but blanks and comments; without it flush drops the text.
    bool hasContent = false;

private:
    QStringList firstWords_;
    QString lastWord_;
};

}  // namespace

QStringList splitStatements(const QString& script)
{
    QStringList out;
    StatementBuilder current;
    auto flush = [&] {
        if (current.hasContent)
            out << current.text.trimmed();
        current = StatementBuilder();
    };

    const qsizetype n = script.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = script[i];
        // Quoted text and names: '...', "...", `...`, [...]; a doubled quote
        // inside simply closes and reopens, which scans the same.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = script.indexOf(close, i + 1);
            // An unclosed quote takes the rest of the script, so the scan still ends.
            const qsizetype stop = end < 0 ? n : end + 1;
            current.text += QStringView(script).sliced(i, stop - i);
            current.hasContent = true;
            i = stop;
            continue;
        }
        if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const qsizetype end = script.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end + 1;
            current.text += QStringView(script).sliced(i, stop - i);
            i = stop;
            continue;
        }
        if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const qsizetype end = script.indexOf(u"*/", i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            current.text += QStringView(script).sliced(i, stop - i);
            i = stop;
            continue;
        }
        if (isWordChar(c)) {
            qsizetype end = i + 1;
            while (end < n && isWordChar(script[end]))
                ++end;
            const QString word = script.mid(i, end - i);
            current.text += word;
            current.hasContent = true;
            current.addWord(word);
            i = end;
            continue;
        }
        if (c == u';' && current.endsAtSemicolon()) {
            flush();
            ++i;
            continue;
        }
        current.text += c;
        if (!c.isSpace())
            current.hasContent = true;
        ++i;
    }
    // The last statement may lack its ';'.
    flush();
    return out;
}

}  // namespace platform::db
