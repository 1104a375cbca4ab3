// FetchReportObjectInfoRequest: a request naming a report object or a section for the server to
// look up; the reply holds the element found.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Carries a single name, stored and returned through the argument helpers of RequestBase. The same
// field serves for a report object and for a section, and nothing in the request says which of the
// two is meant.
class FetchReportObjectInfoRequest final
    : public RequestBase<FetchReportObjectInfoRequest, ISAFetchReportObjectInfoRequest> {
public:
    static constexpr com::ClassRegistration registration{CLSID_FetchReportObjectInfoRequest,
                                                         "FetchReportObjectInfoRequest Class",
                                                         "ReportServer.FetchReportObjectInfoRequest",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<FetchReportObjectInfoRequest>& dispatchTable()
    {
        static const auto table = requestTable(com::property(u"Name", 3, &FetchReportObjectInfoRequest::get_Name,
                                                             &FetchReportObjectInfoRequest::put_Name));
        return table;
    }

    HRESULT get_Name(BSTR* name) override { return readArgument(name_, name); }
    // An empty or null name is not refused here; the result of writeArgument goes back to the
    // caller as it is.
    HRESULT put_Name(BSTR name) override { return writeArgument(u"Name", name_, name); }

private:
    // Lets com::ClassAccess use the private constructor; other code cannot create the request
    // directly.
    friend com::ClassAccess;
    FetchReportObjectInfoRequest() = default;
    ~FetchReportObjectInfoRequest() override = default;

    // Null until a name is put, which COM convention treats like an empty string.
    com::ComBstr name_;
};

}  // namespace platform::reportserver
