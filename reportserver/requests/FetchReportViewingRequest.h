// FetchReportViewingRequest: a request for a view of a report: a page, the group tree, a page
// number, a text or group search (the group to find beside the group the context is at), a drill or an export, with the
// subreport it is about.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// One request class serves every kind of view, so it is a wide set of independent fields of which
// a given view uses some. Each accessor pair moves one field through the argument helpers of
// RequestBase and returns their HRESULT unchanged. The Subreport fields repeat the page, path and
// position of the main report under their own names, so both sets can be filled at once. No field
// names the kind of view, and putting one value never clears another.
class FetchReportViewingRequest final : public RequestBase<FetchReportViewingRequest, ISAFetchReportViewingRequest> {
    using Self = FetchReportViewingRequest;

public:
    // "Both" is the COM threading model that lets the object be created directly in a
    // single-threaded or a multithreaded apartment.
    static constexpr com::ClassRegistration registration{CLSID_FetchReportViewingRequest,
                                                         "FetchReportViewingRequest Class",
                                                         "ReportServer.FetchReportViewingRequest",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<FetchReportViewingRequest>& dispatchTable()
    {
        // The numbers run from 3 to 23 without a gap, one for each of the 21 properties. Callers
        // that bind by number depend on them, so a new property belongs after 23 and not in the
        // middle, where it would shift the ones that follow.
        static const auto table = requestTable(
            com::property(u"DataDefinition", 3, &Self::get_DataDefinition, &Self::put_DataDefinition),
            com::property(u"GroupPath", 4, &Self::get_GroupPath, &Self::put_GroupPath),
            com::property(u"PageNumber", 5, &Self::get_PageNumber, &Self::put_PageNumber),
            com::property(u"RootGroupPath", 6, &Self::get_RootGroupPath, &Self::put_RootGroupPath),
            com::property(u"MaxNodeCounts", 7, &Self::get_MaxNodeCounts, &Self::put_MaxNodeCounts),
            com::property(u"NumberLevelsPastRoot", 8, &Self::get_NumberLevelsPastRoot, &Self::put_NumberLevelsPastRoot),
            com::property(u"StartingChildNumber", 9, &Self::get_StartingChildNumber, &Self::put_StartingChildNumber),
            com::property(u"PageFlag", 10, &Self::get_PageFlag, &Self::put_PageFlag),
            com::property(u"Text", 11, &Self::get_Text, &Self::put_Text),
            com::property(u"SearchDirection", 12, &Self::get_SearchDirection, &Self::put_SearchDirection),
            com::property(u"XPosition", 13, &Self::get_XPosition, &Self::put_XPosition),
            com::property(u"YPosition", 14, &Self::get_YPosition, &Self::put_YPosition),
            com::property(u"ExportFormatType", 15, &Self::get_ExportFormatType, &Self::put_ExportFormatType),
            com::property(u"FormatOptions", 16, &Self::get_FormatOptions, &Self::put_FormatOptions),
            com::property(u"SubreportPageNumber", 17, &Self::get_SubreportPageNumber, &Self::put_SubreportPageNumber),
            com::property(u"SubreportGroupPath", 18, &Self::get_SubreportGroupPath, &Self::put_SubreportGroupPath),
            com::property(u"SubreportGroupName", 19, &Self::get_SubreportGroupName, &Self::put_SubreportGroupName),
            com::property(u"SubreportName", 20, &Self::get_SubreportName, &Self::put_SubreportName),
            com::property(u"SubreportXPosition", 21, &Self::get_SubreportXPosition, &Self::put_SubreportXPosition),
            com::property(u"SubreportYPosition", 22, &Self::get_SubreportYPosition, &Self::put_SubreportYPosition),
            com::property(u"TargetGroupPath", 23, &Self::get_TargetGroupPath, &Self::put_TargetGroupPath));
        return table;
    }

    HRESULT get_DataDefinition(IDispatch** value) override { return readArgument(dataDefinition_, value); }
    // Taken as a plain IDispatch, unlike the group paths below, so the compiler accepts any
    // automation object here.
    HRESULT put_DataDefinition(IDispatch* value) override
    {
        return writeArgument(u"DataDefinition", dataDefinition_, value);
    }
    HRESULT get_GroupPath(sa::IPQXGroupPath** value) override { return readArgument(groupPath_, value); }
    // The typed pointer lets the compiler reject other interfaces, but not a mix-up among the five
    // properties that share this type: GroupPath, RootGroupPath, MaxNodeCounts, SubreportGroupPath
    // and TargetGroupPath.
    HRESULT put_GroupPath(sa::IPQXGroupPath* value) override { return writeArgument(u"GroupPath", groupPath_, value); }
    HRESULT get_PageNumber(LONG* value) override { return readArgument(pageNumber_, value); }
    HRESULT put_PageNumber(LONG value) override { return writeArgument(u"PageNumber", pageNumber_, value); }
    HRESULT get_RootGroupPath(sa::IPQXGroupPath** value) override { return readArgument(rootGroupPath_, value); }
    HRESULT put_RootGroupPath(sa::IPQXGroupPath* value) override
    {
        return writeArgument(u"RootGroupPath", rootGroupPath_, value);
    }
    HRESULT get_MaxNodeCounts(sa::IPQXGroupPath** value) override { return readArgument(maxNodeCounts_, value); }
    // The node counts travel in a group path object, not in a LONG as the name may suggest, so a
    // caller has to build such an object to pass them.
    HRESULT put_MaxNodeCounts(sa::IPQXGroupPath* value) override
    {
        return writeArgument(u"MaxNodeCounts", maxNodeCounts_, value);
    }
    HRESULT get_NumberLevelsPastRoot(LONG* value) override { return readArgument(numberLevelsPastRoot_, value); }
    HRESULT put_NumberLevelsPastRoot(LONG value) override
    {
        // Neither this number nor the starting child is compared with RootGroupPath, so the three
        // can be put in any order.
        return writeArgument(u"NumberLevelsPastRoot", numberLevelsPastRoot_, value);
    }
    HRESULT get_StartingChildNumber(LONG* value) override { return readArgument(startingChildNumber_, value); }
    HRESULT put_StartingChildNumber(LONG value) override
    {
        return writeArgument(u"StartingChildNumber", startingChildNumber_, value);
    }
    HRESULT get_PageFlag(LONG* value) override { return readArgument(pageFlag_, value); }
    // A LONG and not a VARIANT_BOOL, in spite of the name, so its table entry carries no boolean
    // mark and values other than true and false can be stored.
    HRESULT put_PageFlag(LONG value) override { return writeArgument(u"PageFlag", pageFlag_, value); }
    HRESULT get_Text(BSTR* value) override { return readArgument(text_, value); }
    HRESULT put_Text(BSTR value) override { return writeArgument(u"Text", text_, value); }
    HRESULT get_SearchDirection(LONG* value) override { return readArgument(searchDirection_, value); }
    HRESULT put_SearchDirection(LONG value) override
    {
        // A LONG here, whereas the report part request gives its direction as a VARIANT_BOOL. A
        // value must be converted, not copied, between the two: VARIANT_TRUE would arrive as -1.
        return writeArgument(u"SearchDirection", searchDirection_, value);
    }
    HRESULT get_XPosition(LONG* value) override { return readArgument(xPosition_, value); }
    HRESULT put_XPosition(LONG value) override { return writeArgument(u"XPosition", xPosition_, value); }
    HRESULT get_YPosition(LONG* value) override { return readArgument(yPosition_, value); }
    HRESULT put_YPosition(LONG value) override { return writeArgument(u"YPosition", yPosition_, value); }
    HRESULT get_ExportFormatType(LONG* value) override { return readArgument(exportFormatType_, value); }
    HRESULT put_ExportFormatType(LONG value) override
    {
        // Putting a format leaves FormatOptions as it was. A caller that changes the format of a
        // request it uses again has to replace the options as well if they belong to the old
        // format.
        return writeArgument(u"ExportFormatType", exportFormatType_, value);
    }
    HRESULT get_FormatOptions(IDispatch** value) override { return readArgument(formatOptions_, value); }
    HRESULT put_FormatOptions(IDispatch* value) override
    {
        return writeArgument(u"FormatOptions", formatOptions_, value);
    }
    HRESULT get_SubreportPageNumber(LONG* value) override { return readArgument(subreportPageNumber_, value); }
    HRESULT put_SubreportPageNumber(LONG value) override
    {
        return writeArgument(u"SubreportPageNumber", subreportPageNumber_, value);
    }
    HRESULT get_SubreportGroupPath(sa::IPQXGroupPath** value) override
    {
        return readArgument(subreportGroupPath_, value);
    }
    HRESULT put_SubreportGroupPath(sa::IPQXGroupPath* value) override
    {
        // Stored apart from GroupPath, so setting the path inside a subreport does not disturb the
        // path in the main report.
        return writeArgument(u"SubreportGroupPath", subreportGroupPath_, value);
    }
    HRESULT get_SubreportGroupName(BSTR* value) override { return readArgument(subreportGroupName_, value); }
    HRESULT put_SubreportGroupName(BSTR value) override
    {
        return writeArgument(u"SubreportGroupName", subreportGroupName_, value);
    }
    HRESULT get_SubreportName(BSTR* value) override { return readArgument(subreportName_, value); }
    HRESULT put_SubreportName(BSTR value) override { return writeArgument(u"SubreportName", subreportName_, value); }
    HRESULT get_SubreportXPosition(LONG* value) override { return readArgument(subreportXPosition_, value); }
    HRESULT put_SubreportXPosition(LONG value) override
    {
        // Kept separate from XPosition: putting 120 here and 40 there leaves both readable, each
        // under its own name.
        return writeArgument(u"SubreportXPosition", subreportXPosition_, value);
    }
    HRESULT get_SubreportYPosition(LONG* value) override { return readArgument(subreportYPosition_, value); }
    HRESULT put_SubreportYPosition(LONG value) override
    {
        return writeArgument(u"SubreportYPosition", subreportYPosition_, value);
    }
    HRESULT get_TargetGroupPath(sa::IPQXGroupPath** value) override { return readArgument(targetGroupPath_, value); }
    HRESULT put_TargetGroupPath(sa::IPQXGroupPath* value) override
    {
        // Holds the group to find, while GroupPath holds where the context is. Putting one in
        // place of the other compiles, since both have the same type, but it would search for the
        // wrong group.
        return writeArgument(u"TargetGroupPath", targetGroupPath_, value);
    }

private:
    friend com::ClassAccess;
    FetchReportViewingRequest() = default;
    ~FetchReportViewingRequest() override = default;

    // Object members start out null and are held through ComPtr, which releases its reference when
    // the request is destroyed.
    com::ComPtr<IDispatch> dataDefinition_;
    com::ComPtr<sa::IPQXGroupPath> groupPath_;
    // The numeric members start at 0 explicitly, because a plain LONG left without a value would
    // be indeterminate. Since 0 can also be put, it does not prove that a number was left out.
    LONG pageNumber_ = 0;
    com::ComPtr<sa::IPQXGroupPath> rootGroupPath_;
    com::ComPtr<sa::IPQXGroupPath> maxNodeCounts_;
    LONG numberLevelsPastRoot_ = 0;
    LONG startingChildNumber_ = 0;
    LONG pageFlag_ = 0;
    // Null until put, like the two subreport strings, so a view that is no text search simply
    // leaves it unset.
    com::ComBstr text_;
    LONG searchDirection_ = 0;
    LONG xPosition_ = 0;
    LONG yPosition_ = 0;
    LONG exportFormatType_ = 0;
    com::ComPtr<IDispatch> formatOptions_;
    LONG subreportPageNumber_ = 0;
    com::ComPtr<sa::IPQXGroupPath> subreportGroupPath_;
    com::ComBstr subreportGroupName_;
    // Nothing here ties the name to the other subreport fields: they keep their values even when
    // no subreport is named.
    com::ComBstr subreportName_;
    LONG subreportXPosition_ = 0;
    LONG subreportYPosition_ = 0;
    com::ComPtr<sa::IPQXGroupPath> targetGroupPath_;
};

}  // namespace platform::reportserver
