// GenericRequest: a request carrying named values in a property bag (null until one is set).
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Keeps one interface pointer for a later reader. Both accessors go through RequestBase, which
// logs each set together with the assignment under the request's lock and takes the same lock for
// a get.
class GenericRequest final : public RequestBase<GenericRequest, ISAGenericRequest> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_GenericRequest, "GenericRequest Class", "ReportServer.GenericRequest", {}, "Both", {}, {}};

    static const com::DispatchTable<GenericRequest>& dispatchTable()
    {
        static const auto table = requestTable(
            com::property(u"PropertyBag", 3, &GenericRequest::get_PropertyBag, &GenericRequest::put_PropertyBag));
        return table;
    }

    HRESULT get_PropertyBag(sa::IPQXPropertyBag** bag) override { return readArgument(propertyBag_, bag); }
    HRESULT put_PropertyBag(sa::IPQXPropertyBag* bag) override
    {
        // The name passed here is what GetSetter reports, so it matches the one in the dispatch
        // table. A null bag is logged as a null interface and empties the field.
        return writeArgument(u"PropertyBag", propertyBag_, bag);
    }

private:
    friend com::ClassAccess;
    GenericRequest() = default;
    ~GenericRequest() override = default;

    com::ComPtr<sa::IPQXPropertyBag> propertyBag_;
};

}  // namespace platform::reportserver
