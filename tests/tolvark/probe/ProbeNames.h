// The interface of the probe's names controller, which the probe build of libtolvark.so serves
// beside the probe class: a list of names changed through undoable actions, the way the library's
// controllers change their collections. Its client sets a remote agent and an undo manager, adds
// and removes names (an add may commit directly, sending its own request outside the client's
// transactions) and listens to the vetoable events. The element of each change is a field model
// object named after the name.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"

inline constexpr CLSID CLSID_ProbeNames = platform::com::guid("{4966F710-D902-4931-A07B-F4F355833EFD}");
// The controller's events (a dispinterface).
inline constexpr IID DIID_ProbeNamesEvents = platform::com::guid("{4E48000E-A58E-4844-B313-585AA705EB88}");

// The kind every event of the names controller carries as its first argument.
inline constexpr LONG probeNameKind = 1;
// The requests of the add and remove actions.
inline constexpr LONG probeAddRequestId = 901;
inline constexpr LONG probeRemoveRequestId = 902;

// The events' DISPIDs. A before-change event may be vetoed: a negative ErrorCode stops the change
// and becomes the caller's error, with the IErrorInfo the sink put into ErrorInfo.
inline constexpr DISPID dispIdProbeOnAdding =
    1;  // (LONG kind, LONG index, IDispatch* field, LONG* ErrorCode, VARIANT* ErrorInfo)
inline constexpr DISPID dispIdProbeOnAdded = 2;  // (LONG kind, LONG index, IDispatch* field)
inline constexpr DISPID dispIdProbeOnRemoving =
    3;  // (LONG kind, LONG index, IDispatch* field, LONG* ErrorCode, VARIANT* ErrorInfo)
inline constexpr DISPID dispIdProbeOnRemoved = 4;  // (LONG kind, LONG index, IDispatch* field)

struct IProbeNames : IDispatch {
    static constexpr IID iid = platform::com::guid("{34543176-CED8-4372-8FE2-6222AC1DEE64}");

    // The agent the changes go through; a put of null or of an object that is no agent clears it.
    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    // The undo manager the changes are filed on; null or a non-manager clears it (changes are then
    // made once and filed nowhere).
    virtual HRESULT get_UndoManager(IUnknown** manager) = 0;
    virtual HRESULT put_UndoManager(IUnknown* manager) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // The name at index (0-based); DISP_E_BADINDEX outside the list.
    virtual HRESULT get_Item(LONG index, BSTR* name) = 0;
    // Appends a field of that name. Through the agent by default; direct, the action commits itself
    // and sends its own request with the client's transactions suspended.
    virtual HRESULT Add(BSTR name, VARIANT_BOOL direct) = 0;
    // Removes the name at index, through the agent.
    virtual HRESULT Remove(LONG index) = 0;

protected:
    ~IProbeNames() = default;
};
