// Recursive descent over the tokens:
//   or      := and ('or' and)*
//   and     := not ('and' not)*
//   not     := 'not' not | '(' or ')' | 'true' | 'false' | test
//   test    := operand ( compare (operand | array) | 'like' (text | array of texts)
//                       | 'in' (array | operand 'to' operand) )
//   operand := field | text | number | Date (y,m,d) | DateTime (y,m,d,h,mi,s)
//   array   := '[' literal (',' literal)* ']'
#include "platform/reportrt/FormulaParser.h"

#include "platform/reportrt/FieldIndex.h"
#include "platform/reportrt/FormulaLexer.h"
#include "platform/reportrt/FormulaTree.h"

#include <QDate>
#include <QTime>
#include <array>
#include <utility>

namespace platform::reportrt::formula {
namespace {

// Turns the tokens of one selection formula into a Formula::Node in a single pass from left to
// right, looking one token ahead. Control descends from run() through parseOr, parseAnd and
// parseNot to parseTest, and from there to the readers of operands, arrays, patterns and dates,
// each handing its piece of the tree back by value. They share the cursor next_, which only take()
// moves, the nesting count, and the field list that grows as field tokens are met. Whatever does
// not fit throws at once, so no partial tree gets out. A Parser serves one formula, as run() moves
// the field list into the result.
class Parser {
public:
    // The source is kept by reference, for quoting in errors, so it must outlive the parser.
    Parser(const QString& source, std::vector<Token> tokens) : source_(source), tokens_(std::move(tokens)) {}

    Formula::Node run()
    {
        Condition condition = parseOr();
        // Without this check "{a} = 1 {b} = 2" would be cut to its first test and the rest dropped
        // silently.
        if (peek().kind != TokenKind::End)
            throw expected(QStringLiteral("'and', 'or' or the end of the formula"));
        return Formula::Node{std::move(fields_), std::move(condition)};
    }

private:
    // Counts one level of nesting for as long as it lives.
    class Nesting {
    public:
        // Throws before counting: a destructor does not run for an object whose constructor threw,
        // so the count stays balanced. With 200 levels open, the next 'not' or '(' is refused.
        Nesting(Parser& parser, const Token& at) : depth_(parser.depth_)
        {
            if (depth_ == kMaxNesting) {
                throw syntaxError(at.position,
                                  QStringLiteral("the formula nests deeper than %1 levels").arg(kMaxNesting));
            }
            ++depth_;
        }
        ~Nesting() { --depth_; }
        // A copy would give the same level back twice.
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int& depth_;
    };

    const Token& peek() const { return tokens_[next_]; }

    // The End token is never passed, so peek() stays valid.
    const Token& take()
    {
        // The token list does not change after construction, so callers may go on reading the
        // returned token once the cursor has moved.
        const Token& t = tokens_[next_];
        if (t.kind != TokenKind::End)
            ++next_;
        return t;
    }

    // On any other kind the cursor stays where it is, so the caller can try something else or
    // report that token.
    bool accept(TokenKind kind)
    {
        if (peek().kind != kind)
            return false;
        take();
        return true;
    }

    void expect(TokenKind kind, const QString& what)
    {
        if (!accept(kind))
            throw expected(what);
    }

    // Builds the error and leaves the throwing to the caller. It names the token still waiting, so
    // it must be called before that token is taken.
    VbError expected(const QString& what) const
    {
        const Token& t = peek();
        return syntaxError(t.position, QStringLiteral("expected %1, found %2").arg(what, describe(t)));
    }

    QString describe(const Token& t) const
    {
        if (t.kind == TokenKind::End)
            return QStringLiteral("the end of the formula");
        // Keeps a long quoted text from flooding the message: a token of 31 characters or more
        // shows its first 30 and dots.
        constexpr qsizetype kShown = 30;
        if (t.length > kShown)
            return QStringLiteral("'%1...'").arg(source_.mid(t.position, kShown));
        return QStringLiteral("'%1'").arg(source_.mid(t.position, t.length));
    }

    // A lone term comes back unwrapped, so AnyOf has at least two terms. "a or b and c" gives
    // AnyOf{a, AllOf{b, c}}, because parseAnd takes "b and c" before control returns here.
    Condition parseOr()
    {
        Condition first = parseAnd();
        if (peek().kind != TokenKind::Or)
            return first;
        AnyOf any;
        any.terms.push_back(std::move(first));
        while (accept(TokenKind::Or))
            any.terms.push_back(parseAnd());
        return Condition{std::move(any)};
    }

    // The terms are gathered in a loop, not by recursion, so a chain of any length adds nothing to
    // the nesting count.
    Condition parseAnd()
    {
        Condition first = parseNot();
        if (peek().kind != TokenKind::And)
            return first;
        AllOf all;
        all.terms.push_back(std::move(first));
        while (accept(TokenKind::And))
            all.terms.push_back(parseNot());
        return Condition{std::move(all)};
    }

    // 'not' binds to the next parseNot only: "not a and b" negates a alone, while "not (a and b)"
    // negates both. These first two cases are the only ones that recurse, and both hold a Nesting.
    Condition parseNot()
    {
        const Token& t = peek();
        switch (t.kind) {
            case TokenKind::Not: {
                // Must stay a named local: it lives until the block is left and so covers the
                // recursive call.
                const Nesting level(*this, t);
                take();
                return Condition{Negation{std::make_unique<Condition>(parseNot())}};
            }
            // A parenthesis opens a whole condition here, never an operand, so "({a}) = 1" fails
            // at the ')' where a comparison was expected.
            case TokenKind::LeftParen: {
                const Nesting level(*this, t);
                take();
                Condition inner = parseOr();
                expect(TokenKind::RightParen, QStringLiteral("')'"));
                return inner;
            }
            case TokenKind::True:
                take();
                return Condition{Constant{true}};
            case TokenKind::False:
                take();
                return Condition{Constant{false}};
            default:
                return parseTest();
        }
    }

    Condition parseTest()
    {
        // Nothing has been read of the test yet, so the message asks for a condition rather than
        // for a value.
        Operand value = parseOperand(QStringLiteral("a condition"));
        const Token& op = peek();
        switch (op.kind) {
            case TokenKind::Equal:
            case TokenKind::NotEqual:
                take();
                // Only '=' and '<>' accept a list among the comparisons; after '<' and the like
                // parseOperand refuses the '['.
                if (peek().kind == TokenKind::LeftBracket)
                    return Condition{OneOf{std::move(value), parseArray(), op.kind == TokenKind::NotEqual}};
                // Braces evaluate their initializers from left to right, and op refers to the
                // operator's token, not to the cursor, so its kind is still right after the
                // operand is read.
                return Condition{Comparison{std::move(value), compareOp(op.kind), parseOperand()}};
            case TokenKind::Less:
            case TokenKind::LessEqual:
            case TokenKind::Greater:
            case TokenKind::GreaterEqual:
                take();
                return Condition{Comparison{std::move(value), compareOp(op.kind), parseOperand()}};
            case TokenKind::Like:
                take();
                return parseLike(std::move(value));
            case TokenKind::In: {
                take();
                // The token after 'in' decides: '[' starts a list, anything else must be the low
                // end of a range.
                if (peek().kind == TokenKind::LeftBracket)
                    return Condition{OneOf{std::move(value), parseArray(), false}};
                Operand low = parseOperand();
                expect(TokenKind::To, QStringLiteral("'to'"));
                return Condition{Between{std::move(value), std::move(low), parseOperand()}};
            }
            default:
                throw expected(QStringLiteral("'=', '<>', '<', '<=', '>', '>=', 'like' or 'in'"));
        }
    }

    // Callers pass only the six comparison kinds, so the default stands for Equal.
    static CompareOp compareOp(TokenKind kind)
    {
        switch (kind) {
            case TokenKind::NotEqual:
                return CompareOp::NotEqual;
            case TokenKind::Less:
                return CompareOp::Less;
            case TokenKind::LessEqual:
                return CompareOp::LessEqual;
            case TokenKind::Greater:
                return CompareOp::Greater;
            case TokenKind::GreaterEqual:
                return CompareOp::GreaterEqual;
            default:
                return CompareOp::Equal;
        }
    }

    // Reads one pattern, or a bracketed list with at least one. Without the bracket the loop runs
    // once and leaves a following comma untaken.
    Condition parseLike(Operand value)
    {
        std::vector<LikePattern> patterns;
        const bool array = accept(TokenKind::LeftBracket);
        do {
            const Token& t = peek();
            if (t.kind != TokenKind::Text)
                throw expected(array ? QStringLiteral("a quoted pattern") : QStringLiteral("a quoted pattern or '['"));
            take();
            patterns.emplace_back(t.text);
        } while (array && accept(TokenKind::Comma));
        if (array)
            expect(TokenKind::RightBracket, QStringLiteral("',' or ']'"));
        // One pattern of only '*' is enough, as the patterns are alternatives: like ['A*', '*']
        // sets the flag.
        bool everything = false;
        for (const LikePattern& p : patterns)
            everything = everything || p.matchesEverything();
        return Condition{Like{std::move(value), std::move(patterns), everything}};
    }

    // The first value is read before any comma is looked for, so "[]" is an error and a OneOf
    // never has an empty list. Fields are refused inside the brackets.
    std::vector<Literal> parseArray()
    {
        expect(TokenKind::LeftBracket, QStringLiteral("'['"));
        std::vector<Literal> values;
        do
            values.push_back(parseLiteral(QStringLiteral("a value")));
        while (accept(TokenKind::Comma));
        expect(TokenKind::RightBracket, QStringLiteral("',' or ']'"));
        return values;
    }

    Operand parseOperand(const QString& what = QStringLiteral("a field or a value"))
    {
        const Token& t = peek();
        if (t.kind == TokenKind::Field) {
            take();
            return FieldRef{fieldIndex(t.text)};
        }
        // Caught here to explain the rule; parseLiteral would only say that a value was expected.
        if (t.kind == TokenKind::LeftBracket)
            throw syntaxError(t.position, QStringLiteral("a list in [ ] may only follow '=', '<>', 'in' or 'like'"));
        return parseLiteral(what);
    }

    Literal parseLiteral(const QString& what)
    {
        const Token& t = peek();
        switch (t.kind) {
            case TokenKind::Text:
                take();
                return t.text;
            case TokenKind::Integer:
                take();
                return t.integer;
            case TokenKind::Decimal:
                take();
                return t.decimal;
            case TokenKind::Date:
            case TokenKind::DateTime:
                return parseDate();
            default:
                throw expected(what);
        }
    }

    // Date (y,m,d) or DateTime (y,m,d,h,mi,s); a day that does not exist is refused here,
    // not left to select nothing at run time.
    Literal parseDate()
    {
        const Token& keyword = take();
        const bool withTime = keyword.kind == TokenKind::DateTime;
        const QString name = withTime ? QStringLiteral("DateTime") : QStringLiteral("Date");
        expect(TokenKind::LeftParen, QStringLiteral("'(' after %1").arg(name));
        // The time parts stay zero for a plain Date and so pass the range checks below.
        std::array<std::int64_t, 6> parts{};
        const int count = withTime ? 6 : 3;
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                expect(TokenKind::Comma, QStringLiteral("','"));
            const Token& n = peek();
            if (n.kind != TokenKind::Integer)
                throw expected(QStringLiteral("a whole number"));
            take();
            parts[i] = n.integer;
        }
        expect(TokenKind::RightParen, QStringLiteral("')'"));

        // The range is checked on the 64-bit values, before the casts to int: 4294967297 would
        // otherwise shrink to 1 and pass as a month.
        auto fits = [](std::int64_t v, int low, int high) { return v >= low && v <= high; };
        const bool inRange = fits(parts[0], 1, 9999) && fits(parts[1], 1, 12) && fits(parts[2], 1, 31) &&
                             fits(parts[3], 0, 23) && fits(parts[4], 0, 59) && fits(parts[5], 0, 59);
        // The ranges alone let Date (2023,2,30) through; QDate then finds that the day does not
        // exist.
        const QDate date = inRange ? QDate(int(parts[0]), int(parts[1]), int(parts[2])) : QDate();
        const QTime time = inRange ? QTime(int(parts[3]), int(parts[4]), int(parts[5])) : QTime();
        if (!date.isValid() || !time.isValid()) {
            // The token taken last is the one-character ')', so the message quotes the literal
            // from its keyword through that bracket.
            const qsizetype end = tokens_[next_ - 1].position + 1;
            throw syntaxError(keyword.position,
                              QStringLiteral("%1 is not a valid %2")
                                  .arg(source_.mid(keyword.position, end - keyword.position),
                                       withTime ? QStringLiteral("date and time") : QStringLiteral("date")));
        }
        if (withTime)
            return LocalDateTime{date, time.msecsSinceStartOfDay() / 1000};
        return date;
    }

    // References resolve without case, so {a.b} and {A.B} are one field, listed as first written.
    int fieldIndex(const QString& name)
    {
        // The size is offered as the index for a new name; getting it back means the name was not
        // known and must be appended, which keeps index and list position equal. For {a.b}, {c.d},
        // {A.B} the results are 0, 1, 0.
        const int index = known_.insert(name, int(fields_.size()));
        if (index == fields_.size())
            fields_.append(name);
        return index;
    }

    const QString& source_;
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    int depth_ = 0;
    QStringList fields_;
    FieldIndex known_;  // fields_ by name, without case
};

}  // namespace

Formula::Node parse(const QString& formula)
{
    return Parser(formula, tokenize(formula)).run();
}

}  // namespace platform::reportrt::formula
