// Small helpers for tests that read and write the XML DOM.
#include "tests/support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include "platform/com/ComBstr.h"

namespace testsupport {

using platform::com::ComBstr;
using platform::com::ComPtr;

// Gives tests an XML element to write into or read from, and lists what stands under a node.
// Failures are reported through EXPECT_EQ, which marks the test as failed but lets the helper run
// on.
ComPtr<IXmlDomElement> newDocumentElement(std::u16string_view name)
{
    ComPtr<IXmlDomDocument> document;
    EXPECT_EQ(platform::com::createXmlDocument(document.put()), S_OK);
    ComPtr<IXmlDomElement> element;
    ComBstr tag(name);
    EXPECT_EQ(document->createElement(tag.get(), element.put()), S_OK);
    EXPECT_EQ(document->appendChild(element.get(), nullptr), S_OK);
    return element;
}

ComPtr<IXmlDomElement> parsedElement(std::string_view xml)
{
    ComPtr<IXmlDomDocument> document;
    EXPECT_EQ(platform::com::parseXmlDocument(xml, document.put()), S_OK);
    ComPtr<IXmlDomElement> element;
    EXPECT_EQ(document->get_documentElement(element.put()), S_OK);
    return element;
}

std::vector<std::u16string> childNames(IXmlDomNode* parent)
{
    std::vector<std::u16string> names;
    ComPtr<IXmlDomNode> child;
    parent->get_firstChild(child.put());
    // The walk ends when no sibling is left; a parent without children gives an empty list.
    while (child) {
        ComBstr name;
        child->get_nodeName(name.receive());
        names.push_back(name.toU16String());
        // The sibling is received in a pointer of its own because child is still the object being
        // called.
        ComPtr<IXmlDomNode> next;
        child->get_nextSibling(next.put());
        child = next;
    }
    return names;
}

}  // namespace testsupport
