// FakeRowsetServer: the services beside the records. Browsed values (137) as a rowset of one
// batch, the totaller node of a group path with every group below it (145), a refresh that drops
// the server's cache (163), the report's SQL (169) and the server's cache (204, 249).
#include "reportserver/testing/FakeRowsetServer.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"

namespace platform::reportserver {

namespace {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;

// Installed by installServiceResponders, one responder per id. The same ids go to countRequest, so
// requests(137) tells how many browses were answered, failed ones included.
constexpr LONG browseRequest = 137;
constexpr LONG totallerRequest = 145;
constexpr LONG refreshRequest = 163;
constexpr LONG sqlStatementRequest = 169;
constexpr LONG fillCacheRequest = 204;
constexpr LONG cacheFilledRequest = 249;

// Creates an in-process object of the class and asks for I. Failure comes back as a null pointer
// and the HRESULT is dropped, so callers test the pointer before using it.
template <typename I>
ComPtr<I> make(REFCLSID clsid)
{
    ComPtr<I> made;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, made.putVoid()))) {
        made.reset();
    }
    return made;
}

// Null in gives null out, and so does an object that does not offer I. A responder can therefore
// pass its raw request and make one check that covers both a missing request and one of the wrong
// type.
template <typename I>
ComPtr<I> query(IUnknown* object)
{
    ComPtr<I> queried;
    if (object != nullptr) {
        object->QueryInterface(I::iid, queried.putVoid());
    }
    return queried;
}

// The error travels as a result object with status E_FAIL and a text, not as a null result.
ComPtr<IPQXResultInfo> failure(std::u16string_view why)
{
    return FakeRemoteAgent::makeResult(E_FAIL, nullptr, why);
}

std::u16string nameOf(sa::IPQXField* field)
{
    ComBstr name;
    if (field != nullptr) {
        field->get_Name(name.receive());
    }
    return name.toU16String();
}

}  // namespace


// Replaces the whole list for the name. No lock is taken here or in answerBrowse, so set the
// values before requests that read them can arrive.
void FakeRowsetServer::setBrowseValues(std::u16string fieldName, std::vector<ComVariant> values)
{
    browseValues_[std::move(fieldName)] = std::move(values);
}

void FakeRowsetServer::setSqlStatement(std::u16string statement, std::u16string secondText)
{
    sqlStatement_ = std::move(statement);
    sqlSecondText_ = std::move(secondText);
}

// The lambdas hold this, so the server must be alive whenever the agent can still call them.
// Requests 137 and 145 are counted inside their answer methods, the others in the lambda itself.
void FakeRowsetServer::installServiceResponders()
{
    agent_.respond(browseRequest, [this](IUnknown* request, const AgentCall&) { return answerBrowse(request); });
    agent_.respond(totallerRequest, [this](IUnknown* request, const AgentCall&) { return answerTotallers(request); });
    agent_.respond(refreshRequest, [this](IUnknown*, const AgentCall&) {
        countRequest(refreshRequest);
        cacheFilled_ = false;
        return FakeRemoteAgent::makeResult(S_OK);
    });
    // The option comes with the call and not in the request object, which is why the request is
    // ignored here.
    agent_.respond(sqlStatementRequest, [this](IUnknown*, const AgentCall& call) {
        countRequest(sqlStatementRequest);
        return answerSqlStatement(call.option);
    });
    agent_.respond(fillCacheRequest, [this](IUnknown*, const AgentCall&) {
        countRequest(fillCacheRequest);
        cacheFilled_ = true;
        return FakeRemoteAgent::makeResult(S_OK);
    });
    agent_.respond(cacheFilledRequest, [this](IUnknown*, const AgentCall&) {
        countRequest(cacheFilledRequest);
        // The answer is a property bag with a single entry, HasSaveData, which the client looks up
        // by name. It holds the flag as it stands at this moment: true after a 204, false again
        // after a 163.
        const ComPtr<sa::IPQXPropertyBag> bag = make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
        if (!bag) {
            return failure(u"no property bag");
        }
        bag->put_Value(ComBstr(u"HasSaveData").get(), ComVariant(cacheFilled_.load()).get());
        return FakeRemoteAgent::makeResult(S_OK, bag.get());
    });
}

// Builds the reply column by column and then turns it into records, because columns may differ in
// length and the row count is known only when all are collected. The result is made afresh on
// every call.
ComPtr<IPQXResultInfo> FakeRowsetServer::answerBrowse(IUnknown* request)
{
    countRequest(browseRequest);
    const ComPtr<ISARowsetRequest> asked = query<ISARowsetRequest>(request);
    ComPtr<sa::IPQXRowsetMetaData> metaData;
    ComPtr<sa::IPQXFields> fields;
    LONG batchSize = 0;
    // The order matters: each call uses the pointer the one before it delivered, and the || chain
    // stops at the first that is missing. A batch size that cannot be read also fails the request.
    if (!asked || FAILED(asked->get_MetaData(metaData.put())) || !metaData ||
        FAILED(metaData->get_Fields(fields.put())) || !fields || FAILED(asked->get_BatchSize(&batchSize))) {
        return failure(u"a browse without fields");
    }
    LONG fieldCount = 0;
    fields->get_Count(&fieldCount);

    // Each field's column: the values set for it, or one per record.
    std::vector<std::vector<ComVariant>> columns;
    std::size_t rows = 0;
    for (LONG f = 0; f < fieldCount; ++f) {
        ComPtr<sa::IPQXField> field;
        fields->get_Item(f, field.put());
        const std::u16string name = nameOf(field.get());
        std::vector<ComVariant> column;
        // A list set for the name wins over the field's value kind. An empty list counts as set,
        // so it adds no rows of its own.
        if (const auto set = browseValues_.find(name); set != browseValues_.end()) {
            column = set->second;
        } else {
            // As request 108 fills the field: a number for a numeric kind, else a text.
            LONG kind = -1;
            // kind starts at -1, so a field whose kind cannot be read falls outside 0 to 7 and is
            // filled with texts.
            const bool numeric = field && SUCCEEDED(field->get_ValueKind(&kind)) && kind >= 0 && kind <= 7;
            for (LONG i = 0; i < records_.records; ++i) {
                const std::string number = std::to_string(i);
                // For record 3, a numeric field gets the VT_I4 value 3 and a text field called
                // City gets "City 3". The digits are plain ASCII, so copying them char by char
                // into a UTF-16 string is enough.
                column.push_back(numeric ? ComVariant(static_cast<std::int32_t>(i))
                                         : ComVariant(name + u" " + std::u16string(number.begin(), number.end())));
            }
        }
        // The longest column decides: lists of 3 and 5 values give 5 rows.
        rows = std::max(rows, column.size());
        columns.push_back(std::move(column));
    }
    // A size of 0 or less means no limit. With 5 rows and a size of 2, the first 2 are sent; with
    // a size of 10, all 5.
    if (batchSize > 0) {
        rows = std::min(rows, static_cast<std::size_t>(batchSize));
    }

    const ComPtr<sa::IPQXRowset> rowset = make<sa::IPQXRowset>(CLSID_Rowset);
    const ComPtr<sa::IPQXRecordBatch> batch = make<sa::IPQXRecordBatch>(CLSID_RecordBatch);
    ComPtr<sa::IPQXRecordBatches> batches;
    if (!rowset || !batch || FAILED(rowset->get_Batches(batches.put())) || !batches) {
        return failure(u"no rowset");
    }
    rowset->put_MetaData(metaData.get());
    rowset->put_BatchSize(batchSize);
    for (std::size_t row = 0; row < rows; ++row) {
        const ComPtr<sa::IPQXRecord> record = make<sa::IPQXRecord>(CLSID_Record);
        if (!record) {
            return failure(u"no record");
        }
        // A column that has run out still appends an Empty value. Values are matched to fields by
        // position, so leaving one out would shift every later field of the record to the left.
        for (const auto& column : columns) {
            record->Append(row < column.size() ? column[row].get() : ComVariant().get());
        }
        batch->AddRecord(record.get());
    }
    batch->put_FirstRecordKey(records_.firstKey);
    batches->Add(batch.get());
    // The total is the number of rows in this one batch, counted after the cut to the batch size,
    // so the rowset is complete as sent and the client has no reason to ask for more.
    rowset->put_TotalRecordCount(static_cast<LONG>(rows));
    return FakeRemoteAgent::makeResult(S_OK, rowset.get());
}

// Reads the group path from the request's property bag, resolves it to a run of records and builds
// the node tree from there.
ComPtr<IPQXResultInfo> FakeRowsetServer::answerTotallers(IUnknown* request)
{
    countRequest(totallerRequest);
    const ComPtr<sa::IPQXPropertyBag> bag = query<sa::IPQXPropertyBag>(request);
    ComVariant pathValue;
    if (!bag || FAILED(bag->get_Value(ComBstr(u"GroupPath").get(), pathValue.receive()))) {
        return failure(u"a totaller request without a group path");
    }
    // punkVal is read only for these two types, since for others the union holds something else.
    // It serves VT_DISPATCH too, because an IDispatch pointer is also an IUnknown pointer.
    const bool isObject = pathValue.type() == VT_DISPATCH || pathValue.type() == VT_UNKNOWN;
    const ComPtr<sa::IPQXGroupPath> path =
        query<sa::IPQXGroupPath>(isObject ? static_cast<IUnknown*>(pathValue.get().punkVal) : nullptr);
    const std::optional<Run> run = recordsOf(path.get());
    // The path is tested apart from the run, so a value that is no group path is refused whatever
    // recordsOf makes of a null.
    if (!path || !run) {
        return failure(u"no such group");
    }
    // findGroup gives null both for the report level and for a path that selects nothing. The
    // second case has already been turned away by the missing run, so null here means the report
    // level, with the top groups as its children.
    const Group* group = findGroup(path.get());
    const ComPtr<sa::IPQXTotallerNode> node =
        totallerNodeOf(group != nullptr ? group->name : std::u16string(), run->first, run->count,
                       group != nullptr ? group->children : groups(), path.get());
    if (!node) {
        return failure(u"no totaller node");
    }
    return FakeRemoteAgent::makeResult(S_OK, node.get());
}

// Calls itself for each child, so the returned node carries its whole subtree. If an object cannot
// be created at any depth, null is passed up through all levels and the request fails, instead of
// answering a tree with gaps.
ComPtr<sa::IPQXTotallerNode> FakeRowsetServer::totallerNodeOf(const std::u16string& name, LONG first, LONG count,
                                                              const std::vector<Group>& children,
                                                              sa::IPQXGroupPath* path) const
{
    const ComPtr<sa::IPQXTotallerNode> node = make<sa::IPQXTotallerNode>(CLSID_TotallerNode);
    if (!node) {
        return node;
    }
    node->put_Name(ComBstr(name).get());
    // The node carries a key, not an index: with first key 10 and step 5, a group starting at
    // record 3 gets 10 + 3 × 5 = 25.
    node->put_FirstRecordKey(keyOf(first));
    node->put_NumberOfRecords(count);
    node->put_GroupPath(path);
    // A leaf leaves here without put_Children being called.
    if (children.empty()) {
        return node;
    }
    const ComPtr<sa::IPQXTotallerNodes> nodes = make<sa::IPQXTotallerNodes>(CLSID_TotallerNodes);
    if (!nodes) {
        return {};
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        ComPtr<sa::IPQXGroupPath> childPath;
        if (path != nullptr) {
            // Each child extends its own clone, since adding to path itself would change the
            // parent's node and pile up the indexes of its siblings.
            path->Clone(VARIANT_FALSE, childPath.put());
        }
        if (childPath) {
            // The child is addressed by its index, which findGroup accepts as well as a name. From
            // the report level, the first child of the second group ends up with the path 1, 0.
            childPath->Add(ComVariant(static_cast<std::int32_t>(i)).get());
        }
        const Group& child = children[i];
        const ComPtr<sa::IPQXTotallerNode> made =
            totallerNodeOf(child.name, child.first, child.count, child.children, childPath.get());
        if (!made) {
            return {};
        }
        nodes->Add(made.get());
    }
    node->put_Children(nodes.get());
    return node;
}

ComPtr<IPQXResultInfo> FakeRowsetServer::answerSqlStatement(LONG option) const
{
    const ComPtr<ISASQLStatementReply> reply = make<ISASQLStatementReply>(CLSID_SQLStatementReply);
    if (!reply) {
        return failure(u"no SQL reply");
    }
    reply->put_Statement(ComBstr(sqlStatement_).get());
    reply->put_StatementCount(1);
    // The second text is set only when asked for; with another option the property is left as the
    // new reply object has it.
    if (option == 1) {
        reply->put_SecondText(ComBstr(sqlSecondText_).get());
    }
    return FakeRemoteAgent::makeResult(S_OK, reply.get());
}

}  // namespace platform::reportserver
