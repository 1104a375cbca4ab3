// The browse value store: the browsed fields as columns of one rowset of one batch, and the
// browsed tables' rowsets by the tables' aliases.
#include "tolvark/browsevaluestore.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComVariant.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/sa_error.h"
#include "tolvark/sarowsethelper.h"

namespace tolvark {

using platform::com::ComPtr;
using platform::com::ComVariant;

namespace {

// Keeps browsed values in two places: field values as columns of a single rowset, and table
// records as whole rowsets keyed by alias. MergeFieldValues appends a reply's fields on the right
// and pads the rows, while columnCounts_ remembers how many cells of each column are real, and the
// read methods cut their answers to that count. SetBatchSize starts the field side afresh, so it
// must have succeeded before a merge can work. Inside the store failures travel as _com_error, and
// boundary turns them into HRESULTs for the callers. The public methods share one recursive mutex
// because some call others.
constexpr std::string_view unit = "browsevaluestore";

using Lock = std::lock_guard<std::recursive_mutex>;

// Runs a method body and turns a _com_error raised in it into the HRESULT to return. Other
// exception types are not caught, and since the function is noexcept they would end the process
// through std::terminate.
template <typename Body>
HRESULT boundary(Body&& body) noexcept
{
    try {
        return body();
    } catch (const _com_error& error) {
        return sa_error::ErrorToHResult(error);
    }
}

// The table's identity in the map: its alias, which names it in the report. Empty for none.
std::optional<std::u16string> tableKey(sa::IPQXTable* table)
{
    if (table == nullptr) {
        return std::nullopt;
    }
    // A null table or a failed read gives no key, which differs from an empty alias: the empty
    // string is a key like any other.
    BSTR alias = nullptr;
    if (FAILED(table->get_Alias(&alias))) {
        return std::nullopt;
    }
    // The length comes from SysStringLen, so the text is not cut at an embedded zero, and a null
    // BSTR becomes an empty key. The BSTR belongs to this function and is freed once copied.
    std::u16string key = alias == nullptr ? std::u16string() : std::u16string(alias, SysStringLen(alias));
    SysFreeString(alias);
    return key;
}

ComPtr<sa::IPQXRecordBatch> batchAt(sa::IPQXRowset* rowset, LONG index)
{
    ComPtr<sa::IPQXRecordBatches> batches;
    sa_error::Call(unit, [&] { return rowset->get_Batches(batches.put()); });
    ComPtr<sa::IPQXRecordBatch> batch;
    sa_error::Call(unit, [&] { return batches->get_Item(index, batch.put()); });
    return batch;
}

LONG batchCount(sa::IPQXRowset* rowset)
{
    ComPtr<sa::IPQXRecordBatches> batches;
    sa_error::Call(unit, [&] { return rowset->get_Batches(batches.put()); });
    return countOf(batches.get(), unit);
}

// Calls visit(record) for the records of every batch of the rowset, in order, until visit returns
// false. The record is the reader's: it shows the current record only until the next move.
template <typename Visit>
void forEachRecord(sa::IPQXRowset* rowset, Visit&& visit)
{
    const LONG batches = batchCount(rowset);
    for (LONG b = 0; b < batches; ++b) {
        const ComPtr<sa::IPQXRecordBatch> batch = batchAt(rowset, b);
        ComPtr<sa::IPQXRecordReader> reader;
        sa_error::Call(unit, [&] { return batch->CreateReader(reader.put()); });
        ComPtr<sa::IPQXRecord> record;
        // The record is fetched once per batch, before the first move, because the same object
        // shows each record in turn as the reader advances.
        sa_error::Call(unit, [&] { return reader->get_CurrentRecord(record.put()); });
        // Only S_OK continues. Another success code, such as S_FALSE, ends this batch and the
        // outer loop goes on to the next one, while a failure leaves through _com_error.
        for (HRESULT moved = sa_error::Call(unit, [&] { return reader->MoveFirst(); }); moved == S_OK;
             moved = sa_error::Call(unit, [&] { return reader->MoveNext(); })) {
            if (!visit(record.get())) {
                return;
            }
        }
    }
}

ComPtr<sa::IPQXRecord> newRecord()
{
    return createModelObject<sa::IPQXRecord>(CLSID_Record, u"Record", unit);
}

}  // namespace

CBrowseValueStore::CBrowseValueStore()
{
    SetBatchSize(100);
}

CBrowseValueStore::~CBrowseValueStore() = default;

LONG CBrowseValueStore::GetBatchSize()
{
    const Lock lock(mutex_);
    LONG size = 0;
    // A failed read is reported as 0, just like a missing rowset, so callers cannot tell the two
    // apart.
    if (!values_ || FAILED(values_->get_BatchSize(&size))) {
        return 0;
    }
    return size;
}

HRESULT CBrowseValueStore::SetBatchSize(LONG n)
{
    const Lock lock(mutex_);
    return boundary([&] {
        // Both objects are made before the old rowset goes: a failure leaves the store as it was.
        const auto rowset = createModelObject<sa::IPQXRowset>(CLSID_Rowset, u"Rowset", unit);
        const auto batch = createModelObject<sa::IPQXRecordBatch>(CLSID_RecordBatch, u"RecordBatch", unit);
        sa_error::Call(unit, [&] { return rowset->put_BatchSize(n); });
        ComPtr<sa::IPQXRecordBatches> batches;
        sa_error::Call(unit, [&] { return rowset->get_Batches(batches.put()); });
        // The single batch is added up front because MergeFieldValues takes batch 0 without
        // looking whether there is one.
        sa_error::Call(unit, [&] { return batches->Add(batch.get()); });
        // From here the store changes. The row list and the column counts describe the old rowset,
        // so they must be emptied together with the switch, or later merges would append cells to
        // records that the new batch does not hold.
        values_ = rowset;
        rows_.clear();
        columnCounts_.clear();
        return S_OK;
    });
}

bool CBrowseValueStore::HasTable(sa::IPQXTable* table)
{
    const Lock lock(mutex_);
    const std::optional<std::u16string> key = tableKey(table);
    return key && tables_.contains(*key);
}

HRESULT CBrowseValueStore::MergeFieldValues(sa::IPQXFields* fields, sa::IPQXRowset* reply)
{
    if (fields == nullptr || reply == nullptr) {
        return E_POINTER;
    }
    const Lock lock(mutex_);
    return boundary([&] {
        if (!values_) {
            return E_UNEXPECTED;
        }
        // Every value the reply holds, record by record, whatever batch it came in: the store has
        // one batch, and a record of the reply may hold fewer values than fields were asked for.
        const LONG fieldCount = countOf(fields, unit);
        std::vector<std::vector<ComVariant>> rows;
        forEachRecord(reply, [&](sa::IPQXRecord* record) {
            // The row starts with one empty value per requested field, so a record that holds
            // fewer values leaves the rest empty. With 3 fields and a record of 2 values, held is
            // 2 and the third cell stays empty; values beyond the field count are ignored.
            std::vector<ComVariant>& row = rows.emplace_back(static_cast<std::size_t>(fieldCount));
            const LONG held = std::min(countOf(record, unit), fieldCount);
            for (LONG v = 0; v < held; ++v) {
                sa_error::Call(unit, [&] { return record->get_Value(v, row[static_cast<std::size_t>(v)].receive()); });
            }
            return true;
        });

        ComPtr<sa::IPQXRowsetMetaData> metaData;
        sa_error::Call(unit, [&] { return values_->get_MetaData(metaData.put()); });
        // A new rowset may have no metadata yet, so the first merge creates it and attaches it
        // before adding columns.
        if (!metaData) {
            metaData = createModelObject<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData, u"RowsetMetaData", unit);
            sa_error::Call(unit, [&] { return values_->put_MetaData(metaData.get()); });
        }
        ComPtr<sa::IPQXFields> columns;
        sa_error::Call(unit, [&] { return metaData->get_Fields(columns.put()); });
        // Taken before any column is added: it is the number of cells a new row needs to the left
        // of this merge's values.
        const LONG columnsBefore = countOf(columns.get(), unit);

        // Each stored row gets one cell per merged field: the reply's value, or an empty one past
        // the reply's records. Rows are added up to the batch size (and the reply's length).
        const ComPtr<sa::IPQXRecordBatch> batch = batchAt(values_.get(), 0);
        LONG batchSize = 0;
        sa_error::Call(unit, [&] { return values_->get_BatchSize(&batchSize); });
        const LONG replied = static_cast<LONG>(rows.size());
        // The largest of the three lengths, so that no existing row is missed and no replied
        // record is lost. With batch size 100, 120 stored rows and 5 replied records the total is
        // 120: rows 0 to 4 get values and rows 5 to 119 get empty cells.
        const LONG total = std::max({batchSize, static_cast<LONG>(rows_.size()), replied});
        const ComVariant empty;
        for (LONG j = 0; j < total; ++j) {
            // Rows already stored are the same objects the batch holds, so appending to them
            // widens the batch's records directly. Only rows past the end of rows_ are created.
            const bool added = static_cast<std::size_t>(j) >= rows_.size();
            const ComPtr<sa::IPQXRecord> record = added ? newRecord() : rows_[static_cast<std::size_t>(j)];
            if (added) {
                // A new row holds empty cells for the columns merged before.
                sa_error::Call(unit, [&] { return record->put_Count(columnsBefore); });
            }
            for (LONG v = 0; v < fieldCount; ++v) {
                const VARIANT& value =
                    j < replied ? rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(v)].get() : empty.get();
                sa_error::Call(unit, [&] { return record->Append(value); });
            }
            // A new record joins the batch and rows_ at the same index, which keeps row j of both
            // the same record.
            if (added) {
                sa_error::Call(unit, [&] { return batch->AddRecord(record.get()); });
                rows_.push_back(record);
            }
        }

        // The columns follow in the order their cells were appended, and each gets its entry in
        // columnCounts_ at the same position. Readers use one index for the metadata, the cells
        // and the counts, so the three must stay in step.
        for (LONG v = 0; v < fieldCount; ++v) {
            ComPtr<sa::IPQXField> field;
            sa_error::Call(unit, [&] { return fields->get_Item(v, field.put()); });
            sa_error::Call(unit, [&] { return columns->Add(field.get()); });
            // All fields of one merge share the same counts. A reply of 3 records under batch size
            // 100 stores 3 and 100, although the column has at least 100 cells.
            columnCounts_.push_back(HeldValues{replied, batchSize});
        }
        return S_OK;
    });
}

HRESULT CBrowseValueStore::SetTableValues(sa::IPQXTable* table, sa::IPQXRowset* rowset)
{
    if (table == nullptr || rowset == nullptr) {
        return E_POINTER;
    }
    const Lock lock(mutex_);
    return boundary([&] {
        const std::optional<std::u16string> key = tableKey(table);
        if (!key) {
            return E_INVALIDARG;
        }
        LONG records = 0;
        // The records are counted by walking all batches, since the count has to cover the whole
        // rowset and not just its first batch.
        forEachRecord(rowset, [&](sa::IPQXRecord*) {
            ++records;
            return true;
        });
        LONG asked = 0;
        // The number asked for is the batch size of the rowset passed in, not that of the store's
        // values rowset.
        sa_error::Call(unit, [&] { return rowset->get_BatchSize(&asked); });
        // Done after all the reads, so a failed one leaves an earlier entry in place. Browsing a
        // table again replaces its entry, and the entry refers to the caller's rowset itself, not
        // to a copy.
        tables_[*key] = HeldTable{ComPtr<sa::IPQXRowset>(rowset), HeldValues{records, asked}};
        return S_OK;
    });
}

HRESULT CBrowseValueStore::GetFieldValues(LCID lcid, sa::IPQXField* field, bool convert, LONG limit,
                                          sa::IPQXValues** values)
{
    if (values == nullptr || field == nullptr) {
        return E_POINTER;
    }
    *values = nullptr;
    const Lock lock(mutex_);
    return boundary([&] {
        ComPtr<sa::IPQXRowsetMetaData> metaData;
        if (values_) {
            sa_error::Call(unit, [&] { return values_->get_MetaData(metaData.put()); });
        }
        const LONG position = sarowsethelper::FieldPosition(metaData.get(), field);
        // A field without a column is refused with E_INVALIDARG, and so is one whose position has
        // no count, because the padding could not be told from values.
        if (position < 0 || static_cast<std::size_t>(position) >= columnCounts_.size()) {
            return E_INVALIDARG;
        }
        // Only the values the server gave: the padding rows below them are no values of the field.
        const LONG held = columnCounts_[static_cast<std::size_t>(position)].records;
        // With limit 50 and 3 values held, 3 are read. A limit of zero or less, or a column
        // without values, gives an empty collection and not an error.
        const LONG maximum = std::min(limit, held);
        ComPtr<sa::IPQXValues> read;
        if (maximum < 1) {
            read = sarowsethelper::NewValues(unit);
        } else {
            sa_error::Call(
                unit, [&] { return sarowsethelper::ReadFieldValues(values_.get(), position, maximum, read.put()); });
        }
        if (!convert) {
            *values = read.detach();
            return S_OK;
        }
        // Sorting works on the values already cut to the limit, so dropping duplicates can leave
        // fewer than the limit even when the column holds more distinct ones.
        sa_error::Call(unit, [&] { return sarowsethelper::SortValues(lcid, read.get(), values); });
        return S_OK;
    });
}

HRESULT CBrowseValueStore::GetTableValues(sa::IPQXTable* table, LONG limit, sa::IPQXRecords** records)
{
    if (table == nullptr || records == nullptr) {
        return E_POINTER;
    }
    *records = nullptr;
    const Lock lock(mutex_);
    return boundary([&] {
        const std::optional<std::u16string> key = tableKey(table);
        const auto found = key ? tables_.find(*key) : tables_.end();
        // A known table whose rowset has no batch at all fails in the same way as a table never
        // browsed.
        if (found == tables_.end() || batchCount(found->second.rowset.get()) < 1) {
            return E_FAIL;
        }
        const auto copies = createModelObject<sa::IPQXRecords>(CLSID_Records, u"Records", unit);
        LONG copied = 0;
        // The limit is tested here because the visitor copies a record before it counts. A limit
        // of zero or less therefore returns an empty collection with S_OK.
        if (limit > 0) {
            forEachRecord(found->second.rowset.get(), [&](sa::IPQXRecord* record) {
                // Each copy takes as many values as its own record holds.
                const ComPtr<sa::IPQXRecord> copy = newRecord();
                const LONG count = countOf(record, unit);
                for (LONG v = 0; v < count; ++v) {
                    ComVariant value;
                    sa_error::Call(unit, [&] { return record->get_Value(v, value.receive()); });
                    sa_error::Call(unit, [&] { return copy->Append(value.get()); });
                }
                sa_error::Call(unit, [&] { return copies->Add(copy.get()); });
                // Stops the walk across all batches once enough is copied: with limit 2 the first
                // record gives 1 < 2 and goes on, the second gives 2 < 2 and ends it.
                return ++copied < limit;
            });
        }
        *records = ComPtr<sa::IPQXRecords>(copies).detach();
        return S_OK;
    });
}

void CBrowseValueStore::Reset()
{
    const Lock lock(mutex_);
    // Both calls take the mutex again, which is why it is recursive. The size is read from the old
    // rowset before SetBatchSize replaces it.
    SetBatchSize(GetBatchSize());
    tables_.clear();
}

bool CBrowseValueStore::HasFieldColumn(sa::IPQXField* field)
{
    const Lock lock(mutex_);
    ComPtr<sa::IPQXRowsetMetaData> metaData;
    if (!values_ || FAILED(values_->get_MetaData(metaData.put()))) {
        return false;
    }
    // Looks at the metadata alone, whereas HeldFieldValues also needs the column's entry in
    // columnCounts_.
    return sarowsethelper::FieldPosition(metaData.get(), field) >= 0;
}

std::optional<CBrowseValueStore::HeldValues> CBrowseValueStore::HeldFieldValues(sa::IPQXField* field)
{
    const Lock lock(mutex_);
    ComPtr<sa::IPQXRowsetMetaData> metaData;
    if (!values_ || FAILED(values_->get_MetaData(metaData.put()))) {
        return std::nullopt;
    }
    const LONG position = sarowsethelper::FieldPosition(metaData.get(), field);
    if (position < 0 || static_cast<std::size_t>(position) >= columnCounts_.size()) {
        return std::nullopt;
    }
    return columnCounts_[static_cast<std::size_t>(position)];
}

std::optional<CBrowseValueStore::HeldValues> CBrowseValueStore::HeldTableRecords(sa::IPQXTable* table)
{
    const Lock lock(mutex_);
    const std::optional<std::u16string> key = tableKey(table);
    // Without a key the search is skipped and the result is the same as for an unknown alias.
    const auto found = key ? tables_.find(*key) : tables_.end();
    if (found == tables_.end()) {
        return std::nullopt;
    }
    return found->second.held;
}

}  // namespace tolvark
