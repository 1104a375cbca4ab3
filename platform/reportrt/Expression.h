// The arithmetic of a report's computed fields, for example
//     Netto = abs(TblTrans_Penimbangan2.Berat1 - TblTrans_Penimbangan2.Berat2)
// Numbers, field names (with or without braces), + - * /, unary minus,
// parentheses and abs(). Whole numbers stay whole except through "/";
// a Null operand gives Null, as an empty field stays empty.
// Nesting is capped as the selection formula's is, and a chain such as
// "a + b + c" is one flat node, so no expression can exhaust the stack.
#pragma once

#include "platform/db/Value.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform::reportrt {

namespace err {
inline constexpr int Overflow = 6;  // "Overflow", numbered as the language runtime numbers it
}  // namespace err

class Expression {
public:
    // Gives the record slot of a field name, or -1 when the report has no such field.
    using Resolver = std::function<int(const QString& name)>;

    // Throws platform::VbError (err::InvalidReport) with a message naming the
    // fault; the caller adds the file and line. Parentheses, abs() and unary
    // minus nest at most formula::kMaxNesting deep.
    static Expression parse(const QString& text, const Resolver& resolve);

    Expression();
    ~Expression();
    Expression(const Expression&);
    Expression& operator=(const Expression&);
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // Throws platform::VbError (err::Overflow) when a whole-number result
    // does not fit in 64 bits; the message begins with describedAs().
    platform::db::Value evaluate(const std::vector<platform::db::Value>& record) const;

    // How an evaluation error names this expression, such as
    // "Report file "x.rpt", line 12, computed field Netto"; by default its text.
    void describeAs(const QString& where);
    const QString& describedAs() const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
    QString where_;
};

}  // namespace platform::reportrt
