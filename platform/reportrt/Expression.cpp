// Parsing (recursive descent) and evaluating computed-field expressions.
// Recursion happens only where the text nests, and nesting is capped; a long
// chain of terms is kept as one node with a list, walked in a loop.
#include "platform/reportrt/Expression.h"

#include "platform/reportrt/FormulaParser.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/vb/VbError.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace platform::reportrt {

using platform::db::Value;

// Chain: terms[0] ops[0] terms[1] ops[1] terms[2] ..., worked left to right,
// so "a - b - c" is (a - b) - c. Negate and Abs have one term.
struct Expression::Node {
    // Constant uses constant, Field uses slot, and the other kinds use terms. A Chain has one op
    // fewer than it has terms.
    enum class Kind { Constant, Field, Chain, Negate, Abs };
    Kind kind = Kind::Constant;
    Value constant;
    // Index into the record passed to evaluate(), as given by the resolver at parse time.
    int slot = -1;
    std::vector<Node> terms;
    std::vector<char16_t> ops;  // '+', '-', '*', '/'
};

namespace {

using Node = Expression::Node;

// The expression as a message quotes it: a long one is cut, so that a message
// box about a runaway line stays readable.
QString quoted(const QString& text)
{
    constexpr qsizetype kShown = 60;
    if (text.size() <= kShown)
        return QStringLiteral("\"%1\"").arg(text);
    return QStringLiteral("\"%1...\"").arg(text.left(kShown));
}

// Takes a 0-based position and reports it 1-based. It does not return, so primary() can end in a
// call to it without a return value.
[[noreturn]] void fail(const QString& text, qsizetype at, const QString& what)
{
    throw VbError(err::InvalidReport,
                  QStringLiteral("%1 at column %2 of the expression %3").arg(what).arg(at + 1).arg(quoted(text)));
}

// Precedence comes from the call order: sum() takes products as operands, product() takes unary(),
// and unary() ends in primary(), which goes back to sum() inside parentheses and abs(). "2 + 3 *
// 4" is thus a "+" chain of 2 and the chain 3 * 4. Text and resolver are held by reference and
// must outlive the parser.
class Parser {
public:
    Parser(const QString& text, const Expression::Resolver& resolve) : text_(text), resolve_(resolve) {}

    Node parseAll()
    {
        Node n = sum();
        skipBlanks();
        // sum() stops at the first character it can't use, so leftovers such as the second number
        // in "1 2" are caught here.
        if (pos_ < text_.size())
            fail(text_, pos_, QStringLiteral("Unexpected \"%1\"").arg(text_[pos_]));
        return n;
    }

private:
    // Counts one level of nesting for as long as it lives.
    class Nesting {
    public:
        Nesting(Parser& parser, qsizetype at) : depth_(parser.depth_)
        {
            // Tested before counting up: if this throws, the destructor does not run, so the count
            // must not have changed yet.
            if (depth_ == formula::kMaxNesting)
                fail(parser.text_, at,
                     QStringLiteral("The expression nests deeper than %1 levels").arg(formula::kMaxNesting));
            ++depth_;
        }
        ~Nesting() { --depth_; }
        // A copy would count the same level down twice.
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int& depth_;
    };

    Node sum() { return chain(u'+', u'-', &Parser::product); }
    Node product() { return chain(u'*', u'/', &Parser::unary); }

    // One operand alone stays as it is; two or more make one Chain node.
    Node chain(char16_t op1, char16_t op2, Node (Parser::*operand)())
    {
        Node first = (this->*operand)();
        Node n;
        n.kind = Node::Kind::Chain;
        n.terms.push_back(std::move(first));
        while (true) {
            char16_t op = 0;
            if (accept(op1))
                op = op1;
            else if (accept(op2))
                op = op2;
            else
                break;
            // "10 - 4 - 3" collects terms 10, 4, 3 and ops "-", "-". The loop adds operands
            // without going deeper, so the length of a chain does not count as nesting.
            n.ops.push_back(op);
            n.terms.push_back((this->*operand)());
        }
        // Unwrapping a lone operand lets Evaluator::top() recognise a plain field or constant,
        // even one in parentheses, and return its value unconverted.
        if (n.ops.empty())
            return std::move(n.terms.front());
        return n;
    }

    Node unary()
    {
        skipBlanks();
        const qsizetype at = pos_;
        if (accept(u'-')) {
            // Each minus sign recurses, so each counts as a level: "--5" takes two. The sign binds
            // tighter than "*", so "-a * b" is (-a) * b.
            const Nesting level(*this, at);
            Node n;
            n.kind = Node::Kind::Negate;
            n.terms.push_back(unary());
            return n;
        }
        return primary();
    }

    Node primary()
    {
        skipBlanks();
        // Reached by text that ends after an operator, such as "1 +"; it must come before
        // text_[pos_] is read below.
        if (pos_ >= text_.size())
            fail(text_, pos_, QStringLiteral("A value is missing"));
        const qsizetype start = pos_;
        if (accept(u'(')) {
            const Nesting level(*this, start);
            Node n = sum();
            expect(u')');
            return n;
        }
        const QChar c = text_[pos_];
        if (c.isDigit())
            return number();
        if (c == u'{') {
            // A name in braces runs to the first "}", so it may hold blanks and other characters
            // that identifier() would stop at.
            const qsizetype close = text_.indexOf(u'}', pos_);
            if (close < 0)
                fail(text_, start, QStringLiteral("A \"}\" is missing"));
            pos_ = close + 1;
            return field(text_.mid(start + 1, close - start - 1).trimmed(), start);
        }
        if (c.isLetter() || c == u'_') {
            const QString name = identifier();
            // Without a following "(", abs is looked up as an ordinary field name.
            if (name.compare(u"abs", Qt::CaseInsensitive) == 0 && accept(u'(')) {
                const Nesting level(*this, start);
                Node n;
                n.kind = Node::Kind::Abs;
                n.terms.push_back(sum());
                expect(u')');
                return n;
            }
            return field(name, start);
        }
        fail(text_, pos_, QStringLiteral("Unexpected \"%1\"").arg(c));
    }

    Node number()
    {
        // Takes digits and dots greedily and leaves the check to the conversion, so "1.2.3" is
        // refused as one number.
        const qsizetype start = pos_;
        while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == u'.'))
            ++pos_;
        const QString digits = text_.mid(start, pos_ - start);
        Node n;
        bool ok = false;
        if (!digits.contains(u'.')) {
            // Whole literals stay exact 64-bit integers, while "2.0" becomes a double. The minus
            // sign is parsed separately, so the digits must fit by themselves: 9223372036854775808
            // is refused even after "-".
            n.constant = Value(digits.toLongLong(&ok));
        } else {
            n.constant = Value(digits.toDouble(&ok));
        }
        if (!ok)
            fail(text_, start, QStringLiteral("\"%1\" is not a number").arg(digits));
        return n;
    }

    // A name of letters, digits and "_", with one "." between table and field.
    QString identifier()
    {
        const qsizetype start = pos_;
        while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_' || text_[pos_] == u'.'))
            ++pos_;
        return text_.mid(start, pos_ - start);
    }

    Node field(const QString& name, qsizetype at)
    {
        // Names are resolved once, during parsing; evaluation then goes by index. A negative slot
        // means an unknown field.
        const int slot = resolve_(name);
        if (slot < 0)
            fail(text_, at, QStringLiteral("The report has no field \"%1\"").arg(name));
        Node n;
        n.kind = Node::Kind::Field;
        n.slot = slot;
        return n;
    }

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    bool accept(char16_t c)
    {
        // Blanks are skipped even when the character does not match, so the error from expect()
        // points at the next visible character.
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void expect(char16_t c)
    {
        if (!accept(c))
            fail(text_, pos_, QStringLiteral("A \"%1\" is missing").arg(QChar(c)));
    }

    const QString& text_;
    const Expression::Resolver& resolve_;
    qsizetype pos_ = 0;
    int depth_ = 0;
};

// A value as a number: whole when it is a whole number (a text is read as a number).
struct Number {
    // The integer i counts only when whole is true. The double d is filled in both cases, so
    // division and mixed arithmetic can read it without asking.
    bool whole = true;
    std::int64_t i = 0;
    double d = 0;

    static Number of(std::int64_t v) { return {true, v, static_cast<double>(v)}; }
    static Number of(double v) { return {false, 0, v}; }
};

std::optional<Number> toNumber(const Value& v)
{
    // An empty value gives no number, and that emptiness passes through every operation up to an
    // empty result.
    if (v.isNull())
        return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(&v.storage()))
        return Number::of(*i);
    if (const auto* d = std::get_if<double>(&v.storage()))
        return Number::of(*d);
    const double d = v.toDouble();
    // Below 9.0e15 a double holds each whole number exactly and the cast stays in range. A text
    // "12" so becomes the integer 12, while a field stored as a double keeps to double arithmetic.
    if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
        return Number::of(static_cast<std::int64_t>(d));
    return Number::of(d);
}

Value toValue(const Number& n)
{
    return n.whole ? Value(static_cast<long long>(n.i)) : Value(n.d);
}

// Walks the tree for one record. No value stands for an empty result; an integer overflow throws.
class Evaluator {
public:
    Evaluator(const std::vector<Value>& record, const QString& where) : record_(record), where_(where) {}

    std::optional<Number> operator()(const Node& n) const
    {
        switch (n.kind) {
            case Node::Kind::Constant:
                return toNumber(n.constant);
            case Node::Kind::Field:
                // The slot is not range-checked: the record must have the field order the resolver
                // used.
                return toNumber(record_[static_cast<size_t>(n.slot)]);
            case Node::Kind::Negate:
                return negate((*this)(n.terms.front()));
            case Node::Kind::Abs: {
                const auto a = (*this)(n.terms.front());
                // signbit also catches -0.0, which becomes 0.0. Going through negate() gives abs()
                // the same overflow check.
                return a && (a->whole ? a->i < 0 : std::signbit(a->d)) ? negate(a) : a;
            }
            case Node::Kind::Chain:
                return chain(n);
        }
        return std::nullopt;
    }

    // A single constant or field keeps its own value (a text stays a text).
    Value top(const Node& n) const
    {
        if (n.kind == Node::Kind::Constant)
            return n.constant;
        if (n.kind == Node::Kind::Field)
            return record_[static_cast<size_t>(n.slot)];
        const auto v = (*this)(n);
        return v ? toValue(*v) : Value();
    }

private:
    std::optional<Number> negate(const std::optional<Number>& a) const
    {
        if (!a)
            return std::nullopt;
        if (!a->whole)
            return Number::of(-a->d);
        // The smallest 64-bit integer has no positive counterpart, so negating it would be
        // undefined behaviour.
        if (a->i == std::numeric_limits<std::int64_t>::min())
            overflow();
        return Number::of(-a->i);
    }

    std::optional<Number> chain(const Node& n) const
    {
        auto acc = (*this)(n.terms.front());
        // One empty operand empties the whole chain: 5 + empty is empty, not 5. The operands after
        // it are not evaluated.
        for (size_t k = 0; acc && k < n.ops.size(); ++k) {
            const auto b = (*this)(n.terms[k + 1]);
            if (!b)
                return std::nullopt;
            acc = apply(n.ops[k], *acc, *b);
        }
        return acc;
    }

    std::optional<Number> apply(char16_t op, const Number& a, const Number& b) const
    {
        if (op == u'/') {
            // A division by zero shows an empty field rather than stopping the report.
            if (b.d == 0)
                return std::nullopt;
            // Division gives a double even for whole operands: 6 / 3 is 2.0, and the rest of the
            // chain goes on in double.
            return Number::of(a.d / b.d);
        }
        // One double operand is enough to leave integer arithmetic, and with it the overflow
        // error.
        if (!a.whole || !b.whole) {
            switch (op) {
                case u'+':
                    return Number::of(a.d + b.d);
                case u'-':
                    return Number::of(a.d - b.d);
                default:
                    return Number::of(a.d * b.d);
            }
        }
        std::int64_t r = 0;
        bool overflowed = false;
        switch (op) {
            case u'+':
                // The builtin reports a result that does not fit, where a plain signed "+" would
                // be undefined: 9223372036854775807 + 1 ends in overflow().
                overflowed = __builtin_add_overflow(a.i, b.i, &r);
                break;
            case u'-':
                overflowed = __builtin_sub_overflow(a.i, b.i, &r);
                break;
            default:
                overflowed = __builtin_mul_overflow(a.i, b.i, &r);
                break;
        }
        if (overflowed)
            overflow();
        return Number::of(r);
    }

    [[noreturn]] void overflow() const
    {
        throw VbError(err::Overflow,
                      QStringLiteral("%1: overflow, a whole number beyond the 64-bit range").arg(where_));
    }

    const std::vector<Value>& record_;
    const QString& where_;
};

}  // namespace

Expression Expression::parse(const QString& text, const Resolver& resolve)
{
    Expression e;
    // The tree is const and shared, so copies of an Expression point to the same nodes and
    // evaluating does not change them.
    e.root_ = std::make_shared<const Node>(Parser(text, resolve).parseAll());
    e.where_ = QStringLiteral("The expression %1").arg(quoted(text));
    return e;
}

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(const Expression&) = default;
Expression& Expression::operator=(const Expression&) = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Value Expression::evaluate(const std::vector<Value>& record) const
{
    // A default-constructed Expression has no tree and gives an empty value.
    return root_ ? Evaluator(record, where_).top(*root_) : Value();
}

// Replaces the quoted expression set by parse() as the start of the overflow message, from the
// next evaluate() on.
void Expression::describeAs(const QString& where)
{
    where_ = where;
}

const QString& Expression::describedAs() const
{
    return where_;
}

}  // namespace platform::reportrt
