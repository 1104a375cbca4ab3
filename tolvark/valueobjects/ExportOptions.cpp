// The export options: accessors, the copy and compare steps and the XML elements.
#include "tolvark/valueobjects/ExportOptions.h"

#include <utility>

#include "platform/com/PersistXml.h"
#include "shared/lib/cloneobject.h"
#include "shared/lib/objectsareequal.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/valueproperties.h"
#include "shared/lib/xml_tagmaps.h"

namespace tolvark {

namespace {
// The format options of an object handed in as IDispatch, or none when it is none or no options.
platform::com::ComPtr<IPQXPageBasedExportFormatOptions> formatOptionsOf(IUnknown* object) noexcept
{
    platform::com::ComPtr<IPQXPageBasedExportFormatOptions> options;
    if (object != nullptr && FAILED(object->QueryInterface(IPQXPageBasedExportFormatOptions::iid, options.putVoid()))) {
        options = nullptr;
    }
    return options;
}
}  // namespace

const platform::com::DispatchTable<CExportOptions>& CExportOptions::dispatchTable()
{
    using platform::com::property;
    using I = IPQXExportOptions;
    static const platform::com::DispatchTable<CExportOptions> table =
        tableWith(property(u"ExportFormatType", 1, &I::get_ExportFormatType, &I::put_ExportFormatType),
                  property(u"FormatOptions", 2, &I::get_FormatOptions, &I::put_FormatOptions));
    return table;
}

HRESULT CExportOptions::get_ExportFormatType(LONG* value)
{
    if (const HRESULT hr = checkPointer(value); FAILED(hr)) {
        return hr;
    }
    *value = exportFormatType_;
    return S_OK;
}

HRESULT CExportOptions::put_ExportFormatType(LONG value)
{
    exportFormatType_ = value;
    return S_OK;
}

HRESULT CExportOptions::get_FormatOptions(IDispatch** value)
{
    if (const HRESULT hr = checkPointer(value); FAILED(hr)) {
        return hr;
    }
    *value = formatOptions_.get();
    if (*value != nullptr) {
        (*value)->AddRef();
    }
    return S_OK;
}

HRESULT CExportOptions::put_FormatOptions(IDispatch* value)
{
    platform::com::ComPtr<IPQXPageBasedExportFormatOptions> options = formatOptionsOf(value);
    if (value != nullptr && !options) {
        return E_NOINTERFACE;
    }
    formatOptions_ = std::move(options);
    return S_OK;
}

HRESULT CExportOptions::copyInto(IPQXExportOptions* target, VARIANT_BOOL deep)
{
    HRESULT hr = target->put_ExportFormatType(exportFormatType_);
    if (FAILED(hr)) {
        return hr;
    }
    if (deep != VARIANT_FALSE && formatOptions_) {
        const platform::com::ComPtr<IPQXPageBasedExportFormatOptions> clone = CloneObject(formatOptions_.get(), deep);
        return target->put_FormatOptions(clone.get());
    }
    return target->put_FormatOptions(formatOptions_.get());
}

HRESULT CExportOptions::compareWith(IPQXExportOptions* target, bool& equal)
{
    LONG theirFormat = 0;
    HRESULT hr = target->get_ExportFormatType(&theirFormat);
    if (FAILED(hr)) {
        return hr;
    }
    equal = theirFormat == exportFormatType_;
    if (!equal) {
        return S_OK;
    }
    platform::com::ComPtr<IDispatch> theirs;
    hr = target->get_FormatOptions(theirs.put());
    if (FAILED(hr)) {
        return hr;
    }
    equal = ObjectsAreEqual(formatOptions_.get(), formatOptionsOf(theirs.get()).get());
    return S_OK;
}

void CExportOptions::saveProperties(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    _xml_util::writeEnumTagElement(element, u"ExportFormat", _xml_util::CReportExportFormatEnumTagMap,
                                   exportFormatType_);
    if (!formatOptions_) {
        return;  // left out rather than written empty
    }
    platform::com::ComPtr<ISPersistXml> persist;
    if (const HRESULT hr = formatOptions_->QueryInterface(IID_ISPersistXml, persist.putVoid()); FAILED(hr)) {
        // Left out, the options would come back as none: the save would lose them unseen.
        sa_error::ThrowErrorText(0x400, hr, nullptr, unitName);
    }
    _xml_util::writeObjectElement(element, u"ExportOptions", persist.get(), context);
}

void CExportOptions::loadProperties(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    // A tag the map does not know reads as PDF, the default format.
    _xml_util::readEnumTagElement(element, u"ExportFormat", _xml_util::CReportExportFormatEnumTagMap,
                                  qxReportExportFormatPDF, &exportFormatType_);
    formatOptions_ = nullptr;
    const platform::com::ComPtr<ISPersistXml> read =
        _xml_util::readObjectElement(element, u"ExportOptions", nullptr, context);
    // An object that is no format options is left out, as the setter refuses it.
    formatOptions_ = formatOptionsOf(read.get());
}

}  // namespace tolvark
