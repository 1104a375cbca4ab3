// How a controller talks to the report server: the remote agent it is given, the request objects it
// makes by CLSID and hands over, the action an undo unit runs through the agent, and the sinks that
// take a result or progress back from the agent's own threads. Header only, so a client needs no
// link to the server library; it creates every object by CLSID.
//
// A request carries a command number (RequestCommandId), an option (RequestOption, 0 unless a
// builder sets it) and the arguments of its class, each set through its own property. A send
// takes the request as IUnknown: some reads send a property bag or a data set by itself, others
// nothing at all.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/ResultInfoInterfaces.h"

// What every request object is handed out as.
struct ISARequest : IDispatch {
    static constexpr IID iid = platform::com::guid("{F321EB71-4122-11D3-9D7C-00902741EE80}");

    virtual HRESULT get_RequestCommandId(LONG* id) = 0;
    virtual HRESULT put_RequestCommandId(LONG id) = 0;
    virtual HRESULT get_RequestOption(LONG* option) = 0;
    virtual HRESULT put_RequestOption(LONG option) = 0;

protected:
    ~ISARequest() = default;
};

// A change a controller makes, as the agent runs it: the local step each way (committing the change
// to the controller's copy of the model and firing its events) and the request each way.
struct ISARequestAction : IDispatch {
    static constexpr IID iid = platform::com::guid("{81BBA398-4618-11D3-9D7F-00902741EE80}");

    virtual HRESULT CommitDo() = 0;
    virtual HRESULT CommitUndo() = 0;
    // A new request the caller releases (the action keeps none).
    virtual HRESULT CreateDoRequest(ISARequest** request) = 0;
    virtual HRESULT CreateUndoRequest(ISARequest** request) = 0;

protected:
    ~ISARequestAction() = default;
};

// Takes the result of an asynchronous send, on the agent's thread.
struct ISARequestResultSink : IDispatch {
    static constexpr IID iid = platform::com::guid("{5DA2A7BE-4AD1-11D3-9D85-00902741EE80}");

    virtual HRESULT OnResult(IPQXResultInfo* result) = 0;

protected:
    ~ISARequestResultSink() = default;
};

// Takes the progress of an asynchronous send, on the agent's thread. Status: 0 pending, 1 started,
// 2 processing, 3 cancelled, 4 completed.
struct ISARequestStatusSink : IDispatch {
    static constexpr IID iid = platform::com::guid("{F8DDCF10-14B4-494B-8F17-0659457343C5}");

    virtual HRESULT OnStatusChanged(LONG status, LONG progress, LONG progressMax, BSTR statusText) = 0;
    virtual HRESULT OnStatusFailed() = 0;

protected:
    ~ISARequestStatusSink() = default;
};

// The value every send passes as its mode.
inline constexpr LONG requestSendMode = 5;

// The client's link to the report server. Every operation may be called from any thread.
struct ISARemoteAgent : IUnknown {
    static constexpr IID iid = platform::com::guid("{E51F4762-4443-11D3-9D7F-00902741EE80}");

    // Runs an undo unit's change forward (redo included) or back; only the HRESULT counts.
    virtual HRESULT ExecuteForward(ISARequestAction* action) = 0;
    virtual HRESULT ExecuteReverse(ISARequestAction* action) = 0;
    // Readies the link for a synchronous send; a failure means nothing may be sent.
    virtual HRESULT Prepare() = 0;
    // Server transactions nest: the count is those begun and not yet ended.
    virtual HRESULT GetOpenTransactionCount(LONG* count) = 0;
    virtual HRESULT BeginTransaction() = 0;
    virtual HRESULT EndTransaction() = 0;
    // Hands the request over and returns; the result reaches resultSink, progress statusSink.
    virtual HRESULT ExecuteRequestAsync(LONG id, LONG option, IUnknown* request, LONG mode,
                                        ISARequestResultSink* resultSink, ISARequestStatusSink* statusSink) = 0;
    // Sends and waits; result gets the result object (its status and reply), the caller releases it.
    virtual HRESULT ExecuteRequest(LONG id, LONG option, IUnknown* request, LONG mode, IPQXResultInfo** result) = 0;
    // Ends the link; later calls fail.
    virtual HRESULT Close() = 0;

protected:
    ~ISARemoteAgent() = default;
};

namespace sa {

// Named values, names compared without case, kept in the order first set. A request's arguments
// for GenericRequest, and on its own the request object of some reads.
struct IPQXPropertyBag : IDispatch {
    static constexpr IID iid = platform::com::guid("{74EEBC42-6C5D-11D3-9172-00902741EE7C}");

    virtual HRESULT get_Count(LONG* count) = 0;
    // The name at a zero-based index; DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Name(LONG index, BSTR* name) = 0;
    // A copy of the value at a zero-based index; DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_ValueAt(LONG index, VARIANT* value) = 0;
    // A copy of the named value; S_FALSE and VT_EMPTY when the bag has no such name.
    virtual HRESULT get_Value(BSTR name, VARIANT* value) = 0;
    // Replaces the named value where it stands, or appends it with its name.
    virtual HRESULT put_Value(BSTR name, VARIANT value) = 0;
    // S_FALSE when the bag has no such name.
    virtual HRESULT Remove(BSTR name) = 0;
    // A new bag with the same names and values; deep clones the model objects among the values.
    virtual HRESULT Copy(VARIANT_BOOL deep, IPQXPropertyBag** copy) = 0;
    // The same names (without case, in any order) with equal values: the same type and value,
    // texts exactly, nested bags by this comparison, other objects by identity. A null other
    // bag is unequal.
    virtual HRESULT Equals(IPQXPropertyBag* other, VARIANT_BOOL* equal) = 0;

protected:
    ~IPQXPropertyBag() = default;
};

}  // namespace sa

inline constexpr CLSID CLSID_PropertyBag = platform::com::guid("{76C63C71-7D74-47D6-8915-BED0EF8FB456}");
