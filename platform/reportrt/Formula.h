// The record-selection formula language of the report files: parsed once,
// then evaluated over the typed values of each row. Never pasted into SQL.
#pragma once

#include "platform/db/Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform::reportrt {

class Formula {
public:
    // Gives the value of a field named "Table.Field" (as written in the
    // formula, any case), or nullptr when the report has no such field.
    using FieldLookup = std::function<const platform::db::Value*(const QString& tableDotField)>;

    // An empty or blank text selects every row. Throws platform::VbError
    // (err::FormulaSyntax) naming the place of a syntax error.
    static Formula parse(const QString& text);

    Formula();
    ~Formula();
    Formula(const Formula&);
    Formula& operator=(const Formula&);
    Formula(Formula&&) noexcept;
    Formula& operator=(Formula&&) noexcept;

    const QString& text() const;
    // The fields the formula names, "Table.Field" as written, each once.
    QStringList fields() const;

    // True when the row passes. Throws platform::VbError (err::UnknownField)
    // for a field the lookup does not know.
    bool matches(const FieldLookup& lookup) const;

    struct Node;

private:
    QString text_;
    std::shared_ptr<const Node> root_;  // null: every row
};

namespace err {
inline constexpr int FormulaSyntax = 20515;  // "Error in formula"
inline constexpr int UnknownField = 20516;
}  // namespace err

}  // namespace platform::reportrt
