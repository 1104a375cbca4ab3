// The export controller: its dispatch table, and Export through the report source its site serves.
#include "tolvark/printoutputcontroller.h"

#include <optional>
#include <source_location>
#include <string_view>

#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Variant.h"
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

// The export options and their format options may come from any kind of server, as requests do.
constexpr DWORD optionsClassContext = requestClassContext;

LONG lineOf(const std::source_location& where) noexcept
{
    return static_cast<LONG>(where.line());
}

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

// A new object of the class under I; a failure (or no object) is raised with the class's name,
// chained to whatever error information the creation left.
template <typename I>
ComPtr<I> createNamed(REFCLSID clsid, std::u16string_view name,
                      std::source_location where = std::source_location::current())
{
    ComPtr<I> object;
    SetErrorInfo(0, nullptr);
    HRESULT hr = CoCreateInstance(clsid, nullptr, optionsClassContext, platform::com::iidOf<I>(), object.putVoid());
    if (SUCCEEDED(hr) && !object) {
        hr = E_NOINTERFACE;
    }
    sa_error::CheckHResult(CPrintOutputController::unitName, lineOf(where), hr, name);
    return object;
}

// Export options for the format, with that format's options object at its defaults (or none).
ComPtr<IPQXExportOptions> exportOptionsFor(LONG format)
{
    const ComPtr<IPQXExportOptions> options = createNamed<IPQXExportOptions>(CExportOptions::clsid, u"ExportOptions");
    sa_error::Call(CPrintOutputController::unitName, lineOf(std::source_location::current()),
                   [&] { return options->put_ExportFormatType(format); });
    if (const std::optional<FormatOptionsClass> optionsClass = formatOptionsClassOf(format)) {
        const ComPtr<IPQXPageBasedExportFormatOptions> formatOptions =
            createNamed<IPQXPageBasedExportFormatOptions>(optionsClass->clsid, optionsClass->name);
        sa_error::Call(CPrintOutputController::unitName, lineOf(std::source_location::current()),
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
