// What the stand-ins that hold another model object (a data definition its record filter, a
// parameter field its current values, a search result its group path) do with it the same way:
// clone it for a deep copy, compare it, describe it, and save and load it as a child element.
// A null object is a value of its own: equal only to null, described as "none", saved as an empty
// element.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/com/PersistXml.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/xml_util.h"

namespace platform::reportserver {

// Replaces the object with a deep clone of it (nothing for null).
template <typename I>
HRESULT cloneNested(com::ComPtr<I>& object)
{
    if (!object) {
        return S_OK;
    }
    com::ComPtr<I> clone;
    if (HRESULT hr = object->Clone(VARIANT_TRUE, clone.put()); FAILED(hr)) {
        return hr;
    }
    object = std::move(clone);
    return S_OK;
}

// Both null, the same object, or the first one's Equals answering true.
template <typename I>
HRESULT nestedEqual(I* a, I* b, bool& equal)
{
    equal = a == b;
    if (equal || a == nullptr || b == nullptr) {
        return S_OK;
    }
    VARIANT_BOOL same = VARIANT_FALSE;
    if (HRESULT hr = a->Equals(b, &same); FAILED(hr)) {
        return hr;
    }
    equal = same != VARIANT_FALSE;
    return S_OK;
}

// The object's own one-line text; "none" for null, "?" when it cannot tell.
template <typename I>
std::u16string nestedText(I* object)
{
    if (object == nullptr) {
        return u"none";
    }
    com::ComBstr text;
    if (FAILED(object->get_Text(text.receive()))) {
        return u"?";
    }
    return text.toU16String();
}

// The object as a child element of that name (empty for null); an object that cannot save itself
// fails the save with E_NOINTERFACE.
template <typename I>
void saveNested(IXmlDomElement* parent, std::u16string_view name, const com::ComPtr<I>& object,
                const _xml_util::XmlContext& context)
{
    com::ComPtr<ISPersistXml> persist;
    if (object) {
        persist = object.template as<ISPersistXml>(ISPersistXml::iid);
        if (!persist) {
            throw _com_error(E_NOINTERFACE);
        }
    }
    _xml_util::writeObjectElement(parent, name, persist.get(), context);
}

// The object read back from the child element of that name; null when the element is missing or
// empty, E_NOINTERFACE when it holds an object of another kind.
template <typename I>
com::ComPtr<I> loadNested(IXmlDomElement* parent, std::u16string_view name, const _xml_util::XmlContext& context)
{
    const com::ComPtr<ISPersistXml> read = _xml_util::readObjectElement(parent, name, nullptr, context);
    if (!read) {
        return {};
    }
    com::ComPtr<I> object = read.template as<I>(com::iidOf<I>());
    if (!object) {
        throw _com_error(E_NOINTERFACE);
    }
    return object;
}

}  // namespace platform::reportserver
