// How a model object saves the property bag it holds (a connection information its attributes)
// as XML and reads it back. The bag is not an XML object of its own, so its entries are written
// under the holder's element: one "Entry" per name, in the bag's order, with the name as an
// attribute and the value as a variant; a value that is itself a bag is written the same way,
// nested, so that the log-on bags inside the attributes survive a round trip.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/XmlDom.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/xml_util.h"

namespace platform::reportserver {

// The bag as a child element of that name; nothing for a null bag.
void saveAttributeBag(IXmlDomElement* parent, std::u16string_view name, sa::IPQXPropertyBag* bag,
                      const _xml_util::XmlContext& context);
// The bag read back from the child element of that name; null when the element is missing.
com::ComPtr<sa::IPQXPropertyBag> loadAttributeBag(IXmlDomElement* parent, std::u16string_view name,
                                                  const _xml_util::XmlContext& context);

}  // namespace platform::reportserver
