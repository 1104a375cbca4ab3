// The collections of the report-definition model as stand-ins: report objects, sections, areas,
// and the area pair (the header and footer areas of one group, an area collection of a class of
// its own). Each finds an item by its name, without regard to case.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/models/OrderedCollection.h"
#include "reportserver/models/TextReading.h"

namespace platform::reportserver {

template <typename I>
struct NamedModelItems {
    using Item = I;
    static HRESULT equal(Item* a, Item* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(Item* item, std::u16string& text) { return itemText(item, text); }
};

// An ordered collection of items that carry a name (get_Name), with its find by name. The names
// are read from the items at each find, so a renamed item is found under its new name.
template <typename Derived, typename Interface, typename Item>
class NamedOrderedCollection : public OrderedCollection<Derived, Interface, NamedModelItems<Item>> {
public:
    HRESULT FindByName(BSTR name, LONG* index) override
    {
        const std::u16string_view wanted = com::bstrView(name);
        return this->findFirst(
            [&](Item* item, bool& found) {
                std::u16string itemName;
                const HRESULT hr = readTextOf(item, &Item::get_Name, itemName);
                found = SUCCEEDED(hr) && sameNameNoCase(itemName, wanted);
                return hr;
            },
            index);
    }

    // The dispatch table every such collection has.
    static const com::DispatchTable<Derived>& collectionTable()
    {
        static const com::DispatchTable<Derived> table = NamedOrderedCollection::modelTable(
            com::property(u"Count", 1, &Derived::get_Count),
            com::propertyGet(u"Item", DISPID_VALUE, &Derived::get_Item), com::method(u"Add", 2, &Derived::Add),
            com::method(u"Insert", 3, &Derived::Insert), com::method(u"Remove", 4, &Derived::Remove),
            com::method(u"Move", 5, &Derived::Move), com::method(u"IndexOf", 6, &Derived::IndexOf),
            com::method(u"FindByName", 7, &Derived::FindByName));
        return table;
    }

protected:
    NamedOrderedCollection() = default;
    ~NamedOrderedCollection() override = default;
};

class ReportObjects final : public NamedOrderedCollection<ReportObjects, sa::IPQXReportObjects, sa::IPQXReportObject> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ReportObjects, "ReportObjects Class", "ReportServer.ReportObjects", {}, "Both", {}, {}};
    static const com::DispatchTable<ReportObjects>& dispatchTable() { return collectionTable(); }

private:
    friend com::ClassAccess;
    ReportObjects() = default;
    ~ReportObjects() override = default;
};

class Sections final : public NamedOrderedCollection<Sections, sa::IPQXSections, sa::IPQXSection> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Sections, "Sections Class", "ReportServer.Sections", {}, "Both", {}, {}};
    static const com::DispatchTable<Sections>& dispatchTable() { return collectionTable(); }

private:
    friend com::ClassAccess;
    Sections() = default;
    ~Sections() override = default;
};

class Areas final : public NamedOrderedCollection<Areas, sa::IPQXAreas, sa::IPQXArea> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Areas, "Areas Class", "ReportServer.Areas", {}, "Both", {}, {}};
    static const com::DispatchTable<Areas>& dispatchTable() { return collectionTable(); }

private:
    friend com::ClassAccess;
    Areas() = default;
    ~Areas() override = default;
};

// An area pair is never equal to a plain area collection of the same areas: it is another class.
class AreaPair final : public NamedOrderedCollection<AreaPair, sa::IPQXAreas, sa::IPQXArea> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_AreaPair, "AreaPair Class", "ReportServer.AreaPair", {}, "Both", {}, {}};
    static const com::DispatchTable<AreaPair>& dispatchTable() { return collectionTable(); }

private:
    friend com::ClassAccess;
    AreaPair() = default;
    ~AreaPair() override = default;
};

}  // namespace platform::reportserver
