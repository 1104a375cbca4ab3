// The export options: the format a report is exported in and the format's options object.
// A value object with its own copy and compare steps: it holds its format options as any
// IPQXPageBasedExportFormatOptions, so a deep copy can always clone them through that interface.
#pragma once

#include <string_view>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Guid.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/controller.h"
#include "shared/lib/ipqxobjectimpl.h"
#include "shared/lib/valuemethods.h"
#include "shared/lib/xml_util.h"
#include "tolvark/interfaces/ExportOptions.h"
#include "tolvark/valueobjects/ExportOptionsXml.h"
#include "tolvark/valueobjects/PageBasedExportFormatOptions.h"

namespace tolvark {

class CExportOptions final
    : public ValueObject<CExportOptions, ValueMethods<CExportOptions, IPQXExportOptions>,
                         platform::com::WithoutErrorInfo<IPQXObjectImpl<CExportOptions, IPQXExportOptions>>,
                         platform::com::WithoutErrorInfo<ExportOptionsXml<CExportOptions>>> {
public:
    using Interface = IPQXExportOptions;
    static constexpr CLSID clsid = platform::com::guid("{3BB2DE9A-1C63-4F3E-8F42-C9999506D039}");
    static constexpr std::string_view unitName = "exportoptions";
    static const platform::com::DispatchTable<CExportOptions>& dispatchTable();

    // Both getters report a null out-pointer as E_POINTER with this unit.
    HRESULT get_ExportFormatType(LONG* value) override;
    HRESULT put_ExportFormatType(LONG value) override;
    HRESULT get_FormatOptions(IDispatch** value) override;
    // None clears them; an object that is no format options is refused (E_NOINTERFACE): it
    // could be neither cloned nor compared.
    HRESULT put_FormatOptions(IDispatch* value) override;

    // "ExportFormat" as the format's tag, then "ExportOptions" when there are format options.
    void saveProperties(IXmlDomElement* element, const _xml_util::XmlContext& context);
    void loadProperties(IXmlDomElement* element, const _xml_util::XmlContext& context);

private:
    friend platform::com::ClassAccess;
    friend ValueMethods<CExportOptions, IPQXExportOptions>;
    CExportOptions() = default;
    ~CExportOptions() override = default;

    // ValueMethods' steps: the format, then the format options, copied (the options cloned for a
    // deep copy, shared for a shallow one) or compared.
    HRESULT copyInto(IPQXExportOptions* target, VARIANT_BOOL deep);
    HRESULT compareWith(IPQXExportOptions* target, bool& equal);

    LONG exportFormatType_ = qxReportExportFormatPDF;
    platform::com::ComPtr<IPQXPageBasedExportFormatOptions> formatOptions_;
};

}  // namespace tolvark
