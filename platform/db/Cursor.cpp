// Streaming a SELECT one row at a time.
#include "platform/db/Columns.h"
#include "platform/db/CursorImpl.h"

namespace platform::db {

Cursor::Cursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;

bool Cursor::next()
{
    if (!impl_)
        return false;
    impl_->onRow = false;
    // After the last row the statement is reset at once, so a cursor left
    // lying around holds no read lock against the other stations.
    impl_->onRow = impl_->statement.next();
    return impl_->onRow;
}

Value Cursor::value(int index) const
{
    if (!impl_ || !impl_->onRow)
        throw VbError(err::NoCurrentRow,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (index < 0 || index >= columnCount())
        throwColumnOutOfRange(index);
    return impl_->statement.value(index);
}

Value Cursor::value(const QString& column) const
{
    const int i = columnIndex(column);
    if (i < 0)
        throwUnknownColumn(column);
    return value(i);
}

int Cursor::columnIndex(const QString& column) const
{
    return impl_ ? findColumn(*impl_->names, column) : -1;
}

int Cursor::columnCount() const
{
    return impl_ ? static_cast<int>(impl_->names->size()) : 0;
}

}  // namespace platform::db
