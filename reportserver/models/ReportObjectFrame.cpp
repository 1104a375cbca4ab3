// The content every report object shares: its copy, comparison, text and XML.
#include "reportserver/models/ReportObjectFrame.h"

#include "reportserver/models/NestedObject.h"
#include "reportserver/models/ReportDefFormats.h"

namespace platform::reportserver {

// Carries out the copy, comparison, text and XML of the content common to all report objects, and
// makes the format a new one starts with. Format, bookmark and hyperlink are separate objects held
// by pointer, so those operations first deal with plain fields and then pass through the three in
// that order. The factory is defined here so that the frame's header needs only its declaration
// and not the format classes.
HRESULT makeObjectFormat(com::ComPtr<sa::IPQXObjectFormat>& format) noexcept
{
    return makeHeld<ObjectFormat>(format);
}

HRESULT ReportObjectCommon::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    // Each clone can fail, and the first failure ends the method with the parts before it already
    // cloned, so a state whose detach failed should not be used.
    if (HRESULT hr = cloneNested(format); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = cloneNested(bookmark); FAILED(hr)) {
        return hr;
    }
    return cloneNested(hyperlink);
}

HRESULT ReportObjectCommon::equals(const ReportObjectCommon& other, bool& equal) const
{
    equal = name == other.name && kind == other.kind && left == other.left && top == other.top &&
            width == other.width && height == other.height;
    // The nested objects are asked only when all plain fields agree; each later step likewise runs
    // only while `equal` is still true.
    if (!equal) {
        return S_OK;
    }
    if (HRESULT hr = nestedEqual(format.get(), other.format.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    if (HRESULT hr = nestedEqual(bookmark.get(), other.bookmark.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(hyperlink.get(), other.hyperlink.get(), equal);
}

std::u16string ReportObjectCommon::text() const
{
    // Position and size come from the plain fields; format, bookmark and hyperlink do not appear,
    // so two unequal objects can have the same text.
    return u"kind " + numberText(kind) + u" \"" + name + u"\" at " + numberText(left) + u"," + numberText(top) +
           u" size " + numberText(width) + u"x" + numberText(height);
}

void ReportObjectCommon::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    _xml_util::writeLong(element, u"Kind", kind);
    _xml_util::writeLong(element, u"Left", left);
    _xml_util::writeLong(element, u"Top", top);
    _xml_util::writeLong(element, u"Width", width);
    _xml_util::writeLong(element, u"Height", height);
    // The nested objects go into child elements of their own, under the names that load passes to
    // loadNested.
    saveNested(element, u"Format", format, context);
    saveNested(element, u"Bookmark", bookmark, context);
    saveNested(element, u"Hyperlink", hyperlink, context);
}

void ReportObjectCommon::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    name = readStringElement(element, u"Name");
    _xml_util::readLong(element, u"Kind", &kind);
    _xml_util::readLong(element, u"Left", &left);
    _xml_util::readLong(element, u"Top", &top);
    _xml_util::readLong(element, u"Width", &width);
    _xml_util::readLong(element, u"Height", &height);
    format = loadNested<sa::IPQXObjectFormat>(element, u"Format", context);
    bookmark = loadNested<sa::IPQXBookmark>(element, u"Bookmark", context);
    hyperlink = loadNested<sa::IPQXHyperlink>(element, u"Hyperlink", context);
}

}  // namespace platform::reportserver
