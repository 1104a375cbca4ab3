// The parts of a text: their comparisons, texts, XML and dispatch tables.
#include "reportserver/models/TextParts.h"

#include "platform/com/ComVariant.h"
#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

// Gives tab stops, runs and paragraphs the same operations on their state: compare, describe,
// save, load and list the members for late binding. Tab stops and runs handle their values
// directly, while a paragraph hands the work to its two collections, which it owns from
// finalConstruct or load onwards. Each load reads the element names that the matching save writes,
// so a name has to change in both.
HRESULT TabStopState::equals(const TabStopState& other, bool& equal) const
{
    equal = position == other.position;
    return S_OK;
}

std::u16string TabStopState::text() const
{
    return u"tab at " + numberText(position);
}

void TabStopState::save(IXmlDomElement* element, const _xml_util::XmlContext&) const
{
    _xml_util::writeLong(element, u"Position", position);
}

void TabStopState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    _xml_util::readLong(element, u"Position", &position);
}

const com::DispatchTable<TabStop>& TabStop::dispatchTable()
{
    static const com::DispatchTable<TabStop> table =
        modelTable(com::property(u"Position", 1, &TabStop::get_Position, &TabStop::put_Position));
    return table;
}

HRESULT ElementState::equals(const ElementState& other, bool& equal) const
{
    // Texts are compared exactly, case included. The size is compared as its whole 64-bit scaled
    // integer, so no rounding comes in.
    equal =
        elementText == other.elementText && fontSize.int64 == other.fontSize.int64 && dataSource == other.dataSource;
    return S_OK;
}

std::u16string ElementState::text() const
{
    // A run with a data source shows that name without quotes, and any other run shows its text in
    // quotes. The size appears as the scaled integer: a new run with the text Total reads "Total"
    // at size 100000.
    const std::u16string shown = dataSource.empty() ? u"\"" + elementText + u"\"" : dataSource;
    return shown + u" at size " + numberText(fontSize.int64);
}

void ElementState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"ElementText", SABstr(elementText), context);
    // Filled by hand and never cleared, which is fine for a currency value because it owns no
    // memory. The type tag matters: load accepts the size only as VT_CY.
    VARIANT size;
    VariantInit(&size);
    size.vt = VT_CY;
    size.cyVal = fontSize;
    _xml_util::writeVariantElement(element, u"FontSize", size, context);
    _xml_util::writeString(element, u"DataSource", SABstr(dataSource), context);
}

// A font size that is missing or no currency value keeps the size a new run has.
void ElementState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    elementText = readStringElement(element, u"ElementText");
    com::ComVariant size;
    _xml_util::readVariantElement(element, u"FontSize", size.receive(), nullptr, context);
    // The type is tested before cyVal is read, because the members of a VARIANT share storage and
    // another type would give unrelated bits.
    if (size.get().vt == VT_CY) {
        fontSize = size.get().cyVal;
    }
    dataSource = readStringElement(element, u"DataSource");
}

// DataSource is not listed: both kinds of run have the field in their state, but a text run does
// not expose it.
const com::DispatchTable<TextElement>& TextElement::dispatchTable()
{
    static const com::DispatchTable<TextElement> table =
        modelTable(com::property(u"ElementText", 1, &TextElement::get_ElementText, &TextElement::put_ElementText),
                   com::property(u"FontSize", 2, &TextElement::get_FontSize, &TextElement::put_FontSize));
    return table;
}

const com::DispatchTable<FieldElement>& FieldElement::dispatchTable()
{
    // The first two members have the same numbers as in TextElement, so a late-bound caller can
    // use either kind of run by the same ids.
    static const com::DispatchTable<FieldElement> table =
        modelTable(com::property(u"ElementText", 1, &FieldElement::get_ElementText, &FieldElement::put_ElementText),
                   com::property(u"FontSize", 2, &FieldElement::get_FontSize, &FieldElement::put_FontSize),
                   com::property(u"DataSource", 3, &FieldElement::get_DataSource, &FieldElement::put_DataSource));
    return table;
}

// Without a deep copy both collections stay shared with the source paragraph, so a change to their
// items shows in both.
HRESULT ParagraphState::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    if (HRESULT hr = cloneNested(tabStops); FAILED(hr)) {
        return hr;
    }
    return cloneNested(elements);
}

HRESULT ParagraphState::equals(const ParagraphState& other, bool& equal) const
{
    // Differing tab stops end the comparison, since the runs would otherwise overwrite the answer.
    if (HRESULT hr = nestedEqual(tabStops.get(), other.tabStops.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(elements.get(), other.elements.get(), equal);
}

std::u16string ParagraphState::text() const
{
    return u"tabs " + nestedText(tabStops.get()) + u", runs " + nestedText(elements.get());
}

void ParagraphState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"TabStops", tabStops, context);
    saveNested(element, u"Elements", elements, context);
}

// Missing collections read as empty ones, as a new paragraph has.
void ParagraphState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    tabStops = loadNested<sa::IPQXTabStops>(element, u"TabStops", context);
    ensureHeld<TabStops>(tabStops);
    elements = loadNested<sa::IPQXParagraphElements>(element, u"Elements", context);
    ensureHeld<ParagraphElements>(elements);
}

const com::DispatchTable<Paragraph>& Paragraph::dispatchTable()
{
    // Both properties are read-only; a paragraph is changed through the collections they return.
    static const com::DispatchTable<Paragraph> table =
        modelTable(com::property(u"TabStops", 1, &Paragraph::get_TabStops),
                   com::property(u"Elements", 2, &Paragraph::get_Elements));
    return table;
}

HRESULT Paragraph::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    // Both collections are made before the lock is taken, so a failure leaves the state untouched
    // and no objects are created under the lock.
    com::ComPtr<sa::IPQXTabStops> tabStops;
    com::ComPtr<sa::IPQXParagraphElements> elements;
    if (HRESULT hr = makeHeld<TabStops>(tabStops); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = makeHeld<ParagraphElements>(elements); FAILED(hr)) {
        return hr;
    }
    locked([&](ParagraphState& state) {
        state.tabStops.swap(tabStops);
        state.elements.swap(elements);
    });
    return S_OK;
}

}  // namespace platform::reportserver
