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

constexpr LONG browseRequest = 137;
constexpr LONG totallerRequest = 145;
constexpr LONG refreshRequest = 163;
constexpr LONG sqlStatementRequest = 169;
constexpr LONG fillCacheRequest = 204;
constexpr LONG cacheFilledRequest = 249;

template <typename I>
ComPtr<I> make(REFCLSID clsid)
{
    ComPtr<I> made;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, made.putVoid()))) {
        made.reset();
    }
    return made;
}

template <typename I>
ComPtr<I> query(IUnknown* object)
{
    ComPtr<I> queried;
    if (object != nullptr) {
        object->QueryInterface(I::iid, queried.putVoid());
    }
    return queried;
}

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

// The node of a group and every group below it.
ComPtr<sa::IPQXTotallerNode> nodeOf(const std::u16string& name, LONG firstKey, LONG records,
                                    const std::vector<FakeRowsetServer::TotallerGroup>& children,
                                    sa::IPQXGroupPath* path)
{
    const ComPtr<sa::IPQXTotallerNode> node = make<sa::IPQXTotallerNode>(CLSID_TotallerNode);
    if (!node) {
        return node;
    }
    node->put_Name(ComBstr(name).get());
    node->put_FirstRecordKey(firstKey);
    node->put_NumberOfRecords(records);
    node->put_GroupPath(path);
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
            path->Clone(VARIANT_FALSE, childPath.put());
        }
        if (childPath) {
            childPath->Add(ComVariant(static_cast<std::int32_t>(i)).get());
        }
        const auto& child = children[i];
        const ComPtr<sa::IPQXTotallerNode> made =
            nodeOf(child.name, child.firstKey, child.records, child.children, childPath.get());
        if (!made) {
            return {};
        }
        nodes->Add(made.get());
    }
    node->put_Children(nodes.get());
    return node;
}

}  // namespace

void FakeRowsetServer::setTotallerGroups(std::vector<TotallerGroup> groups)
{
    totallerGroups_ = std::move(groups);
}

void FakeRowsetServer::setBrowseValues(std::u16string fieldName, std::vector<ComVariant> values)
{
    browseValues_[std::move(fieldName)] = std::move(values);
}

void FakeRowsetServer::setSqlStatement(std::u16string statement, std::u16string secondText)
{
    sqlStatement_ = std::move(statement);
    sqlSecondText_ = std::move(secondText);
}

void FakeRowsetServer::installServiceResponders()
{
    agent_.respond(browseRequest, [this](IUnknown* request, const AgentCall&) { return answerBrowse(request); });
    agent_.respond(totallerRequest, [this](IUnknown* request, const AgentCall&) { return answerTotallers(request); });
    agent_.respond(refreshRequest, [this](IUnknown*, const AgentCall&) {
        cacheFilled_ = false;
        return FakeRemoteAgent::makeResult(S_OK);
    });
    agent_.respond(sqlStatementRequest,
                   [this](IUnknown*, const AgentCall& call) { return answerSqlStatement(call.option); });
    agent_.respond(fillCacheRequest, [this](IUnknown*, const AgentCall&) {
        cacheFilled_ = true;
        return FakeRemoteAgent::makeResult(S_OK);
    });
    agent_.respond(cacheFilledRequest, [this](IUnknown*, const AgentCall&) {
        const ComPtr<sa::IPQXPropertyBag> bag = make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
        if (!bag) {
            return failure(u"no property bag");
        }
        bag->put_Value(ComBstr(u"HasSaveData").get(), ComVariant(cacheFilled_.load()).get());
        return FakeRemoteAgent::makeResult(S_OK, bag.get());
    });
}

ComPtr<IPQXResultInfo> FakeRowsetServer::answerBrowse(IUnknown* request)
{
    ++browseRequests_;
    const ComPtr<ISARowsetRequest> asked = query<ISARowsetRequest>(request);
    ComPtr<sa::IPQXRowsetMetaData> metaData;
    ComPtr<sa::IPQXFields> fields;
    LONG batchSize = 0;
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
        if (const auto set = browseValues_.find(name); set != browseValues_.end()) {
            column = set->second;
        } else {
            for (LONG i = 0; i < records_.records; ++i) {
                const std::string number = std::to_string(i);
                column.emplace_back(name + u" " + std::u16string(number.begin(), number.end()));
            }
        }
        rows = std::max(rows, column.size());
        columns.push_back(std::move(column));
    }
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
        for (const auto& column : columns) {
            record->Append(row < column.size() ? column[row].get() : ComVariant().get());
        }
        batch->AddRecord(record.get());
    }
    batch->put_FirstRecordKey(records_.firstKey);
    batches->Add(batch.get());
    rowset->put_TotalRecordCount(static_cast<LONG>(rows));
    return FakeRemoteAgent::makeResult(S_OK, rowset.get());
}

ComPtr<IPQXResultInfo> FakeRowsetServer::answerTotallers(IUnknown* request)
{
    const ComPtr<sa::IPQXPropertyBag> bag = query<sa::IPQXPropertyBag>(request);
    ComVariant pathValue;
    if (!bag || FAILED(bag->get_Value(ComBstr(u"GroupPath").get(), pathValue.receive()))) {
        return failure(u"a totaller request without a group path");
    }
    const ComPtr<sa::IPQXGroupPath> path =
        query<sa::IPQXGroupPath>(pathValue.type() == VT_DISPATCH || pathValue.type() == VT_UNKNOWN
                                     ? static_cast<IUnknown*>(pathValue.get().punkVal)
                                     : nullptr);
    if (!path) {
        return failure(u"a totaller request without a group path");
    }
    // Walk down the groups by the path's levels (numbers or names).
    std::u16string name;
    LONG firstKey = records_.firstKey;
    LONG records = records_.records;
    const std::vector<TotallerGroup>* children = &totallerGroups_;
    LONG levels = 0;
    path->get_Level(&levels);
    for (LONG i = 0; i < levels; ++i) {
        ComVariant level;
        path->get_Item(i, level.receive());
        const TotallerGroup* found = nullptr;
        if (level.type() == VT_BSTR) {
            const std::u16string wanted(com::bstrView(level.get().bstrVal));
            for (const TotallerGroup& group : *children) {
                if (group.name == wanted) {
                    found = &group;
                    break;
                }
            }
        } else if (SUCCEEDED(level.changeType(VT_I4)) && level.get().lVal >= 0 &&
                   static_cast<std::size_t>(level.get().lVal) < children->size()) {
            found = &(*children)[static_cast<std::size_t>(level.get().lVal)];
        }
        if (found == nullptr) {
            return failure(u"no such group");
        }
        name = found->name;
        firstKey = found->firstKey;
        records = found->records;
        children = &found->children;
    }
    const ComPtr<sa::IPQXTotallerNode> node = nodeOf(name, firstKey, records, *children, path.get());
    if (!node) {
        return failure(u"no totaller node");
    }
    return FakeRemoteAgent::makeResult(S_OK, node.get());
}

ComPtr<IPQXResultInfo> FakeRowsetServer::answerSqlStatement(LONG option) const
{
    const ComPtr<ISASQLStatementReply> reply = make<ISASQLStatementReply>(CLSID_SQLStatementReply);
    if (!reply) {
        return failure(u"no SQL reply");
    }
    reply->put_Statement(ComBstr(sqlStatement_).get());
    reply->put_StatementCount(1);
    if (option == 1) {
        reply->put_SecondText(ComBstr(sqlSecondText_).get());
    }
    return FakeRemoteAgent::makeResult(S_OK, reply.get());
}

}  // namespace platform::reportserver
