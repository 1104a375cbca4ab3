// FieldRangeListFilterItem: the items held as a collection of their own, which a deep copy clones
// item by item.
#include "reportserver/models/FieldRangeListFilterItem.h"

#include "reportserver/models/FilterItems.h"
#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

HRESULT FieldRangeListFilterItemState::detach(bool deep)
{
    return deep ? cloneNested(items) : S_OK;
}

HRESULT FieldRangeListFilterItemState::equals(const FieldRangeListFilterItemState& other, bool& equal) const
{
    return nestedEqual(items.get(), other.items.get(), equal);
}

// Read item by item rather than through the collection's own text, which may describe an empty
// collection in words.
std::u16string FieldRangeListFilterItemState::text() const
{
    std::u16string joined;
    LONG count = 0;
    if (items && FAILED(items->get_Count(&count))) {
        return u"(?)";
    }
    for (LONG index = 0; index < count; ++index) {
        com::ComPtr<sa::IPQXFilterItem> item;
        if (FAILED(items->get_Item(index, item.put()))) {
            return u"(?)";
        }
        if (index > 0) {
            joined += u' ';
        }
        joined += nestedText(item.get());
    }
    return u"(" + joined + u")";
}

void FieldRangeListFilterItemState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"Items", items, context);
}

// Missing items read as an empty collection, as a new list has.
void FieldRangeListFilterItemState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    items = loadNested<sa::IPQXFilterItems>(element, u"Items", context);
    ensureHeld<FilterItems>(items);
}

const com::DispatchTable<FieldRangeListFilterItem>& FieldRangeListFilterItem::dispatchTable()
{
    static const com::DispatchTable<FieldRangeListFilterItem> table =
        modelTable(com::property(u"Items", 1, &FieldRangeListFilterItem::get_Items));
    return table;
}

HRESULT FieldRangeListFilterItem::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    com::ComPtr<sa::IPQXFilterItems> items;
    if (HRESULT hr = makeHeld<FilterItems>(items); FAILED(hr)) {
        return hr;
    }
    locked([&](FieldRangeListFilterItemState& state) { state.items.swap(items); });
    return S_OK;
}

HRESULT FieldRangeListFilterItem::get_Items(sa::IPQXFilterItems** items)
{
    return readObject(&FieldRangeListFilterItemState::items, items);
}

}  // namespace platform::reportserver
