// The settings of an opened report, and running it.
#include "platform/reportrt/Report.h"

#include "platform/reportrt/Printing.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/reportrt/ReportRun.h"
#include "platform/vb/VbError.h"

namespace platform::reportrt {

// Keeps one report's settings and passes them to runReport() when pages are wanted. The setters
// check their input against the shared definition before storing it. Printing and PDF export each
// call run() afresh, so each queries the database again and needs setDataSource() first. The
// definition must not be null: the constructor parses its default selection, reading it from
// definition_, which is declared ahead of selection_ and so is already filled.
Report::Report(std::shared_ptr<const Definition> definition)
    : definition_(std::move(definition)), selection_(Formula::parse(definition_->selection))
{
}

void Report::setRecordSelectionFormula(const QString& text)
{
    // Parsed into a local and moved into selection_ only once each field has a slot, so a throw on
    // the way changes nothing.
    Formula formula = Formula::parse(text);
    for (const QString& field : formula.fields())
        if (definition_->slotOf(field) < 0)
            throw VbError(
                err::UnknownField,
                QStringLiteral("The report \"%1\" has no field {%2}: the selection formula \"%3\" cannot be used.")
                    .arg(path(), field, text));
    selection_ = std::move(formula);
}

void Report::requirePosition(int position) const
{
    if (!definition_->declares(position))
        throw VbError(err::NoSuchParameter,
                      QStringLiteral("The report \"%1\" has no parameter at position %2.").arg(path()).arg(position));
}

void Report::setParameter(int position, const QString& value)
{
    requirePosition(position);
    parameters_[position] = value;
}

QString Report::parameter(int position) const
{
    requirePosition(position);
    const auto it = parameters_.find(position);
    // A position set to "" answers the same as one never set, though only the former has an entry
    // in the map that run() passes on.
    return it == parameters_.end() ? QString() : it->second;
}

void Report::setDataSource(platform::db::Connection& connection)
{
    connection_ = &connection;
}

PageModel Report::run() const
{
    if (!connection_)
        throw VbError(err::NoDataSource, QStringLiteral("The report \"%1\" has no database to read.").arg(path()));
    return runReport(*definition_, selection_, parameters_, *connection_);
}

bool Report::print(const PrintTarget& target) const
{
    return printPages(run(), target);
}

void Report::exportPdf(const QString& path) const
{
    writePdf(run(), path);
}

}  // namespace platform::reportrt
