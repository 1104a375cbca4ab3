// The Excel export options: their settings, their copy-and-compare core and their XML elements.
#include "tolvark/valueobjects/ExcelExportFormatOptions.h"

#include "platform/com/ComPtr.h"
#include "shared/lib/xml_tagmaps.h"

namespace tolvark {

namespace {
// Keeps the five Excel settings on top of the page range that the base class handles. Dispatch,
// copy, compare, save and load each let the base do its part and add these settings. Copying and
// comparing reach the other object through its interface, while saving and loading use the fields
// directly. The constant has to equal the initial value of baseAreaType_ in the header, or an
// unknown tag would load as something other than the default.
constexpr LONG wholeReportArea = 255;
// Brings every nonzero value to VARIANT_TRUE: a client's 1 is stored as -1, so objects set with 1
// and with -1 hold the same value.
VARIANT_BOOL truth(VARIANT_BOOL value) noexcept
{
    return value != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
}
}  // namespace

const platform::com::DispatchTable<CExcelExportFormatOptions>& CExcelExportFormatOptions::dispatchTable()
{
    using platform::com::boolValue;
    using platform::com::property;
    using I = IPQXExcelExportFormatOptions;
    // pageRangeTable receives these rows as arguments, with the ids 3 to 7. Clients bind to the
    // ids, so an existing one must not be renumbered.
    static const platform::com::DispatchTable<CExcelExportFormatOptions> table = pageRangeTable(
        property(u"BaseAreaType", 3, &I::get_BaseAreaType, &I::put_BaseAreaType),
        property(u"ExcelTabHasColumnHeadings", 4, &I::get_ExcelTabHasColumnHeadings, &I::put_ExcelTabHasColumnHeadings,
                 boolValue),
        property(u"UseConstantColWidth", 5, &I::get_UseConstantColWidth, &I::put_UseConstantColWidth, boolValue),
        property(u"BaseAreaGroupNumber", 6, &I::get_BaseAreaGroupNumber, &I::put_BaseAreaGroupNumber),
        property(u"ConstantColWidth", 7, &I::get_ConstantColWidth, &I::put_ConstantColWidth));
    return table;
}

HRESULT CExcelExportFormatOptions::put_BaseAreaType(LONG value)
{
    // Stored unchecked: a number that names no area kind is accepted too.
    baseAreaType_ = value;
    return S_OK;
}
HRESULT CExcelExportFormatOptions::put_ExcelTabHasColumnHeadings(VARIANT_BOOL value)
{
    columnHeadings_ = truth(value);
    return S_OK;
}
HRESULT CExcelExportFormatOptions::put_UseConstantColWidth(VARIANT_BOOL value)
{
    constantWidth_ = truth(value);
    return S_OK;
}
HRESULT CExcelExportFormatOptions::put_BaseAreaGroupNumber(LONG value)
{
    baseAreaGroupNumber_ = value;
    return S_OK;
}
HRESULT CExcelExportFormatOptions::put_ConstantColWidth(LONG value)
{
    constantColWidth_ = value;
    return S_OK;
}

// One routine serves both modes, so a new setting needs a step in the copy branch and another in
// the compare branch.
HRESULT CExcelExportFormatOptions::copyCompareCore(CoreMode mode, Options* target, bool& equal)
{
    platform::com::ComPtr<IPQXExcelExportFormatOptions> excel;
    if (FAILED(target->QueryInterface(IPQXExcelExportFormatOptions::iid, excel.putVoid())) || !excel) {
        equal = false;
        return mode == CoreMode::copy ? E_INVALIDARG : S_OK;
    }
    // In compare mode this also decides whether the settings below are looked at: they are skipped
    // once equal is false.
    HRESULT hr = pageRangeCore(mode, target, equal);
    using I = IPQXExcelExportFormatOptions;
    I* to = excel.get();
    // The copy goes through the target's setters and stops at the first failure without undoing
    // anything. If put_UseConstantColWidth fails, the area type and the column headings have
    // already been changed.
    if (mode == CoreMode::copy) {
        if (SUCCEEDED(hr)) {
            hr = to->put_BaseAreaType(baseAreaType_);
        }
        if (SUCCEEDED(hr)) {
            hr = to->put_ExcelTabHasColumnHeadings(columnHeadings_);
        }
        if (SUCCEEDED(hr)) {
            hr = to->put_UseConstantColWidth(constantWidth_);
        }
        if (SUCCEEDED(hr)) {
            hr = to->put_BaseAreaGroupNumber(baseAreaGroupNumber_);
        }
        if (SUCCEEDED(hr)) {
            hr = to->put_ConstantColWidth(constantColWidth_);
        }
        return hr;
    }
    // The first difference ends the comparison: when the area types differ, the other four getters
    // are not called, and the result is S_OK with equal false. A failed getter is returned as an
    // error instead.
    if (SUCCEEDED(hr) && equal) {
        hr = compareLong(to, &I::get_BaseAreaType, baseAreaType_, equal);
    }
    if (SUCCEEDED(hr) && equal) {
        hr = compareBool(to, &I::get_ExcelTabHasColumnHeadings, columnHeadings_, equal);
    }
    if (SUCCEEDED(hr) && equal) {
        hr = compareBool(to, &I::get_UseConstantColWidth, constantWidth_, equal);
    }
    if (SUCCEEDED(hr) && equal) {
        hr = compareLong(to, &I::get_BaseAreaGroupNumber, baseAreaGroupNumber_, equal);
    }
    if (SUCCEEDED(hr) && equal) {
        hr = compareLong(to, &I::get_ConstantColWidth, constantColWidth_, equal);
    }
    return hr;
}

void CExcelExportFormatOptions::saveProperties(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    PageBasedExportFormatOptions::saveProperties(element, context);
    _xml_util::writeLong(element, u"BaseAreaGroupNumber", baseAreaGroupNumber_);
    // Written as the map's tag, not as a number, so loading has to use the same map.
    _xml_util::writeEnumTagElement(element, u"BaseAreaType", _xml_util::CAreaSectionKindEnumTagMap, baseAreaType_);
    _xml_util::writeLong(element, u"ConstantColWidth", constantColWidth_);
    _xml_util::writeBool(element, u"ExcelTabHasColumnHeadings", columnHeadings_);
    _xml_util::writeBool(element, u"UseConstantColWidth", constantWidth_);
}

void CExcelExportFormatOptions::loadProperties(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    PageBasedExportFormatOptions::loadProperties(element, context);
    // The element names must match those in saveProperties. The values go straight into the
    // fields, bypassing the setters.
    _xml_util::readLong(element, u"BaseAreaGroupNumber", &baseAreaGroupNumber_);
    // A tag the map does not know reads as the whole report, the setting's default.
    _xml_util::readEnumTagElement(element, u"BaseAreaType", _xml_util::CAreaSectionKindEnumTagMap, wholeReportArea,
                                  &baseAreaType_);
    _xml_util::readLong(element, u"ConstantColWidth", &constantColWidth_);
    _xml_util::readBool(element, u"ExcelTabHasColumnHeadings", &columnHeadings_);
    _xml_util::readBool(element, u"UseConstantColWidth", &constantWidth_);
}

}  // namespace tolvark
