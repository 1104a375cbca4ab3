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
#include "shared/lib/isxmlserializableimpl.h"
#include "shared/lib/xml_util.h"
#include "tolvark/interfaces/ExportOptions.h"

namespace tolvark {

// Derived declares `using Interface = <its dual interface>;` and
//     void saveProperties(IXmlDomElement* element, const _xml_util::XmlContext& context);
//     void loadProperties(IXmlDomElement* element, const _xml_util::XmlContext& context);
// which raise their failures (_com_error) rather than return them.
template <typename Derived>
class ExportOptionsXml : public XmlPersistBase {
public:
    // The IIDs the object answers among those of a value class (the page-range interface too for
    // the format options).
    HRESULT GetInterfaceIDs(ULONG* count, IID** iids) override
    {
        static const IID* const candidates[] = {&platform::com::iidOf<typename Derived::Interface>(),
                                                &IPQXPageBasedExportFormatOptions::iid,
                                                &IID_IDispatch,
                                                &IID_IPQXObject,
                                                &IID_ISPersistXml,
                                                &IID_ISupportErrorInfo,
                                                &IID_IMarshal};
        return answeredInterfaces(candidates, count, iids);
    }

    HRESULT GetXmlClassName(BSTR* className) override
    {
        return ClassNameOut(Derived::classRegistration().versionIndependentProgId, className);
    }

    HRESULT SaveXml(IXmlDomNode* node, LONG /*reserved*/, IUnknown* options) override
    {
        return saveWith(node, options, [this](IXmlDomElement* element, const _xml_util::XmlContext& context) {
            derived().saveProperties(element, context);
        });
    }

    HRESULT LoadXml(IXmlDomNode* node, IUnknown* options) override
    {
        return loadWith(node, options, [this](IXmlDomElement* element, const _xml_util::XmlContext& context) {
            derived().loadProperties(element, context);
        });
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
