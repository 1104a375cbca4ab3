// ElementRequest: a request carrying one element: the new state of a modified one, or a parameter field with its
// values; a report object modified by name carries the name it had, too.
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
            requestTable(com::property(u"Element", 3, &ElementRequest::get_Element, &ElementRequest::put_Element),
                         com::property(u"OldName", 4, &ElementRequest::get_OldName, &ElementRequest::put_OldName));
        return table;
    }

    HRESULT get_Element(IDispatch** element) override { return readArgument(element_, element); }
    HRESULT put_Element(IDispatch* element) override { return writeArgument(u"Element", element_, element); }
    HRESULT get_OldName(BSTR* name) override { return readArgument(oldName_, name); }
    HRESULT put_OldName(BSTR name) override { return writeArgument(u"OldName", oldName_, name); }

private:
    friend com::ClassAccess;
    ElementRequest() = default;
    ~ElementRequest() override = default;

    com::ComPtr<IDispatch> element_;
    com::ComBstr oldName_;
};

}  // namespace platform::reportserver
