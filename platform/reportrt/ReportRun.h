// Running a report: its query through a cursor, the selection formula and the
// computed fields over each row, the sort, then the layout into pages.
#pragma once

#include "platform/reportrt/Definition.h"
#include "platform/reportrt/PageModel.h"

#include <QString>
#include <map>

namespace platform::db {
class Connection;
}

namespace platform::reportrt {

class Formula;

// Throws platform::VbError: the database layer's number when the query fails
// (the text names the report file), err::UnknownField from the formula,
// err::InvalidReport when the query does not give a field the file names,
// err::FontMissing when the report fonts cannot be loaded.
PageModel runReport(const Definition& definition, const Formula& selection, const std::map<int, QString>& parameters,
                    platform::db::Connection& connection);

}  // namespace platform::reportrt
