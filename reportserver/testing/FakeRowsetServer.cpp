// FakeRowsetServer: its records, its groups and the answer to request 108.
#include "reportserver/testing/FakeRowsetServer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/RequestClassInterfaces.h"

namespace platform::reportserver {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;

namespace {

constexpr LONG totalOnlyKey = 0x7FFFFFFF;

// The HRESULT is dropped: a failed creation leaves the pointer empty, which is what callers test.
template <typename I>
ComPtr<I> makeModel(REFCLSID clsid)
{
    ComPtr<I> made;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::iidOf<I>(), made.putVoid());
    return made;
}

std::u16string digits(LONG value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

ComPtr<IPQXResultInfo> failure(HRESULT hr)
{
    return FakeRemoteAgent::makeResult(hr);
}

}  // namespace

FakeRowsetServer::FakeRowsetServer(FakeRemoteAgent& agent, Records records) : agent_(agent), records_(records)
{
    installRecordResponders();
    installServiceResponders();
    installSearchResponders();
}

FakeRowsetServer::~FakeRowsetServer() = default;

void FakeRowsetServer::installRecordResponders()
{
    agent_.respond(108, [this](IUnknown* request, const AgentCall&) { return answerRecords(request); });
}

// findGroup reads the groups without the lock and returns pointers into them, so set them before
// requests arrive on other threads.
void FakeRowsetServer::setGroups(std::vector<Group> groups)
{
    groups_ = std::move(groups);
}

// Walks down one level per path item: a string picks the first child with exactly that name, an I2
// or I4 the child at that zero-based index. The path "Europe", 1 thus ends at the second child of
// Europe. An item that matches nothing gives null, and so does a path without levels, which
// recordsOf handles before calling.
const FakeRowsetServer::Group* FakeRowsetServer::findGroup(sa::IPQXGroupPath* path) const
{
    LONG levels = 0;
    if (path == nullptr || FAILED(path->get_Level(&levels))) {
        return nullptr;
    }
    const std::vector<Group>* children = &groups_;
    const Group* found = nullptr;
    for (LONG level = 0; level < levels; ++level) {
        ComVariant item;
        if (FAILED(path->get_Item(level, item.receive()))) {
            return nullptr;
        }
        const VARIANT& value = item.get();
        found = nullptr;
        if (value.vt == VT_BSTR) {
            const std::u16string_view name = com::bstrView(value.bstrVal);
            const auto match = std::find_if(children->begin(), children->end(),
                                            [&](const Group& group) { return group.name == name; });
            found = match != children->end() ? &*match : nullptr;
        } else {
            const LONG index = value.vt == VT_I2 ? value.iVal : value.vt == VT_I4 ? value.lVal : -1;
            found = index >= 0 && static_cast<std::size_t>(index) < children->size() ? &(*children)[index] : nullptr;
        }
        if (found == nullptr) {
            return nullptr;
        }
        children = &found->children;
    }
    return found;
}

// A null path, an unreadable level count or zero levels means all records; a path that names no
// group gives no run, which both answers turn into E_INVALIDARG.
std::optional<FakeRowsetServer::Run> FakeRowsetServer::recordsOf(sa::IPQXGroupPath* path) const
{
    LONG levels = 0;
    if (path == nullptr || FAILED(path->get_Level(&levels)) || levels == 0) {
        return Run{0, records_.records};
    }
    if (const Group* group = findGroup(path)) {
        return Run{group->first, group->count};
    }
    return std::nullopt;
}

// The product is formed in 64 bits, but the key itself still has to fit a LONG. With firstKey 100
// and keyStep 10, record 3 has key 130.
LONG FakeRowsetServer::keyOf(LONG i) const noexcept
{
    return static_cast<LONG>(records_.firstKey + static_cast<std::int64_t>(i) * records_.keyStep);
}

LONG FakeRowsetServer::requests(LONG id) const
{
    std::lock_guard lock(mutex_);
    const auto found = requestCounts_.find(id);
    return found != requestCounts_.end() ? found->second : 0;
}

void FakeRowsetServer::countRequest(LONG id)
{
    std::lock_guard lock(mutex_);
    ++requestCounts_[id];
}

ComPtr<IPQXResultInfo> FakeRowsetServer::answerRecords(IUnknown* sent)
{
    // Counted before the checks, so rejected requests show in requests() too.
    countRequest(108);
    ComPtr<ISARowsetRequest> request;
    if (sent == nullptr || FAILED(sent->QueryInterface(ISARowsetRequest::iid, request.putVoid()))) {
        return failure(E_INVALIDARG);
    }
    ComPtr<sa::IPQXRowsetMetaData> metaData;
    ComPtr<sa::IPQXGroupPath> path;
    LONG recordCount = -1;
    LONG batchSize = 0;
    LONG startKey = -1;
    LONG endKey = -1;
    request->get_MetaData(metaData.put());
    request->get_GroupPath(path.put());
    request->get_RecordCount(&recordCount);
    request->get_BatchSize(&batchSize);
    request->get_StartKey(&startKey);
    request->get_EndKey(&endKey);
    const std::optional<Run> run = recordsOf(path.get());
    ComPtr<sa::IPQXFields> fields;
    if (!run || !metaData || FAILED(metaData->get_Fields(fields.put())) || !fields) {
        return failure(E_INVALIDARG);
    }

    // The fields asked for, and a text naming them, under which their batches are kept.
    std::string signature;
    const std::vector<FieldShape> shapes = fieldShapesOf(fields.get(), signature);
    // A request for the record key alone is a range request, bounded by end key and record count;
    // with other fields batchSize bounds the reply.
    const bool range = shapes.size() == 1 && shapes.front().kind == FieldShape::Kind::key;

    const ComPtr<sa::IPQXRowset> rowset = makeModel<sa::IPQXRowset>(CLSID_Rowset);
    if (!rowset) {
        return failure(E_FAIL);
    }
    rowset->put_MetaData(metaData.get());
    rowset->put_BatchSize(batchSize);
    rowset->put_KeysConsecutive(records_.keyStep == 1 ? VARIANT_TRUE : VARIANT_FALSE);
    rowset->put_FirstRecordKey(keyOf(run->first));
    // This start key asks for the total alone: it goes out whatever sendsTotal says, and no
    // batches are made.
    if (startKey == totalOnlyKey) {
        rowset->put_TotalRecordCount(run->count);
        return FakeRemoteAgent::makeResult(S_OK, rowset.get());
    }

    // The first record of the run above the start key, and the end of what this reply holds.
    std::int64_t begin = 0;
    if (startKey >= records_.firstKey && records_.keyStep > 0) {
        begin = (static_cast<std::int64_t>(startKey) - records_.firstKey) / records_.keyStep + 1 - run->first;
    }
    begin = std::clamp<std::int64_t>(begin, 0, run->count);
    std::int64_t end = run->count;
    if (range) {
        if (endKey >= 0 && records_.keyStep > 0) {
            // Index of the last record whose key is not above endKey. Division rounds toward zero,
            // so an end key just below firstKey would yield 0 and let record 0 in; hence the
            // separate -1. With firstKey 100 and keyStep 10, end key 125 gives 2 and end key 95
            // gives -1.
            const std::int64_t last = endKey < records_.firstKey
                                          ? -1
                                          : (static_cast<std::int64_t>(endKey) - records_.firstKey) / records_.keyStep;
            end = std::min<std::int64_t>(end, last + 1 - run->first);
        }
        if (recordCount > 0) {
            end = std::min<std::int64_t>(end, begin + recordCount);
        }
    } else if (batchSize > 0) {
        end = std::min<std::int64_t>(end, begin + batchSize);
    }
    // An end key before the start leaves end below begin; raising it makes the reply empty.
    end = std::max(end, begin);

    ComPtr<sa::IPQXRecordBatches> batches;
    rowset->get_Batches(batches.put());
    // A range of 25 keys with batch size 10 goes out as batches of 10, 10 and 5; without a batch
    // size a single batch holds everything. The minimum of 1 keeps the step positive for an empty
    // reply.
    const std::int64_t step = batchSize > 0 ? batchSize : std::max<std::int64_t>(end - begin, 1);
    for (std::int64_t at = begin; at < end; at += step) {
        const LONG count = static_cast<LONG>(std::min(step, end - at));
        const ComPtr<sa::IPQXRecordBatch> batch = batchOf(shapes, signature, static_cast<LONG>(run->first + at), count);
        if (!batch) {
            return failure(E_FAIL);
        }
        batches->Add(batch.get());
    }
    // The total goes out only with a reply that reaches the end of the run, which includes an
    // empty one starting past it.
    if (end == run->count && records_.sendsTotal) {
        rowset->put_TotalRecordCount(run->count);
    }
    return FakeRemoteAgent::makeResult(S_OK, rowset.get());
}

// Adds one shape per field, even for a field that cannot be fetched, so values stay in field
// order. The signature is appended to, so callers pass it empty.
std::vector<FakeRowsetServer::FieldShape> FakeRowsetServer::fieldShapesOf(sa::IPQXFields* fields,
                                                                          std::string& signature) const
{
    std::vector<FieldShape> shapes;
    LONG fieldCount = 0;
    fields->get_Count(&fieldCount);
    for (LONG f = 0; f < fieldCount; ++f) {
        ComPtr<sa::IPQXField> field;
        fields->get_Item(f, field.put());
        FieldShape shape;
        ComBstr name;
        LONG valueKind = -1;
        if (field) {
            field->get_Name(name.receive());
            field->get_ValueKind(&valueKind);
            shape.name = std::u16string(name.view());
            ComPtr<sa::IPQXSpecialField> special;
            LONG type = -1;
            // The record key test comes first, so a key field whose value kind is also numeric
            // still gets keys, not indexes.
            if (SUCCEEDED(field->QueryInterface(sa::IPQXSpecialField::iid, special.putVoid())) && special &&
                SUCCEEDED(special->get_SpecialFieldType(&type)) && type == sa::special_field::recordKey) {
                shape.kind = FieldShape::Kind::key;
            } else if (valueKind >= 0 && valueKind <= 7) {
                shape.kind = FieldShape::Kind::number;
            }
        }
        // The kind is part of the text because fields of the same name but another kind hold other
        // values.
        signature += std::to_string(static_cast<int>(shape.kind)) + name.toUtf8() + ";";
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

// Each value follows from the field and the index alone, which is what lets batches be kept and
// reused: for record 3 a number field holds 3 and a text field named City holds "City 3".
ComPtr<sa::IPQXRecord> FakeRowsetServer::recordOf(const std::vector<FieldShape>& fields, LONG i) const
{
    const ComPtr<sa::IPQXRecord> record = makeModel<sa::IPQXRecord>(CLSID_Record);
    if (!record) {
        return nullptr;
    }
    record->Reserve(static_cast<LONG>(fields.size()));
    for (const FieldShape& field : fields) {
        switch (field.kind) {
            case FieldShape::Kind::key:
                record->Append(ComVariant(static_cast<std::int32_t>(keyOf(i))).get());
                break;
            case FieldShape::Kind::number:
                record->Append(ComVariant(static_cast<std::int32_t>(i)).get());
                break;
            case FieldShape::Kind::text:
                record->Append(ComVariant(std::u16string_view(field.name + u" " + digits(i))).get());
                break;
        }
    }
    return record;
}

// The first index counts across all records, not within a group, so groups that cover the same
// records can share a batch. The kept object itself is returned, so a change to it would show in
// later replies.
ComPtr<sa::IPQXRecordBatch> FakeRowsetServer::batchOf(const std::vector<FieldShape>& fields,
                                                      const std::string& signature, LONG first, LONG count)
{
    const std::string key = signature + "|" + std::to_string(first) + "|" + std::to_string(count);
    {
        std::lock_guard lock(mutex_);
        if (const auto built = builtBatches_.find(key); built != builtBatches_.end()) {
            return built->second;
        }
    }
    const ComPtr<sa::IPQXRecordBatch> batch = makeModel<sa::IPQXRecordBatch>(CLSID_RecordBatch);
    if (!batch) {
        return nullptr;
    }
    batch->put_FirstRecordKey(keyOf(first));
    for (LONG i = first; i < first + count; ++i) {
        const ComPtr<sa::IPQXRecord> record = recordOf(fields, i);
        if (!record) {
            return nullptr;
        }
        batch->AddRecord(record.get());
    }
    // The batch was built without the lock, so another thread may have stored the same one;
    // emplace then keeps the first and both callers get it.
    std::lock_guard lock(mutex_);
    return builtBatches_.emplace(key, batch).first->second;
}

}  // namespace platform::reportserver
