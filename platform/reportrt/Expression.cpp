// Parsing (recursive descent) and evaluating computed-field expressions.
#include "platform/reportrt/Expression.h"

#include "platform/reportrt/ReportErrors.h"
#include "platform/vb/VbError.h"

#include <cmath>
#include <optional>

namespace platform::reportrt {

using platform::db::Value;

struct Expression::Node {
    enum class Op { Constant, Field, Add, Sub, Mul, Div, Neg, Abs };
    Op op = Op::Constant;
    Value constant;
    int slot = -1;
    std::shared_ptr<const Node> left, right;
};

namespace {

using Node = Expression::Node;
using NodePtr = std::shared_ptr<const Node>;

[[noreturn]] void fail(const QString& text, qsizetype at, const QString& what)
{
    throw VbError(err::InvalidReport,
                  QStringLiteral("%1 at column %2 of the expression \"%3\"").arg(what).arg(at + 1).arg(text));
}

class Parser {
public:
    Parser(const QString& text, const Expression::Resolver& resolve) : text_(text), resolve_(resolve) {}

    NodePtr parseAll()
    {
        NodePtr n = sum();
        skipBlanks();
        if (pos_ < text_.size())
            fail(text_, pos_, QStringLiteral("Unexpected \"%1\"").arg(text_[pos_]));
        return n;
    }

private:
    NodePtr sum()
    {
        NodePtr n = product();
        while (true) {
            if (accept(u'+'))
                n = binary(Node::Op::Add, n, product());
            else if (accept(u'-'))
                n = binary(Node::Op::Sub, n, product());
            else
                return n;
        }
    }

    NodePtr product()
    {
        NodePtr n = unary();
        while (true) {
            if (accept(u'*'))
                n = binary(Node::Op::Mul, n, unary());
            else if (accept(u'/'))
                n = binary(Node::Op::Div, n, unary());
            else
                return n;
        }
    }

    NodePtr unary()
    {
        if (accept(u'-')) {
            auto n = std::make_shared<Node>();
            n->op = Node::Op::Neg;
            n->left = unary();
            return n;
        }
        return primary();
    }

    NodePtr primary()
    {
        skipBlanks();
        if (pos_ >= text_.size())
            fail(text_, pos_, QStringLiteral("A value is missing"));
        if (accept(u'(')) {
            NodePtr n = sum();
            expect(u')');
            return n;
        }
        const QChar c = text_[pos_];
        if (c.isDigit())
            return number();
        if (c == u'{') {
            const qsizetype start = pos_;
            const qsizetype close = text_.indexOf(u'}', pos_);
            if (close < 0)
                fail(text_, start, QStringLiteral("A \"}\" is missing"));
            pos_ = close + 1;
            return field(text_.mid(start + 1, close - start - 1).trimmed(), start);
        }
        if (c.isLetter() || c == u'_') {
            const qsizetype start = pos_;
            const QString name = identifier();
            if (name.compare(u"abs", Qt::CaseInsensitive) == 0 && accept(u'(')) {
                auto n = std::make_shared<Node>();
                n->op = Node::Op::Abs;
                n->left = sum();
                expect(u')');
                return n;
            }
            return field(name, start);
        }
        fail(text_, pos_, QStringLiteral("Unexpected \"%1\"").arg(c));
    }

    NodePtr number()
    {
        const qsizetype start = pos_;
        while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == u'.'))
            ++pos_;
        const QString digits = text_.mid(start, pos_ - start);
        auto n = std::make_shared<Node>();
        bool ok = false;
        if (!digits.contains(u'.')) {
            n->constant = Value(digits.toLongLong(&ok));
        } else {
            n->constant = Value(digits.toDouble(&ok));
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

    NodePtr field(const QString& name, qsizetype at)
    {
        const int slot = resolve_(name);
        if (slot < 0)
            fail(text_, at, QStringLiteral("The report has no field \"%1\"").arg(name));
        auto n = std::make_shared<Node>();
        n->op = Node::Op::Field;
        n->slot = slot;
        return n;
    }

    static NodePtr binary(Node::Op op, NodePtr left, NodePtr right)
    {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->left = std::move(left);
        n->right = std::move(right);
        return n;
    }

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    bool accept(QChar c)
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void expect(QChar c)
    {
        if (!accept(c))
            fail(text_, pos_, QStringLiteral("A \"%1\" is missing").arg(c));
    }

    const QString& text_;
    const Expression::Resolver& resolve_;
    qsizetype pos_ = 0;
};

// A value as a number: whole when it is a whole number (a text is read as a number).
struct Number {
    bool whole = true;
    std::int64_t i = 0;
    double d = 0;
};

std::optional<Number> toNumber(const Value& v)
{
    if (v.isNull())
        return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(&v.storage()))
        return Number{true, *i, static_cast<double>(*i)};
    if (const auto* d = std::get_if<double>(&v.storage()))
        return Number{false, 0, *d};
    const double d = v.toDouble();
    if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
        return Number{true, static_cast<std::int64_t>(d), d};
    return Number{false, 0, d};
}

Value evaluateNode(const Node& n, const std::vector<Value>& record)
{
    switch (n.op) {
        case Node::Op::Constant:
            return n.constant;
        case Node::Op::Field:
            return record[static_cast<size_t>(n.slot)];
        default:
            break;
    }
    const auto a = toNumber(evaluateNode(*n.left, record));
    if (!a)
        return {};
    if (n.op == Node::Op::Neg)
        return a->whole ? Value(static_cast<long long>(-a->i)) : Value(-a->d);
    if (n.op == Node::Op::Abs)
        return a->whole ? Value(static_cast<long long>(a->i < 0 ? -a->i : a->i)) : Value(std::fabs(a->d));
    const auto b = toNumber(evaluateNode(*n.right, record));
    if (!b)
        return {};
    const bool whole = a->whole && b->whole;
    switch (n.op) {
        case Node::Op::Add:
            return whole ? Value(static_cast<long long>(a->i + b->i)) : Value(a->d + b->d);
        case Node::Op::Sub:
            return whole ? Value(static_cast<long long>(a->i - b->i)) : Value(a->d - b->d);
        case Node::Op::Mul:
            return whole ? Value(static_cast<long long>(a->i * b->i)) : Value(a->d * b->d);
        case Node::Op::Div:
            // A division by zero shows an empty field rather than stopping the report.
            return b->d == 0 ? Value() : Value(a->d / b->d);
        default:
            return {};
    }
}

}  // namespace

Expression Expression::parse(const QString& text, const Resolver& resolve)
{
    Expression e;
    e.root_ = Parser(text, resolve).parseAll();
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
    return root_ ? evaluateNode(*root_, record) : Value();
}

}  // namespace platform::reportrt
