// Small helpers for tests that save objects into the XML DOM and read what was written: a new
// document's top element, a parsed document's top element, and the names of a node's children.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/XmlDom.h"

namespace testsupport {

// The top element, named name, of a new empty document.
platform::com::ComPtr<IXmlDomElement> newDocumentElement(std::u16string_view name);
// The top element of the document parsed from xml.
platform::com::ComPtr<IXmlDomElement> parsedElement(std::string_view xml);
// The node names of parent's children in document order.
std::vector<std::u16string> childNames(IXmlDomNode* parent);

}  // namespace testsupport
