// A row for formula tests: named values found without case, as a report's
// columns are, recording the names asked for.
#pragma once

#include "platform/db/Value.h"
#include "platform/reportrt/Formula.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

namespace platform::reportrt::formula_testing {

class FormulaRow {
public:
    using Values = std::vector<std::pair<QString, db::Value>>;

    FormulaRow(std::initializer_list<std::pair<QString, db::Value>> values) : values_(values) {}
    explicit FormulaRow(Values values) : values_(std::move(values)) {}

    // Records every name asked for, exactly as passed.
    Formula::FieldLookup lookup()
    {
        return [this](const QString& name) -> const db::Value* {
            asked.append(name);
            for (const auto& [key, value] : values_) {
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return &value;
            }
            return nullptr;
        };
    }

    QStringList asked;

private:
    Values values_;
};

}  // namespace platform::reportrt::formula_testing
