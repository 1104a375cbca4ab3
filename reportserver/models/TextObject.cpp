// TextObject: a line limit kept as a value and the paragraph collection held as an object of its
// own that a deep copy clones.
#include "reportserver/models/TextObject.h"

#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/TextParts.h"

namespace platform::reportserver {

HRESULT TextObject::makeOwnParts(TextContent& content) noexcept
{
    return makeHeld<Paragraphs>(content.paragraphs);
}

HRESULT TextContent::detach(bool deep)
{
    return deep ? cloneNested(paragraphs) : S_OK;
}

HRESULT TextContent::equals(const TextContent& other, bool& equal) const
{
    equal = maxNumberOfLines == other.maxNumberOfLines;
    if (!equal) {
        return S_OK;
    }
    return nestedEqual(paragraphs.get(), other.paragraphs.get(), equal);
}

std::u16string TextContent::text() const
{
    return u"at most " + numberText(maxNumberOfLines) + u" lines: " + nestedText(paragraphs.get());
}

void TextContent::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeLong(element, u"MaxNumberOfLines", maxNumberOfLines);
    saveNested(element, u"Paragraphs", paragraphs, context);
}

// A missing paragraph collection reads as an empty one, as a new text has.
void TextContent::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    _xml_util::readLong(element, u"MaxNumberOfLines", &maxNumberOfLines);
    paragraphs = loadNested<sa::IPQXParagraphs>(element, u"Paragraphs", context);
    ensureHeld<Paragraphs>(paragraphs);
}

const com::DispatchTable<TextObject>& TextObject::dispatchTable()
{
    static const com::DispatchTable<TextObject> table = tableWith(
        com::property(u"MaxNumberOfLines", 20, &TextObject::get_MaxNumberOfLines, &TextObject::put_MaxNumberOfLines),
        com::property(u"Paragraphs", 21, &TextObject::get_Paragraphs));
    return table;
}

}  // namespace platform::reportserver
