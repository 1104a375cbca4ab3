// AttributeBagXml: the entries of a property bag written and read one by one, nested bags as
// nested entries.
#include "reportserver/models/AttributeBagXml.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "reportserver/PropertyBag.h"
#include "reportserver/models/ModelObject.h"
#include "shared/lib/sa_error.h"

namespace platform::reportserver {

namespace {

// Turns a property bag into XML elements and back, calling itself for bags held as values. The two
// public functions deal with the holder's child element and with a missing bag, then hand over to
// the entry functions, which do the recursion. Both directions share the names below, so changing
// one makes XML saved earlier unreadable here. Failed COM calls surface as _com_error exceptions.
constexpr std::u16string_view entryElement = u"Entry";
constexpr std::u16string_view nameAttribute = u"name";
// Marks an entry whose value is a bag; its entries follow as children.
constexpr std::u16string_view bagAttribute = u"bag";

void check(HRESULT hr)
{
    if (FAILED(hr)) {
        throw _com_error(hr);
    }
}

com::ComPtr<sa::IPQXPropertyBag> asBag(const VARIANT& value)
{
    // IDispatch derives from IUnknown and both pointers share the variant's union, so punkVal is
    // valid to read for either type.
    if ((value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN) || value.punkVal == nullptr) {
        return {};
    }
    return com::ComPtr<IUnknown>(value.punkVal).as<sa::IPQXPropertyBag>(sa::IPQXPropertyBag::iid);
}

// A bag holding A = 5 and B = a bag with C = 7 gives two entries: A with its value, and B marked
// as a bag with an entry for C inside.
void saveEntries(IXmlDomElement* element, sa::IPQXPropertyBag* bag, const _xml_util::XmlContext& context)
{
    LONG count = 0;
    check(bag->get_Count(&count));
    for (LONG index = 0; index < count; ++index) {
        com::ComBstr name;
        check(bag->get_Name(index, name.receive()));
        com::ComVariant value;
        check(bag->get_ValueAt(index, value.receive()));
        const com::ComPtr<IXmlDomElement> entry = _xml_util::appendChildElement(element, entryElement);
        _xml_util::setAttribute(entry.get(), nameAttribute, com::bstrView(name.get()));
        if (const auto nested = asBag(value.get())) {
            _xml_util::setAttribute(entry.get(), bagAttribute, u"1");
            saveEntries(entry.get(), nested.get(), context);
        } else {
            _xml_util::writeVariant(entry.get(), value.get(), context);
        }
    }
}

com::ComPtr<sa::IPQXPropertyBag> loadEntries(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    com::ComPtr<sa::IPQXPropertyBag> bag;
    check(PropertyBag::Create(nullptr, sa::IPQXPropertyBag::iid, bag.putVoid()));
    for (const com::ComPtr<IXmlDomElement>& entry : childElements(element, entryElement)) {
        const auto name = _xml_util::readAttribute(entry.get(), nameAttribute);
        com::ComBstr key(name ? name->view() : std::u16string_view());
        com::ComVariant value;
        // The mark's presence decides, not its text: an entry with bag="0" would be read as a bag
        // too.
        if (_xml_util::readAttribute(entry.get(), bagAttribute)) {
            const com::ComPtr<sa::IPQXPropertyBag> nested = loadEntries(entry.get(), context);
            VARIANT& held = *value.receive();
            held.vt = VT_DISPATCH;
            held.pdispVal = nested.get();
            // The variant needs a reference of its own, because `nested` gives up its one at the
            // end of this block.
            nested->AddRef();
        } else {
            _xml_util::readVariant(entry.get(), value.receive(), nullptr, context);
        }
        check(bag->put_Value(key.get(), value.get()));
    }
    return bag;
}

}  // namespace

void saveAttributeBag(IXmlDomElement* parent, std::u16string_view name, sa::IPQXPropertyBag* bag,
                      const _xml_util::XmlContext& context)
{
    // Writing no element keeps null apart from empty: an empty bag still gets its element and
    // loads as an empty bag.
    if (bag == nullptr) {
        return;
    }
    const com::ComPtr<IXmlDomElement> element = _xml_util::appendChildElement(parent, name);
    saveEntries(element.get(), bag, context);
}

com::ComPtr<sa::IPQXPropertyBag> loadAttributeBag(IXmlDomElement* parent, std::u16string_view name,
                                                  const _xml_util::XmlContext& context)
{
    const com::ComPtr<IXmlDomElement> element = _xml_util::findChildElement(parent, name);
    if (!element) {
        return {};
    }
    return loadEntries(element.get(), context);
}

}  // namespace platform::reportserver
