// Filter: a record or group filter of the data-definition model as a stand-in: its items, and the
// selection formula as text: the items' texts joined by single blanks, or, for a filter without
// items, the formula text put.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct FilterState {
    com::ComPtr<sa::IPQXFilterItems> items;  // never null once the filter is made
    std::u16string formulaText;              // what a filter without items reads as

    // A deep copy clones the items, a shallow one shares them.
    HRESULT detach(bool deep);
    // The same formula (as formula() reads it), case-sensitively.
    HRESULT equals(const FilterState& other, bool& equal) const;
    std::u16string text() const;
    // The formula text put as a child element, the items as an object element.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);

    // The items' text when there are any, else the formula text put. Asks the items: call it on a
    // snapshot, never under the lock.
    HRESULT formula(std::u16string& text) const;
};

class Filter final : public ModelObject<Filter, sa::IPQXFilter, FilterState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Filter, "Filter Class", "ReportServer.Filter", {}, "Both", {}, {}};

    static const com::DispatchTable<Filter>& dispatchTable();

    HRESULT get_FormulaText(BSTR* formulaText) override;
    HRESULT put_FormulaText(BSTR formulaText) override;
    // The collection held: items inserted into it are the filter's.
    HRESULT get_Items(sa::IPQXFilterItems** items) override;

private:
    friend com::ClassAccess;
    Filter() = default;
    ~Filter() override = default;

    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
