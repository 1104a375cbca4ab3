// The custom-function controller's interfaces: a report client reads the custom functions of a
// report and replaces one of them as an undoable change, and listens to the change on the
// controller's connection point, where a sink may refuse it before it is made.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"

inline constexpr CLSID CLSID_CustomFunctionController = platform::com::guid("{7FEFEC29-314F-4E28-98D3-43E4F8B552C5}");

// The controller's events (a dispinterface). Reserved is always 0; Index is the function's place in
// the collection and the object is the collection's own item, the same object before and after.
inline constexpr IID DIID__IPQXCustomFunctionControllerEvents =
    platform::com::guid("{3D68703C-A371-4CF2-81F6-B5EFE698252A}");
// (LONG Reserved, LONG Index, IDispatch* ObjectChanged)
inline constexpr DISPID dispIdCustomFunctionOnChanged = 1;
// (LONG Reserved, LONG Index, IDispatch* ObjectToChange, LONG* ErrorCode, VARIANT* ErrorInfo): a
// negative ErrorCode refuses the change, with the error object left in ErrorInfo.
inline constexpr DISPID dispIdCustomFunctionOnChanging = 2;

// DISPIDs, one per name, in slot order.
inline constexpr DISPID dispIdCustomFunctionRemoteAgent = 1;
inline constexpr DISPID dispIdCustomFunctionAdvise = 2;
inline constexpr DISPID dispIdCustomFunctionUnadvise = 3;
inline constexpr DISPID dispIdCustomFunctionLocaleID = 4;
inline constexpr DISPID dispIdCustomFunctionUndoManager = 5;
inline constexpr DISPID dispIdCustomFunctionGetCustomFunctions = 6;
inline constexpr DISPID dispIdCustomFunctionModify = 7;

// The error of every refused Modify argument that names a function; the message says which rule.
inline constexpr HRESULT qxErrInvalidCustomFunction = static_cast<HRESULT>(0x80042024);

// The requests: 275 reads the report's custom functions, 276 replaces one (both ways of a change).
inline constexpr LONG getCustomFunctionsRequestId = 275;
inline constexpr LONG modifyCustomFunctionRequestId = 276;

struct IPQXCustomFunctionController : IDispatch {
    static constexpr IID iid = platform::com::guid("{AF27B067-EE49-4320-8021-7B86D71B5F25}");

    // A value that is no agent clears the held one.
    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    // Kept for clients written against the older controllers; they connect nothing (the
    // connection-point container is the way to listen).
    virtual HRESULT Advise(IUnknown* source) = 0;
    virtual HRESULT Unadvise(IUnknown* source) = 0;
    // The language of the error texts.
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;
    // None is handed out as null; a put of an object that is no undo manager clears the held one
    // and fails with the query's code.
    virtual HRESULT get_UndoManager(IUnknown** manager) = 0;
    virtual HRESULT put_UndoManager(IUnknown* manager) = 0;
    // The report's custom functions, read from the server once and then kept: later calls hand out
    // the same collection, whose items Modify changes in place.
    virtual HRESULT GetCustomFunctions(sa::IPQXCustomFunctions** customFunctions) = 0;
    // Replaces the function named by OldCustomFunction (a function object or its name as text, found
    // without regard to case) with the body and syntax of NewCustomFunction, which must keep the
    // name. One undoable change, sent to the server as request 276.
    virtual HRESULT Modify(VARIANT OldCustomFunction, sa::IPQXCustomFunction* NewCustomFunction) = 0;

protected:
    ~IPQXCustomFunctionController() = default;
};
