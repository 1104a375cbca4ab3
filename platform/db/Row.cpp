// Result rows and the column lookup they share with cursors.
#include "platform/db/Columns.h"
#include "platform/db/Connection.h"

namespace platform::db {

namespace {

const QString kItemNotFound =
    QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal.");

}  // namespace

int findColumn(const QStringList& names, const QString& column)
{
    // A row has a handful of columns: a scan beats building a hash per result.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void throwUnknownColumn(const QString& column)
{
    throw VbError(err::ItemNotFound, QStringLiteral("%1 (%2)").arg(kItemNotFound, column));
}

void throwColumnOutOfRange(int index)
{
    throw VbError(err::ItemNotFound, QStringLiteral("%1 (%2)").arg(kItemNotFound).arg(index));
}

Row::Row(std::shared_ptr<const QStringList> names, std::vector<Value> values)
    : names_(names ? std::move(names) : std::make_shared<const QStringList>()), values_(std::move(values))
{
}

const Value& Row::operator[](const QString& column) const
{
    const int i = findColumn(*names_, column);
    if (i < 0)
        throwUnknownColumn(column);
    return values_[i];
}

const Value& Row::at(int index) const
{
    if (index < 0 || index >= size())
        throwColumnOutOfRange(index);
    return values_[index];
}

}  // namespace platform::db
