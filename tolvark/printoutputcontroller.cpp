// The export controller: its dispatch table, and Export through the report source its site serves.
#include "tolvark/printoutputcontroller.h"

#include <optional>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Variant.h"
#include "shared/lib/modelobject.h"
#include "tolvark/interfaces/ExportOptions.h"
#include "tolvark/interfaces/ReportSource.h"
#include "tolvark/valueobjects/ExcelExportFormatOptions.h"
#include "tolvark/valueobjects/ExportOptions.h"
#include "tolvark/valueobjects/PDFExportFormatOptions.h"
#include "tolvark/valueobjects/RTFWordExportFormatOptions.h"

namespace tolvark {

namespace {

using platform::com::ComPtr;
using platform::com::ComVariant;

// A format's options class, and the name a failure to make it is raised with.
struct FormatOptionsClass {
    const CLSID& clsid;
    std::u16string_view name;
};

// Which options class goes with a format; none for the formats that have no options (the report
// file, HTML, records to a spreadsheet, text and separated values), whose FormatOptions stay empty.
std::optional<FormatOptionsClass> formatOptionsClassOf(LONG format) noexcept
{
    switch (format) {
        case qxReportExportFormatMSWord:
        case qxReportExportFormatRTF:
            // One class for both: the format itself tells them apart.
            return FormatOptionsClass{CRTFWordExportFormatOptions::clsid, u"RTFWordExportFormatOptions"};
        case qxReportExportFormatMSExcel:
            return FormatOptionsClass{CExcelExportFormatOptions::clsid, u"ExcelExportFormatOptions"};
        case qxReportExportFormatPDF:
            return FormatOptionsClass{CPDFExportFormatOptions::clsid, u"PDFExportFormatOptions"};
        default:
            return std::nullopt;
    }
}

// Export options for the format, with that format's options object at its defaults (or none).
ComPtr<IPQXExportOptions> exportOptionsFor(LONG format)
{
    const ComPtr<IPQXExportOptions> options =
        createModelObject<IPQXExportOptions>(CExportOptions::clsid, u"ExportOptions", CPrintOutputController::unitName);
    sa_error::Call(CPrintOutputController::unitName, [&] { return options->put_ExportFormatType(format); });
    if (const std::optional<FormatOptionsClass> optionsClass = formatOptionsClassOf(format)) {
        const ComPtr<IPQXPageBasedExportFormatOptions> formatOptions =
            createModelObject<IPQXPageBasedExportFormatOptions>(optionsClass->clsid, optionsClass->name,
                                                                CPrintOutputController::unitName);
        sa_error::Call(CPrintOutputController::unitName,
                       [&] { return options->put_FormatOptions(formatOptions.get()); });
    }
    return options;
}

}  // namespace

const platform::com::DispatchTable<CPrintOutputController>& CPrintOutputController::dispatchTable()
{
    using namespace platform::com;
    using C = CPrintOutputController;
    static const DispatchTable<C> table{
        controllerMembers({.remoteAgent = dispIdPrintOutputRemoteAgent,
                           .advise = dispIdPrintOutputAdvise,
                           .unadvise = dispIdPrintOutputUnadvise,
                           .localeId = dispIdPrintOutputLocaleID,
                           .undoManager = dispIdPrintOutputUndoManager}),
        // Export(ExportFormat, Reserved = 0)
        method(u"Export", dispIdPrintOutputExport, &C::Export, defaults<0>),
    };
    return table;
}

HRESULT CPrintOutputController::Export(LONG exportFormat, LONG, IPQXByteArray** byteArray)
{
    if (HRESULT hr = checkPointer(byteArray); FAILED(hr)) {
        return hr;
    }
    *byteArray = nullptr;
    return lockFreeFrame([&] {
        // Without a site there is no report to export; the site's own query would only say E_FAIL.
        if (!site()) {
            raise(E_UNEXPECTED, 0);
        }
        ComPtr<IPQXReportSource> source;
        call([&] { return queryService(IPQXReportSource::iid, IPQXReportSource::iid, source.putVoid()); });
        if (!source) {
            raise(E_NOINTERFACE, 0);
        }

        const ComPtr<IPQXExportOptions> options = exportOptionsFor(exportFormat);

        // An empty object slot asks the report source for the byte array itself, not its bytes.
        ComVariant result;
        VARIANT* slot = result.receive();
        slot->vt = VT_UNKNOWN;
        slot->punkVal = nullptr;
        call([&] { return source->Export(options.get(), nullptr, slot); });

        const VARIANT& reply = result.get();
        ComPtr<IPQXByteArray> bytes;
        if ((reply.vt == VT_UNKNOWN || reply.vt == VT_DISPATCH) && reply.punkVal != nullptr) {
            reply.punkVal->QueryInterface(IPQXByteArray::iid, bytes.putVoid());
        }
        if (!bytes) {
            raise(E_NOINTERFACE, 0);
        }
        *byteArray = bytes.detach();
        return S_OK;
    });
}

}  // namespace tolvark
