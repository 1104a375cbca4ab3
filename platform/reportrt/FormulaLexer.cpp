// The formula's tokens: keywords in any case, blanks anywhere between tokens,
// texts with a doubled quote standing for one quote.
#include "platform/reportrt/FormulaLexer.h"

#include "platform/reportrt/Formula.h"

#include <array>
#include <utility>

namespace platform::reportrt::formula {
namespace {

// Cuts the formula text into a flat list of tokens, closed by an End token. The run loop skips
// blanks and lets the first character of each token choose the reader; that reader moves the
// shared position past what it consumed and only then builds the token, whose length is taken from
// that position. Input that fits no token throws a syntax error, so a returned list covers the
// whole text.
struct Keyword {
    const char* word;
    TokenKind kind;
};

// Whole words are compared with these entries, so their order does not matter: "datetime" cannot
// match "date". A word that is absent here is a syntax error.
constexpr std::array kKeywords{
    Keyword{"and", TokenKind::And},   Keyword{"or", TokenKind::Or},
    Keyword{"not", TokenKind::Not},   Keyword{"like", TokenKind::Like},
    Keyword{"in", TokenKind::In},     Keyword{"to", TokenKind::To},
    Keyword{"date", TokenKind::Date}, Keyword{"datetime", TokenKind::DateTime},
    Keyword{"true", TokenKind::True}, Keyword{"false", TokenKind::False},
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

class Lexer {
public:
    explicit Lexer(const QString& text) : text_(text) {}

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        for (;;) {
            while (pos_ < text_.size() && text_[pos_].isSpace())
                ++pos_;
            // Checked after the blanks, because next() reads the current character without a
            // bounds check and the text may end in blanks.
            if (pos_ == text_.size())
                break;
            tokens.push_back(next());
        }
        // The End token sits one past the last character with length 0, which gives an error about
        // a missing token a position to name.
        tokens.push_back(Token{TokenKind::End, text_.size(), 0, {}, 0, 0});
        return tokens;
    }

private:
    Token next()
    {
        const qsizetype start = pos_;
        const QChar c = text_[pos_];
        if (c == u'{')
            return field(start);
        if (c == u'\'' || c == u'"')
            return quoted(start, c);
        // A '-' always starts a number; there is no minus token, so "- 5" with a blank is an
        // error.
        if (isDigit(c) || c == u'-')
            return number(start);
        if (isWordStart(c))
            return word(start);
        return symbol(start);
    }

    Token make(TokenKind kind, qsizetype start) const
    {
        Token t;
        t.kind = kind;
        t.position = start;
        // Relies on pos_ already standing behind the token; a reader that calls this too early
        // gets a length that is too short.
        t.length = pos_ - start;
        return t;
    }

    Token field(qsizetype start)
    {
        const qsizetype close = text_.indexOf(u'}', start + 1);
        const qsizetype open = text_.indexOf(u'{', start + 1);
        // Another '{' before the first '}' means the earlier brace was left open: "{A.B and {C.D}"
        // is reported at its first brace, not read as one long name.
        if (close < 0 || (open >= 0 && open < close))
            throw syntaxError(start, QStringLiteral("the field reference is not closed: expected '}'"));
        const QString name = text_.mid(start + 1, close - start - 1).trimmed();
        const qsizetype dot = name.indexOf(u'.');
        // The first dot needs a character on both sides, so "{.Field}", "{Table.}" and "{Field}"
        // are refused. Blanks just inside the braces have been trimmed by now.
        if (dot <= 0 || dot == name.size() - 1 || name.contains(u'\n') || name.contains(u'\r'))
            throw syntaxError(start, QStringLiteral("expected a field written as {Table.Field}"));
        pos_ = close + 1;
        Token t = make(TokenKind::Field, start);
        t.text = name;
        return t;
    }

    Token quoted(qsizetype start, QChar quote)
    {
        QString value;
        for (qsizetype i = start + 1; i < text_.size(); ++i) {
            // The other kind of quote is an ordinary character here, so "it's" in double quotes
            // needs no doubling.
            if (text_[i] != quote) {
                value += text_[i];
                continue;
            }
            // Must be tested before the text is closed. In 'it''s' the pair adds one quote and the
            // extra step skips its second half, giving it's; the last quote has no twin and ends
            // the text.
            if (i + 1 < text_.size() && text_[i + 1] == quote) {
                value += quote;
                ++i;
                continue;
            }
            pos_ = i + 1;
            Token t = make(TokenKind::Text, start);
            t.text = std::move(value);
            return t;
        }
        throw syntaxError(start, QStringLiteral("the text is not closed: expected %1").arg(quote));
    }

    // An optional '-' right before the digits, then digits, then '.' and digits.
    Token number(qsizetype start)
    {
        if (text_[pos_] == u'-')
            ++pos_;
        if (pos_ == text_.size() || !isDigit(text_[pos_]))
            throw syntaxError(start, QStringLiteral("expected a digit after '-'"));
        while (pos_ < text_.size() && isDigit(text_[pos_]))
            ++pos_;
        bool whole = true;
        if (pos_ < text_.size() && text_[pos_] == u'.') {
            ++pos_;
            // Both "1." and "1.x" fail here, and the error names the place after the dot rather
            // than the start of the number.
            if (pos_ == text_.size() || !isDigit(text_[pos_]))
                throw syntaxError(pos_, QStringLiteral("expected a digit after '.'"));
            while (pos_ < text_.size() && isDigit(text_[pos_]))
                ++pos_;
            whole = false;
        }
        // Without this check "12and" would pass as the number 12 followed by the keyword.
        if (pos_ < text_.size() && isWordPart(text_[pos_]))
            throw syntaxError(start, QStringLiteral("a number cannot run into a word"));
        // The view includes the sign, so -9223372036854775808 still fits a 64-bit integer, while
        // 9223372036854775808 does not and becomes a decimal.
        const QStringView digits = QStringView(text_).sliced(start, pos_ - start);
        bool ok = false;
        if (whole) {
            const qlonglong n = digits.toLongLong(&ok);
            if (ok) {
                Token t = make(TokenKind::Integer, start);
                t.integer = n;
                return t;
            }
        }
        // Digits only, so toDouble cannot fail; a very long integer keeps its size as a decimal.
        Token t = make(TokenKind::Decimal, start);
        t.decimal = digits.toDouble(&ok);
        return t;
    }

    Token word(qsizetype start)
    {
        // Takes the longest run before looking it up, so "android" is one unknown word and not
        // "and" with a remainder.
        while (pos_ < text_.size() && isWordPart(text_[pos_]))
            ++pos_;
        const QStringView w = QStringView(text_).sliced(start, pos_ - start);
        for (const Keyword& k : kKeywords) {
            if (w.compare(QLatin1StringView(k.word), Qt::CaseInsensitive) == 0)
                return make(k.kind, start);
        }
        throw syntaxError(start, QStringLiteral("unknown word '%1'").arg(w));
    }

    Token symbol(qsizetype start)
    {
        // Steps past the first character at once, so a one-character token needs no further move
        // and two() adds just the second. At the end of the text the null character stands in for
        // the next one and matches no pair.
        const QChar c = text_[pos_++];
        const QChar after = pos_ < text_.size() ? text_[pos_] : QChar();
        auto two = [&](TokenKind kind) {
            ++pos_;
            return make(kind, start);
        };
        switch (c.unicode()) {
            case u'(':
                return make(TokenKind::LeftParen, start);
            case u')':
                return make(TokenKind::RightParen, start);
            case u'[':
                return make(TokenKind::LeftBracket, start);
            case u']':
                return make(TokenKind::RightBracket, start);
            case u',':
                return make(TokenKind::Comma, start);
            case u'=':
                return make(TokenKind::Equal, start);
            case u'<':
                // The pair must be adjacent: "<=" is one token, but "< =" gives Less and then
                // Equal.
                if (after == u'>')
                    return two(TokenKind::NotEqual);
                if (after == u'=')
                    return two(TokenKind::LessEqual);
                return make(TokenKind::Less, start);
            case u'>':
                if (after == u'=')
                    return two(TokenKind::GreaterEqual);
                return make(TokenKind::Greater, start);
            default:
                throw syntaxError(start, QStringLiteral("unexpected character '%1'").arg(c));
        }
    }

    // Held by reference, so the text must outlive the Lexer; tokenize uses it within a single
    // expression.
    const QString& text_;
    qsizetype pos_ = 0;
};

}  // namespace

std::vector<Token> tokenize(const QString& formula)
{
    return Lexer(formula).run();
}

VbError syntaxError(qsizetype position, const QString& detail)
{
    // Positions count from 0 inside the code and from 1 in the message. The detail is filled in
    // last, so a "%1" quoted from the formula is not taken for a placeholder.
    return VbError(err::FormulaSyntax, QStringLiteral("Error in formula at %1: %2").arg(position + 1).arg(detail));
}

}  // namespace platform::reportrt::formula
