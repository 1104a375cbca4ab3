// FetchReportPartRequest: a request for report parts (which ones, from which bookmark, how many
// per page) or for a drill into one (from which point).
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Bundles the settings for fetching report parts or drilling into one: three strings, a search
// direction, paging numbers and a point. Each setting has its own field and passes through the
// argument helpers of RequestBase, with no check of one against another. No field records whether
// a fetch or a drill is meant, so all settings can be read in either case and those never put show
// their starting values.
class FetchReportPartRequest final : public RequestBase<FetchReportPartRequest, ISAFetchReportPartRequest> {
    using Self = FetchReportPartRequest;

public:
    static constexpr com::ClassRegistration registration{CLSID_FetchReportPartRequest,
                                                         "FetchReportPartRequest Class",
                                                         "ReportServer.FetchReportPartRequest",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<FetchReportPartRequest>& dispatchTable()
    {
        // IsSearchForward needs the extra com::boolValue because VARIANT_BOOL is a typedef of
        // short: from the accessor's type alone it looks like a 16-bit integer. A new VARIANT_BOOL
        // property needs the same mark.
        static const auto table = requestTable(
            com::property(u"ReportPartDataContext", 3, &Self::get_ReportPartDataContext,
                          &Self::put_ReportPartDataContext),
            com::property(u"ReportPartObjectNames", 4, &Self::get_ReportPartObjectNames,
                          &Self::put_ReportPartObjectNames),
            com::property(u"BookmarkDataContext", 5, &Self::get_BookmarkDataContext, &Self::put_BookmarkDataContext),
            com::property(u"IsSearchForward", 6, &Self::get_IsSearchForward, &Self::put_IsSearchForward,
                          com::boolValue),
            com::property(u"PageNumber", 7, &Self::get_PageNumber, &Self::put_PageNumber),
            com::property(u"PageSize", 8, &Self::get_PageSize, &Self::put_PageSize),
            com::property(u"XOffset", 9, &Self::get_XOffset, &Self::put_XOffset),
            com::property(u"YOffset", 10, &Self::get_YOffset, &Self::put_YOffset));
        return table;
    }

    HRESULT get_ReportPartDataContext(BSTR* value) override { return readArgument(reportPartDataContext_, value); }
    HRESULT put_ReportPartDataContext(BSTR value) override
    {
        // The object names arrive and are kept as one string in the next property, and this
        // context is a string too. Swapping two of these BSTR arguments therefore compiles without
        // complaint.
        return writeArgument(u"ReportPartDataContext", reportPartDataContext_, value);
    }
    HRESULT get_ReportPartObjectNames(BSTR* value) override { return readArgument(reportPartObjectNames_, value); }
    HRESULT put_ReportPartObjectNames(BSTR value) override
    {
        return writeArgument(u"ReportPartObjectNames", reportPartObjectNames_, value);
    }
    HRESULT get_BookmarkDataContext(BSTR* value) override { return readArgument(bookmarkDataContext_, value); }
    HRESULT put_BookmarkDataContext(BSTR value) override
    {
        return writeArgument(u"BookmarkDataContext", bookmarkDataContext_, value);
    }
    HRESULT get_IsSearchForward(VARIANT_BOOL* value) override { return readArgument(isSearchForward_, value); }
    HRESULT put_IsSearchForward(VARIANT_BOOL value) override
    {
        // Callers should pass VARIANT_TRUE, which is -1, and not 1: code that compares with
        // VARIANT_TRUE would take 1 for something else.
        return writeArgument(u"IsSearchForward", isSearchForward_, value);
    }
    HRESULT get_PageNumber(LONG* value) override { return readArgument(pageNumber_, value); }
    HRESULT put_PageNumber(LONG value) override { return writeArgument(u"PageNumber", pageNumber_, value); }
    HRESULT get_PageSize(LONG* value) override { return readArgument(pageSize_, value); }
    HRESULT put_PageSize(LONG value) override { return writeArgument(u"PageSize", pageSize_, value); }
    HRESULT get_XOffset(LONG* value) override { return readArgument(xOffset_, value); }
    HRESULT put_XOffset(LONG value) override { return writeArgument(u"XOffset", xOffset_, value); }
    HRESULT get_YOffset(LONG* value) override { return readArgument(yOffset_, value); }
    HRESULT put_YOffset(LONG value) override { return writeArgument(u"YOffset", yOffset_, value); }

private:
    friend com::ClassAccess;
    FetchReportPartRequest() = default;
    ~FetchReportPartRequest() override = default;

    com::ComBstr reportPartDataContext_;
    com::ComBstr reportPartObjectNames_;
    com::ComBstr bookmarkDataContext_;
    // A request that never sets the direction reads as not forward.
    VARIANT_BOOL isSearchForward_ = VARIANT_FALSE;
    // Zero is also what an explicit put of 0 leaves behind, so these numbers cannot show whether
    // the caller set them.
    LONG pageNumber_ = 0;
    LONG pageSize_ = 0;
    LONG xOffset_ = 0;
    LONG yOffset_ = 0;
};

}  // namespace platform::reportserver
