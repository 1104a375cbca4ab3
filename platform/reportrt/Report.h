// An opened report: its definition (read from the file, shared), and the
// settings a caller gives before showing, printing or exporting it: the
// record selection formula, parameter values by position, the database.
// Nothing is queried until run(), print() or exportPdf().
#pragma once

#include "platform/reportrt/Definition.h"
#include "platform/reportrt/Formula.h"
#include "platform/reportrt/PageModel.h"
#include "platform/reportrt/PrintTarget.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace platform::db {
class Connection;
}

namespace platform::reportrt {

class Report {
public:
    explicit Report(std::shared_ptr<const Definition> definition);

    const QString& path() const { return definition_->path; }
    const Definition& definition() const { return *definition_; }

    // Replaces the file's default selection. Parsed here: a syntax error
    // throws err::FormulaSyntax, a field the report's query does not select
    // err::UnknownField; the report then keeps its previous selection.
    void setRecordSelectionFormula(const QString& text);
    const QString& recordSelectionFormula() const { return selection_.text(); }

    // Positions the file does not declare throw err::NoSuchParameter.
    void setParameter(int position, const QString& value);
    QString parameter(int position) const;  // "" until set
    const std::vector<int>& declaredParameters() const { return definition_->parameters; }

    // The program's one connection; not owned, must outlive the calls below.
    void setDataSource(platform::db::Connection& connection);

    // Queries, selects and lays out the report now. Throws on a failing query
    // (the database layer's number) and err::NoDataSource without a connection.
    PageModel run() const;
    // Runs the report and prints it; false when the operator cancelled the
    // print dialog. Throws err::PrinterUnavailable when nothing could be printed.
    bool print(const PrintTarget& target = PrintTarget::defaultPrinter()) const;
    // Runs the report and writes it as a PDF file (err::CannotWritePdf).
    void exportPdf(const QString& path) const;

private:
    void requirePosition(int position) const;

    std::shared_ptr<const Definition> definition_;
    Formula selection_;
    std::map<int, QString> parameters_;
    platform::db::Connection* connection_ = nullptr;
};

}  // namespace platform::reportrt
