// MoveElementRequest: a request carrying one element and the indexes it moves from and to.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Stores an object and two numbers, each set and read on its own through RequestBase's logged,
// locked accessors. The setters take the numbers as given, with no range check and no comparison
// of one with the other.
class MoveElementRequest final : public RequestBase<MoveElementRequest, ISAMoveElementRequest> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_MoveElementRequest, "MoveElementRequest Class", "ReportServer.MoveElementRequest", {}, "Both", {}, {}};

    static const com::DispatchTable<MoveElementRequest>& dispatchTable()
    {
        static const auto table = requestTable(
            com::property(u"Element", 3, &MoveElementRequest::get_Element, &MoveElementRequest::put_Element),
            com::property(u"FromIndex", 4, &MoveElementRequest::get_FromIndex, &MoveElementRequest::put_FromIndex),
            com::property(u"ToIndex", 5, &MoveElementRequest::get_ToIndex, &MoveElementRequest::put_ToIndex));
        return table;
    }

    HRESULT get_Element(IDispatch** element) override { return readArgument(element_, element); }
    HRESULT put_Element(IDispatch* element) override { return writeArgument(u"Element", element_, element); }
    HRESULT get_FromIndex(LONG* from) override { return readArgument(fromIndex_, from); }
    // Setting 2 here and then 5 as ToIndex adds two log entries in that order. Each call locks for
    // itself, so a reader coming between them sees the new start with the old target.
    HRESULT put_FromIndex(LONG from) override { return writeArgument(u"FromIndex", fromIndex_, from); }
    HRESULT get_ToIndex(LONG* to) override { return readArgument(toIndex_, to); }
    HRESULT put_ToIndex(LONG to) override { return writeArgument(u"ToIndex", toIndex_, to); }

private:
    friend com::ClassAccess;
    MoveElementRequest() = default;
    ~MoveElementRequest() override = default;

    com::ComPtr<IDispatch> element_;
    // An unset index reads 0, the same as one set to 0; the setter log tells the two apart.
    LONG fromIndex_ = 0;
    LONG toIndex_ = 0;
};

}  // namespace platform::reportserver
