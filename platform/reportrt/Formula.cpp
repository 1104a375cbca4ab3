// A selection formula: parsed once into a shared, immutable tree, then asked
// about each row. Every field is looked up before the row is evaluated, so an
// unknown field fails on the first row whatever the data.
#include "platform/reportrt/Formula.h"

#include "platform/reportrt/FormulaEvaluator.h"
#include "platform/reportrt/FormulaParser.h"
#include "platform/reportrt/FormulaTree.h"
#include "platform/vb/VbError.h"

#include <array>
#include <span>
#include <vector>

namespace platform::reportrt {

Formula Formula::parse(const QString& text)
{
    Formula f;
    f.text_ = text;
    if (!text.trimmed().isEmpty())
        f.root_ = std::make_shared<const Node>(formula::parse(text));
    return f;
}

Formula::Formula() = default;
Formula::~Formula() = default;
Formula::Formula(const Formula&) = default;
Formula& Formula::operator=(const Formula&) = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;

const QString& Formula::text() const
{
    return text_;
}

QStringList Formula::fields() const
{
    return root_ ? root_->fields : QStringList();
}

bool Formula::matches(const FieldLookup& lookup) const
{
    if (!root_)
        return true;
    const QStringList& names = root_->fields;
    // Room for the fields of any usual formula on the stack: no allocation per row.
    constexpr std::size_t kOnStack = 16;
    const auto count = std::size_t(names.size());
    std::array<const db::Value*, kOnStack> onStack{};
    std::vector<const db::Value*> onHeap(count > kOnStack ? count : 0);
    const std::span<const db::Value*> values(count > kOnStack ? onHeap.data() : onStack.data(), count);
    for (qsizetype i = 0; i < names.size(); ++i) {
        values[std::size_t(i)] = lookup ? lookup(names[i]) : nullptr;
        if (!values[std::size_t(i)])
            throw VbError(err::UnknownField, QStringLiteral("Unknown field {%1}").arg(names[i]));
    }
    return formula::evaluate(root_->condition, values);
}

}  // namespace platform::reportrt
