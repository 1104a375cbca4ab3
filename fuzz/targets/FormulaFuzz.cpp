// The selection formula and the computed-field expression over any text: parsed, then
// evaluated over sample values. Their own errors are refusals; anything else is a fault.
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/FuzzInput.h"
#include "fuzz/targets/SampleValues.h"
#include "platform/reportrt/Expression.h"
#include "platform/reportrt/Formula.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/vb/VbError.h"

namespace vurno::fuzz {

using platform::VbError;
namespace rr = platform::reportrt;

int fuzzSelectionFormula(const std::uint8_t* data, std::size_t size)
{
    const QString text = textOf(data, size);
    rr::Formula formula;
    try {
        formula = rr::Formula::parse(text);
    } catch (const VbError& e) {
        if (e.number() != rr::err::FormulaSyntax)
            fuzzUnexpectedError(e.number(), e.description());
        return 0;
    }
    fuzzCheck(formula.text() == text, "the formula does not keep its text");
    const QStringList fields = formula.fields();
    for (qsizetype i = 0; i < fields.size(); ++i)
        for (qsizetype j = i + 1; j < fields.size() && j < i + 8; ++j)
            fuzzCheck(fields[i].compare(fields[j], Qt::CaseInsensitive) != 0, "a field is listed twice");
    try {
        formula.matches([](const QString& name) { return &sampleFor(name); });
    } catch (const VbError& e) {
        fuzzUnexpectedError(e.number(), e.description());
    }
    return 0;
}

int fuzzComputedField(const std::uint8_t* data, std::size_t size)
{
    const auto& values = sampleValues();
    // Every name is a field: the first character picks its sample, so that the search
    // reaches the evaluation of any value.
    const auto resolve = [&values](const QString& name) -> int {
        return name.isEmpty() ? 0 : static_cast<int>(name.front().toCaseFolded().unicode() % values.size());
    };
    rr::Expression expression;
    try {
        expression = rr::Expression::parse(textOf(data, size), resolve);
    } catch (const VbError& e) {
        if (e.number() != rr::err::InvalidReport)
            fuzzUnexpectedError(e.number(), e.description());
        return 0;
    }
    try {
        const rr::Expression copy = expression;
        const platform::db::Value v = copy.evaluate(values);
        v.toString();
    } catch (const VbError& e) {
        if (e.number() != rr::err::Overflow)
            fuzzUnexpectedError(e.number(), e.description());
    }
    return 0;
}

}  // namespace vurno::fuzz
