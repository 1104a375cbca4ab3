// The non-template part of the model objects' frame.
#include "reportserver/models/ModelObject.h"

#include <string>

namespace platform::reportserver {

// Converts between the model objects' values and the BSTR, XML and decimal forms their accessors
// and load methods need. copyText reports failure as an HRESULT, while childElements throws
// _com_error, which LoadXml's frame turns back into an HRESULT.
HRESULT copyText(std::u16string_view text, BSTR* out) noexcept
{
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

std::vector<com::ComPtr<IXmlDomElement>> childElements(IXmlDomElement* parent, std::u16string_view name)
{
    auto check = [](HRESULT hr) {
        if (FAILED(hr)) {
            throw _com_error(hr);
        }
    };
    std::vector<com::ComPtr<IXmlDomElement>> found;
    com::ComPtr<IXmlDomNode> node;
    check(parent->get_firstChild(node.put()));
    while (node) {
        // Nodes without the element interface, such as text between tags, give null here and are
        // skipped.
        com::ComPtr<IXmlDomElement> element = node.as<IXmlDomElement>(IXmlDomElement::iid);
        if (element) {
            BSTR tag = nullptr;
            check(element->get_tagName(&tag));
            // Compared before the free, because the view points into the BSTR.
            const bool named = com::bstrView(tag) == name;
            SysFreeString(tag);
            if (named) {
                found.push_back(std::move(element));
            }
        }
        com::ComPtr<IXmlDomNode> next;
        check(node->get_nextSibling(next.put()));
        node = std::move(next);
    }
    return found;
}

std::u16string readStringElement(IXmlDomElement* parent, std::u16string_view name)
{
    SABstr text;
    _xml_util::readString(parent, name, &text);
    return std::u16string(text.view());
}

std::u16string numberText(long long number)
{
    // Digits and the minus sign are ASCII, so widening each char is enough: -12 becomes u"-12".
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace platform::reportserver
