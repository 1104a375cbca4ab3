// Fetching, selecting and laying out the rows of a report.
#include "platform/reportrt/ReportRun.h"

#include "platform/db/Connection.h"
#include "platform/reportrt/Formula.h"
#include "platform/reportrt/Layout.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/reportrt/ReportFonts.h"
#include "platform/vb/Format.h"
#include "platform/vb/VbError.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace platform::reportrt {

using platform::db::Value;

namespace {

// Turns a report definition into laid-out pages. runReport() gets the fonts and the logo, opens a
// cursor on the query and refills one record for each row, query columns first and computed fields
// after them. The selection formula reads that same record through RowLookup. Rows that match go
// straight to the layout, or wait in memory until the last row is read when the report sorts.
// Errors from the logo query, from opening the cursor and from fetching pass through
// queryFailed(), which keeps their number and adds the report's path.
[[noreturn]] void queryFailed(const Definition& def, const VbError& e)
{
    throw VbError(e.number(),
                  QStringLiteral("The query of the report \"%1\" failed: %2").arg(def.path, e.description()));
}

QImage readLogo(const Definition& def, platform::db::Connection& connection)
{
    if (!def.logo)
        return {};
    Value blob;
    try {
        blob = connection.scalar(def.logo->query);
    } catch (const VbError& e) {
        queryFailed(def, e);
    }
    // No logo stored, or not an image: the report goes without one, as a
    // company that has not set its logo expects.
    return blob.isNull() ? QImage() : QImage::fromData(blob.toBlob());
}

// Orders values as the database does: Null first, numbers by value, text without case.
int compareValues(const Value& a, const Value& b)
{
    // Two Nulls count as equal, so the next sort key decides between them. A single Null comes
    // first, or last under a descending key.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const bool textA = std::holds_alternative<QString>(a.storage());
    const bool textB = std::holds_alternative<QString>(b.storage());
    if (textA || textB) {
        if (textA != textB)
            return textA ? 1 : -1;  // numbers before text
        // Both sides hold text by now, so std::get cannot throw. "abc" and "ABC" give 0.
        return std::get<QString>(a.storage()).compare(std::get<QString>(b.storage()), Qt::CaseInsensitive);
    }
    // Compared as numbers, 2 comes before 10; as text it would come after.
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The selection formula reads the current row through this.
class RowLookup {
public:
    // Holds a reference to the record, not a copy: the caller must refill that same vector for
    // each row and keep it alive as long as the lookup.
    RowLookup(const Definition& def, const std::vector<Value>& record) : record_(record)
    {
        // Keys are lower case, so the formula may spell a field in any case. Of two slot names
        // differing only in case, the later slot wins.
        for (int slot = 0; slot < def.slotCount(); ++slot)
            slots_.insert(def.slotName(slot).toLower(), slot);
    }

    const Value* operator()(const QString& name)
    {
        // The formula names its fields the same way on every row: remember each spelling.
        auto it = spellings_.constFind(name);
        // An unknown name is remembered too, as -1, and answers nullptr each time.
        if (it == spellings_.constEnd())
            it = spellings_.insert(name, slots_.value(name.toLower(), -1));
        return *it < 0 ? nullptr : &record_[static_cast<size_t>(*it)];
    }

private:
    const std::vector<Value>& record_;
    QHash<QString, int> slots_;
    QHash<QString, int> spellings_;
};

}  // namespace

PageModel runReport(const Definition& def, const Formula& selection, const std::map<int, QString>& parameters,
                    platform::db::Connection& connection)
{
    // Comes first so that missing fonts throw before any query is sent.
    const ReportFonts& fonts = ReportFonts::standard();
    // An optional, so that it can be created on a condition and still live until the function
    // returns, through the computed fields and the layout alike.
    std::optional<vb::ScopedThousandsSeparator> fixedNumbers;
    if (def.fixedNumbers)
        fixedNumbers.emplace(u',');
    Layout layout(def, parameters, fonts, readLogo(def, connection));

    std::optional<platform::db::Cursor> cursor;
    std::vector<int> columnOf;
    try {
        cursor.emplace(connection.cursor(def.query));
    } catch (const VbError& e) {
        queryFailed(def, e);
    }
    // Column indexes are looked up once, ahead of the rows, so a missing column is reported even
    // when the query returns no rows. Entry i belongs to slot i of the record.
    for (const QString& field : def.queryFields) {
        const int index = cursor->columnIndex(field);
        if (index < 0)
            throw VbError(
                err::InvalidReport,
                QStringLiteral("The query of the report \"%1\" gives no column \"%2\".").arg(def.path, field));
        columnOf.push_back(index);
    }

    std::vector<Value> record(static_cast<size_t>(def.slotCount()));
    RowLookup lookup(def, record);
    const Formula::FieldLookup fieldLookup = [&lookup](const QString& name) { return lookup(name); };
    const size_t queryCount = columnOf.size();
    std::vector<std::vector<Value>> kept;  // only when the report sorts

    // Wraps the fetch alone: an error from a computed field or the selection formula keeps its own
    // text.
    auto fetch = [&] {
        try {
            return cursor->next();
        } catch (const VbError& e) {
            queryFailed(def, e);
        }
    };
    while (fetch()) {
        for (size_t i = 0; i < queryCount; ++i)
            record[i] = cursor->value(columnOf[i]);
        // With 3 query fields, the first computed field lands in slot 3. An expression is given
        // the whole record, but at that moment only the query fields and the computed fields
        // before it hold this row's values.
        for (size_t i = 0; i < def.computed.size(); ++i)
            record[queryCount + i] = def.computed[i].expression.evaluate(record);
        // Has to follow the computed fields, since the formula can name those as well.
        if (!selection.matches(fieldLookup))
            continue;
        // Without a sort no row is held here. With one, the record is copied, because the next row
        // overwrites it.
        if (def.sort.empty())
            layout.addRecord(record);
        else
            kept.push_back(record);
    }

    if (!def.sort.empty()) {
        // Stable, so rows equal on every key stay in the order the query gave them.
        std::stable_sort(kept.begin(), kept.end(), [&def](const std::vector<Value>& a, const std::vector<Value>& b) {
            for (const SortKey& k : def.sort) {
                // The first key that differs decides. For values 5 and 3, c is 1: the 5 goes first
                // only when the key is descending. Equal rows must answer false, as
                // std::stable_sort requires.
                const int c = compareValues(a[static_cast<size_t>(k.slot)], b[static_cast<size_t>(k.slot)]);
                if (c != 0)
                    return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
        for (const auto& r : kept)
            layout.addRecord(r);
    }
    return layout.finish();
}

}  // namespace platform::reportrt
