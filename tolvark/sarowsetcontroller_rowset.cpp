// CSARowsetController: rowsets, batches, record keys, cursors, the internal interface, SaveToXML.
// A rowset's batch k holds rows k × s to k × s + s − 1 (s its batch size; 0 or less: one batch
// holds them all). With consecutive keys a row's batch is asked for by key at once; otherwise the
// keys of the batches before it are fetched first, key-only, so the batch's start key is known.
#include <cstdint>

#include "platform/com/ComVariant.h"
#include "shared/lib/modelobject.h"
#include "tolvark/grouplevelfieldfilter.h"
#include "tolvark/rowsetcursor.h"
#include "tolvark/sarowsetcontroller.h"
#include "tolvark/sarowsetcontroller_rowsetutil.h"

namespace tolvark {

using namespace platform::com;
using namespace rowset_util;

namespace {

inline constexpr UINT rowsetNotFetchedMessage = 16899;
// A cursor without a rowset: the message's number as an error of the interface facility.
inline constexpr HRESULT cursorRowsetNotFetched = static_cast<HRESULT>(0x80040000 | rowsetNotFetchedMessage);

// A path whose level cannot be read counts as report level, just as a null path does.
bool isReportLevel(sa::IPQXGroupPath* path)
{
    LONG level = 0;
    return path == nullptr || FAILED(path->get_Level(&level)) || level == 0;
}

}  // namespace

// Builds the field list used when a caller brings no metadata: the result fields the filter
// accepts for this path, then the groups' condition fields put in front. Raises E_UNEXPECTED while
// there is no data definition.
ComPtr<sa::IPQXRowsetMetaData> CSARowsetController::defaultMetaData(sa::IPQXGroupPath* path) const
{
    // The pointer is copied under the lock and used outside it, so the calls on the definition
    // below run without holding the lock.
    const ComPtr<sa::IPQXDataDefinition> definition = lockedRead([&] { return dataDefinition_; });
    if (!definition) {
        throw _com_error(E_UNEXPECTED);
    }
    ComPtr<sa::IPQXFields> resultFields;
    ComPtr<sa::IPQXGroups> groups;
    call([&] { return definition->get_ResultFields(resultFields.put()); });
    call([&] { return definition->get_Groups(groups.put()); });
    const CGroupLevelFieldFilter filter(groups, path);

    const ComPtr<sa::IPQXRowsetMetaData> metaData =
        createModelObject<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData, u"RowsetMetaData", unitName);
    ComPtr<sa::IPQXFields> fields;
    // This is the metadata's own collection. Adding to it is what fills metaData; nothing is put
    // back at the end.
    call([&] { return metaData->get_Fields(fields.put()); });
    const LONG resultCount = countOf(resultFields, unitName);
    const LONG groupCount = countOf(groups, unitName);
    // An upper bound, since the filter may drop fields and a group field may be held already. The
    // sum is formed in 64 bits so that two large counts cannot overflow before it is cut to a
    // LONG.
    call([&] { return metaData->put_Capacity(saturated(static_cast<std::int64_t>(resultCount) + groupCount)); });
    for (LONG i = 0; i < resultCount; ++i) {
        ComPtr<sa::IPQXField> field;
        call([&] { return resultFields->get_Item(i, field.put()); });
        if (field && filter.Accept(field.get())) {
            call([&] { return fields->Add(field.get()); });
        }
    }
    // The group fields come first, in group order.
    LONG position = 0;
    for (LONG g = 0; g < groupCount; ++g) {
        ComPtr<sa::IPQXGroup> group;
        call([&] { return groups->get_Item(g, group.put()); });
        ComPtr<sa::IPQXField> condition;
        if (group) {
            call([&] { return group->get_ConditionField(condition.put()); });
        }
        if (!condition || !filter.Accept(condition.get())) {
            continue;
        }
        LONG held = -1;
        call([&] { return fields->IndexOf(condition.get(), &held); });
        // Only a field not yet in the list is inserted, and position moves on only then. With
        // result fields A and B and groups on C, A and D, all accepted, C goes to 0, A stays where
        // it is and D goes to 1, giving C, D, A, B.
        if (held < 0) {
            LONG at = 0;
            call([&] { return fields->Insert(condition.get(), position++, &at); });
        }
    }
    return metaData;
}

HRESULT CSARowsetController::GetRowset(sa::IPQXGroupPath* GroupPath, sa::IPQXRowsetMetaData* MetaData,
                                       sa::IPQXRowset** Rowset)
{
    if (HRESULT hr = checkPointer(Rowset); FAILED(hr))
        return hr;
    *Rowset = nullptr;
    return lockFreeFrame([&] {
        checkAgent();
        const ComPtr<sa::IPQXRowsetMetaData> metaData =
            MetaData != nullptr ? ComPtr(MetaData) : defaultMetaData(GroupPath);
        const LONG batchSize = locked([&] { return rowsetBatchSize_; });
        // The start key -1 asks from the first record. The record-key field is added to the
        // request because the later fetches read the key as the last value of a record;
        // fetchBatchByRow then passes the rowset's own metadata on without adding it again.
        const RowsetRequest request = CreateRowsetRequest(GroupPath, metaData.get(), true, -1, batchSize);
        const ComPtr<IPQXResultInfo> reply =
            server_.SendRequest(108, request.flags, request.request.get(), RequestPreparation::none);
        ComPtr<sa::IPQXRowset> rowset = ApplyRowsetReply(reply.get());
        // Fired before the rowset is handed out: if this raises, the caller's pointer is still
        // null.
        fireRowsetChanged(rowset_event::newRowset, GroupPath, rowset.get());
        *Rowset = rowset.detach();
        return S_OK;
    });
}

HRESULT CSARowsetController::FetchRowsetBatchByRowN(sa::IPQXGroupPath* GroupPath, sa::IPQXRowset* Rowset,
                                                    LONG RowNumber)
{
    if (Rowset == nullptr) {
        return sa_error::ReportErrorId(langId(), qxErrRowsetNotFetched, rowsetNotFetchedMessage, unitName);
    }
    if (RowNumber < 0) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] { return fetchBatchByRow(GroupPath, Rowset, RowNumber) ? S_OK : S_FALSE; });
}

// Makes sure the batch with this row is held in full and tells whether there is one. The work has
// three steps: find the batch index k, find the key the server starts after, and fetch the batch
// unless it is full already. The row lastRow stands for the last record, wherever that is.
bool CSARowsetController::fetchBatchByRow(sa::IPQXGroupPath* path, sa::IPQXRowset* rowset, LONG row)
{
    RowsetFacts facts = factsOf(rowset);
    const LONG s = facts.batchSize;
    if (facts.complete) {
        if (facts.total <= 0) {
            return false;  // no rows at all
        }
        // In a complete rowset a row past the end means the last row: with 250 records, row 900
        // becomes 249 and the call still succeeds.
        if (row >= facts.total) {
            row = facts.total - 1;
        }
    }
    // The batch index k and the key the server starts after.
    LONG k = 0;
    std::int64_t startKey = -1;
    // Holds for consecutive keys only. With s = 100, a first key of 1 and row 250, k is 2 and
    // startKey is 2 × 100 + 1 − 1 = 200, so the batch begins with key 201. Without a batch size k
    // is 0 and startKey lies just below the first key.
    const auto locate = [&](LONG r) {
        k = s > 0 ? r / s : 0;
        startKey = static_cast<std::int64_t>(k) * (s > 0 ? s : 0) + facts.firstKey - 1;
    };
    if (row != lastRow || s <= 0) {
        locate(s > 0 ? row : 0);
    } else {
        k = lastRow;
        // With consecutive keys the total is enough to locate the last batch, which saves fetching
        // the keys before it. If the rowset is still not complete after the question, k stays
        // lastRow and the key walk below takes over.
        if (facts.consecutive && isReportLevel(path)) {
            FetchTotalRecordCount(path, rowset);
            facts = factsOf(rowset);
            if (facts.complete) {
                if (facts.total <= 0) {
                    return false;
                }
                locate(facts.total - 1);
            }
        }
    }
    // FetchBatchesUpTo may return a smaller k than it was given when the records end earlier, so
    // startKey has to be worked out again from the k it returns.
    if (!facts.consecutive || k == lastRow) {
        k = FetchBatchesUpTo(path, rowset, k);
        if (k < 0) {
            return false;
        }
        // Batch 0 needs its own case: GetLastRecordKey takes an index of -1 as the last held batch
        // and would start the fetch there.
        startKey = k == 0 ? -1 : GetLastRecordKey(rowset, k - 1);
    }
    // Anything short of full is fetched: a placeholder, a key-only batch and a released one alike.
    // ApplyBatchReply then puts the records in at index k.
    if (batchState(rowset, k) != batch_state::full) {
        ComPtr<sa::IPQXRowsetMetaData> metaData;
        call([&] { return rowset->get_MetaData(metaData.put()); });
        const RowsetRequest request = CreateRowsetRequest(path, metaData.get(), false, saturated(startKey), s);
        const ComPtr<IPQXResultInfo> reply =
            server_.SendRequest(108, request.flags, request.request.get(), RequestPreparation::none);
        ApplyBatchReply(reply.get(), rowset, k);
        fireRowsetBatchChanged(rowset_event::moreBatch, rowset, k);
    }
    // No batch k after the fetch: the row lies past the last record.
    return batchState(rowset, k) != batch_state::none;
}

// A key that no row holds is not an error: the method returns S_OK and leaves RowNumber at -1.
// Consecutive keys are solved by arithmetic, others by finding the batch and reading its keys in
// order.
HRESULT CSARowsetController::FindRowNByRecordKey(IPQXRowsetCursor* Cursor, LONG recordKey, LONG* RowNumber)
{
    if (HRESULT hr = checkPointer(Cursor); FAILED(hr))
        return hr;
    if (HRESULT hr = checkPointer(RowNumber); FAILED(hr))
        return hr;
    *RowNumber = -1;
    ComPtr<sa::IPQXGroupPath> path;
    ComPtr<sa::IPQXRowset> rowset;
    Cursor->get_GroupPath(path.put());
    if (FAILED(Cursor->get_Rowset(rowset.put())) || !rowset) {
        // The cursor's own code for a rowset never fetched, in the library's default language.
        return sa_error::ReportErrorId(sa_error::userDefaultLangId, cursorRowsetNotFetched, rowsetNotFetchedMessage,
                                       unitName);
    }
    return lockFreeFrame([&] {
        const RowsetFacts facts = factsOf(rowset.get());
        if (recordKey < facts.firstKey) {
            return S_OK;  // below the first key: no row holds it
        }
        if (facts.consecutive) {
            // With a first key of 1, key 250 is row 249. As long as the rowset is not complete
            // there is no total to check against, and the row is returned as computed.
            const std::int64_t row = static_cast<std::int64_t>(recordKey) - facts.firstKey;
            if (!facts.complete || row < facts.total) {
                *RowNumber = saturated(row);
            }
            return S_OK;
        }
        const LONG k = FindBatchByRecordKey(path.get(), rowset.get(), recordKey);
        if (k < 0) {
            return S_OK;
        }
        const LONG state = batchState(rowset.get(), k);
        // Neither a placeholder nor a released batch has the keys of its rows. Key-only records
        // after the previous batch's last key and up to recordKey are enough for the search; a
        // partial batch has its keys and is read as it is.
        if (state == batch_state::none || state == batch_state::released) {
            const LONG from = k == 0 ? -1 : GetLastRecordKey(rowset.get(), k - 1);
            const RowsetRequest range = CreateRowsetRangeRequest(path.get(), from, recordKey);
            const ComPtr<IPQXResultInfo> reply =
                server_.SendRequest(108, range.flags, range.request.get(), RequestPreparation::none);
            ApplyBatchReply(reply.get(), rowset.get(), k);
        }
        const ComPtr<sa::IPQXRecordBatch> batch = batchAt(batchesOf(rowset.get()).get(), k);
        ComPtr<sa::IPQXRecordReader> reader;
        call([&] { return batch->CreateReader(reader.put()); });
        ComPtr<sa::IPQXRecord> record;
        // Taken once, before the first move: the loop reads each key through this one object and
        // counts on it to follow the reader.
        call([&] { return reader->get_CurrentRecord(record.put()); });
        // Batch 2 of size 100 starts at row 200, so a match on its third record (i = 2) gives row
        // 202.
        const std::int64_t batchStart = static_cast<std::int64_t>(k) * (facts.batchSize > 0 ? facts.batchSize : 0);
        LONG i = 0;
        for (HRESULT moved = call([&] { return reader->MoveFirst(); }); moved == S_OK;
             moved = call([&] { return reader->MoveNext(); }), ++i) {
            const LONG key = GetRecordKey(record.get());
            if (key == recordKey) {
                *RowNumber = saturated(batchStart + i);
                break;
            }
            // Keys rise within a batch, so the first larger one shows that recordKey is absent.
            if (key > recordKey) {
                break;
            }
        }
        return S_OK;
    });
}

HRESULT CSARowsetController::SaveToXML(VARIANT Destination, sa::IPQXGroupPath* GroupPath, sa::IPQXRowset* pRowset,
                                       LONG StartRow, LONG StartCol, LONG NumOfRows, LONG NumOfCols,
                                       VARIANT_BOOL WithSpecialFields)
{
    if (pRowset == nullptr) {
        return sa_error::ReportErrorId(langId(), qxErrRowsetNotFetched, rowsetNotFetchedMessage, unitName);
    }
    return lockFreeFrame([&] {
        checkAgent();
        // Every batch first; a failed fetch is this method's failure and nothing is written.
        std::int64_t row = 0;
        // The facts are read anew on each pass because a fetch can set the total. With s = 100 and
        // 250 records the passes ask for rows 0, 100 and 200; the short third batch sets the total
        // to 250, and row 300 ends the loop.
        for (RowsetFacts facts = factsOf(pRowset); !facts.complete || row < facts.total; facts = factsOf(pRowset)) {
            if (!fetchBatchByRow(GroupPath, pRowset, saturated(row)) || facts.batchSize <= 0) {
                break;  // past the last record, or one batch holding them all
            }
            row += facts.batchSize;
            // From lastRow on, the number would be taken for "the last record" instead of a row,
            // so the walk has to stop before it.
            if (row >= lastRow) {
                break;
            }
        }
        call([&] {
            return pRowset->SaveToXML(Destination, pathOrReportLevel(GroupPath).get(), StartRow, StartCol, NumOfRows,
                                      NumOfCols, WithSpecialFields);
        });
        return S_OK;
    });
}

// The unnamed LONG is not used. The cursor gets its controller, path, metadata and cache size
// before its rowset is first read, since that read fetches with them; Cursor is set last, so a
// failed step leaves it null.
HRESULT CSARowsetController::CreateCursor(sa::IPQXGroupPath* GroupPath, sa::IPQXRowsetMetaData* MetaData, LONG,
                                          IPQXRowsetCursor** Cursor)
{
    if (Cursor == nullptr) {
        return E_POINTER;
    }
    *Cursor = nullptr;
    return lockFreeFrame([&] {
        const ComPtr<sa::IPQXRowsetMetaData> metaData =
            MetaData != nullptr ? ComPtr(MetaData) : defaultMetaData(GroupPath);
        ComPtr<IPQXRowsetCursor> cursor;
        call([&] { return CreateRowsetCursor(cursor.put()); });
        ComPtr<IPQXRowsetCursorInternal> setup;
        call([&] { return cursor->QueryInterface(IPQXRowsetCursorInternal::iid, setup.putVoid()); });
        ComPtr<IPQXRowsetController> self;
        call([&] { return QueryInterface(IPQXRowsetController::iid, self.putVoid()); });
        call([&] { return setup->SetRowsetController(self.get()); });
        call([&] { return setup->SetGroupPath(GroupPath); });
        call([&] { return setup->SetMetaData(metaData.get()); });
        const LONG cached = locked([&] { return numOfCachedBatches_; });
        call([&] { return cursor->put_NumOfCachedBatches(cached); });
        ComPtr<sa::IPQXRowset> first;  // read once: the cursor fetches its first batch
        call([&] { return cursor->get_Rowset(first.put()); });
        *Cursor = cursor.detach();
        return S_OK;
    });
}

// An index outside the held batches is no error and gives none, the value also left in state when
// the rowset is null.
HRESULT CSARowsetController::GetBatchState(sa::IPQXRowset* rowset, LONG k, LONG* state)
{
    if (HRESULT hr = checkPointer(state); FAILED(hr))
        return hr;
    *state = batch_state::none;
    if (rowset == nullptr) {
        return sa_error::ReportErrorId(langId(), qxErrRowsetNotFetched, rowsetNotFetchedMessage, unitName);
    }
    return lockFreeFrame([&] {
        *state = batchState(rowset, k);
        return S_OK;
    });
}

// Swaps the batch's records for a one-record stub, so that its memory can go while its index, and
// that of the batches after it, stays the same. An index out of range is ignored.
HRESULT CSARowsetController::ReleaseBatch(sa::IPQXRowset* rowset, LONG k)
{
    if (rowset == nullptr) {
        return sa_error::ReportErrorId(langId(), qxErrRowsetNotFetched, rowsetNotFetchedMessage, unitName);
    }
    return lockFreeFrame([&] {
        const ComPtr<sa::IPQXRecordBatches> batches = batchesOf(rowset);
        if (k < 0 || k >= countOf(batches, unitName)) {
            return S_OK;
        }
        const ComPtr<sa::IPQXRecordBatch> batch = batchAt(batches.get(), k);
        if (recordCount(batch.get()) == 0 || batchState(rowset, k) == batch_state::released) {
            return S_OK;  // a placeholder or a stub already
        }
        // The stub keeps what finding a row by key needs: the batch's first and last keys.
        const ComPtr<sa::IPQXRecordBatch> stub =
            createModelObject<sa::IPQXRecordBatch>(CLSID_RecordBatch, u"RecordBatch", unitName);
        const ComPtr<sa::IPQXRecord> record = createModelObject<sa::IPQXRecord>(CLSID_Record, u"Record", unitName);
        // Both keys are read from the old batch. For a batch with the keys 101 to 200 the stub has
        // 101 as its first key and one record with the single value 200, the shape batchState
        // takes for released.
        const LONG firstKey = firstKeyOf(batch.get());
        call([&] { return stub->put_FirstRecordKey(firstKey); });
        call([&] { return record->Append(ComVariant(static_cast<std::int32_t>(GetBatchLastKey(batch.get()))).get()); });
        call([&] { return stub->AddRecord(record.get()); });
        // The swap comes last: if building the stub fails, the batch is still in place with its
        // records.
        call([&] { return batches->PutItem(k, stub.get()); });
        return S_OK;
    });
}

}  // namespace tolvark
