// The value objects' frame as a class kit: a value class is its interface, one property table and
// a line per accessor. ValueClass stands on tolvark::ValueObject (the marshaler, ISupportErrorInfo
// answering S_OK for the dual interface alone, the module lock, LocaleID 1024) and adds Cloneable
// (cloneable.h: storage, accessor bodies, Clone, CopyTo, Equals, ClassName, the dispatch table),
// IPQXObjectImpl (ipqxobjectimpl.h) and ISXmlSerializableImpl (isxmlserializableimpl.h: saving and
// loading as XML). PlainValueClass is the same frame without the marshaler, ISupportErrorInfo or
// a critical section, for the one class that has none of them.
//
//     struct IPQXPageRequestContext : IDispatch {
//         static constexpr IID iid = platform::com::guid("{D0898F05-8908-11D4-9C4A-00A0C9A41661}");
//         virtual HRESULT get_RequestContext(IPQXRequestContext** value) = 0;   // the properties,
//         virtual HRESULT put_RequestContext(IPQXRequestContext* value) = 0;    // then the frame's four
//         virtual HRESULT get_PageNumber(LONG* value) = 0;
//         virtual HRESULT put_PageNumber(LONG value) = 0;
//         virtual HRESULT Clone(VARIANT_BOOL DeepClone, IPQXPageRequestContext** clone) = 0;
//         virtual HRESULT CopyTo(IPQXPageRequestContext* target, VARIANT_BOOL DeepCopy) = 0;
//         virtual HRESULT Equals(IPQXPageRequestContext* target, VARIANT_BOOL* result) = 0;
//         virtual HRESULT get_ClassName(BSTR* name) = 0;
//     };
//
//     using I = IPQXPageRequestContext;
//     inline constexpr auto pageRequestContextProperties = std::tuple{   // compare and copy order
//         valueobject::objectProperty(1, u"RequestContext", &I::get_RequestContext, &I::put_RequestContext)
//             .reported(),
//         valueobject::longProperty(2, u"PageNumber", &I::get_PageNumber, &I::put_PageNumber)
//             .byDefault(1).reported(),
//     };
//
//     class QXPageRequestContext final
//         : public ValueClass<QXPageRequestContext, I, pageRequestContextProperties> {
//     public:
//         static constexpr CLSID clsid = platform::com::guid("{C701CCEB-7D34-49D3-A197-3255C24956CF}");
//         static constexpr std::string_view unitName = "pagerequestcontext";  // class-table entry: by clsid
//
//         HRESULT get_RequestContext(IPQXRequestContext** value) override
//         {
//             return getValue<&Interface::get_RequestContext>(value);
//         }
//         HRESULT put_RequestContext(IPQXRequestContext* value) override
//         {
//             return putValue<&Interface::put_RequestContext>(value);
//         }
//         HRESULT get_PageNumber(LONG* value) override { return getValue<&Interface::get_PageNumber>(value); }
//         HRESULT put_PageNumber(LONG value) override { return putValue<&Interface::put_PageNumber>(value); }
//
//     private:
//         friend platform::com::ClassAccess;
//         QXPageRequestContext() = default;
//         ~QXPageRequestContext() override = default;
//     };
//
// getValue/putValue name the property by the accessor itself, so its DISPID stands in the table
// alone; stored<&Interface::get_X>() reaches the value held for an accessor that does more than
// store and hand out. A line may add .named(u"xPos") (its XML
// element), .nullWhenEmpty() (a text read as the null string when empty) and
// .comparedThroughGetters(); a class whose XML order differs from its table declares
// `static constexpr std::array<DISPID, N> xmlOrder`. For loading, the class's name goes on the
// XML object factory's allow-list with `&Class::createForXml` (_xml_util::registerXmlClass).
#pragma once

#include "platform/com/ComClass.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/ServerModule.h"
#include "shared/lib/cloneable.h"
#include "shared/lib/controller.h"
#include "shared/lib/ipqxobjectimpl.h"
#include "shared/lib/isxmlserializableimpl.h"
#include "shared/lib/rescommodule.h"
#include "shared/lib/valueproperties.h"

// A value class with the parts every controller object has. More are further interfaces.
template <typename Derived, typename Dual, const auto& Properties, typename... More>
using ValueClass = tolvark::ValueObject<Derived, Cloneable<Derived, Dual, Properties>,
                                        platform::com::WithoutErrorInfo<IPQXObjectImpl<Derived, Dual>>,
                                        platform::com::WithoutErrorInfo<ISXmlSerializableImpl<Derived>>, More...>;

// A value class with neither the free-threaded marshaler, nor ISupportErrorInfo, nor a critical
// section; it still holds the module while it lives.
template <typename Derived, typename Dual, const auto& Properties, typename... More>
class PlainValueClass
    : public platform::com::ComObject<Derived,
                                      platform::com::DispatchImpl<Derived, Cloneable<Derived, Dual, Properties>>,
                                      IPQXObjectImpl<Derived, Dual>, ISXmlSerializableImpl<Derived>, More...> {
public:
    static constexpr bool aggregatable = true;

    static const platform::com::ClassRegistration& classRegistration()
    {
        return tolvark::classRegistration(Derived::clsid);
    }

protected:
    PlainValueClass() = default;
    ~PlainValueClass() override = default;

private:
    platform::com::ModuleLock moduleLock_{_Module()};
};
