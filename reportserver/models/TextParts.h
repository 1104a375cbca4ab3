// The parts of a text object as stand-ins: tab stops, runs of text and of field values (with
// their font size), paragraphs of both, and the collections holding them.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Currency.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/models/ModelObject.h"
#include "reportserver/models/OrderedCollection.h"

namespace platform::reportserver {

// Declares the parts of a text as pairs of a plain state struct and a COM class that exposes it.
// They form a tree: Paragraphs holds paragraphs, and each paragraph has one collection of tab
// stops and one of runs. Values sit directly in the state, while collections are held by pointer,
// which is why detach has work to do for a paragraph but none for a tab stop or a run. The shared
// bases supply the accessors of runs and the dispatch table of collections.
struct TabStopState {
    LONG position = 0;

    // A position is copied along with the struct, so a deep copy has nothing left to clone.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const TabStopState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// The accessors go through the inherited helpers with a pointer to the state's member.
class TabStop final : public ModelObject<TabStop, sa::IPQXTabStop, TabStopState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_TabStop, "TabStop Class", "ReportServer.TabStop", {}, "Both", {}, {}};
    static const com::DispatchTable<TabStop>& dispatchTable();

    HRESULT get_Position(LONG* position) override { return readValue(&TabStopState::position, position); }
    HRESULT put_Position(LONG position) override { return writeValue(&TabStopState::position, position); }

private:
    // The constructor and destructor are private, so outside code makes and destroys objects
    // through ClassAccess; the other classes here do the same.
    friend com::ClassAccess;
    TabStop() = default;
    ~TabStop() override = default;
};

// A run's content; a field run names its data source as well (empty for a text run).
struct ElementState {
    std::u16string elementText;
    // A currency value is an integer scaled by 10,000: 10 is stored as 100000 and 10.5 as 105000.
    // Code that sets a size has to scale it the same way.
    CY fontSize{100000};  // 10 points
    std::u16string dataSource;

    // Strings and the size are plain values, so even a deep copy is complete once the struct is
    // copied.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const ElementState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// The members a text run and a field run share, written once.
template <typename Derived, typename Interface>
class ElementFrame : public ModelObject<Derived, Interface, ElementState> {
public:
    // The this-> is needed: the base depends on the template parameters, so the compiler would not
    // look for readText there by its bare name.
    HRESULT get_ElementText(BSTR* text) override { return this->readText(&ElementState::elementText, text); }
    HRESULT put_ElementText(BSTR text) override { return this->writeText(&ElementState::elementText, text); }
    HRESULT get_FontSize(CY* size) override { return this->readValue(&ElementState::fontSize, size); }
    HRESULT put_FontSize(CY size) override { return this->writeValue(&ElementState::fontSize, size); }

protected:
    ElementFrame() = default;
    ~ElementFrame() override = default;
};

// Adds just its registration and dispatch table to the frame.
class TextElement final : public ElementFrame<TextElement, sa::IPQXParagraphElement> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_TextElement, "TextElement Class", "ReportServer.TextElement", {}, "Both", {}, {}};
    static const com::DispatchTable<TextElement>& dispatchTable();

private:
    friend com::ClassAccess;
    TextElement() = default;
    ~TextElement() override = default;
};

// Differs from a text run by exposing the data source, which the shared state already has room
// for. ElementState::text uses that name to tell the two apart.
class FieldElement final : public ElementFrame<FieldElement, sa::IPQXFieldElement> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_FieldElement, "FieldElement Class", "ReportServer.FieldElement", {}, "Both", {}, {}};
    static const com::DispatchTable<FieldElement>& dispatchTable();

    HRESULT get_DataSource(BSTR* name) override { return readText(&ElementState::dataSource, name); }
    HRESULT put_DataSource(BSTR name) override { return writeText(&ElementState::dataSource, name); }

private:
    friend com::ClassAccess;
    FieldElement() = default;
    ~FieldElement() override = default;
};

// Tells the ordered collection how to compare two items and how to describe one, for any item
// interface.
template <typename I>
struct TextPartItems {
    using Item = I;
    static HRESULT equal(Item* a, Item* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(Item* item, std::u16string& text) { return itemText(item, text); }
};

// A collection of one kind of text part, with the dispatch table they all have.
template <typename Derived, typename Interface, typename Item>
class TextPartCollection : public OrderedCollection<Derived, Interface, TextPartItems<Item>> {
public:
    // Each collection class gets its own static table, because the template is instantiated once
    // per class. Insert and Remove are 3 and 4 here but 4 and 5 in Tables and TableLinks, whose
    // look-up takes 3, so ids must not be carried over from one to the other.
    static const com::DispatchTable<Derived>& dispatchTable()
    {
        // The qualified name is needed to find modelTable in a base that depends on the template
        // parameters.
        static const com::DispatchTable<Derived> table = TextPartCollection::modelTable(
            com::property(u"Count", 1, &Derived::get_Count),
            com::propertyGet(u"Item", DISPID_VALUE, &Derived::get_Item), com::method(u"Add", 2, &Derived::Add),
            com::method(u"Insert", 3, &Derived::Insert), com::method(u"Remove", 4, &Derived::Remove));
        return table;
    }

protected:
    TextPartCollection() = default;
    ~TextPartCollection() override = default;
};

class TabStops final : public TextPartCollection<TabStops, sa::IPQXTabStops, sa::IPQXTabStop> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_TabStops, "TabStops Class", "ReportServer.TabStops", {}, "Both", {}, {}};

private:
    friend com::ClassAccess;
    TabStops() = default;
    ~TabStops() override = default;
};

// The item type is the general run interface, not that of field runs, so one ordered list can hold
// a paragraph's runs.
class ParagraphElements final
    : public TextPartCollection<ParagraphElements, sa::IPQXParagraphElements, sa::IPQXParagraphElement> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ParagraphElements, "ParagraphElements Class", "ReportServer.ParagraphElements", {}, "Both", {}, {}};

private:
    friend com::ClassAccess;
    ParagraphElements() = default;
    ~ParagraphElements() override = default;
};

// Made for a text object by TextObject::makeOwnParts, or by TextContent::load when the XML has
// none.
class Paragraphs final : public TextPartCollection<Paragraphs, sa::IPQXParagraphs, sa::IPQXParagraph> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Paragraphs, "Paragraphs Class", "ReportServer.Paragraphs", {}, "Both", {}, {}};

private:
    friend com::ClassAccess;
    Paragraphs() = default;
    ~Paragraphs() override = default;
};

// Copying this struct copies two pointers, not two collections; detach has to follow before a deep
// copy is independent of its source.
struct ParagraphState {
    com::ComPtr<sa::IPQXTabStops> tabStops;           // never null once the paragraph is made
    com::ComPtr<sa::IPQXParagraphElements> elements;  // never null once the paragraph is made

    HRESULT detach(bool deep);
    HRESULT equals(const ParagraphState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Paragraph final : public ModelObject<Paragraph, sa::IPQXParagraph, ParagraphState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Paragraph, "Paragraph Class", "ReportServer.Paragraph", {}, "Both", {}, {}};
    static const com::DispatchTable<Paragraph>& dispatchTable();

    // Returns the held collection and has no setter beside it, so the pointer cannot be set to
    // null from outside.
    HRESULT get_TabStops(sa::IPQXTabStops** tabStops) override
    {
        return readObject(&ParagraphState::tabStops, tabStops);
    }
    HRESULT get_Elements(sa::IPQXParagraphElements** elements) override
    {
        return readObject(&ParagraphState::elements, elements);
    }

private:
    friend com::ClassAccess;
    Paragraph() = default;
    ~Paragraph() override = default;

    // Creates the two collections here rather than in the constructor, because making them can
    // fail and this method can return the error.
    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
