// ElementRequest: a request carrying one element: the new state of a modified one, or a parameter field with its
// values.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

class ElementRequest final : public RequestBase<ElementRequest, ISAElementRequest> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ElementRequest, "ElementRequest Class", "ReportServer.ElementRequest", {}, "Both", {}, {}};

    static const com::DispatchTable<ElementRequest>& dispatchTable()
    {
        static const auto table =
            requestTable(com::property(u"Element", 3, &ElementRequest::get_Element, &ElementRequest::put_Element));
        return table;
    }

    HRESULT get_Element(IDispatch** element) override { return readArgument(element_, element); }
    HRESULT put_Element(IDispatch* element) override { return writeArgument(u"Element", element_, element); }

private:
    friend com::ClassAccess;
    ElementRequest() = default;
    ~ElementRequest() override = default;

    com::ComPtr<IDispatch> element_;
};

}  // namespace platform::reportserver
