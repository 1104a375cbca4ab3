// Bookmark and Hyperlink: their comparisons, texts, XML and dispatch tables.
#include "reportserver/models/ReportObjectParts.h"

namespace platform::reportserver {

// Bookmarks are equal when all three strings match exactly. The target is compared by its name and
// text, and the object it names is not consulted.
HRESULT BookmarkState::equals(const BookmarkState& other, bool& equal) const
{
    equal = bookmarkText == other.bookmarkText && targetObjectName == other.targetObjectName &&
            targetText == other.targetText;
    return S_OK;
}

// The arrow separates the bookmark's own text from its target. With "Top", "Text1" and "Total"
// this gives: "Top" -> Text1 "Total".
std::u16string BookmarkState::text() const
{
    return u"\"" + bookmarkText + u"\" -> " + targetObjectName + u" \"" + targetText + u"\"";
}

void BookmarkState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"BookmarkText", SABstr(bookmarkText), context);
    _xml_util::writeString(element, u"TargetObjectName", SABstr(targetObjectName), context);
    _xml_util::writeString(element, u"TargetText", SABstr(targetText), context);
}

// The context goes unnamed because reading strings by element name needs nothing from it.
void BookmarkState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    bookmarkText = readStringElement(element, u"BookmarkText");
    targetObjectName = readStringElement(element, u"TargetObjectName");
    targetText = readStringElement(element, u"TargetText");
}

// Built once on first use. modelTable numbers these properties from 1, whereas the report object
// kinds number their own from 20.
const com::DispatchTable<Bookmark>& Bookmark::dispatchTable()
{
    static const com::DispatchTable<Bookmark> table = modelTable(
        com::property(u"BookmarkText", 1, &Bookmark::get_BookmarkText, &Bookmark::put_BookmarkText),
        com::property(u"TargetObjectName", 2, &Bookmark::get_TargetObjectName, &Bookmark::put_TargetObjectName),
        com::property(u"TargetText", 3, &Bookmark::get_TargetText, &Bookmark::put_TargetText));
    return table;
}

HRESULT HyperlinkState::equals(const HyperlinkState& other, bool& equal) const
{
    // The number is tested first, so the strings are compared only for links of the same type.
    equal = type == other.type && linkText == other.linkText;
    return S_OK;
}

// With type 6 and linkText "Details" this gives: type 6 "Details".
std::u16string HyperlinkState::text() const
{
    return u"type " + numberText(type) + u" \"" + linkText + u"\"";
}

void HyperlinkState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeLong(element, u"HyperlinkType", type);
    // The element is called HyperlinkText although the member is linkText. Saved XML depends on
    // the element name, so the member can be renamed freely but the element can't.
    _xml_util::writeString(element, u"HyperlinkText", SABstr(linkText), context);
}

// Mirrors save: the type goes straight into the member, and the text is returned and assigned.
void HyperlinkState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    _xml_util::readLong(element, u"HyperlinkType", &type);
    linkText = readStringElement(element, u"HyperlinkText");
}

const com::DispatchTable<Hyperlink>& Hyperlink::dispatchTable()
{
    static const com::DispatchTable<Hyperlink> table =
        modelTable(com::property(u"HyperlinkType", 1, &Hyperlink::get_HyperlinkType, &Hyperlink::put_HyperlinkType),
                   com::property(u"HyperlinkText", 2, &Hyperlink::get_HyperlinkText, &Hyperlink::put_HyperlinkText));
    return table;
}

}  // namespace platform::reportserver
