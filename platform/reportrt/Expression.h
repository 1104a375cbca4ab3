// The arithmetic of a report's computed fields, for example
//     Netto = abs(TblTrans_Penimbangan2.Berat1 - TblTrans_Penimbangan2.Berat2)
// Numbers, field names (with or without braces), + - * /, unary minus,
// parentheses and abs(). Whole numbers stay whole except through "/";
// a Null operand gives Null, as an empty field stays empty.
#pragma once

#include "platform/db/Value.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform::reportrt {

class Expression {
public:
    // Gives the record slot of a field name, or -1 when the report has no such field.
    using Resolver = std::function<int(const QString& name)>;

    // Throws platform::VbError (err::InvalidReport) with a message naming the
    // fault; the caller adds the file and line.
    static Expression parse(const QString& text, const Resolver& resolve);

    Expression();
    ~Expression();
    Expression(const Expression&);
    Expression& operator=(const Expression&);
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    platform::db::Value evaluate(const std::vector<platform::db::Value>& record) const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
};

}  // namespace platform::reportrt
