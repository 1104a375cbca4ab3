// AddElementRequest: a request carrying one element to add and the index it goes to (-1 appends).
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Pairs an element with a position, each put and read back independently through the argument
// helpers of RequestBase. Neither setter looks at the other value, so the two may be put in either
// order.
class AddElementRequest final : public RequestBase<AddElementRequest, ISAAddElementRequest> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_AddElementRequest, "AddElementRequest Class", "ReportServer.AddElementRequest", {}, "Both", {}, {}};

    static const com::DispatchTable<AddElementRequest>& dispatchTable()
    {
        static const auto table =
            requestTable(com::property(u"Element", 3, &AddElementRequest::get_Element, &AddElementRequest::put_Element),
                         com::property(u"Index", 4, &AddElementRequest::get_Index, &AddElementRequest::put_Index));
        return table;
    }

    HRESULT get_Element(IDispatch** element) override { return readArgument(element_, element); }
    HRESULT put_Element(IDispatch* element) override { return writeArgument(u"Element", element_, element); }
    HRESULT get_Index(LONG* index) override { return readArgument(index_, index); }
    // The index is passed on without a range check in this class, so a negative value such as -1
    // takes the same path as 5.
    HRESULT put_Index(LONG index) override { return writeArgument(u"Index", index_, index); }

private:
    friend com::ClassAccess;
    AddElementRequest() = default;
    ~AddElementRequest() override = default;

    com::ComPtr<IDispatch> element_;
    // Starts at 0, not at the appending value -1, so a caller that wants to append has to put -1
    // explicitly.
    LONG index_ = 0;
};

}  // namespace platform::reportserver
