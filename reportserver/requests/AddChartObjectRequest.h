// AddChartObjectRequest: a request carrying a chart object for the server to add to the report.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Holds one chart object as a plain IDispatch pointer between the caller that puts it and the code
// that reads it back. Both accessors hand chart_ to the argument helpers of RequestBase and return
// their HRESULT unchanged, and the dispatch table offers the same two methods by name. The pointer
// is null until a put stores one, and nothing here checks that the object really is a chart.
class AddChartObjectRequest final : public RequestBase<AddChartObjectRequest, ISAAddChartObjectRequest> {
public:
    static constexpr com::ClassRegistration registration{CLSID_AddChartObjectRequest,
                                                         "AddChartObjectRequest Class",
                                                         "ReportServer.AddChartObjectRequest",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<AddChartObjectRequest>& dispatchTable()
    {
        // Built once, on the first call, and shared by all requests of this class.
        static const auto table = requestTable(com::property(u"ChartObject", 3, &AddChartObjectRequest::get_ChartObject,
                                                             &AddChartObjectRequest::put_ChartObject));
        return table;
    }

    HRESULT get_ChartObject(IDispatch** chart) override { return readArgument(chart_, chart); }
    HRESULT put_ChartObject(IDispatch* chart) override { return writeArgument(u"ChartObject", chart_, chart); }

private:
    friend com::ClassAccess;
    AddChartObjectRequest() = default;
    ~AddChartObjectRequest() override = default;

    com::ComPtr<IDispatch> chart_;
};

}  // namespace platform::reportserver
