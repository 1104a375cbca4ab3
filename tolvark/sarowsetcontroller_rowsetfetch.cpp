// CSARowsetController: the rowset requests and how their replies are merged into the client's
// rowset: batches put at their index (the one shared placeholder standing in for those not yet
// fetched), key-only ranges appended, record keys read, the total record count set once known.
#include <cstdint>

#include "platform/com/ComVariant.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/variantutil.h"
#include "tolvark/sarowsetcontroller.h"
#include "tolvark/sarowsetcontroller_rowsetutil.h"

namespace tolvark {

using namespace platform::com;
using namespace rowset_util;

namespace rowset_util {

namespace {
constexpr std::string_view unit = CSARowsetController::unitName;
}  // namespace

// Reads a snapshot, which does not follow the rowset. Code that fetches and then needs the total
// or completeness has to call this again, as fetchBatchByRow and SaveToXML do.
RowsetFacts factsOf(sa::IPQXRowset* rowset, Where where)
{
    RowsetFacts facts;
    VARIANT_BOOL complete = VARIANT_FALSE;
    VARIANT_BOOL consecutive = VARIANT_FALSE;
    sa_error::Call(
        unit, [&] { return rowset->get_BatchSize(&facts.batchSize); }, where);
    sa_error::Call(
        unit, [&] { return rowset->get_IsComplete(&complete); }, where);
    sa_error::Call(
        unit, [&] { return rowset->get_KeysConsecutive(&consecutive); }, where);
    sa_error::Call(
        unit, [&] { return rowset->get_TotalRecordCount(&facts.total); }, where);
    sa_error::Call(
        unit, [&] { return rowset->get_FirstRecordKey(&facts.firstKey); }, where);
    facts.complete = complete != VARIANT_FALSE;
    facts.consecutive = consecutive != VARIANT_FALSE;
    return facts;
}

ComPtr<sa::IPQXRecordBatches> batchesOf(sa::IPQXRowset* rowset, Where where)
{
    ComPtr<sa::IPQXRecordBatches> batches;
    sa_error::Call(
        unit, [&] { return rowset->get_Batches(batches.put()); }, where);
    if (!batches) {
        sa_error::RethrowWithLocation(unit, _com_error(E_POINTER), where);
    }
    return batches;
}

LONG batchCount(sa::IPQXRowset* rowset, Where where)
{
    return countOf(batchesOf(rowset, where), unit, where);
}

// A null item is raised as E_POINTER even when the call itself succeeded, so callers can use the
// batch without a test.
ComPtr<sa::IPQXRecordBatch> batchAt(sa::IPQXRecordBatches* batches, LONG k, Where where)
{
    ComPtr<sa::IPQXRecordBatch> batch;
    sa_error::Call(
        unit, [&] { return batches->get_Item(k, batch.put()); }, where);
    if (!batch) {
        sa_error::RethrowWithLocation(unit, _com_error(E_POINTER), where);
    }
    return batch;
}

LONG recordCount(sa::IPQXRecordBatch* batch, Where where)
{
    LONG count = 0;
    sa_error::Call(
        unit, [&] { return batch->get_RecordCount(&count); }, where);
    return count;
}

LONG firstKeyOf(sa::IPQXRecordBatch* batch, Where where)
{
    LONG key = -1;
    sa_error::Call(
        unit, [&] { return batch->get_FirstRecordKey(&key); }, where);
    return key;
}

// Only the last field counts, because GetRecordKey takes a record's last value as its key. A key
// field elsewhere in the list gives false, as do an empty list and a last field that is not a
// special field.
bool fieldsEndWithRecordKey(sa::IPQXFields* fields, Where where)
{
    const LONG count = countOf(fields, unit, where);
    if (count == 0) {
        return false;
    }
    ComPtr<sa::IPQXField> last;
    sa_error::Call(
        unit, [&] { return fields->get_Item(count - 1, last.put()); }, where);
    ComPtr<sa::IPQXSpecialField> special;
    if (!last || FAILED(last->QueryInterface(sa::IPQXSpecialField::iid, special.putVoid())) || !special) {
        return false;
    }
    LONG type = -1;
    sa_error::Call(
        unit, [&] { return special->get_SpecialFieldType(&type); }, where);
    return type == sa::special_field::recordKey;
}

// A reply without an object and one with an object of another kind both end as an error here, so
// the callers go on with a rowset in hand.
ComPtr<sa::IPQXRowset> replyRowset(IUnknown* object, Where where)
{
    ComPtr<sa::IPQXRowset> rowset;
    sa_error::Call(
        unit,
        [&] { return object != nullptr ? object->QueryInterface(sa::IPQXRowset::iid, rowset.putVoid()) : E_POINTER; },
        where);
    return rowset;
}

}  // namespace rowset_util

namespace {

// The metadata's fields; raised when it has none.
ComPtr<sa::IPQXFields> fieldsOf(sa::IPQXRowsetMetaData* metaData, std::string_view unit)
{
    ComPtr<sa::IPQXFields> fields;
    sa_error::Call(unit, [&] { return metaData != nullptr ? metaData->get_Fields(fields.put()) : E_POINTER; });
    if (!fields) {
        throw _com_error(E_POINTER);
    }
    return fields;
}

// A new metadata holding `fields` (the collection itself).
ComPtr<sa::IPQXRowsetMetaData> metaDataOf(sa::IPQXFields* fields, std::string_view unit)
{
    const ComPtr<sa::IPQXRowsetMetaData> metaData =
        createModelObject<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData, u"RowsetMetaData", unit);
    sa_error::Call(unit, [&] { return metaData->put_Fields(fields); });
    return metaData;
}

// Whether the rowset's metadata ends with the record-key special field.
bool endsWithRecordKey(sa::IPQXRowset* rowset, std::string_view unit)
{
    ComPtr<sa::IPQXRowsetMetaData> metaData;
    sa_error::Call(unit, [&] { return rowset->get_MetaData(metaData.put()); });
    return metaData && fieldsEndWithRecordKey(fieldsOf(metaData.get(), unit).get());
}

}  // namespace

// Builds the request for whole records. With addRecordKeyField the key is appended to a clone of
// the field list; without it the metadata is sent as given and should end with the key already, or
// the later reads by key find none.
CSARowsetController::RowsetRequest CSARowsetController::CreateRowsetRequest(sa::IPQXGroupPath* path,
                                                                            sa::IPQXRowsetMetaData* metaData,
                                                                            bool addRecordKeyField, LONG startKey,
                                                                            LONG batchSize) const
{
    const ComPtr<ISARowsetRequest> request = CreateRequest<ISARowsetRequest>(CLSID_RowsetRequest, 108, unitName);
    ComPtr<sa::IPQXRowsetMetaData> sent(metaData);
    if (addRecordKeyField) {
        // The caller's metadata stays as it is: the request's copy of its list ends with the key.
        ComPtr<sa::IPQXFields> copy;
        call([&] { return fieldsOf(metaData, unitName)->Clone(VARIANT_FALSE, copy.put()); });
        call([&] { return copy->Add(recordKeyField_.get()); });
        sent = metaDataOf(copy.get(), unitName);
    }
    const LONG maxRecords = lockedRead([&] { return maxNumOfRecords_; });
    call([&] { return request->put_MetaData(sent.get()); });
    call([&] { return request->put_GroupPath(pathOrReportLevel(path).get()); });
    call([&] { return request->put_RecordCount(maxRecords); });
    call([&] { return request->put_MaxNumOfRecords(maxRecords); });
    call([&] { return request->put_BatchSize(batchSize); });
    call([&] { return request->put_StartKey(startKey); });
    call([&] { return request->put_ParameterFields(parameterFields().get()); });
    // A group path adds 2 to the flags. The test is on the pointer, so a path given at report
    // level adds it too, although a null path is sent as one from pathOrReportLevel.
    return {request, path != nullptr ? 3 : 1};
}

// Builds a request for records that hold nothing but their key, which batchState reports as
// partial in a rowset with more than one field. startKey is the last key already known, and the
// answer begins after it; callers that limit the range by count instead pass -1 as endKey.
CSARowsetController::RowsetRequest CSARowsetController::CreateRowsetRangeRequest(sa::IPQXGroupPath* path, LONG startKey,
                                                                                 LONG endKey) const
{
    const ComPtr<ISARowsetRequest> request = CreateRequest<ISARowsetRequest>(CLSID_RowsetRequest, 108, unitName);
    const ComPtr<sa::IPQXFields> keyOnly = createModelObject<sa::IPQXFields>(CLSID_Fields, u"Fields", unitName);
    call([&] { return keyOnly->Add(recordKeyField_.get()); });
    const ComPtr<sa::IPQXRowsetMetaData> metaData = metaDataOf(keyOnly.get(), unitName);
    // Both values are read under one lock, so they belong to the same state of the settings.
    const auto [maxRecords, batchSize] = lockedRead([&] { return std::pair{maxNumOfRecords_, rowsetBatchSize_}; });
    call([&] { return request->put_GroupPath(pathOrReportLevel(path).get()); });
    call([&] { return request->put_MetaData(metaData.get()); });
    call([&] { return request->put_RecordCount(maxRecords); });
    call([&] { return request->put_MaxNumOfRecords(maxRecords); });
    // The record count set above is a default: FetchBatchesUpTo overwrites it with the number of
    // keys it lacks.
    call([&] { return request->put_BatchSize(batchSize); });
    call([&] { return request->put_StartKey(startKey); });
    call([&] { return request->put_EndKey(endKey); });
    call([&] { return request->put_ParameterFields(parameterFields().get()); });
    return {request, path != nullptr ? 2 : 0};
}

// A first batch that is shorter than the batch size already holds all the records: with s = 100
// and 40 records the total is set to 40 here, and no further request is needed to learn it.
ComPtr<sa::IPQXRowset> CSARowsetController::ApplyRowsetReply(IPQXResultInfo* reply)
{
    ComPtr<sa::IPQXRowset> rowset = replyRowset(replyObject(reply).get());
    UpdateTotalRecordCount(rowset.get(), false);
    return rowset;
}

namespace {

// A reply that holds the last record says how many records there are: taking its total saves
// asking once more only to hear that no record follows, when the records end on a batch's end.
void takeTheServersTotal(sa::IPQXRowset* answer, sa::IPQXRowset* rowset)
{
    const RowsetFacts given = factsOf(answer);
    if (given.complete && given.total >= 0) {
        sa_error::Call(CSARowsetController::unitName, [&] { return rowset->put_TotalRecordCount(given.total); });
    }
}

}  // namespace

// Puts the reply's batches at k and the indexes after it, replacing what is there, be it a
// placeholder, a key-only batch or a stub. A reply without batches leaves the held ones as they
// are.
void CSARowsetController::ApplyBatchReply(IPQXResultInfo* reply, sa::IPQXRowset* rowset, LONG k)
{
    const ComPtr<sa::IPQXRowset> answer = replyRowset(replyObject(reply).get());
    const ComPtr<sa::IPQXRecordBatches> given = batchesOf(answer.get());
    const ComPtr<sa::IPQXRecordBatches> held = batchesOf(rowset);
    const LONG n = countOf(given, unitName);
    if (n > 0) {
        // Batches not fetched yet are all the one placeholder, so a jump far ahead costs no copies.
        const std::int64_t wanted = static_cast<std::int64_t>(k) + n;
        // PutItem needs an existing index, so the list is first filled up to k + n. With one batch
        // held, k = 4 and n = 1, four placeholders are added for 1 to 4, and the loop below
        // replaces the one at 4. The placeholder is shared by all these indexes, so it must be
        // replaced through PutItem and not changed in place.
        for (std::int64_t c = countOf(held, unitName); c < wanted; ++c) {
            call([&] { return held->Add(placeholder_.get()); });
        }
        for (LONG j = 0; j < n; ++j) {
            call([&] { return held->PutItem(k + j, batchAt(given.get(), j).get()); });
        }
    }
    takeTheServersTotal(answer.get(), rowset);
    UpdateTotalRecordCount(rowset, n == 0);
}

// Adds the batches at the end without looking at an index. That is right only for a range that
// starts after the last held key, which is how FetchBatchesUpTo asks for it.
void CSARowsetController::AppendBatchReply(IPQXResultInfo* reply, sa::IPQXGroupPath*, sa::IPQXRowset* rowset, LONG)
{
    const ComPtr<sa::IPQXRowset> answer = replyRowset(replyObject(reply).get());
    const ComPtr<sa::IPQXRecordBatches> given = batchesOf(answer.get());
    const ComPtr<sa::IPQXRecordBatches> held = batchesOf(rowset);
    const LONG n = countOf(given, unitName);
    for (LONG j = 0; j < n; ++j) {
        call([&] { return held->Add(batchAt(given.get(), j).get()); });
    }
    takeTheServersTotal(answer.get(), rowset);
    UpdateTotalRecordCount(rowset, n == 0);
}

// Makes the keys before batch k known and returns the batch to fetch next: k itself, the last held
// one if the records end earlier, or -1 if nothing is held. For lastRow it asks for as many keys
// as the record limit allows and returns the last batch.
LONG CSARowsetController::FetchBatchesUpTo(sa::IPQXGroupPath* path, sa::IPQXRowset* rowset, LONG k)
{
    const LONG held = batchCount(rowset);
    const LONG s = factsOf(rowset).batchSize;
    std::int64_t missing = 0;
    if (k == lastRow) {
        missing = locked([&] { return maxNumOfRecords_; });
    } else if (s > 0) {
        // With 2 batches held, k = 5 and s = 100, the keys of batches 2, 3 and 4 are missing, 300
        // in all. If they all come, last is 4 and the result is 5; if only 150 come, last is 3 and
        // the result is 3.
        missing = (static_cast<std::int64_t>(k) - held) * s;
    }
    // At k equal to the number held, the batches before it are all there, so the start key can be
    // read without a request.
    if (k != lastRow && missing <= 0) {
        return k;
    }
    // With nothing held GetLastRecordKey gives -1, and the range begins at the first record.
    RowsetRequest range = CreateRowsetRangeRequest(path, GetLastRecordKey(rowset, held - 1), -1);
    call([&] { return range.request->put_RecordCount(saturated(missing)); });
    const ComPtr<IPQXResultInfo> reply =
        server_.SendRequest(108, range.flags, range.request.get(), RequestPreparation::none);
    AppendBatchReply(reply.get(), path, rowset, 0);
    const LONG last = batchCount(rowset) - 1;
    // A range that brought every batch before k leaves batch k itself to be fetched; only a
    // shorter answer (the rows end earlier) makes the last batch the one to fetch.
    if (k == lastRow || last < k - 1) {
        return last;
    }
    return k;
}

// Returns the batch whose key range could hold the key, which does not prove that the key exists;
// the caller has to look through the records. Relies on the first keys rising from batch to batch.
LONG CSARowsetController::FindBatchByRecordKey(sa::IPQXGroupPath* path, sa::IPQXRowset* rowset, LONG key)
{
    const ComPtr<sa::IPQXRecordBatches> batches = batchesOf(rowset);
    const LONG held = countOf(batches, unitName);
    for (LONG i = 0; i < held; ++i) {
        const ComPtr<sa::IPQXRecordBatch> batch = batchAt(batches.get(), i);
        // With first keys 10, 50 and 90, key 60 stops at i = 2 and gives batch 1, while key 5
        // stops at i = 0 and gives -1.
        if (key < firstKeyOf(batch.get())) {
            return i - 1;  // -1 below the first key: no batch holds it
        }
        // The last batch has no successor to compare with, so its own last key decides whether the
        // search can end here.
        if (i == held - 1 && GetBatchLastKey(batch.get()) >= key) {
            return i;
        }
    }
    // The key lies beyond all that is held, so the keys from there up to it are fetched and put in
    // at the end. If none come, the result is the batch that was last before, or -1 when there is
    // none.
    const RowsetRequest range = CreateRowsetRangeRequest(path, GetLastRecordKey(rowset, held - 1), key);
    const ComPtr<IPQXResultInfo> reply =
        server_.SendRequest(108, range.flags, range.request.get(), RequestPreparation::none);
    ApplyBatchReply(reply.get(), rowset, held);
    return batchCount(rowset) - 1;
}

// Takes the record's last value as its key, so it is meaningful only for records that end with the
// key field. A null or empty record, or one whose count cannot be read, gives -1.
LONG CSARowsetController::GetRecordKey(sa::IPQXRecord* record)
{
    LONG count = 0;
    if (record == nullptr || FAILED(record->get_Count(&count)) || count == 0) {
        return -1;
    }
    VARIANT value;  // borrowed: PeekValue hands out the record's own bits
    sa_error::Call(unitName, [&] { return record->PeekValue(count - 1, &value); });
    LONG key = -1;
    sa_error::Call(unitName, [&] { return variantutil::VariantToLong(value, &key); });
    return key;
}

// Works on a stub from ReleaseBatch as well: its only record holds the last key of the batch it
// replaced, so fetching on after a released batch needs no reload.
LONG CSARowsetController::GetBatchLastKey(sa::IPQXRecordBatch* batch)
{
    if (recordCount(batch) == 0) {
        return -1;
    }
    ComPtr<sa::IPQXRecordReader> reader;
    sa_error::Call(unitName, [&] { return batch->CreateReader(reader.put()); });
    sa_error::Call(unitName, [&] { return reader->MoveLast(); });
    ComPtr<sa::IPQXRecord> record;
    sa_error::Call(unitName, [&] { return reader->get_CurrentRecord(record.put()); });
    return GetRecordKey(record.get());
}

LONG CSARowsetController::GetLastRecordKey(sa::IPQXRowset* rowset, LONG k)
{
    if (!endsWithRecordKey(rowset, unitName)) {
        return -1;
    }
    const ComPtr<sa::IPQXRecordBatches> batches = batchesOf(rowset);
    const LONG held = countOf(batches, unitName);
    if (held == 0) {
        return -1;
    }
    // An index out of range, -1 included, means the last held batch. Callers that want "before the
    // first batch" must pass on the key -1 themselves instead of calling with k − 1 = -1.
    return GetBatchLastKey(batchAt(batches.get(), k < 0 || k >= held ? held - 1 : k).get());
}

// Asks for the total alone: only the count is taken from the answer, and the rowset's batches are
// left untouched. A caller that read its facts before has to read them again.
void CSARowsetController::FetchTotalRecordCount(sa::IPQXGroupPath* path, sa::IPQXRowset* rowset)
{
    if (factsOf(rowset).complete) {
        return;
    }
    // Starting at lastRow instead of a known key keeps the request from walking through the
    // records.
    const RowsetRequest range = CreateRowsetRangeRequest(path, lastRow, -1);
    const ComPtr<IPQXResultInfo> reply =
        server_.SendRequest(108, range.flags, range.request.get(), RequestPreparation::none);
    const ComPtr<sa::IPQXRowset> answer = replyRowset(replyObject(reply.get()).get());
    LONG total = -1;
    call([&] { return answer->get_TotalRecordCount(&total); });
    call([&] { return rowset->put_TotalRecordCount(total); });
}

// Works out the total from the last held batch and stores it if the records are seen to end there:
// either the caller says that nothing more came, or that batch is shorter than the batch size.
void CSARowsetController::UpdateTotalRecordCount(sa::IPQXRowset* rowset, bool noMore)
{
    const ComPtr<sa::IPQXRecordBatches> batches = batchesOf(rowset);
    const LONG b = countOf(batches, unitName);
    const LONG s = factsOf(rowset).batchSize;
    LONG r = 0;
    LONG lastState = batch_state::none;
    if (b > 0) {
        lastState = batchState(rowset, b - 1);
        // A released batch was full when it was fetched, whatever its stub holds now.
        r = lastState == batch_state::released ? s : recordCount(batchAt(batches.get(), b - 1).get());
    }
    // A batch size of 0 or less is one batch holding every record.
    const std::int64_t before = s > 0 ? static_cast<std::int64_t>(b - 1) * s : 0;
    // With 3 batches held, s = 100 and 50 records in the last one, the total is 50 + 2 × 100 =
    // 250. With none held the sum is 0 − 100, which is raised to 0.
    const LONG total = saturated(std::max<std::int64_t>(r + before, 0));
    // The state test keeps a placeholder at the end from passing for a short batch: it has no
    // records, yet says nothing about where they end. Without a batch size the one batch is the
    // last, however many records it has.
    const bool shortLast = (s <= 0 || r < s) && (lastState == batch_state::full || lastState == batch_state::partial);
    if (noMore || shortLast) {
        sa_error::Call(unitName, [&] { return rowset->put_TotalRecordCount(total); });
    }
}

// The state is not stored anywhere but read off the batch's shape: its record count, the number of
// values in its first record and its first key. Code that builds batches has to keep these shapes
// apart.
LONG CSARowsetController::batchState(sa::IPQXRowset* rowset, LONG k)
{
    const ComPtr<sa::IPQXRecordBatches> batches = batchesOf(rowset);
    if (k < 0 || k >= countOf(batches, unitName)) {
        return batch_state::none;
    }
    const ComPtr<sa::IPQXRecordBatch> batch = batchAt(batches.get(), k);
    const LONG records = recordCount(batch.get());
    // Covers the shared placeholder, so an index that was only filled up counts as not fetched.
    if (records == 0) {
        return batch_state::none;
    }
    ComPtr<sa::IPQXRecordReader> reader;
    sa_error::Call(unitName, [&] { return batch->CreateReader(reader.put()); });
    sa_error::Call(unitName, [&] { return reader->MoveFirst(); });
    ComPtr<sa::IPQXRecord> first;
    sa_error::Call(unitName, [&] { return reader->get_CurrentRecord(first.put()); });
    LONG values = 0;
    sa_error::Call(unitName, [&] { return first->get_Count(&values); });
    ComPtr<sa::IPQXRowsetMetaData> metaData;
    sa_error::Call(unitName, [&] { return rowset->get_MetaData(metaData.put()); });
    const LONG fields = metaData ? countOf(fieldsOf(metaData.get(), unitName), unitName) : 0;
    // With 5 fields in the metadata, a first record of 5 values is full and one of a single value
    // is not. A rowset without metadata counts 0 fields, so a batch with records is then full.
    if (values >= fields) {
        return batch_state::full;
    }
    // ReleaseBatch's stub carries the released batch's last key under that batch's first key; a
    // one-record batch from the server carries its own key under its own (partial, as key-only).
    if (records == 1 && values == 1 && GetRecordKey(first.get()) != firstKeyOf(batch.get())) {
        // A stub with first key 101 and the value 200 ends here. If the released batch had a
        // single record, both keys are equal and the stub reads as partial; fetchBatchByRow
        // fetches either kind again, and a search by key still finds that one key in it.
        return batch_state::released;
    }
    return batch_state::partial;
}

}  // namespace tolvark
