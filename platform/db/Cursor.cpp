// Streaming a SELECT one row at a time.
#include "platform/db/Columns.h"
#include "platform/db/CursorImpl.h"
#include "platform/db/ErrorMapping.h"
#include "platform/db/Variants.h"

#include <QSqlError>

namespace platform::db {

Cursor::Cursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;

bool Cursor::next()
{
    if (!impl_ || impl_->ended)
        return false;
    QSqlQuery& q = impl_->statement.query();
    if (q.next()) {
        impl_->onRow = true;
        return true;
    }
    impl_->onRow = false;
    impl_->ended = true;
    const QSqlError error = q.lastError();
    // Ends the read now rather than when the cursor goes, so a cursor left
    // lying around after its last row holds no lock against other stations.
    impl_->statement.finish();
    if (error.type() != QSqlError::NoError)
        throw toVbError(error);
    return false;
}

Value Cursor::value(int index) const
{
    if (!impl_ || !impl_->onRow)
        throw VbError(err::NoCurrentRow,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    if (index < 0 || index >= columnCount())
        throwColumnOutOfRange(index);
    return fromVariant(impl_->statement.query().value(index));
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
