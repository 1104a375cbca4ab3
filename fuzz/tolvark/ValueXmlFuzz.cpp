// Value objects and export options loaded from any XML document: the document element's
// "xsi:type" names the class of Tolvark's table (its version-independent ProgID, as saved), whose
// new object loads the element, nested objects and all. What loads must save; the saved element
// loads into a new object that compares equal both ways and saves the very same text.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/tolvark/TolvarkInProcess.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/PersistXml.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/ipqxobject.h"

namespace vurno::fuzz {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

bool sameName(std::u16string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char y) {
               const auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
               return lower(x) == lower(static_cast<unsigned char>(y));
           });
}

// The class of the table the element names, or null.
const platform::com::ObjectMapEntry* classNamed(IXmlDomElement* element)
{
    ComBstr attribute(u"xsi:type");
    ComVariant type;
    if (element->getAttribute(attribute.get(), type.receive()) != S_OK || type.type() != VT_BSTR) {
        return nullptr;
    }
    for (const platform::com::ObjectMapEntry* entry : tolvarkCreatableClasses()) {
        if (sameName(platform::com::bstrView(type.get().bstrVal), entry->registration.versionIndependentProgId)) {
            return entry;
        }
    }
    return nullptr;
}

// A new object of the class, loaded from the element; empty when the class does not persist
// itself (the table has classes that are not values) or the load is refused.
ComPtr<ISPersistXml> loaded(const platform::com::ObjectMapEntry& entry, IXmlDomElement* element)
{
    ComPtr<IUnknown> made;
    fuzzCheck(entry.create(nullptr, IID_IUnknown, made.putVoid()) == S_OK && made,
              "a class named in XML cannot be made");
    ComPtr<ISPersistXml> object = made.as<ISPersistXml>(IID_ISPersistXml);
    if (!object || object->LoadXml(element, nullptr) != S_OK) {
        return {};
    }
    return object;
}

// The object saved as the document element of a new document; its text.
std::string savedText(ISPersistXml* object, ComPtr<IXmlDomElement>& element)
{
    ComPtr<IXmlDomDocument> document;
    fuzzCheck(platform::com::createXmlDocument(document.put()) == S_OK, "no document can be made");
    ComBstr tag(u"Obj");
    fuzzCheck(document->createElement(tag.get(), element.put()) == S_OK &&
                  document->appendChild(element.get(), nullptr) == S_OK,
              "no element can be made");
    fuzzCheck(object->SaveXml(element.get(), 0, nullptr) == S_OK, "a loaded object cannot be saved");
    std::string text;
    fuzzCheck(platform::com::xmlDocumentText(document.get(), &text) == S_OK, "a saved document has no text");
    return text;
}

bool equal(ISPersistXml* a, ISPersistXml* b)
{
    ComPtr<IPQXObject> first = ComPtr<ISPersistXml>(a).as<IPQXObject>(IID_IPQXObject);
    ComPtr<IPQXObject> second = ComPtr<ISPersistXml>(b).as<IPQXObject>(IID_IPQXObject);
    if (!first || !second) {
        return true;  // not a value object: the saved text alone is compared
    }
    VARIANT_BOOL same = VARIANT_FALSE;
    fuzzCheck(first->Equals(second.get(), &same) == S_OK, "a comparison failed");
    return same != VARIANT_FALSE;
}

}  // namespace

int fuzzValueXml(const std::uint8_t* data, std::size_t size)
{
    serveTolvarkInProcess();
    ComPtr<IXmlDomDocument> document;
    if (platform::com::parseXmlDocument(std::string_view(reinterpret_cast<const char*>(data), size), document.put()) !=
        S_OK) {
        return 0;
    }
    ComPtr<IXmlDomElement> root;
    if (document->get_documentElement(root.put()) != S_OK || !root) {
        return 0;
    }
    const platform::com::ObjectMapEntry* entry = classNamed(root.get());
    if (entry == nullptr) {
        return 0;
    }
    const ComPtr<ISPersistXml> object = loaded(*entry, root.get());
    if (!object) {
        return 0;
    }
    ComPtr<IXmlDomElement> saved;
    const std::string text = savedText(object.get(), saved);
    const ComPtr<ISPersistXml> again = loaded(*entry, saved.get());
    fuzzCheck(static_cast<bool>(again), "a saved object does not load again");
    // Saved before they are compared: a comparison reads through getters, and a getter may make a
    // held object on first use (a context's report part), which a save then writes.
    ComPtr<IXmlDomElement> savedAgain;
    fuzzCheck(savedText(again.get(), savedAgain) == text, "saving is not stable across a load");
    fuzzCheck(equal(object.get(), again.get()) && equal(again.get(), object.get()),
              "an object loaded again is unlike the one saved");
    return 0;
}

}  // namespace vurno::fuzz
