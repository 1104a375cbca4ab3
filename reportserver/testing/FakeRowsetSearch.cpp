// FakeRowsetServer: searches (request 138), the records of a group path that pass the predicate
// the test registered for the request's filter text, a batch at a time after the start key.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/Utf.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "reportserver/testing/FakeRowsetServer.h"

namespace platform::reportserver {

using com::ComBstr;
using com::ComPtr;

namespace {

// answerSearch writes this number out again at the front of its batch key, so the two change
// together.
constexpr LONG searchRequest = 138;

ComPtr<IPQXResultInfo> searchFailure(std::u16string_view why)
{
    return FakeRemoteAgent::makeResult(E_INVALIDARG, nullptr, why);
}

template <typename I>
ComPtr<I> makeSearchModel(REFCLSID clsid)
{
    ComPtr<I> made;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, com::iidOf<I>(), made.putVoid());
    return made;
}

}  // namespace

// The text must match the request's filter text exactly. A second call with the same text replaces
// the predicate, and an empty predicate counts as none registered.
void FakeRowsetServer::setSearchFilter(std::u16string filterText, SearchPredicate predicate)
{
    std::lock_guard lock(mutex_);
    searchFilters_[std::move(filterText)] = std::move(predicate);
}

// The responder keeps a bare pointer to this server, so the server has to live as long as the
// agent may still send this request.
void FakeRowsetServer::installSearchResponders()
{
    agent_.respond(searchRequest, [this](IUnknown* request, const AgentCall&) { return answerSearch(request); });
}

ComPtr<IPQXResultInfo> FakeRowsetServer::answerSearch(IUnknown* sent)
{
    countRequest(searchRequest);
    ComPtr<ISARowsetRequest> request;
    if (sent == nullptr || FAILED(sent->QueryInterface(ISARowsetRequest::iid, request.putVoid()))) {
        return searchFailure(u"not a rowset request");
    }
    ComPtr<sa::IPQXRowsetMetaData> metaData;
    ComPtr<sa::IPQXGroupPath> path;
    ComBstr filterText;
    LONG batchSize = 0;
    LONG startKey = -1;
    request->get_MetaData(metaData.put());
    request->get_GroupPath(path.put());
    request->get_FilterText(filterText.receive());
    request->get_BatchSize(&batchSize);
    request->get_StartKey(&startKey);
    SearchPredicate predicate;
    {
        // The predicate is copied out so that it runs later without the lock, and a
        // setSearchFilter meanwhile does not disturb this search.
        std::lock_guard lock(mutex_);
        const auto found = searchFilters_.find(std::u16string(filterText.view()));
        if (found != searchFilters_.end()) {
            predicate = found->second;
        }
    }
    if (!predicate) {
        return searchFailure(u"no predicate for the filter text");
    }
    const std::optional<Run> run = recordsOf(path.get());
    ComPtr<sa::IPQXFields> fields;
    if (!run || !metaData || FAILED(metaData->get_Fields(fields.put())) || !fields) {
        return searchFailure(u"no group or no fields");
    }
    std::string signature;
    const std::vector<FieldShape> shapes = fieldShapesOf(fields.get(), signature);

    const ComPtr<sa::IPQXRowset> rowset = makeSearchModel<sa::IPQXRowset>(CLSID_Rowset);
    const ComPtr<sa::IPQXRecordBatch> batch = makeSearchModel<sa::IPQXRecordBatch>(CLSID_RecordBatch);
    if (!rowset || !batch) {
        return searchFailure(u"no model");
    }
    rowset->put_MetaData(metaData.get());
    rowset->put_BatchSize(batchSize);

    // The first record of the run above the start key (keys rise with the index).
    std::int64_t begin = 0;
    // Turns the key into a position within the run. With firstKey 100, keyStep 10 and a run
    // starting at record 1, start key 120 gives 20 / 10 + 1 - 1 = 2, which is record 3 with key
    // 130. A start key below firstKey leaves the search at the top of the run.
    if (startKey >= records_.firstKey && records_.keyStep > 0) {
        begin = (static_cast<std::int64_t>(startKey) - records_.firstKey) / records_.keyStep + 1 - run->first;
    }
    // A start key before the run gives a negative position, raised to 0; one past its end gives
    // count, so the loop below finds nothing.
    begin = std::clamp<std::int64_t>(begin, 0, run->count);

    // The same search from the same record is answered with the batch built the first time, as
    // request 108 is: a test or benchmark that searches again does not pay for the records again.
    ComBstr pathText;
    if (path) {
        path->get_Text(pathText.receive());
    }
    // Uses begin rather than the start key, so start keys that lead to the same record share an
    // entry; the prefix marks searches in the map that batchOf also fills.
    const std::string key = "138|" + signature + "|" + com::utf16ToUtf8(filterText.view()) + "|" +
                            com::utf16ToUtf8(pathText.view()) + "|" + std::to_string(begin) + "|" +
                            std::to_string(batchSize);
    {
        std::lock_guard lock(mutex_);
        if (const auto built = builtBatches_.find(key); built != builtBatches_.end()) {
            // An empty pointer records a search that matched nothing, so the predicate need not
            // run again.
            if (built->second) {
                ComPtr<sa::IPQXRecordBatches> batches;
                rowset->get_Batches(batches.put());
                batches->Add(built->second.get());
            }
            return FakeRemoteAgent::makeResult(S_OK, rowset.get());
        }
    }
    LONG taken = 0;
    // batchSize limits the matches, not the records tried; 0 or less means no limit.
    for (std::int64_t at = begin; at < run->count && (batchSize <= 0 || taken < batchSize); ++at) {
        const LONG i = static_cast<LONG>(run->first + at);
        if (!predicate(i, keyOf(i))) {
            continue;
        }
        const ComPtr<sa::IPQXRecord> record = recordOf(shapes, i);
        if (!record) {
            return searchFailure(u"no record");
        }
        if (taken == 0) {
            batch->put_FirstRecordKey(keyOf(i));
        }
        batch->AddRecord(record.get());
        ++taken;
    }
    if (taken > 0) {
        ComPtr<sa::IPQXRecordBatches> batches;
        rowset->get_Batches(batches.put());
        batches->Add(batch.get());
    }
    {
        std::lock_guard lock(mutex_);
        // If another thread stored this key first, emplace keeps that entry and this reply still
        // uses its own batch.
        builtBatches_.emplace(key, taken > 0 ? batch : ComPtr<sa::IPQXRecordBatch>());
    }
    return FakeRemoteAgent::makeResult(S_OK, rowset.get());
}

}  // namespace platform::reportserver
