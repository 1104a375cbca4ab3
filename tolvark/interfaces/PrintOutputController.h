// The export controller's interface: a client that hosts a report viewer sets itself as the
// controller's site, serving the report source, and asks for the report in one of the export
// formats as one block of bytes. The controller keeps a remote agent, an undo manager and a
// language like every controller, though the export itself goes through the report source alone.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/models/ByteArrayInterfaces.h"

inline constexpr CLSID CLSID_PrintOutputController = platform::com::guid("{8EC533E5-EFAB-4BCE-8BA2-91E06335F1C6}");

// The controller's events: a connection point clients may connect to, on which nothing is raised.
inline constexpr IID DIID__IPQXPrintOutputControllerEvents =
    platform::com::guid("{794DD121-1484-45DB-BF61-7C5E9DBC2284}");

// DISPIDs, one per name, in slot order.
inline constexpr DISPID dispIdPrintOutputRemoteAgent = 1;
inline constexpr DISPID dispIdPrintOutputAdvise = 2;
inline constexpr DISPID dispIdPrintOutputUnadvise = 3;
inline constexpr DISPID dispIdPrintOutputLocaleID = 4;
inline constexpr DISPID dispIdPrintOutputUndoManager = 5;
inline constexpr DISPID dispIdPrintOutputExport = 6;

struct IPQXPrintOutputController : IDispatch {
    static constexpr IID iid = platform::com::guid("{E54F0069-7160-486D-ACBC-79EE7B9EA8B7}");

    // A value that is no agent clears the held one.
    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    // Kept for clients written against the other controllers; they connect nothing (the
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
    // The report the site's report source serves, in that format (a QxReportExportFormatEnum) with
    // the format's default options. Reserved is not read.
    virtual HRESULT Export(LONG ExportFormat, LONG Reserved, IPQXByteArray** ByteArray) = 0;

protected:
    ~IPQXPrintOutputController() = default;
};
