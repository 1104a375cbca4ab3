// Binding parameters and reading columns of a prepared statement.
#include "platform/db/SqliteValues.h"

#include <sqlite3.h>

namespace platform::db {

namespace {

// Carries a Value into a prepared statement and back out of a result row. For binding, Overloaded
// merges one lambda per kind of value into a single visitor, so the type held in the variant picks
// the SQLite call. Reading goes the other way and switches on the type SQLite reports for the
// column. Text is bound as UTF-16 straight from the QString's own buffer, but read back as UTF-8.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers that do not deduce aggregate templates (clang 14).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

int bindValue(sqlite3_stmt* stmt, int position, const Value& v)
{
    return std::visit(Overloaded{
                          [&](std::monostate) { return sqlite3_bind_null(stmt, position); },
                          [&](std::int64_t i) { return sqlite3_bind_int64(stmt, position, i); },
                          [&](double d) { return sqlite3_bind_double(stmt, position, d); },
                          [&](const QString& s) {
                              // A null pointer would bind NULL, so an empty text gets a real one.
                              static const char16_t empty[] = u"";
                              const void* text = s.isEmpty() ? static_cast<const void*>(empty)
                                                             : static_cast<const void*>(s.constData());
                              // The length is in bytes, not characters: "abc" gives 6.
                              // SQLITE_STATIC makes SQLite keep the pointer instead of copying the
                              // text.
                              return sqlite3_bind_text16(stmt, position, text,
                                                         static_cast<int>(s.size() * sizeof(char16_t)), SQLITE_STATIC);
                          },
                          [&](const QByteArray& b) {
                              // An empty blob is bound with length zero, so it stays distinct from
                              // NULL.
                              if (b.isEmpty())
                                  return sqlite3_bind_zeroblob(stmt, position, 0);
                              return sqlite3_bind_blob64(stmt, position, b.constData(),
                                                         static_cast<sqlite3_uint64>(b.size()), SQLITE_STATIC);
                          },
                      },
                      v.storage());
}

Value columnValue(sqlite3_stmt* stmt, int index)
{
    // The type is asked before any value is read, since reading may convert the column and leave
    // its type undefined.
    switch (sqlite3_column_type(stmt, index)) {
        case SQLITE_INTEGER:
            return Value(static_cast<long long>(sqlite3_column_int64(stmt, index)));
        case SQLITE_FLOAT:
            return Value(sqlite3_column_double(stmt, index));
        case SQLITE_TEXT: {
            // Text first, then its size: the documented order that avoids a conversion.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
            // With the byte count passed, the text isn't cut at an embedded zero character.
            return Value(QString::fromUtf8(text, sqlite3_column_bytes(stmt, index)));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
            const int size = sqlite3_column_bytes(stmt, index);
            // SQLite returns a null pointer for a zero-length blob; this builds an empty
            // QByteArray that is not null.
            return Value(size > 0 ? QByteArray(data, size) : QByteArray("", 0));
        }
        default:
            return {};
    }
}

}  // namespace platform::db
