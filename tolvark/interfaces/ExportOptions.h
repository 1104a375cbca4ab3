// The export-options family of the controller library's interfaces: in which format a report is
// exported (IPQXExportOptions) and the format's own settings. The format options share a page
// range (IPQXPageBasedExportFormatOptions); the PDF and the RTF/Word options add nothing to it, the
// Excel options add their layout settings behind it. The derived interfaces name their base
// (`using Base`), so an object answers the page-range interface through its own one.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

// The formats a report is exported in.
enum QxReportExportFormatEnum : LONG {
    qxReportExportFormatOmbrelReports = 0,  // the report product's own report file
    qxReportExportFormatMSWord = 1,
    qxReportExportFormatMSExcel = 2,
    qxReportExportFormatRTF = 3,
    qxReportExportFormatHTML = 4,
    qxReportExportFormatPDF = 5,
    qxReportExportFormatRecordToMSExcel = 6,
    qxReportExportFormatText = 7,
    qxReportExportFormatCharacterSeparatedValues = 8,
};

// The page range every format's options have; Clone, CopyTo and Equals work on this interface so
// that any format's options can be cloned and compared through it.
struct IPQXPageBasedExportFormatOptions : IDispatch {
    static constexpr IID iid = platform::com::guid("{52DF0719-FAA8-4262-9549-9453CE715F71}");
    virtual HRESULT get_StartPageNumber(LONG* value) = 0;
    virtual HRESULT put_StartPageNumber(LONG value) = 0;
    virtual HRESULT get_EndPageNumber(LONG* value) = 0;
    virtual HRESULT put_EndPageNumber(LONG value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXPageBasedExportFormatOptions** clone) = 0;
    virtual HRESULT CopyTo(IPQXPageBasedExportFormatOptions* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXPageBasedExportFormatOptions* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;
    // Slots kept free for later members; they do nothing (E_NOTIMPL).
    virtual HRESULT reserved5() = 0;
    virtual HRESULT reserved4() = 0;
    virtual HRESULT reserved3() = 0;
    virtual HRESULT reserved2() = 0;
    virtual HRESULT reserved1() = 0;

protected:
    ~IPQXPageBasedExportFormatOptions() = default;
};

struct IPQXPDFExportFormatOptions : IPQXPageBasedExportFormatOptions {
    static constexpr IID iid = platform::com::guid("{16BCA8E5-FB16-419B-80CB-29AEEE281379}");
    using Base = IPQXPageBasedExportFormatOptions;

protected:
    ~IPQXPDFExportFormatOptions() = default;
};

// The options of a Word and of an RTF export.
struct IPQXRTFWordExportFormatOptions : IPQXPageBasedExportFormatOptions {
    static constexpr IID iid = platform::com::guid("{2E8FC371-3DEB-4BEE-88D6-7913C5737F05}");
    using Base = IPQXPageBasedExportFormatOptions;

protected:
    ~IPQXRTFWordExportFormatOptions() = default;
};

struct IPQXExcelExportFormatOptions : IPQXPageBasedExportFormatOptions {
    static constexpr IID iid = platform::com::guid("{61783CFB-5169-467B-9B8D-FF831A359C60}");
    using Base = IPQXPageBasedExportFormatOptions;
    // An area kind of the report-definition model (255: the whole report).
    virtual HRESULT get_BaseAreaType(LONG* value) = 0;
    virtual HRESULT put_BaseAreaType(LONG value) = 0;
    virtual HRESULT get_ExcelTabHasColumnHeadings(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_ExcelTabHasColumnHeadings(VARIANT_BOOL value) = 0;
    virtual HRESULT get_UseConstantColWidth(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_UseConstantColWidth(VARIANT_BOOL value) = 0;
    virtual HRESULT get_BaseAreaGroupNumber(LONG* value) = 0;
    virtual HRESULT put_BaseAreaGroupNumber(LONG value) = 0;
    virtual HRESULT get_ConstantColWidth(LONG* value) = 0;
    virtual HRESULT put_ConstantColWidth(LONG value) = 0;

protected:
    ~IPQXExcelExportFormatOptions() = default;
};

// The format and the one format-options object (any IPQXPageBasedExportFormatOptions, held and
// handed out as IDispatch); which options class goes with which format is the exporter's concern.
struct IPQXExportOptions : IDispatch {
    static constexpr IID iid = platform::com::guid("{339CA3C4-1955-4C6E-9CC2-B829721A976B}");
    virtual HRESULT get_ExportFormatType(LONG* value) = 0;  // a QxReportExportFormatEnum
    virtual HRESULT put_ExportFormatType(LONG value) = 0;
    virtual HRESULT get_FormatOptions(IDispatch** value) = 0;
    virtual HRESULT put_FormatOptions(IDispatch* value) = 0;
    virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXExportOptions** clone) = 0;
    virtual HRESULT CopyTo(IPQXExportOptions* target, VARIANT_BOOL DeepCopy) = 0;
    virtual HRESULT Equals(IPQXExportOptions* target, VARIANT_BOOL* result) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;

protected:
    ~IPQXExportOptions() = default;
};
