// RowsetRequest: a request for records (the records of a group, browsed values, a search): the
// fields each record holds, the group, how many records at most, how many per batch, the keys the
// records lie between, the report's parameter fields and a search's filter text.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Gathers the arguments that describe which records to fetch and how: interface references, a text
// and plain numbers. The builder fills them through the put methods, each of which adds a log
// entry and assigns the field as one locked step in RequestBase; the reader takes them back
// through the get methods under the same lock. Nothing here checks the numbers or relates one to
// another, so their meaning and limits rest with the builder and the reader.
class RowsetRequest final : public RequestBase<RowsetRequest, ISARowsetRequest> {
    using Self = RowsetRequest;

public:
    // get_ClassName derives its answer from this ProgID: "ReportServer.RowsetRequest" becomes
    // "RowsetRequest".
    static constexpr com::ClassRegistration registration{
        CLSID_RowsetRequest, "RowsetRequest Class", "ReportServer.RowsetRequest", {}, "Both", {}, {}};

    static const com::DispatchTable<RowsetRequest>& dispatchTable()
    {
        // Ids run from 3 to 11, after the two that requestTable adds. Callers that go through
        // IDispatch may keep these numbers, so a new property belongs at the end with a new id.
        static const auto table =
            requestTable(com::property(u"MetaData", 3, &Self::get_MetaData, &Self::put_MetaData),
                         com::property(u"GroupPath", 4, &Self::get_GroupPath, &Self::put_GroupPath),
                         com::property(u"RecordCount", 5, &Self::get_RecordCount, &Self::put_RecordCount),
                         com::property(u"MaxNumOfRecords", 6, &Self::get_MaxNumOfRecords, &Self::put_MaxNumOfRecords),
                         com::property(u"BatchSize", 7, &Self::get_BatchSize, &Self::put_BatchSize),
                         com::property(u"StartKey", 8, &Self::get_StartKey, &Self::put_StartKey),
                         com::property(u"EndKey", 9, &Self::get_EndKey, &Self::put_EndKey),
                         com::property(u"ParameterFields", 10, &Self::get_ParameterFields, &Self::put_ParameterFields),
                         com::property(u"FilterText", 11, &Self::get_FilterText, &Self::put_FilterText));
        return table;
    }

    HRESULT get_MetaData(sa::IPQXRowsetMetaData** value) override { return readArgument(metaData_, value); }
    HRESULT put_MetaData(sa::IPQXRowsetMetaData* value) override
    {
        // Only the reference is stored, so changes made later through another pointer to the same
        // object show here too.
        return writeArgument(u"MetaData", metaData_, value);
    }
    HRESULT get_GroupPath(sa::IPQXGroupPath** value) override { return readArgument(groupPath_, value); }
    HRESULT put_GroupPath(sa::IPQXGroupPath* value) override { return writeArgument(u"GroupPath", groupPath_, value); }
    HRESULT get_RecordCount(LONG* value) override { return readArgument(recordCount_, value); }
    HRESULT put_RecordCount(LONG value) override { return writeArgument(u"RecordCount", recordCount_, value); }
    HRESULT get_MaxNumOfRecords(LONG* value) override { return readArgument(maxNumOfRecords_, value); }
    HRESULT put_MaxNumOfRecords(LONG value) override
    {
        // The log entry is made before the field changes; if memory runs out, the call returns
        // E_OUTOFMEMORY and the old number stays.
        return writeArgument(u"MaxNumOfRecords", maxNumOfRecords_, value);
    }
    HRESULT get_BatchSize(LONG* value) override { return readArgument(batchSize_, value); }
    HRESULT put_BatchSize(LONG value) override { return writeArgument(u"BatchSize", batchSize_, value); }
    HRESULT get_StartKey(LONG* value) override { return readArgument(startKey_, value); }
    // Keys are stored without being compared with each other. Setting 10 here and then 20 as
    // EndKey on a new request gives log entries 0 and 1, in that order.
    HRESULT put_StartKey(LONG value) override { return writeArgument(u"StartKey", startKey_, value); }
    HRESULT get_EndKey(LONG* value) override { return readArgument(endKey_, value); }
    HRESULT put_EndKey(LONG value) override { return writeArgument(u"EndKey", endKey_, value); }
    HRESULT get_ParameterFields(sa::IPQXFields** value) override { return readArgument(parameterFields_, value); }
    HRESULT put_ParameterFields(sa::IPQXFields* value) override
    {
        return writeArgument(u"ParameterFields", parameterFields_, value);
    }
    HRESULT get_FilterText(BSTR* value) override { return readArgument(filterText_, value); }
    HRESULT put_FilterText(BSTR value) override { return writeArgument(u"FilterText", filterText_, value); }

private:
    friend com::ClassAccess;
    RowsetRequest() = default;
    ~RowsetRequest() override = default;

    com::ComPtr<sa::IPQXRowsetMetaData> metaData_;
    com::ComPtr<sa::IPQXGroupPath> groupPath_;
    // 0 until set, as every request's arguments; the builder sets each (-1: no limit, no key).
    LONG recordCount_ = 0;
    LONG maxNumOfRecords_ = 0;
    LONG batchSize_ = 0;
    LONG startKey_ = 0;
    LONG endKey_ = 0;
    com::ComPtr<sa::IPQXFields> parameterFields_;
    // Null until set, and a null reads back as null with S_OK, so a reader must expect a null
    // text.
    com::ComBstr filterText_;
};

}  // namespace platform::reportserver
