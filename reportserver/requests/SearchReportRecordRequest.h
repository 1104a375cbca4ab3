// SearchReportRecordRequest: a request for where a record lies in the paged report: the group
// searched, the record's own group path and key, and a formula it must meet.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Describes a record to be located, by two group paths, a key and a text condition. The four
// arguments are set separately and none depends on another here; RequestBase logs each set and
// guards it with the request's one lock. A reader gets back the path objects themselves, with a
// reference added, but a fresh copy of the text, which it must free.
class SearchReportRecordRequest final : public RequestBase<SearchReportRecordRequest, ISASearchReportRecordRequest> {
    using Self = SearchReportRecordRequest;

public:
    static constexpr com::ClassRegistration registration{CLSID_SearchReportRecordRequest,
                                                         "SearchReportRecordRequest Class",
                                                         "ReportServer.SearchReportRecordRequest",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<SearchReportRecordRequest>& dispatchTable()
    {
        // The ids go on from requestTable's 1 and 2, so these four take 3 to 6.
        static const auto table =
            requestTable(com::property(u"GroupPath", 3, &Self::get_GroupPath, &Self::put_GroupPath),
                         com::property(u"RecordGroupPath", 4, &Self::get_RecordGroupPath, &Self::put_RecordGroupPath),
                         com::property(u"RecordKey", 5, &Self::get_RecordKey, &Self::put_RecordKey),
                         com::property(u"Formula", 6, &Self::get_Formula, &Self::put_Formula));
        return table;
    }

    HRESULT get_GroupPath(sa::IPQXGroupPath** value) override { return readArgument(groupPath_, value); }
    HRESULT put_GroupPath(sa::IPQXGroupPath* value) override { return writeArgument(u"GroupPath", groupPath_, value); }
    HRESULT get_RecordGroupPath(sa::IPQXGroupPath** value) override { return readArgument(recordGroupPath_, value); }
    HRESULT put_RecordGroupPath(sa::IPQXGroupPath* value) override
    {
        // The two paths share a type, so the compiler would not notice them swapped; the name and
        // the field given here must stay matched.
        return writeArgument(u"RecordGroupPath", recordGroupPath_, value);
    }
    HRESULT get_RecordKey(LONG* value) override { return readArgument(recordKey_, value); }
    HRESULT put_RecordKey(LONG value) override { return writeArgument(u"RecordKey", recordKey_, value); }
    HRESULT get_Formula(BSTR* value) override { return readArgument(formula_, value); }
    HRESULT put_Formula(BSTR value) override { return writeArgument(u"Formula", formula_, value); }

private:
    friend com::ClassAccess;
    SearchReportRecordRequest() = default;
    ~SearchReportRecordRequest() override = default;

    com::ComPtr<sa::IPQXGroupPath> groupPath_;
    com::ComPtr<sa::IPQXGroupPath> recordGroupPath_;
    // 0 until set, which reads the same as a key of 0. The log shows whether RecordKey was ever
    // set.
    LONG recordKey_ = 0;
    // The request owns this copy, so the caller may free its own string once the setter returns.
    com::ComBstr formula_;
};

}  // namespace platform::reportserver
