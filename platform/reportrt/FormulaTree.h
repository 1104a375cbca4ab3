// The parsed form of a selection formula: a tree of conditions whose operands
// are literals or fields, a field standing as its place in the formula's list.
#pragma once

#include "platform/db/StoredDateTime.h"
#include "platform/reportrt/Formula.h"
#include "platform/reportrt/FormulaLike.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace platform::reportrt::formula {

// A date and a time of day as written, without a time zone: stored date-times
// are local wall-clock text, so comparing them needs no zone. The same type the
// database layer reads stored date-times into, so a DateTime literal and a
// stored value compare field by field.
using LocalDateTime = db::LocalDateTime;

// Texts keep the case they were written in: '=' and '<' compare through
// QString::compare without case, which needs no folded copy.
using Literal = std::variant<std::int64_t, double, QString, QDate, LocalDateTime>;

struct FieldRef {
    int index;  // into Formula::Node::fields
};

using Operand = std::variant<FieldRef, Literal>;

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

struct Condition;

struct Constant {
    bool value;
};

// "a and b and c" is one node with three terms, so a long chain stays flat.
struct AllOf {
    std::vector<Condition> terms;
};

struct AnyOf {
    std::vector<Condition> terms;
};

struct Negation {
    std::unique_ptr<Condition> term;
};

struct Comparison {
    Operand left;
    CompareOp op;
    Operand right;
};

// "= [..]" and "in [..]": equal to one of the values; "<> [..]": equal to none.
struct OneOf {
    Operand value;
    std::vector<Literal> values;
    bool negated;
};

// "in low to high", both ends included.
struct Between {
    Operand value;
    Operand low;
    Operand high;
};

struct Like {
    Operand value;
    std::vector<LikePattern> patterns;
    bool everything;  // one of the patterns is only '*': every row, Null included
};

struct Condition {
    std::variant<Constant, AllOf, AnyOf, Negation, Comparison, OneOf, Between, Like> test;
};

}  // namespace platform::reportrt::formula

namespace platform::reportrt {

// A parsed formula: the fields it names, each once, and its condition.
struct Formula::Node {
    QStringList fields;
    formula::Condition condition;
};

}  // namespace platform::reportrt
