// ExportOptionsXml: ISPersistXml for the export-option classes, whose elements are not one per
// stored value in table order (enumerations written as tags, a nested object left out when there
// is none, the Excel options in alphabetical order after the page range). The class writes and
// reads its own elements in saveProperties and loadProperties; this part does the rest of what a
// value object's persistence does: the version mark, the context, the class name, the interface
// list and turning failures into the HRESULT at the boundary.
#pragma once

#include <algorithm>
#include <exception>
#include <iterator>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/FreeThreadedMarshaler.h"
#include "platform/com/Hresult.h"
#include "platform/com/Interfaces.h"
#include "platform/com/PersistXml.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/cloneable.h"
#include "shared/lib/ipqxobject.h"
#include "shared/lib/xml_util.h"
#include "tolvark/interfaces/ExportOptions.h"

namespace tolvark {

// Derived declares `using Interface = <its dual interface>;` and
//     void saveProperties(IXmlDomElement* element, const _xml_util::XmlContext& context);
//     void loadProperties(IXmlDomElement* element, const _xml_util::XmlContext& context);
// which raise their failures (_com_error) rather than return them.
template <typename Derived>
class ExportOptionsXml : public ISPersistXml, protected CloneableUtil {
public:
    // The IIDs the object answers among those of a value class (the page-range interface too for
    // the format options).
    HRESULT GetInterfaceIDs(ULONG* count, IID** iids) override
    {
        if (count == nullptr || iids == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        *iids = nullptr;
        const IID* const candidates[] = {&platform::com::iidOf<typename Derived::Interface>(),
                                         &IPQXPageBasedExportFormatOptions::iid,
                                         &IID_IDispatch,
                                         &IID_IPQXObject,
                                         &IID_ISPersistXml,
                                         &IID_ISupportErrorInfo,
                                         &IID_IMarshal};
        IID answered[std::size(candidates)];
        ULONG found = 0;
        for (const IID* iid : candidates) {
            platform::com::ComPtr<IUnknown> probe;
            if (SUCCEEDED(QueryInterface(*iid, probe.putVoid())) && probe) {
                answered[found++] = *iid;
            }
        }
        auto* array = static_cast<IID*>(CoTaskMemAlloc(found * sizeof(IID)));
        if (array == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::copy(answered, answered + found, array);
        *count = found;
        *iids = array;
        return S_OK;
    }

    HRESULT GetXmlClassName(BSTR* className) override
    {
        return ClassNameOut(Derived::classRegistration().versionIndependentProgId, className);
    }

    HRESULT SaveXml(IXmlDomNode* node, LONG /*reserved*/, IUnknown* options) override
    {
        try {
            const _xml_util::XmlContext context(options);
            const platform::com::ComPtr<IXmlDomElement> element = _xml_util::elementOf(node);
            _xml_util::savePreamble(element.get(), context, _xml_util::currentVersion);
            derived().saveProperties(element.get(), context);
            return S_OK;
        } catch (...) {
            return FailureOf(std::current_exception());
        }
    }

    HRESULT LoadXml(IXmlDomNode* node, IUnknown* options) override
    {
        try {
            const _xml_util::XmlContext context(options);
            const platform::com::ComPtr<IXmlDomElement> element = _xml_util::elementOf(node);
            if (!element) {
                return E_INVALIDARG;
            }
            derived().loadProperties(element.get(), context);
            return S_OK;
        } catch (...) {
            return FailureOf(std::current_exception());
        }
    }

    HRESULT GetXmlFlag(LONG* flag) override
    {
        if (flag != nullptr) {
            *flag = 1;
        }
        return S_OK;
    }

    // For the XML object factory's allow-list (_xml_util::registerXmlClass): a new object.
    static HRESULT createForXml(REFIID iid, void** object) { return Derived::Create(nullptr, iid, object); }

protected:
    ExportOptionsXml() = default;
    ~ExportOptionsXml() = default;

private:
    Derived& derived() noexcept { return static_cast<Derived&>(*this); }
};

}  // namespace tolvark

namespace platform::com {
template <typename Derived>
struct InterfaceId<tolvark::ExportOptionsXml<Derived>> {
    static const IID& get() noexcept { return IID_ISPersistXml; }
};
}  // namespace platform::com
