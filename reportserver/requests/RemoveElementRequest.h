// RemoveElementRequest: a request carrying the element to remove: named by the data-definition actions, by its index
// for the database actions.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Lets a caller name its target either by object or by number. The two arguments are independent:
// setting one neither clears nor checks the other, and each put is logged and stored under
// RequestBase's lock. A reader has to know from the command which of them to use.
class RemoveElementRequest final : public RequestBase<RemoveElementRequest, ISARemoveElementRequest> {
public:
    // The ProgID also supplies get_ClassName, which drops the prefix and so returns
    // "RemoveElementRequest".
    static constexpr com::ClassRegistration registration{CLSID_RemoveElementRequest,
                                                         "RemoveElementRequest Class",
                                                         "ReportServer.RemoveElementRequest",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<RemoveElementRequest>& dispatchTable()
    {
        static const auto table = requestTable(
            com::property(u"Element", 3, &RemoveElementRequest::get_Element, &RemoveElementRequest::put_Element),
            com::property(u"Index", 4, &RemoveElementRequest::get_Index, &RemoveElementRequest::put_Index));
        return table;
    }

    HRESULT get_Element(IDispatch** element) override { return readArgument(element_, element); }
    HRESULT put_Element(IDispatch* element) override { return writeArgument(u"Element", element_, element); }
    HRESULT get_Index(LONG* index) override { return readArgument(index_, index); }
    HRESULT put_Index(LONG index) override { return writeArgument(u"Index", index_, index); }

private:
    friend com::ClassAccess;
    RemoveElementRequest() = default;
    ~RemoveElementRequest() override = default;

    com::ComPtr<IDispatch> element_;
    // 0 is also what an index set to 0 reads as, so a reader cannot take it as a sign that Element
    // was used instead.
    LONG index_ = 0;
};

}  // namespace platform::reportserver
