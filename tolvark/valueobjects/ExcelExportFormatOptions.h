// The options of an Excel export: the page range, the area the sheet is built from (its kind and
// group number), whether the sheet has column headings and the column width.
// A value object: Clone, CopyTo, Equals, ClassName and XML of the page-range frame, extended.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Guid.h"
#include "tolvark/interfaces/ExportOptions.h"
#include "tolvark/valueobjects/PageBasedExportFormatOptions.h"

namespace tolvark {

class CExcelExportFormatOptions final
    : public PageBasedExportFormatOptions<CExcelExportFormatOptions, IPQXExcelExportFormatOptions> {
public:
    static constexpr CLSID clsid = platform::com::guid("{9E80C48C-5767-4BFE-B013-A2227070ED42}");
    static const platform::com::DispatchTable<CExcelExportFormatOptions>& dispatchTable();

    HRESULT get_BaseAreaType(LONG* value) override { return handOut(baseAreaType_, value); }
    HRESULT put_BaseAreaType(LONG value) override;
    HRESULT get_ExcelTabHasColumnHeadings(VARIANT_BOOL* value) override { return handOut(columnHeadings_, value); }
    HRESULT put_ExcelTabHasColumnHeadings(VARIANT_BOOL value) override;
    HRESULT get_UseConstantColWidth(VARIANT_BOOL* value) override { return handOut(constantWidth_, value); }
    HRESULT put_UseConstantColWidth(VARIANT_BOOL value) override;
    HRESULT get_BaseAreaGroupNumber(LONG* value) override { return handOut(baseAreaGroupNumber_, value); }
    HRESULT put_BaseAreaGroupNumber(LONG value) override;
    HRESULT get_ConstantColWidth(LONG* value) override { return handOut(constantColWidth_, value); }
    HRESULT put_ConstantColWidth(LONG value) override;

    // Only into and against Excel options (else unequal, or E_NOINTERFACE for a copy): the page
    // range, then the five settings in the interface's order.
    HRESULT copyCompareCore(CoreMode mode, Options* target, bool& equal);
    // The page range, then the settings by element name in alphabetical order.
    void saveProperties(IXmlDomElement* element, const _xml_util::XmlContext& context);
    void loadProperties(IXmlDomElement* element, const _xml_util::XmlContext& context);

private:
    friend platform::com::ClassAccess;
    CExcelExportFormatOptions() = default;
    ~CExcelExportFormatOptions() override = default;

    LONG baseAreaType_ = 255;  // the whole report
    VARIANT_BOOL columnHeadings_ = VARIANT_TRUE;
    VARIANT_BOOL constantWidth_ = VARIANT_TRUE;
    LONG baseAreaGroupNumber_ = 1;
    LONG constantColWidth_ = 720;
};

}  // namespace tolvark
